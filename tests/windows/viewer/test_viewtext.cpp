// The SQL/XML viewer on a log database written by the recording writers: statement pieces
// joined in order, XML shown as a document through a temporary file that never stays
// behind, raw text for a payload that does not parse, "Copiar" in both menus, and the error
// box of a query that cannot run.

#include "Platform.h"
#include "TextoGrande.h"
#include "ViewText.h"
#include "WindowsFixture.h"

#include <QClipboard>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTcpServer>
#include <QTextBrowser>
#include <QTextEdit>

#include <malloc.h>

using namespace Sentinela;
using namespace WindowsTest;

namespace {

QStringList temporaryFiles()
{
    return QDir(Platform::hostExecutableFolder())
        .entryList({QStringLiteral("TEMP*.xml"), QStringLiteral("TEMP??????")}, QDir::Files);
}

struct Shown {
    std::unique_ptr<TfrmViewText> viewer = std::make_unique<TfrmViewText>();
    Shown(const QString& tipo, int processo, int sequencia)
    {
        viewer->sPbTipo = tipo;
        viewer->iPbProcesso = processo;
        viewer->iPbSequencia = sequencia;
        viewer->show();
        QVERIFY2(QTest::qWaitForWindowExposed(viewer.get()), "viewer not shown");
        // The text is read by a worker: the window shows it when the worker is done.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->leituraTerminada(), 30000);
    }
};

// Under AddressSanitizer the memory is the sanitizer's (shadow, and a quarantine that keeps what
// is freed): the figures say nothing of the viewer's there.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kMedeMemoria = false;
#else
constexpr bool kMedeMemoria = true;
#endif

// The resident memory of the process, in bytes (after giving back what the allocator keeps).
qint64 memoriaResidente()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = statm.readAll().split(' ');
    return campos.size() > 1 ? campos.at(1).toLongLong() * 4096 : 0;
}

// An XML payload of about `bytes` characters on one line, as integration hosts send them, with
// one "agulha" near its end.
QString payloadGrande(qsizetype bytes, bool fecha)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?><Lote>");
    xml.reserve(bytes + 200);
    for (int i = 1; xml.size() < bytes; ++i)
        xml += QStringLiteral("<Item cod=\"%1\"><Nome>Açougue São João</Nome><Obs>entrega &amp; troca</Obs>"
                              "<Vazio/></Item>").arg(i);
    xml += QStringLiteral("<Marca>agulha</Marca>");
    if (fecha)
        xml += QStringLiteral("</Lote>");
    return xml;
}

const char kPayload[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
    "<Pedido numero=\"42\"><Cliente>Açougue São João</Cliente><Itens><Item cod=\"1\">Linguiça</Item>"
    "<Item cod=\"2\"/></Itens><!-- fim --></Pedido>";

}  // namespace

class TestViewText : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(temporaryFiles().isEmpty()); }
    void cleanup() { QVERIFY2(temporaryFiles().isEmpty(), qPrintable(temporaryFiles().join(u' '))); }
    void statementPieces_data();
    void statementPieces();
    void xmlDocument();
    void xmlDeclaredEncodings_data();
    void xmlDeclaredEncodings();
    void xmlThatDoesNotParse();
    void otherKindStaysEmpty();
    void queryFailureShowsError();
    void copyMenus();
    void serverTexts_data();
    void serverTexts();
    void largeTexts_data();
    void largeTexts();
    void findRow_data();
    void findRow();
    void slowReadingCancelled();
    void followsTheHostsFont();
};

void TestViewText::statementPieces_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("one piece") << QStringLiteral("select * from CLIENTE where NOME = 'D''Ávila'\r\n  and ID > 3");
    QString longo;
    for (int i = 0; longo.size() < 3990 * 2 + 500; ++i)
        longo += QStringLiteral("update T set C%1 = %1 where K = 'ção';\n").arg(i);
    QTest::newRow("three pieces") << longo;
    QTest::newRow("piece ends in blank") << QString(3990 - 1, QLatin1Char('x')) + QStringLiteral(" y");
}

void TestViewText::statementPieces()
{
    QFETCH(QString, texto);
    LogDb log;
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"),
                                 {{"N", "início"}, {"S", texto}});
    const int sequencia = log.scalar(QStringLiteral("select max(SEQUENCIA) from ITC_LOG_SQL where PROCESSO = %1")
                                         .arg(processo)).toInt();
    QCOMPARE(log.scalar(QStringLiteral("select TIPO from ITC_LOG_OCORRENCIA where PROCESSO = %1 and SEQUENCIA = %2")
                            .arg(processo).arg(sequencia)).toString(), QStringLiteral("S"));
    DataModule module(log.path);
    Shown shown(QStringLiteral("SQL"), processo, sequencia);
    QCOMPARE(shown.viewer->windowTitle(), QStringLiteral("Visualizador XML/SQL"));
    QVERIFY(!shown.viewer->edtSQL->isHidden());
    QVERIFY(shown.viewer->wbView->isHidden());
    QVERIFY(shown.viewer->edtSQL->isReadOnly());
    QCOMPARE(shown.viewer->edtSQL->toPlainText(), QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TestViewText::xmlDocument()
{
    LogDb log;
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"),
                                 {{"N", "início"}, {"X", QString::fromUtf8(kPayload)}});
    const int sequencia =
        log.scalar(QStringLiteral("select SEQUENCIA from ITC_LOG_OCORRENCIA where PROCESSO = %1 and TIPO = 'X'")
                       .arg(processo)).toInt();
    QCOMPARE(log.scalar(QStringLiteral("select count(*) from ITC_LOG_XML where PROCESSO = %1 and SEQUENCIA = %2")
                            .arg(processo).arg(sequencia)).toInt(), 1);
    DataModule module(log.path);
    Shown shown(QStringLiteral("XML"), processo, sequencia);
    QVERIFY(!shown.viewer->wbView->isHidden());
    QVERIFY(shown.viewer->edtSQL->isHidden());
    const QString plain = shown.viewer->wbView->toPlainText();
    // An indented, readable document: each element on its own line, text and attributes kept.
    QVERIFY2(plain.contains(QStringLiteral("<Pedido numero=\"42\">")), qPrintable(plain));
    QVERIFY(plain.contains(QStringLiteral("  <Cliente>Açougue São João</Cliente>")));
    QVERIFY(plain.contains(QStringLiteral("    <Item cod=\"1\">Linguiça</Item>")));
    QVERIFY(plain.contains(QStringLiteral("    <Item cod=\"2\"/>")));
    QVERIFY(plain.contains(QStringLiteral("<!-- fim -->")));
    QVERIFY2(plain.contains(QStringLiteral("encoding='ISO-8859-1'")), qPrintable(plain));
    // Coloured: element names and attribute names in their own colours.
    QVERIFY(shown.viewer->corpoDocumento().contains(QStringLiteral("color:#990000\">Pedido")));
    QVERIFY(shown.viewer->corpoDocumento().contains(QStringLiteral("color:#ff0000\">numero")));
    if (!screenshotFolder().isEmpty())
        QVERIFY(shown.viewer->grab().save(screenshotFolder() + QStringLiteral("/viewtext-xml.png")));
}

void TestViewText::xmlDeclaredEncodings_data()
{
    QTest::addColumn<QString>("declaracao");
    QTest::newRow("windows-1252") << QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    QTest::newRow("ISO-8859-15") << QStringLiteral("<?xml version='1.0' encoding='ISO-8859-15'?>");
    QTest::newRow("UTF-8") << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    QTest::newRow("none") << QString();
}

// Whatever encoding the payload declares, its accented text is shown as stored.
void TestViewText::xmlDeclaredEncodings()
{
    QFETCH(QString, declaracao);
    LogDb log;
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"),
                                 {{"X", declaracao + QStringLiteral("<Cliente>Açougue São João</Cliente>")}});
    const int sequencia =
        log.scalar(QStringLiteral("select SEQUENCIA from ITC_LOG_XML where PROCESSO = %1").arg(processo)).toInt();
    DataModule module(log.path);
    Shown shown(QStringLiteral("XML"), processo, sequencia);
    QVERIFY(!shown.viewer->wbView->isHidden());
    const QString plain = shown.viewer->wbView->toPlainText();
    QVERIFY2(plain.contains(QStringLiteral("<Cliente>Açougue São João</Cliente>")), qPrintable(plain));
}

void TestViewText::xmlThatDoesNotParse()
{
    LogDb log;
    const QString broken = QStringLiteral("<Pedido><Cliente>sem fechamento</Pedido>");
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"), {{"X", broken}});
    const int sequencia =
        log.scalar(QStringLiteral("select SEQUENCIA from ITC_LOG_XML where PROCESSO = %1").arg(processo)).toInt();
    DataModule module(log.path);
    ModalHandler boxes;
    Shown shown(QStringLiteral("XML"), processo, sequencia);
    QTest::qWait(20);
    QVERIFY(boxes.texts.isEmpty());  // silently
    QVERIFY(shown.viewer->wbView->isHidden());
    QVERIFY(!shown.viewer->edtSQL->isHidden());
    QCOMPARE(shown.viewer->edtSQL->toPlainText(), broken);
}

void TestViewText::otherKindStaysEmpty()
{
    LogDb log;
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"),
                                 {{"E", "falhou"}, {"S", "select 1"}});
    DataModule module(log.path);
    Shown shown(QStringLiteral("Erro"), processo, 1);
    QVERIFY(!shown.viewer->edtSQL->isHidden());
    QVERIFY(shown.viewer->edtSQL->toPlainText().isEmpty());
    QVERIFY(shown.viewer->wbView->isHidden());
}

void TestViewText::queryFailureShowsError()
{
    DataModule module;  // never opened: sdsAux has no connection
    ModalHandler boxes;
    Shown shown(QStringLiteral("SQL"), 1, 1);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.icons.first(), QMessageBox::Critical);
    QVERIFY(!boxes.texts.first().isEmpty());
    QVERIFY(shown.viewer->isVisible());
    QVERIFY(shown.viewer->edtSQL->toPlainText().isEmpty());
}

void TestViewText::copyMenus()
{
    LogDb log;
    const QString texto = QStringLiteral("select A, B from T where C = 'x'");
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"),
                                 {{"S", texto}, {"X", QString::fromUtf8(kPayload)}});
    DataModule module(log.path);
    {
        Shown shown(QStringLiteral("SQL"), processo, 1);
        QCOMPARE(shown.viewer->Copiar1->text(), QStringLiteral("Copiar"));
        QTextCursor cursor = shown.viewer->edtSQL->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        shown.viewer->edtSQL->setTextCursor(cursor);
        shown.viewer->Copiar1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), texto);
    }
    {
        const int sequencia =
            log.scalar(QStringLiteral("select SEQUENCIA from ITC_LOG_XML where PROCESSO = %1").arg(processo)).toInt();
        Shown shown(QStringLiteral("XML"), processo, sequencia);
        QCOMPARE(shown.viewer->MenuItem1->text(), QStringLiteral("Copiar"));
        shown.viewer->MenuItem1->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, shown.viewer->corpoDocumento());
        QVERIFY(copied.contains(QStringLiteral("&lt;")));  // the markup shown, not the payload
    }
}

// The same texts read back from a server's log: the pieces of a long statement (varchar) and
// a payload stored as a binary large object (Firebird's blob, PostgreSQL's bytea).
void TestViewText::serverTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("propria");  // the monitor's own connection, or the host's (a search window a host opened)
    QTest::newRow("firebird, host's connection") << "firebird" << false;
    QTest::newRow("firebird, own connection") << "firebird" << true;
    QTest::newRow("postgresql, host's connection") << "postgresql" << false;
    QTest::newRow("postgresql, own connection") << "postgresql" << true;
}

void TestViewText::serverTexts()
{
    QFETCH(QString, kind);
    QFETCH(bool, propria);
    SENTINELA_REQUIRE_SERVER(kind);
    LogDb log(QStringLiteral("viewtext"), kind);
    QString texto;
    for (int i = 0; texto.size() < 3990 * 2 + 10; ++i)
        texto += QStringLiteral("update T set C%1 = 'ção' where K = %1;   ").arg(i);
    const QString payload = QStringLiteral("<Pedido><Cliente>Açougue São João</Cliente></Pedido>");
    int processo = 0;
    {
        QSqlDatabase db = log.db();
        processo = IncluiProcesso(db, QStringLiteral("Mod"), QStringLiteral("C"), QStringLiteral("P"));
        int32_t sequencia = 1;
        GravaSQLLog(db, processo, sequencia, QStringLiteral("Comando SQL"), texto, true);
        GravaXMLLog(db, processo, sequencia, QStringLiteral("S"), QStringLiteral("XML Envio"), payload, true);
    }
    DataModule module;
    if (propria) {
        log.configure(module.dm->ConexaoDB());
        module.dm->AbreBanco();
        QVERIFY2(module.avisos.isEmpty(), qPrintable(module.avisos.join(u'\n')));
    } else {
        module.dm->AtribuiConexao(log.db());
    }
    {
        Shown shown(QStringLiteral("SQL"), processo, 1);
        QCOMPARE(shown.viewer->edtSQL->toPlainText(), texto);
    }
    {
        Shown shown(QStringLiteral("XML"), processo, 2);
        QVERIFY(!shown.viewer->wbView->isHidden());
        QVERIFY2(shown.viewer->wbView->toPlainText().contains(QStringLiteral("<Cliente>Açougue São João</Cliente>")),
                 qPrintable(shown.viewer->wbView->toPlainText()));
    }
}

// A payload of megabytes: the window's thread is free while the worker reads (old: the show
// itself took 17 to 27 s for 5 MB), the text is shown whole in the view of long texts, and the
// memory it took is a small multiple of the payload and goes with the window (old: 3.5 GB for
// 5 MB, kept after the close).
void TestViewText::largeTexts_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("analisa");
    QTest::newRow("XML of 5 MB") << "XML" << payloadGrande(5'000'000, true) << true;
    QTest::newRow("XML of 5 MB that does not parse") << "XML" << payloadGrande(5'000'000, false) << false;
    QString sql;
    for (int i = 0; sql.size() < 300'000; ++i)
        sql += QStringLiteral("update ESTOQUE set QTD = QTD - %1 where COD = 'ção%1';\n").arg(i);
    QTest::newRow("SQL of 300 kB in pieces") << "SQL" << sql << false;
}

void TestViewText::largeTexts()
{
    QFETCH(QString, tipo);
    QFETCH(QString, texto);
    QFETCH(bool, analisa);
    LogDb log;
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"),
                                 {{tipo == QLatin1String("XML") ? QStringLiteral("X") : QStringLiteral("S"), texto}});
    const int sequencia = log.scalar(QStringLiteral("select max(SEQUENCIA) from %1 where PROCESSO = %2")
                                         .arg(tipo == QLatin1String("XML") ? QStringLiteral("ITC_LOG_XML")
                                                                           : QStringLiteral("ITC_LOG_SQL"))
                                         .arg(processo)).toInt();
    DataModule module(log.path);
    const qint64 antes = memoriaResidente();
    {
        TfrmViewText viewer;
        viewer.sPbTipo = tipo;
        viewer.iPbProcesso = processo;
        viewer.iPbSequencia = sequencia;
        QElapsedTimer relogio;
        relogio.start();
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const qint64 mostrar = relogio.elapsed();
        QVERIFY2(mostrar < 3000, qPrintable(QString::number(mostrar)));  // the window's thread is not held
        QTRY_VERIFY_WITH_TIMEOUT(viewer.leituraTerminada(), 60000);
        QVERIFY(!viewer.txtGrande->isHidden());
        QVERIFY(viewer.edtSQL->isHidden() && viewer.wbView->isHidden());
        QVERIFY(!viewer.lblAviso->text().isEmpty());
        const QString& mostrado = viewer.txtGrande->texto();
        if (tipo == QLatin1String("SQL")) {
            QCOMPARE(mostrado, texto);
        } else if (!analisa) {
            QCOMPARE(mostrado, texto);
            QVERIFY(viewer.txtGrande->quebrouLinhas());  // one line of 5 MB, shown on many
        } else {
            QVERIFY2(mostrado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Lote>\n"
                                                        "  <Item cod=\"1\">\n    <Nome>Açougue São João</Nome>\n"
                                                        "    <Obs>entrega &amp; troca</Obs>\n    <Vazio/>\n  </Item>\n")),
                     qPrintable(mostrado.left(300)));
            QVERIFY(mostrado.endsWith(QStringLiteral("  <Marca>agulha</Marca>\n</Lote>")));
            QVERIFY(viewer.txtGrande->linhas() > 100'000);
        }
        const qint64 durante = memoriaResidente() - antes;
        if (kMedeMemoria)
            QVERIFY2(durante < 40 * texto.size() + 64'000'000, qPrintable(QString::number(durante)));
        if (!screenshotFolder().isEmpty() && analisa)
            QVERIFY(viewer.grab().save(screenshotFolder() + QStringLiteral("/viewtext-5mb.png")));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 depois = memoriaResidente() - antes;
    if (kMedeMemoria)
        QVERIFY2(depois < 4 * texto.size() + 16'000'000, qPrintable(QString::number(depois)));
}

// Ctrl+F opens the find row; Enter and F3 find the next place, Shift+Enter and Shift+F3 the one
// before, around the ends; a text not there is said; Escape closes the row, not the window;
// "Copiar" copies the whole text, on the short view as on the long one.
void TestViewText::findRow_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("short SQL") << "SQL" << QStringLiteral("select AGULHA from T\nwhere X = 'palheiro'\nand Y = 'Agulha'");
    QString longo;
    for (int i = 0; longo.size() < 200'000; ++i)
        longo += QStringLiteral("<Item n=\"%1\">palheiro</Item>").arg(i);
    QTest::newRow("long XML") << "XML" << QStringLiteral("<Lote><A>AGULHA</A>") + longo + QStringLiteral("<B>Agulha</B></Lote>");
}

void TestViewText::findRow()
{
    QFETCH(QString, tipo);
    QFETCH(QString, texto);
    LogDb log;
    const int processo = log.run(QStringLiteral("Mod"), QStringLiteral("P"), QStringLiteral("C"),
                                 {{tipo == QLatin1String("XML") ? QStringLiteral("X") : QStringLiteral("S"), texto}});
    DataModule module(log.path);
    Shown shown(tipo, processo, 1);
    TfrmViewText& viewer = *shown.viewer;
    QVERIFY(viewer.pnlProcura->isHidden());
    QTest::keyClick(&viewer, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!viewer.pnlProcura->isHidden());
    QTRY_VERIFY(viewer.edtProcura->hasFocus());
    QTest::keyClicks(viewer.edtProcura, QStringLiteral("agulha"));

    // Where the find stands: the selected text of the short view, the mark of the long one.
    const auto achado = [&viewer]() -> QString {
        if (!viewer.txtGrande->isHidden())
            return viewer.txtGrande->inicioAchado() < 0
                       ? QString()
                       : viewer.txtGrande->texto().mid(viewer.txtGrande->inicioAchado(), viewer.txtGrande->tamanhoAchado());
        return viewer.edtSQL->textCursor().selectedText();
    };
    const auto posicao = [&viewer]() -> qsizetype {
        return viewer.txtGrande->isHidden() ? viewer.edtSQL->textCursor().selectionStart()
                                            : viewer.txtGrande->inicioAchado();
    };
    QTest::keyClick(viewer.edtProcura, Qt::Key_Return);
    QCOMPARE(achado(), QStringLiteral("AGULHA"));
    const qsizetype primeira = posicao();
    QTest::keyClick(&viewer, Qt::Key_F3);
    QCOMPARE(achado(), QStringLiteral("Agulha"));
    const qsizetype segunda = posicao();
    QVERIFY(segunda > primeira);
    QTest::keyClick(viewer.edtProcura, Qt::Key_Return);  // around the end
    QCOMPARE(posicao(), primeira);
    QTest::keyClick(viewer.edtProcura, Qt::Key_Return, Qt::ShiftModifier);  // around the beginning
    QCOMPARE(posicao(), segunda);
    QTest::keyClick(&viewer, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(posicao(), primeira);
    QVERIFY(viewer.lblProcura->text().isEmpty());

    viewer.edtProcura->clear();
    QTest::keyClicks(viewer.edtProcura, QStringLiteral("alfinete"));
    QTest::keyClick(viewer.edtProcura, Qt::Key_Return);
    QCOMPARE(viewer.lblProcura->text(), QStringLiteral("Texto não encontrado"));

    QTest::keyClick(viewer.edtProcura, Qt::Key_Escape);
    QVERIFY(viewer.pnlProcura->isHidden());
    QVERIFY(viewer.isVisible());

    QGuiApplication::clipboard()->clear();
    viewer.btnCopiar->click();
    const QString copiado = QGuiApplication::clipboard()->text();
    QCOMPARE(copiado, viewer.textoMostrado());
    QVERIFY(copiado.contains(QStringLiteral("AGULHA")) && copiado.contains(QStringLiteral("Agulha")));
    QCOMPARE(copiado.count(QStringLiteral("palheiro")), texto.count(QStringLiteral("palheiro")));
}

// A reading that takes more than a second (here a server that takes the connection and never
// answers): the window says it is reading, with a "Cancelar" that closes it at once; nothing
// is said afterwards when the worker gives up by itself.
void TestViewText::slowReadingCancelled()
{
    QTcpServer mudo;
    QVERIFY(mudo.listen(QHostAddress::LocalHost));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("viewer_mudo"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(mudo.serverPort());
        db.setDatabaseName(QStringLiteral("log"));
        db.setUserName(QStringLiteral("sentinela"));
        DataModule module;
        module.dm->AtribuiConexao(db);
        ModalHandler boxes;
        TfrmViewText viewer;
        viewer.sPbTipo = QStringLiteral("XML");
        viewer.iPbProcesso = 1;
        viewer.iPbSequencia = 1;
        QElapsedTimer relogio;
        relogio.start();
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(relogio.elapsed() < 2000);
        QVERIFY(!viewer.leituraTerminada());
        QVERIFY(viewer.pnlProgresso->isHidden());  // not in the first second
        QTRY_VERIFY_WITH_TIMEOUT(viewer.pnlProgresso->isVisible(), 5000);
        QVERIFY(viewer.btnCancelar->isVisible());
        QCOMPARE(viewer.btnCancelar->text(), QStringLiteral("Cancelar"));
        QTest::mouseClick(viewer.btnCancelar, Qt::LeftButton);
        QVERIFY(!viewer.isVisible());
        QCOMPARE(viewer.result(), int(QDialog::Rejected));
        QTest::qWait(11000);  // the worker's own bound (10 s) has come and gone
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("viewer_mudo"));
}

// The viewer's texts are as large as the host's font (before, 11 pixels whatever it was).
void TestViewText::followsTheHostsFont()
{
    const QFont antes = QApplication::font();
    QFont grande = antes;
    grande.setPointSize(17);
    QApplication::setFont(grande);
    {
        TfrmViewText viewer;
        QCOMPARE(viewer.font().pointSize(), 17);
        QCOMPARE(viewer.btnClienteOk->font().pointSize(), 17);
        QCOMPARE(viewer.edtSQL->font().pointSize(), 17);
        QCOMPARE(viewer.txtGrande->font().pointSize(), 17);
        QVERIFY(viewer.btnClienteOk->sizeHint().height() > 30);  // no fixed height holds it in
    }
    QApplication::setFont(antes);
}

QTEST_MAIN(TestViewText)
#include "test_viewtext.moc"

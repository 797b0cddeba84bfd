// The SQL/XML viewer on a log database written by the recording writers: statement pieces
// joined in order, XML shown as a document through a temporary file that never stays
// behind, raw text for a payload that does not parse, "Copiar" in both menus, and the error
// box of a query that cannot run.

#include "Platform.h"
#include "ViewText.h"
#include "WindowsFixture.h"

#include <QClipboard>
#include <QDomDocument>
#include <QTextBrowser>
#include <QTextEdit>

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

QTEST_MAIN(TestViewText)
#include "test_viewtext.moc"

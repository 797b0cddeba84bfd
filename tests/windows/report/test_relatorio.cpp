// The printed report of a search result: the print and detail datasets, the bands and their
// colours, the SQL/XML text only when asked for, a run without occurrences, long texts that
// run over pages, printing twice, and the PDF file read back with pdftotext/pdftoppm.

#include "ConsultaLog.h"
#include "EsperaComProgresso.h"
#include "LogFixture.h"
#include "RelatorioLog.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace Sentinela;
using namespace SearchTest;

namespace {

// Returns what pdftotext writes to standard output, decoded as UTF-8. The "-" argument sends the
// text there instead of to a file, and "-layout" keeps the columns of a band side by side. If the
// program cannot start, the result is an empty text, so a check that looks for a word in it fails.
QString pdfTexto(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // Blocks the calling test for at most 30 seconds; the output is read after that.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Flattens the pages into one list, in page order and, within a page, in element order, so an
// index counts through the whole report. To look at one page, callers pass a list that holds just
// that page.
QList<TElementoRelatorio> elementos(const QList<TPaginaRelatorio>& paginas, const QString& nome)
{
    QList<TElementoRelatorio> r;
    for (const auto& p : paginas)
        for (const auto& e : p.elementos)
            if (e.nome == nome)
                r << e;
    return r;
}

}  // namespace

// Runs the report over one small log that initTestCase writes and m_cdsLog then holds for the
// tests. Each test makes its own TRelatorioLog and calls Prepara before it composes, paints or
// saves. Tests that need other rows build a dataset of their own with the field definitions of
// m_cdsLog, which therefore must exist first. Some tests inspect the composed elements, others the
// finished PDF, and a few compare the two.
class TestRelatorio : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the name of the connection that initTestCase opens and cleanupTestCase drops.
    LogDb m_sqlite;
    // The copied result, filled once by pesquisa() and shared by the tests; a test that changed
    // its rows would change what the later ones see.
    std::unique_ptr<Db::ClientDataSet> m_cdsLog;

    // The search result of the sample log, as the window holds it.
    void pesquisa()
    {
        // The data module lives only as long as this method, so the rows are copied into m_cdsLog
        // before it goes.
        TdmSentinela dm;
        dm.AtribuiConexao(m_sqlite.db());
        // A default filter brings the whole sample log: datasetsDeImpressao counts on all three
        // runs.
        AbrePesquisa(dm.cdsAux(), TFiltroPesquisa{}, QString());
        m_cdsLog = CriaCdsLog(dm.cdsAux());
        // An empty return counts as success. A failure here leaves only this helper, but Qt Test
        // still records it against initTestCase and then runs no test function.
        QVERIFY(CopiaResultado(dm.cdsAux(), *m_cdsLog).isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(Test::openSqlite(m_dir.filePath(QStringLiteral("log.db")), QStringLiteral("relatorio")).isOpen());
        // Must be the name passed to openSqlite above, since the fixture finds its database
        // through it.
        m_sqlite.connection = QStringLiteral("relatorio");
        const LogDb& b = m_sqlite;
        b.clear();
        // Run 7 carries most of the checks: four occurrences, of which number 3 is the error.
        // Printed last first, they come out as 4, 3, 2, 1, which puts the error at index 1 of the
        // message list.
        b.run(7, QStringLiteral("A.DLL"), QStringLiteral("Importação de pedidos"), as(8, 0), QStringLiteral("E"),
              QStringLiteral("cfg1"));
        b.occurrence(7, 1, QStringLiteral("N"), QStringLiteral("Iniciando processamento"));
        b.occurrence(7, 2, QStringLiteral("S"), QStringLiteral("Executando SQL"));
        // Two pieces of one statement, each with a word found nowhere else in the log, so a test
        // can tell from the printed text which piece got through.
        b.sqlPiece(7, 2, 0, QStringLiteral("select PRIMEIRAPECA from dual"));
        b.sqlPiece(7, 2, 1, QStringLiteral("SEGUNDAPECA"));
        b.occurrence(7, 3, QStringLiteral("E"), QStringLiteral("Falha ao gravar pedido"));
        b.occurrence(7, 4, QStringLiteral("N"), QStringLiteral("Depois do erro"));
        // Run 8 gets no occurrence, to show how a run without any is printed, and its end must
        // come out null.
        b.run(8, QStringLiteral("B.DLL"), QStringLiteral("Exportação"), as(9, 0), QStringLiteral("A"), QStringLiteral("cfg2"));
        b.run(9, QStringLiteral("C.DLL"), QStringLiteral("Envio"), as(10, 0), QStringLiteral("C"), QStringLiteral("cfg3"));
        b.occurrence(9, 1, QStringLiteral("X"), QStringLiteral("XML Envio"));
        b.xml(9, 1, QStringLiteral("<PAYLOADXML/>"));
        pesquisa();
    }
    void cleanupTestCase()
    {
        m_cdsLog.reset();
        Test::dropConnection(QStringLiteral("relatorio"));
    }

    // The result has a row per occurrence with the run's data repeated; Prepara splits it into a
    // print dataset with one row per run and a detail dataset with as many rows as the source.
    void datasetsDeImpressao()
    {
        TRelatorioLog r;
        r.Prepara(*m_cdsLog);
        Db::ClientDataSet& imp = r.cdsImpressao();
        QCOMPARE(imp.recordCount(), 3);
        QStringList ordem;
        for (imp.first(); !imp.eof(); imp.next())
            ordem << imp.fieldAsText(QStringLiteral("PROCESSO"));
        QCOMPARE(ordem, (QStringList{"7", "8", "9"}));  // the index on PROCESSO
        imp.first();
        QCOMPARE(imp.fieldAsText(QStringLiteral("DESCRICAO")), QStringLiteral("Importação de pedidos"));
        QCOMPARE(relogio(imp.fieldValue(QStringLiteral("INICIO"))), relogio(8, 0));
        imp.next();
        QVERIFY(imp.isNull(QStringLiteral("FIM")));  // still running
        QCOMPARE(r.cdsLogDetalhe().recordCount(), m_cdsLog->recordCount());
        // The shared dataset must stand at record number 0 after Prepara, as the window goes on
        // using it.
        QCOMPARE(m_cdsLog->recNo(), 0);
    }

    void bandasECores_data()
    {
        QTest::addColumn<bool>("imprimeSQL");
        QTest::newRow("sem SQL/XML") << false;
        QTest::newRow("com SQL/XML") << true;
    }
    // Checks the composition itself, without a PDF: Compoe returns the positioned elements, with
    // text, font and colour, that are later painted.
    void bandasECores()
    {
        QFETCH(bool, imprimeSQL);
        TRelatorioLog r;
        r.Prepara(*m_cdsLog);
        r.SetImprimeSQL(imprimeSQL);
        // A fixed moment makes the date and time in the page header predictable.
        r.SetMomento(QDateTime(kDia, QTime(15, 4, 5)));
        const QList<TPaginaRelatorio> paginas = r.Compoe();
        QCOMPARE(paginas.size(), 1);
        QCOMPARE(elementos(paginas, QStringLiteral("rlbEmpresa")).first().texto, QStringLiteral("Consulta Log"));
        QCOMPARE(elementos(paginas, QStringLiteral("rlsData")).first().texto, QStringLiteral("05/03/2024"));
        QCOMPARE(elementos(paginas, QStringLiteral("rlsHora")).first().texto, QStringLiteral("15:04:05"));

        // Occurrences run by run, in the result's order (last first); the empty run has one band.
        QStringList mensagens;
        for (const auto& e : elementos(paginas, QStringLiteral("MENSAGEM")))
            mensagens << e.texto;
        QCOMPARE(mensagens, (QStringList{"Depois do erro", "Falha ao gravar pedido", "Executando SQL",
                                         "Iniciando processamento", "", "XML Envio"}));
        // Red on the error band only, also for the band after it.
        for (const char* campo : {"EXECUCAO", "TIPO", "MENSAGEM"}) {
            // All three columns of a band share its colour, so each list has six entries, one per
            // band, and the red one is at index 1, "Falha ao gravar pedido".
            const auto lista = elementos(paginas, QLatin1String(campo));
            QCOMPARE(lista.size(), 6);
            for (int i = 0; i < lista.size(); ++i)
                QCOMPARE(lista.at(i).cor, i == 1 ? QColor(Qt::red) : QColor(Qt::black));
        }
        QStringList comandos;
        for (const auto& e : elementos(paginas, QStringLiteral("COMANDO"))) {
            comandos << e.texto;
            QVERIFY(e.fonte.italic());
        }
        // With SQL on, one entry for the statement and one for the XML; "SEGUNDAPECA" is not
        // expected, since just the first piece is printed. No cut mark follows it, because this
        // test gives no SetRestantesSql.
        const QStringList esperados = imprimeSQL ? QStringList{"select PRIMEIRAPECA from dual", "<PAYLOADXML/>"} : QStringList{};
        QCOMPARE(comandos, esperados);
        // Bands lie one under another, within the page.
        for (const auto& e : paginas.first().elementos) {
            // Half a unit of slack absorbs rounding in the computed positions.
            QVERIFY(e.area.left() >= TRelatorioLog::Margem - 0.5);
            QVERIFY(e.area.bottom() <= TRelatorioLog::AlturaPagina - TRelatorioLog::Margem + 0.5);
        }
    }

    // Same two rows as bandasECores, so the PDF is checked with and without the SQL/XML text.
    void pdfLidoDeVolta_data() { bandasECores_data(); }
    void pdfLidoDeVolta()
    {
        QFETCH(bool, imprimeSQL);
        TRelatorioLog r;
        r.Prepara(*m_cdsLog);
        r.SetImprimeSQL(imprimeSQL);
        // The flag becomes a digit, giving r0.pdf and r1.pdf, so the two rows do not write over
        // each other's file.
        const QString arquivo = m_dir.filePath(QStringLiteral("r%1.pdf").arg(imprimeSQL));
        QVERIFY(r.SalvaPdf(arquivo));
        const QString texto = pdfTexto(arquivo);
        for (const char* esperado : {"Consulta Log", "Página:", "Data:", "Módulo", "Configuração", "Descrição", "Início",
                                     "Fim", "Status", "Data/Hora Execução", "Tipo", "A.DLL", "Importação de pedidos",
                                     "Falha ao gravar pedido", "XML Envio", "05/03/2024"})
            QVERIFY2(texto.contains(QString::fromUtf8(esperado)), qPrintable(QString::fromUtf8(esperado) + QLatin1Char('\n') + texto.left(600)));
        // Comparing with the flag checks both ways: the text must be there when asked for and
        // absent when not.
        QCOMPARE(texto.contains(QLatin1String("PRIMEIRAPECA")), imprimeSQL);
        QCOMPARE(texto.contains(QLatin1String("PAYLOADXML")), imprimeSQL);
        QVERIFY(!texto.contains(QLatin1String("SEGUNDAPECA")));
        // Runs in PROCESSO order, occurrences last first.
        QVERIFY(texto.indexOf(QLatin1String("A.DLL")) < texto.indexOf(QLatin1String("B.DLL")));
        QVERIFY(texto.indexOf(QLatin1String("B.DLL")) < texto.indexOf(QLatin1String("C.DLL")));
        QVERIFY(texto.indexOf(QLatin1String("Depois do erro")) < texto.indexOf(QLatin1String("Iniciando")));

        // The error line is red on the page, the others black.
        QProcess p;
        // Draws page 1 at 96 dots per inch. pdftoppm adds the page number to the "pg" prefix,
        // padded to the digits of the page count: this one-page report gives pg-1.png, whereas one
        // of ten pages would give pg-01.png.
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), arquivo, m_dir.filePath(QStringLiteral("pg"))});
        QVERIFY(p.waitForFinished(30000));
        QImage pagina(m_dir.filePath(QStringLiteral("pg-1.png")));
        QVERIFY(!pagina.isNull());
        // Counts the clearly red pixels inside an area given in report units.
        const auto vermelhos = [&pagina](const QRectF& area) {
            int n = 0;
            // Pixels per report unit, taken from the width; the picture keeps the page's
            // proportions, so the same factor serves the vertical axis.
            const qreal k = pagina.width() / TRelatorioLog::LarguraPagina;
            for (int y = int(area.top() * k); y < int(area.bottom() * k); ++y)
                for (int x = int(area.left() * k); x < int(area.right() * k); ++x) {
                    const QColor c = pagina.pixelColor(x, y);
                    // The comparison adds 1 or 0. The limits pass strong red and leave out black,
                    // grey and white, and also the pale pink where a letter's edge blends into the
                    // paper.
                    n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
                }
            return n;
        };
        r.SetMomento({});
        // The areas come from the composition and the pixels from the PDF, so the counts below
        // also show that the text was painted where it was composed.
        const auto paginas = r.Compoe();
        const auto msgs = elementos(paginas, QStringLiteral("MENSAGEM"));
        // Index 1 is the error message; 0 and 2 are the bands directly above and below it and must
        // have no red at all.
        QVERIFY(vermelhos(msgs.at(1).area) > 20);
        QCOMPARE(vermelhos(msgs.at(0).area), 0);
        QCOMPARE(vermelhos(msgs.at(2).area), 0);
        // Documentation picture of the first page, refreshed only when asked.
        if (!imprimeSQL && !qEnvironmentVariableIsEmpty("SENTINELA_SCREENSHOTS")) {
            QProcess copia;
            // With "-singlefile" pdftoppm adds no page number, so the picture is named
            // relatorio.png.
            copia.start(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                         arquivo, QDir(qEnvironmentVariable("SENTINELA_SCREENSHOTS")).filePath(QStringLiteral("relatorio"))});
            QVERIFY(copia.waitForFinished(30000));
        }
    }

    // The text read back from the PDF (copied from a viewer, searched, or through pdftotext)
    // is the text printed: letter for letter, no "fi" or "fl" glyph that reads back as one
    // ligature character, accents kept.
    void pdfComOsTextosComoEscritos_data()
    {
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("fi e fl") << QStringLiteral("Verificação final do fluxo");
        QTest::newRow("ff e ffl") << QStringLiteral("Arquivo offline: effluent, affirm");
        QTest::newRow("acentos") << QStringLiteral("Atenção: ÁÉÍÓÚ àâêô ãõ çÇ ü");
    }
    void pdfComOsTextosComoEscritos()
    {
        QFETCH(QString, mensagem);
        Db::ClientDataSet cds;
        // Copies the structure of the search result, not its rows, so Prepara finds the fields it
        // expects. The fields not set below stay empty.
        for (const Db::FieldDef& f : m_cdsLog->fieldDefs())
            cds.addFieldDef(f.name, f.type, f.size);
        cds.createDataSet();
        cds.append();
        cds.setFieldValue(QStringLiteral("PROCESSO"), 1);
        cds.setFieldValue(QStringLiteral("SEQUENCIA"), 1);
        cds.setFieldValue(QStringLiteral("CONFIGURACAO"), QStringLiteral("Configuração fiscal"));
        cds.setFieldValue(QStringLiteral("MENSAGEM"), mensagem);
        cds.post();
        TRelatorioLog r;
        r.Prepara(cds);
        const QString arquivo = m_dir.filePath(QStringLiteral("textos.pdf"));
        QVERIFY(r.SalvaPdf(arquivo));
        const QString texto = pdfTexto(arquivo);
        for (const QString& esperado : {mensagem, QStringLiteral("Configuração"), QStringLiteral("Configuração fiscal")})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QLatin1Char('\n') + texto));
        // Looks through the whole text, fixed labels included, for the Unicode Latin ligatures
        // U+FB00 to U+FB06. The checks above would miss one in a text they do not name.
        for (const QChar c : texto)
            QVERIFY2(c.unicode() < 0xFB00 || c.unicode() > 0xFB06,
                     qPrintable(QStringLiteral("ligadura U+%1 no texto:\n").arg(c.unicode(), 4, 16, QLatin1Char('0')) + texto));
    }

    // A start that the daylight saving change skipped, and date texts that are no date-time
    // (a result copied before they were read, or a log written by other means): the report
    // prints the wall clock, an empty value where nothing can be read, and never stops.
    void dataHoraQueNaoSeLe()
    {
        if (!TimeZone::installed("America/Sao_Paulo"))
            QSKIP("time zone data not installed");
        // Stays in scope while the dataset is filled and the report composed. In this zone the
        // clocks went from 00:00 to 01:00 on 4 November 2018, so 00:30 on that day never existed.
        const TimeZone fuso("America/Sao_Paulo");
        Db::ClientDataSet cds;
        for (const Db::FieldDef& f : m_cdsLog->fieldDefs())
            cds.addFieldDef(f.name, f.type, f.size);
        cds.createDataSet();
        // Row 1 has two times inside the skipped hour, which must print as written and not moved
        // to 01:30. In row 2 "ontem" is no date at all, and 2023-02-29 has the right form but
        // names a day that 2023 does not have.
        const struct {
            int processo;
            const char* inicio;
            const char* fim;
        } linhas[] = {{1, "2018-11-04T00:30:00.000", "2018-11-04T00:45:10.000"}, {2, "ontem", "2023-02-29T10:20:30"}};
        for (const auto& l : linhas) {
            cds.append();
            cds.setFieldValue(QStringLiteral("PROCESSO"), l.processo);
            cds.setFieldValue(QStringLiteral("INICIO"), QString::fromLatin1(l.inicio));
            cds.setFieldValue(QStringLiteral("FIM"), QString::fromLatin1(l.fim));
            cds.setFieldValue(QStringLiteral("EXECUCAO"), QString::fromLatin1(l.fim));
            cds.setFieldValue(QStringLiteral("MENSAGEM"), QStringLiteral("ocorrência %1").arg(l.processo));
            cds.post();
        }
        TRelatorioLog r;
        r.Prepara(cds);
        // A run whose dates cannot be read still gets its row.
        QCOMPARE(r.cdsImpressao().recordCount(), 2);
        const auto paginas = r.Compoe();
        QStringList inicio, fim;
        for (const auto& e : elementos(paginas, QStringLiteral("INICIO")))
            inicio << e.texto.trimmed();
        for (const auto& e : elementos(paginas, QStringLiteral("FIM")))
            fim << e.texto.trimmed();
        // A date and its time on one line of the run band's box; an empty box for an empty value.
        QCOMPARE(inicio, (QStringList{"04/11/2018 00:30:00", ""}));
        QCOMPARE(fim, (QStringList{"04/11/2018 00:45:10", ""}));
        QStringList execucao;
        for (const auto& e : elementos(paginas, QStringLiteral("EXECUCAO")))
            execucao << e.texto;
        QCOMPARE(execucao, (QStringList{"04/11/2018 00:45:10", ""}));
    }

    // "Documento PDF" on a thread of its own: the window keeps answering while the pages are
    // written, the progress dialog shows the pages written, and "Cancelar" stops the write and
    // leaves no file.
    void pdfEmSegundoPlano()
    {
        Db::ClientDataSet cds;
        for (const Db::FieldDef& f : m_cdsLog->fieldDefs())
            cds.addFieldDef(f.name, f.type, f.size);
        cds.createDataSet();
        // 1000 runs of six occurrences: n from 0 to 5 gives run 1 with sequences 1 to 6, and n =
        // 5999 gives run 1000, sequence 6.
        for (int n = 0; n < 6000; ++n) {
            cds.append();
            cds.setFieldValue(QStringLiteral("PROCESSO"), 1 + n / 6);
            cds.setFieldValue(QStringLiteral("SEQUENCIA"), 1 + n % 6);
            cds.setFieldValue(QStringLiteral("INICIO"), QDateTime(kDia, QTime(8, 0), Qt::UTC));
            cds.setFieldValue(QStringLiteral("EXECUCAO"), QDateTime(kDia, QTime(8, 0, n % 60), Qt::UTC));
            cds.setFieldValue(QStringLiteral("MENSAGEM"), QStringLiteral("ocorrência %1 com um texto de uma linha").arg(n));
            cds.post();
        }
        TRelatorioLog r;
        r.Prepara(cds);
        // A long document, so that the write lasts long enough for the 5 ms timer to fire while it
        // goes on.
        QVERIFY(r.Paginas().size() > 50);
        QWidget janela;
        janela.show();
        // No delay before the progress dialog, or a quick write could end before it shows. The
        // setting is static and outlives this test, so the guard puts back 1000 ms even when a
        // check returns early.
        EsperaComProgresso::SetAtrasoMs(0);
        const auto repoe = qScopeGuard([] { EsperaComProgresso::SetAtrasoMs(1000); });

        // Written whole, the window's timers running meanwhile.
        int batidas = 0;
        QString rotulo;
        QTimer relogio;
        // Counts the ticks and keeps the first label text it finds. The wait object and its dialog
        // may not exist yet at a tick, hence both null checks.
        connect(&relogio, &QTimer::timeout, this, [&] {
            ++batidas;
            if (EsperaComProgresso* e = EsperaComProgresso::Atual(); e && e->Dialogo() && rotulo.isEmpty())
                rotulo = e->Dialogo()->labelText();
        });
        relogio.start(5);
        const QString arquivo = m_dir.filePath(QStringLiteral("segundo-plano.pdf"));
        // The call returns when the write has ended, so ticks counted by then show that events
        // were handled during it.
        QCOMPARE(r.SalvaPdfEmSegundoPlano(arquivo, &janela), TRelatorioLog::ResultadoPdf::Gravado);
        QVERIFY(QFileInfo(arquivo).size() > 10000);
        QVERIFY(batidas > 0);
        QVERIFY2(rotulo.startsWith(QStringLiteral("Gravando o Documento PDF... página ")), qPrintable(rotulo));

        // Cancelled once the dialog shows: no file.
        relogio.disconnect();
        // The timer was not stopped, only disconnected, so this second handler gets its ticks at
        // once. It waits for a visible dialog and then clicks the button found there, as a user
        // would.
        connect(&relogio, &QTimer::timeout, this, [&] {
            if (EsperaComProgresso* e = EsperaComProgresso::Atual(); e && e->Dialogo() && e->Dialogo()->isVisible())
                QTest::mouseClick(e->Dialogo()->findChild<QPushButton*>(), Qt::LeftButton);
        });
        const QString cancelado = m_dir.filePath(QStringLiteral("cancelado.pdf"));
        QCOMPARE(r.SalvaPdfEmSegundoPlano(cancelado, &janela), TRelatorioLog::ResultadoPdf::Cancelado);
        QVERIFY(!QFile::exists(cancelado));
    }

    void imprimirDuasVezes()
    {
        TRelatorioLog r;
        // Fixes the page header's time; otherwise the clock could move on between the two
        // compositions and the texts would differ.
        r.SetMomento(QDateTime(kDia, QTime(15, 0)));
        r.Prepara(*m_cdsLog);
        r.SetImprimeSQL(true);
        const auto primeira = r.Compoe();
        // Preparing again must replace the rows, not add to them. SetImprimeSQL is not repeated,
        // so the equal element counts also show that the setting survives Prepara.
        r.Prepara(*m_cdsLog);
        const auto segunda = r.Compoe();
        QCOMPARE(segunda.size(), primeira.size());
        for (int p = 0; p < primeira.size(); ++p) {
            QCOMPARE(segunda.at(p).elementos.size(), primeira.at(p).elementos.size());
            for (int i = 0; i < primeira.at(p).elementos.size(); ++i) {
                QCOMPARE(segunda.at(p).elementos.at(i).texto, primeira.at(p).elementos.at(i).texto);
                QCOMPARE(segunda.at(p).elementos.at(i).area, primeira.at(p).elementos.at(i).area);
            }
        }
    }

    void textoLongoPassaDePagina()
    {
        // One occurrence whose statement is longer than a page, and many runs.
        Db::ClientDataSet cds;
        for (const Db::FieldDef& f : m_cdsLog->fieldDefs())
            cds.addFieldDef(f.name, f.type, f.size);
        cds.createDataSet();
        QString longo;
        for (int i = 0; i < 400; ++i)
            longo += QStringLiteral("linha %1 do comando\n").arg(i);
        for (int processo = 1; processo <= 30; ++processo) {
            cds.append();
            cds.setFieldValue(QStringLiteral("PROCESSO"), processo);
            cds.setFieldValue(QStringLiteral("SEQUENCIA"), 1);
            cds.setFieldValue(QStringLiteral("MENSAGEM"), QStringLiteral("ocorrência %1").arg(processo));
            cds.setFieldValue(QStringLiteral("TIPO"), QStringLiteral("SQL"));
            // The long statement sits in run 2, with one short run before it and 28 after, so the
            // bands that follow a statement broken over pages are checked too.
            cds.setFieldValue(QStringLiteral("COMANDO"), processo == 2 ? longo : QStringLiteral("curto"));
            cds.post();
        }
        TRelatorioLog r;
        r.Prepara(cds);
        r.SetImprimeSQL(true);
        const auto paginas = r.Compoe();
        QVERIFY(paginas.size() > 5);
        for (int p = 0; p < paginas.size(); ++p) {
            // Every page has its header and keeps within its margins.
            QCOMPARE(elementos({paginas.at(p)}, QStringLiteral("rlsPagina")).first().texto, QString::number(p + 1));
            for (const auto& e : paginas.at(p).elementos)
                QVERIFY2(e.area.bottom() <= TRelatorioLog::AlturaPagina - TRelatorioLog::Margem + 0.5,
                         qPrintable(e.nome + QLatin1Char(' ') + e.texto));
        }
        // The long text ends with a line break, so its 400 lines plus the empty one after the last
        // break make 401 elements; the other 29 runs add one each.
        QCOMPARE(elementos(paginas, QStringLiteral("COMANDO")).size(), 401 + 29);
        // One message per occurrence: the pages that continue the long statement do not repeat it.
        QCOMPARE(elementos(paginas, QStringLiteral("MENSAGEM")).size(), 30);
        const QString arquivo = m_dir.filePath(QStringLiteral("longo.pdf"));
        QVERIFY(r.SalvaPdf(arquivo));
        const QString texto = pdfTexto(arquivo);
        QVERIFY(texto.contains(QLatin1String("linha 399 do comando")));
        QVERIFY(texto.contains(QStringLiteral("ocorrência 30")));
    }

    // A run whose occurrences run over several pages: every continuation page repeats the
    // occurrences' column header under its page header, above the first occurrence on it.
    void cabecalhoNasPaginasDeContinuacao()
    {
        Db::ClientDataSet cds;
        for (const Db::FieldDef& f : m_cdsLog->fieldDefs())
            cds.addFieldDef(f.name, f.type, f.size);
        cds.createDataSet();
        for (int processo = 1; processo <= 2; ++processo)
            for (int sequencia = 1; sequencia <= 70; ++sequencia) {
                cds.append();
                cds.setFieldValue(QStringLiteral("PROCESSO"), processo);
                cds.setFieldValue(QStringLiteral("SEQUENCIA"), sequencia);
                cds.setFieldValue(QStringLiteral("MENSAGEM"), QStringLiteral("ocorrência %1.%2").arg(processo).arg(sequencia));
                cds.post();
            }
        TRelatorioLog r;
        r.Prepara(cds);
        const auto paginas = r.Compoe();
        QVERIFY(paginas.size() >= 4);
        for (int p = 0; p < paginas.size(); ++p) {
            const auto cabecalhos = elementos({paginas.at(p)}, QStringLiteral("lblExecucao"));
            const auto mensagens = elementos({paginas.at(p)}, QStringLiteral("MENSAGEM"));
            QVERIFY2(!cabecalhos.isEmpty(), qPrintable(QStringLiteral("página %1").arg(p + 1)));
            QVERIFY(!mensagens.isEmpty());
            // The first header of the page lies above its first occurrence, right under the
            // page header.
            QVERIFY(cabecalhos.first().area.top() < mensagens.first().area.top());
            // The bound adds up to the top margin plus 122 units, so a header that belongs to a
            // run starting lower on the page cannot pass for the repeated one.
            QVERIFY(cabecalhos.first().area.top() < TRelatorioLog::Margem + 51 + 17 + 50 + 4);
        }
        // Both runs' own headers are there too: one per run plus one per continuation page.
        QCOMPARE(elementos(paginas, QStringLiteral("lblExecucao")).size(), qsizetype(paginas.size()) + 1);
    }

    // A statement kept in several pieces prints its first piece and how many characters were
    // left out; a statement of one piece prints as it is.
    void comandoCortadoEMarcado()
    {
        TRelatorioLog r;
        r.Prepara(*m_cdsLog);
        r.SetImprimeSQL(true);
        // The key joins run 7 and occurrence 2. The report prints the number it is given and does
        // not measure the stored pieces: "SEGUNDAPECA" has 11 characters, yet 4.321 is printed.
        // The XML has no entry here and so prints without a mark.
        r.SetRestantesSql({{TRelatorioLog::ChaveOcorrencia(7, 2), 4321}});
        QStringList comandos;
        for (const auto& e : elementos(r.Compoe(), QStringLiteral("COMANDO")))
            comandos << e.texto;
        QCOMPARE(comandos, (QStringList{"select PRIMEIRAPECA from dual …",
                                        "… (comando cortado: mais 4.321 caracteres não impressos)", "<PAYLOADXML/>"}));
    }

    // The preview's first paint, a repaint it asks for (a page set-up change) and "Documento
    // PDF" all paint the one composition; each long step shows the busy pointer and its
    // progress, from 0 to its total.
    void umaComposicaoComAmpulheta()
    {
        TRelatorioLog r;
        QList<TRelatorioLog::Etapa> etapas;
        QList<qint64> feitos;
        bool semAmpulheta = false;
        // A call with 0 done marks the start of a step, so etapas records the steps in order. The
        // flag stays set once a single call finds no wait cursor.
        r.SetAcompanhamento([&](TRelatorioLog::Etapa etapa, qint64 feito, qint64 total) {
            if (feito == 0)
                etapas << etapa;
            feitos << feito;
            QVERIFY(feito <= total);
            const QCursor* cursor = QApplication::overrideCursor();
            semAmpulheta = semAmpulheta || !cursor || cursor->shape() != Qt::WaitCursor;
        });
        r.Prepara(*m_cdsLog);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("impressora.pdf")));
        r.Imprime(&printer);
        QVERIFY(r.SalvaPdf(m_dir.filePath(QStringLiteral("uma.pdf"))));
        QVERIFY(r.SalvaPdf(m_dir.filePath(QStringLiteral("duas.pdf"))));
        using E = TRelatorioLog::Etapa;
        // One preparation and one composition serve three paintings: the printer and the two PDF
        // files.
        QCOMPARE(etapas, (QList<E>{E::Preparacao, E::Composicao, E::Desenho, E::Desenho, E::Desenho}));
        QVERIFY(!semAmpulheta);
        // The wait cursor must be taken off again, or the application would keep showing it after
        // the report.
        QVERIFY(!QApplication::overrideCursor());
        // A setting that changes the pages composes them again, once.
        r.SetImprimeSQL(true);
        QVERIFY(r.SalvaPdf(m_dir.filePath(QStringLiteral("tres.pdf"))));
        // Skips the five steps checked above. The new setting drops the composed pages but not the
        // prepared datasets, so no Preparacao comes again.
        QCOMPARE(etapas.mid(5), (QList<E>{E::Composicao, E::Desenho}));
        QVERIFY(pdfTexto(m_dir.filePath(QStringLiteral("tres.pdf"))).contains(QLatin1String("PRIMEIRAPECA")));
        QVERIFY(!pdfTexto(m_dir.filePath(QStringLiteral("duas.pdf"))).contains(QLatin1String("PRIMEIRAPECA")));
    }

    void previaComDocumentoPdf()
    {
        TRelatorioLog r;
        r.Prepara(*m_cdsLog);
        const QString arquivo = m_dir.filePath(QStringLiteral("previa.pdf"));
        // Answers the file name question with a fixed path, so no file dialog waits for a user.
        r.SetPerguntaArquivo([&arquivo](QWidget*) { return arquivo; });
        bool achou = false;
        // Queued before Visualiza, which holds this test until the preview closes; the handler
        // runs inside the preview's own event loop.
        QTimer::singleShot(0, this, [&achou] {
            auto* previa = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!previa)
                return;
            QToolBar* barra = previa->findChild<QToolBar*>();
            for (QAction* a : barra->actions())
                if (a->text() == QLatin1String("Documento PDF")) {
                    // In view on the toolbar at the preview's own size, not in its overflow.
                    const QWidget* botao = barra->widgetForAction(a);
                    // The button's geometry is relative to the toolbar, as is the toolbar's
                    // rect(), so the two can be compared directly. An action without a widget
                    // gives null and leaves achou false.
                    achou = botao && botao->isVisible() && barra->rect().contains(botao->geometry());
                    // Writes the PDF through the same action a user clicks; it comes before
                    // reject(), which closes the preview and lets Visualiza return.
                    a->trigger();
                }
            previa->reject();
        });
        r.Visualiza(nullptr);
        QVERIFY(achou);
        QVERIFY(pdfTexto(arquivo).contains(QLatin1String("Falha ao gravar pedido")));
    }
};

// Supplies main() with the application object that the widgets, cursor and print preview need. The
// moc file is included after it because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same unit.
QTEST_MAIN(TestRelatorio)
#include "test_relatorio.moc"

// The page of `sentinela serve` in Debian's headless Chromium (tests/web/browser/pagina.cjs):
// this program writes the log the page is checked on, starts the command as a user does and
// runs the browser's script beside it. The screenshots go to docs/images when
// SENTINELA_SCREENSHOTS is set, else to a folder that goes away.

#include "LogBuilder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace ToolsTest;

namespace {

// Goes to the command as --interval and to the script as SENTINELA_INTERVAL, so both work from the
// same value.
constexpr int kIntervalMs = 500;
constexpr int kStatementChars = 20000;
constexpr int kPayloadBytes = 1024 * 1024;
// The 20000 characters of the statement make six pieces of this size: five full ones (19950
// characters) and a last one of 50.
constexpr int kPiece = 3990;  // the library's pieces of a statement
constexpr qint64 kSlowRun = 10;
constexpr qint64 kErrorRun = 13;
constexpr qint64 kXssRun = 14;
constexpr qint64 kBigRun = 15;
// Has to equal the number of runs writeLog() records, twelve in its loop and four after it,
// because the script is given this number and not the log's contents.
constexpr int kDayRuns = 16;

// The three fragments in these two constants assign different numbers to window.__xss, so the
// value found there would tell which text had been run as markup instead of shown.
const QString kXssMessage = QStringLiteral("<img src=x onerror=\"window.__xss=1\"> e <script>window.__xss=2</script>");
const QString kXssDescription = QStringLiteral("\"><svg onload=window.__xss=3>");

// Builds a statement of exactly kStatementChars characters. Only the length is exact: the closing
// clauses may be followed by blanks or lose their last characters, depending on where the loop
// stopped.
QString statement()
{
    QString sql = QStringLiteral("-- notas do lote\nselect\n");
    // Stops 120 characters early to leave room for the closing clauses. A line has about 80
    // characters, so the loop may go past its bound by less than one line.
    for (int i = 0; sql.size() < kStatementChars - 120; ++i)
        sql += QStringLiteral("  case when P.CAMPO_%1 is null then 'sem valor' else P.CAMPO_%1 end as C%2,\n")
                   .arg(i, 4, 10, QLatin1Char('0'))
                   .arg(i);
    sql += QStringLiteral("  1\nfrom PEDIDOS P\n  inner join CLIENTES C on C.CODIGO = P.CLIENTE\nwhere P.SITUACAO = 'A'");
    while (sql.size() < kStatementChars)
        sql += QLatin1Char(' ');
    // The blanks added above cover a text that came out short, and this cut covers one that came
    // out long.
    return sql.left(kStatementChars);
}

// Builds a well-formed document of a little over kPayloadBytes: items are added until the size is
// reached, then the root is closed. The text is plain ASCII, so its count of characters is also
// its count of UTF-8 bytes. The entities keep an ampersand and a tag inside the descriptions
// without breaking the XML.
QString payload()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><lote numero=\"77\"><!-- itens do lote -->");
    for (int i = 0; xml.size() < kPayloadBytes; ++i)
        xml += QStringLiteral("<item n=\"%1\"><codigo>%2</codigo><descricao>Produto %1 &amp; cia &lt;b&gt;</descricao>"
                              "<preco moeda=\"BRL\">%3</preco></item>")
                   .arg(i)
                   .arg(100000 + i)
                   .arg(i % 997 + 0.5);
    return xml + QStringLiteral("</lote>");
}

// Sixteen runs today: twelve of configuration Padrão (one of them slow), one with an error,
// one whose texts hold markup, one with a long statement and a large payload, one running.
bool writeLog(const LogBuilder& log, const QDateTime& now)
{
    // Once a write fails, the && chains skip the ones after it, and the caller gets false.
    bool ok = true;
    for (qint64 run = 1; run <= 12; ++run) {
        // Run 1 starts 47 minutes before now and run 12 starts 14 minutes before, three minutes
        // apart.
        const QDateTime start = now.addSecs(-50 * 60 + run * 180);
        // Ordinary runs last 60 to 75 seconds; run 5, for example, gives 60 + 1 * 5 = 65. The slow
        // one takes 420, starting 20 minutes before now and ending 13 minutes before, so it too is
        // finished.
        const int seconds = run == kSlowRun ? 420 : 60 + int(run % 4) * 5;
        ok = ok && log.run(run, start, QStringLiteral("C"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação de pedidos"),
                           QStringLiteral("Padrão"), start.addSecs(seconds)) &&
             log.occurrence(run, 1, start.addSecs(1), QStringLiteral("N"), QStringLiteral("Lendo pedidos")) &&
             log.occurrence(run, 2, start.addSecs(seconds - 1), QStringLiteral("N"), QStringLiteral("Pedidos gravados"));
    }
    const QDateTime late = now.addSecs(-8 * 60);
    ok = ok && log.run(kErrorRun, late, QStringLiteral("E"), QStringLiteral("ERP.EXE"), QStringLiteral("Faturamento"),
                       QStringLiteral("Filial Sul"), late.addSecs(75)) &&
         log.occurrence(kErrorRun, 1, late.addSecs(70), QStringLiteral("E"), QStringLiteral("Nota 123 recusada pela SEFAZ"));
    // The markup goes both into the description of the run and into its messages. The run ends
    // with status C although its second occurrence is of kind E, so the two don't have to agree.
    ok = ok && log.run(kXssRun, late.addSecs(60), QStringLiteral("C"), QStringLiteral("CENTRAL.EXE"), kXssDescription,
                       QStringLiteral("Padrão"), late.addSecs(125)) &&
         log.occurrence(kXssRun, 1, late.addSecs(61), QStringLiteral("N"), kXssMessage) &&
         log.occurrence(kXssRun, 2, late.addSecs(62), QStringLiteral("E"), QStringLiteral("<b>erro</b> & <i>mais</i>"));
    const QDateTime big = now.addSecs(-5 * 60);
    ok = ok && log.run(kBigRun, big, QStringLiteral("C"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Exportação de notas"),
                       QStringLiteral("Filial Centro"), big.addSecs(30)) &&
         log.occurrence(kBigRun, 1, big.addSecs(1), QStringLiteral("N"), QStringLiteral("Exportando")) &&
         log.occurrence(kBigRun, 2, big.addSecs(2), QStringLiteral("S"), QStringLiteral("Consulta das notas")) &&
         log.occurrence(kBigRun, 3, big.addSecs(3), QStringLiteral("X"), QStringLiteral("Lote enviado"));
    const QString sql = statement();
    // Pieces are numbered from 0 and belong to occurrence 2, the one of kind S. The offset is the
    // number times kPiece, so piece 5 starts at 19950 and mid() returns the 50 characters left.
    for (int piece = 0; ok && piece * kPiece < sql.size(); ++piece)
        ok = log.sqlPiece(kBigRun, 2, piece, sql.mid(piece * kPiece, kPiece));
    ok = ok && log.xml(kBigRun, 3, payload());
    // No end is given, which leaves this run in progress; its number continues from kBigRun and is
    // the last of kDayRuns.
    ok = ok && log.run(16, now.addSecs(-30), QStringLiteral("A"), QStringLiteral("AGENDADOR.EXE"),
                       QStringLiteral("Sincronização de estoque"), QStringLiteral("Padrão")) &&
         log.occurrence(16, 1, now.addSecs(-29), QStringLiteral("N"), QStringLiteral("Lendo o estoque"));
    return ok;
}

}  // namespace

class TestBrowser : public QObject {
    Q_OBJECT

private slots:
    // Prepares the log, starts the command, reads its address from the standard output and hands
    // that to the script together with the constants above. The verdict is the script's exit code;
    // its output is repeated in the test's log.
    void page()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // A machine without the browser or Node skips the test, while an absent puppeteer-core
        // fails it, since another test is in charge of installing that.
        if (chromium.isEmpty() || node.isEmpty())
            QSKIP("chromium or node missing (scripts/install-deps.sh installs them)");
        const QString modules = QStringLiteral(SENTINELA_BROWSER_MODULES);
        QVERIFY2(QFile::exists(modules + QStringLiteral("/puppeteer-core/package.json")),
                 "puppeteer-core missing: the test web.browser_setup installs it");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("pagina"), dir.path());
        QVERIFY(log.ok());
        QVERIFY(writeLog(log, QDateTime::currentDateTime()));

        QProcess serve;
        serve.setProcessChannelMode(QProcess::SeparateChannels);
        serve.start(QStringLiteral(SENTINELA_COMMAND),
                    {QStringLiteral("serve"), log.name(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                     QStringLiteral("--interval"), QString::number(kIntervalMs)});
        QVERIFY(serve.waitForStarted(30000));
        // Also ends when the process stops, so a command that fails at once is reported at once
        // instead of after the full minute.
        QVERIFY(QTest::qWaitFor([&] { return serve.canReadLine() || serve.state() != QProcess::Running; }, 60000));
        const QString url = QString::fromUtf8(serve.readLine()).trimmed();
        QVERIFY2(url.startsWith(QLatin1String("http://127.0.0.1:")), qPrintable(url + serve.readAllStandardError()));

        // Declared in the function's own scope so that the folder outlives the browser's script,
        // which writes into it.
        QTemporaryDir shots;
        const QString images = qEnvironmentVariableIsSet("SENTINELA_SCREENSHOTS")
                                   ? QStringLiteral(SENTINELA_SOURCE_DIR "/docs/images")
                                   : shots.path();
        QProcess browser;
        // Starts from the test's own environment, so that the script keeps PATH and the other
        // variables and only gains the ones below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SENTINELA_BROWSER_MODULES"), modules);
        env.insert(QStringLiteral("SENTINELA_CHROMIUM"), chromium);
        env.insert(QStringLiteral("SENTINELA_COMMAND"), QStringLiteral(SENTINELA_COMMAND));
        env.insert(QStringLiteral("SENTINELA_LOG"), log.name());
        env.insert(QStringLiteral("SENTINELA_INTERVAL"), QString::number(kIntervalMs));
        env.insert(QStringLiteral("SENTINELA_STATEMENT_CHARS"), QString::number(kStatementChars));
        env.insert(QStringLiteral("SENTINELA_PAYLOAD_BYTES"), QString::number(kPayloadBytes));
        env.insert(QStringLiteral("SENTINELA_XSS_RUN"), QString::number(kXssRun));
        env.insert(QStringLiteral("SENTINELA_BIG_RUN"), QString::number(kBigRun));
        env.insert(QStringLiteral("SENTINELA_SLOW_RUN"), QString::number(kSlowRun));
        env.insert(QStringLiteral("SENTINELA_DAY_RUNS"), QString::number(kDayRuns));
        env.insert(QStringLiteral("SENTINELA_IMAGES"), images);
        browser.setProcessEnvironment(env);
        browser.start(node, {QStringLiteral(SENTINELA_SOURCE_DIR "/tests/web/browser/pagina.cjs"), url});
        QVERIFY(browser.waitForStarted(30000));
        // Only recorded here, not checked: a failing QVERIFY returns from the function, and the
        // output still has to be read and the server stopped first.
        const bool ended = browser.waitForFinished(240000);
        if (!ended)
            browser.kill();
        const QString out = QString::fromUtf8(browser.readAllStandardOutput());
        const QString err = QString::fromUtf8(browser.readAllStandardError());
        qInfo().noquote() << out;
        serve.terminate();
        serve.waitForFinished(30000);
        QVERIFY2(ended, qPrintable(QStringLiteral("the browser's script did not end\n") + err));
        // Adds what the server wrote on its standard error, as the cause of a failed check may be
        // on that side.
        QVERIFY2(browser.exitCode() == 0, qPrintable(err + QString::fromUtf8(serve.readAllStandardError())));
    }
};

QTEST_GUILESS_MAIN(TestBrowser)
#include "test_browser.moc"

// The web reader's API on every kind of log, through a server in the test's process: what each
// endpoint answers for a small log whose runs a case can name, the filters with values that
// would break a statement spliced from them, the live stream and the metrics it feeds, the
// access tokens, HTTPS, and requests the server refuses (with a reason, and serving on).

#include "WebFixture.h"

#include "AccessTokens.h"
#include "Error.h"

#include <QJsonArray>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include <map>

using namespace WebTest;
using Sentinela::Web::AccessTokens;
using Sentinela::Web::ServeOptions;
using Sentinela::Web::WebServer;

namespace {

const QByteArray kToken = "9f2c1d7e5a3b4c6d8e0f1a2b";
const QByteArray kOtherToken = "second-token-0123456789";

// A log, the server that reads it and the moment its runs were dated from. Members are destroyed
// in reverse order, so the server goes before the log it was opened on.
struct Served {
    std::unique_ptr<ToolsTest::LogBuilder> log;
    std::unique_ptr<WebServer> server;
    quint16 port = 0;
    QDateTime now;
};

// Collects one number from each row, in the order of the answer, so a comparison checks the order
// as well. The field can be changed to "sequence" to read occurrences. JSON numbers arrive as
// doubles, exact for the small integers used here; an absent field would read as 0.
QList<qint64> runsOf(const QJsonArray& rows, const char* field = "run")
{
    QList<qint64> runs;
    for (const QJsonValue& row : rows)
        runs << qint64(row.toObject().value(QLatin1String(field)).toDouble());
    return runs;
}

// Escapes the UTF-8 bytes of a value, quotes and ampersands included, so that the whole text
// reaches the server as one parameter.
QByteArray encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

}  // namespace

class TestWebApi : public QObject {
    Q_OBJECT

private:
    // Declared before the servers below and so destroyed after them: the folder must still exist
    // while their logs are in use.
    QTemporaryDir m_dir;
    // One entry for each kind of log already served. A std::map does not move its elements, so the
    // pointers served() hands out stay valid while others are added.
    std::map<QString, Served> m_served;

    // The rows shared by the tests that run once on each kind of log.
    void kindsData()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : ToolsTest::kinds())
            QTest::newRow(kind.toUtf8().constData()) << kind;
    }

    // The log of the kind with its runs, and a server on it (made once for the program).
    Served* served(const QString& kind, ServeOptions options = {})
    {
        // A kind already served is returned as it stands, and the options of this call are then
        // ignored. Tests that need other options or write to the log make their own server.
        auto it = m_served.find(kind);
        if (it != m_served.end())
            return &it->second;
        Served s;
        s.log = std::make_unique<ToolsTest::LogBuilder>(kind, QStringLiteral("webapi"), m_dir.path());
        s.now = QDateTime::currentDateTime();
        // Nothing has been stored yet at this point, so a failure returns null and a later call
        // tries again from the start.
        if (!s.log->ok() || !writeRuns(*s.log, s.now))
            return nullptr;
        // Overrides whatever the caller gave: a port chosen by the system keeps the servers of
        // several kinds from colliding, and the short interval keeps the tests from waiting.
        options.port = 0;
        options.intervalMs = 200;
        // The log is held by a pointer, so its address stays the same when the whole entry is
        // moved into the map below.
        s.server = std::make_unique<WebServer>(opener(*s.log), std::move(options));
        s.port = s.server->start();
        return &m_served.emplace(kind, std::move(s)).first->second;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Ends the servers while the application object still exists, instead of leaving them to the
    // destructor of the test.
    void cleanupTestCase() { m_served.clear(); }

    void monitor_data() { kindsData(); }
    // The monitor's forms, its record limit and detail setting, and its three filters, with a
    // quote and an attempt at changing the statement among the values.
    void monitor()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        Served* s = served(kind);
        QVERIFY2(s, "the log could not be written");
        Client client(s->port);

        Answer a = client.get("/api/monitor");
        QCOMPARE(a.status, 200);
        // The runs come newest first, unlike those of the day chart, which come in ascending
        // order.
        QCOMPARE(runsOf(a.json().value("rows").toArray()), (QList<qint64>{3, 2, 1}));
        const QJsonObject running = a.json().value("rows").toArray().at(0).toObject();
        // A run in progress has a null end, not an empty text or a zero date.
        QVERIFY(running.value("end").isNull());
        QCOMPARE(a.json().value("rows").toArray().at(1).toObject().value("statusText").toString(), QStringLiteral("Erro"));

        QCOMPARE(runsOf(client.get("/api/monitor?records=2").json().value("rows").toArray()), (QList<qint64>{3, 2}));
        QCOMPARE(runsOf(client.get("/api/monitor?module=" + encoded(kQuotedModule)).json().value("rows").toArray()),
                 QList<qint64>{2});
        // The value looks like part of a statement but is really the configuration of run 2.
        // Finding exactly that run shows that it was compared as text.
        QCOMPARE(runsOf(client.get("/api/monitor?configuration=" + encoded(kInjectedConfiguration))
                            .json()
                            .value("rows")
                            .toArray()),
                 QList<qint64>{2});
        QCOMPARE(runsOf(client.get("/api/monitor?process=" + encoded(QStringLiteral("Importação")))
                            .json()
                            .value("rows")
                            .toArray()),
                 (QList<qint64>{3, 1}));
        // A module given twice widens the filter to either of them, so all three runs return,
        // while a form given twice is refused.
        QCOMPARE(runsOf(client.get("/api/monitor?module=CENTRAL.EXE&module=" + encoded(kQuotedModule))
                            .json()
                            .value("rows")
                            .toArray()),
                 (QList<qint64>{3, 2, 1}));

        // The complete form: occurrences and the closing rows; the detailed ones only when asked.
        const auto complete = [&](const QByteArray& query) {
            QStringList rows;
            for (const QJsonValue& v : client.get("/api/monitor?form=complete&records=0" + query).json().value("rows").toArray()) {
                const QJsonObject o = v.toObject();
                rows << QStringLiteral("%1.%2%3")
                            .arg(qint64(o.value("run").toDouble()))
                            .arg(o.value("closing").toBool() ? QStringLiteral("fim") : QString::number(qint64(o.value("sequence").toDouble())))
                            .arg(o.value("message").toString().isEmpty() ? QString() : QLatin1Char(' ') + o.value("message").toString());
            }
            return rows;
        };
        const QStringList normal = complete("");
        QVERIFY2(normal.contains(QStringLiteral("1.2 Consulta dos pedidos")), qPrintable(normal.join('|')));
        QVERIFY2(normal.contains(QStringLiteral("2.1 Falha <b>grave</b>")), qPrintable(normal.join('|')));
        // Occurrence 3.1 is a detailed one: it is left out here and appears below once detail=1 is
        // given.
        QVERIFY2(!normal.contains(QStringLiteral("3.1 Começando")), qPrintable(normal.join('|')));
        QVERIFY2(complete("&detail=1").contains(QStringLiteral("3.1 Começando")), qPrintable(complete("&detail=1").join('|')));
        // Has to come before the loop, which would pass without checking anything if the filter
        // returned no rows.
        QCOMPARE(complete("&module=" + encoded(kQuotedModule)).size() > 0, true);
        for (const QString& row : complete("&module=" + encoded(kQuotedModule)))
            QVERIFY2(row.startsWith(QLatin1String("2.")), qPrintable(row));
    }

    void lists_data() { kindsData(); }
    void lists()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        Served* s = served(kind);
        QVERIFY2(s, "the log could not be written");
        Client client(s->port);
        const QJsonObject all = client.get("/api/lists").json();
        QCOMPARE(all.value("modules").toArray().toVariantList(), (QVariantList{QStringLiteral("CENTRAL.EXE"), kQuotedModule}));
        // Naming a module narrows the other two lists to what its runs used, which here is one
        // process and one configuration.
        const QJsonObject quoted = client.get("/api/lists?module=" + encoded(kQuotedModule)).json();
        QCOMPARE(quoted.value("processes").toArray().toVariantList(), QVariantList{QStringLiteral("Exportação")});
        QCOMPARE(quoted.value("configurations").toArray().toVariantList(), QVariantList{kInjectedConfiguration});
    }

    void runPage_data() { kindsData(); }
    // A run, its occurrences a page at a time, and the whole texts of an occurrence.
    void runPage()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        Served* s = served(kind);
        QVERIFY2(s, "the log could not be written");
        Client client(s->port);

        const QJsonObject run = client.get("/api/runs/1").json();
        QCOMPARE(run.value("module").toString(), QStringLiteral("CENTRAL.EXE"));
        QCOMPARE(run.value("configuration").toString(), QStringLiteral("Padrão"));
        QCOMPARE(run.value("status").toString(), QStringLiteral("C"));
        QCOMPARE(run.value("seconds").toInt(), 90);
        // An unknown run is a 404 with a reason in JSON, so the page can tell it from a run that
        // has nothing to show.
        const Answer missing = client.get("/api/runs/999");
        QCOMPARE(missing.status, 404);
        QVERIFY(!missing.json().value("error").toString().isEmpty());

        // Run 1 has three occurrences. Asking for two fills the first page, sets more, and gives 2
        // as last, which is the value to send as after for the next page.
        const QJsonObject first = client.get("/api/runs/1/occurrences?count=2").json();
        QCOMPARE(runsOf(first.value("occurrences").toArray(), "sequence"), (QList<qint64>{1, 2}));
        QCOMPARE(first.value("more").toBool(), true);
        QCOMPARE(first.value("last").toInt(), 2);
        // The listing tells only how many pieces a statement has and whether there is a payload;
        // the texts themselves come from the text endpoint.
        QCOMPARE(first.value("occurrences").toArray().at(1).toObject().value("sqlPieces").toInt(), 3);
        const QJsonObject rest = client.get("/api/runs/1/occurrences?after=2").json();
        QCOMPARE(runsOf(rest.value("occurrences").toArray(), "sequence"), QList<qint64>{3});
        QCOMPARE(rest.value("more").toBool(), false);
        QCOMPARE(rest.value("occurrences").toArray().at(0).toObject().value("hasXml").toBool(), true);
        // The run is looked up first: without that, an unknown number would look like a run with
        // no occurrences.
        QCOMPARE(client.get("/api/runs/999/occurrences").status, 404);

        const QJsonObject statement = client.get("/api/runs/1/occurrences/2/text").json();
        // The statement is stored in pieces and returned as one text, joined in order with nothing
        // between them.
        QCOMPARE(statement.value("sql").toString(), kStatementPieces.join(QString()));
        QVERIFY(statement.value("xml").isNull());
        QCOMPARE(client.get("/api/runs/1/occurrences/3/text").json().value("xml").toString(), kPayload);
        // An occurrence that exists but has no text answers 200 with nulls; one that does not
        // exist, as number 9 below, answers 404.
        const Answer plain = client.get("/api/runs/1/occurrences/1/text");
        QCOMPARE(plain.status, 200);
        QVERIFY(plain.json().value("sql").isNull());
        QCOMPARE(client.get("/api/runs/1/occurrences/9/text").status, 404);
    }

    void search_data() { kindsData(); }
    // The search window's filters and limit, as JSON and as CSV.
    void search()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        Served* s = served(kind);
        QVERIFY2(s, "the log could not be written");
        Client client(s->port);
        // Returns the occurrences found as run.sequence, in the order of the answer. The body is
        // printed when the status is not 200, because the comparison that follows would show only
        // an empty list.
        const auto rows = [&](const QByteArray& query) {
            const Answer a = client.get("/api/search?" + query);
            if (a.status != 200)
                qWarning() << query << a.body;
            QStringList found;
            for (const QJsonValue& v : a.json().value("rows").toArray())
                found << QStringLiteral("%1.%2").arg(qint64(v.toObject().value("run").toDouble())).arg(qint64(v.toObject().value("sequence").toDouble()));
            return found;
        };
        QCOMPARE(rows("kind=S"), QStringList{QStringLiteral("1.2")});
        // The newer run comes first, so 2.1 is ahead of 1.3 whatever the order of the kinds in the
        // query.
        QCOMPARE(rows("kind=E,X"), (QStringList{QStringLiteral("2.1"), QStringLiteral("1.3")}));
        QCOMPARE(rows("message=grave"), QStringList{QStringLiteral("2.1")});
        // Spliced into a statement, this text would close the quoted value and make the condition
        // true for all rows. Bound as a value it is only a message that nobody wrote, so nothing
        // is found.
        QCOMPARE(rows("message=" + encoded(QStringLiteral("' or ''='"))), QStringList{});
        QCOMPARE(rows("configuration=" + encoded(kInjectedConfiguration)), QStringList{QStringLiteral("2.1")});
        // With one row allowed and the detailed occurrences included, the newest of all is
        // returned, which is the detailed 3.1.
        QCOMPARE(rows("limit=1&detail=both"), QStringList{QStringLiteral("3.1")});
        QCOMPARE(rows("detail=normal&module=CENTRAL.EXE").contains(QStringLiteral("3.1")), false);
        const QByteArray tomorrow = s->now.date().addDays(1).toString(Qt::ISODate).toLatin1();
        QCOMPARE(rows("from=" + tomorrow), QStringList{});
        const QJsonObject statement = client.get("/api/search?kind=S").json().value("rows").toArray().at(0).toObject();
        // A search row holds only the first piece of a statement, not the joined text that the
        // text endpoint gives.
        QCOMPARE(statement.value("command").toString(), kStatementPieces.at(0));

        const Answer csv = client.get("/api/search.csv?kind=E&separator=semicolon");
        QCOMPARE(csv.status, 200);
        QVERIFY(csv.headers.value("content-type").startsWith("text/csv"));
        // The three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
        // encoding and show the accents properly.
        QVERIFY(csv.body.startsWith("\xEF\xBB\xBF"));
        // The line break at the end is trimmed first, or the split would count an empty line more.
        // What remains is the header and the single occurrence of kind E.
        const QList<QByteArray> lines = csv.body.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(1).contains(";") && lines.at(1).contains(QStringLiteral("Falha <b>grave</b>").toUtf8()), lines.at(1));
    }

    void charts_data() { kindsData(); }
    void charts()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        Served* s = served(kind);
        QVERIFY2(s, "the log could not be written");
        Client client(s->port);
        const QJsonObject day = client.get("/api/charts/day?date=" + s->now.date().toString(Qt::ISODate).toLatin1()).json();
        QCOMPARE(runsOf(day.value("runs").toArray()), (QList<qint64>{1, 2, 3}));
        int started = 0, failed = 0, errors = 0;
        // Added up over the hours, because the runs may fall on both sides of a full hour
        // depending on when the test runs.
        for (const QJsonValue& v : day.value("hours").toArray()) {
            started += v.toObject().value("runs").toInt();
            failed += v.toObject().value("errorRuns").toInt();
            errors += v.toObject().value("errors").toInt();
        }
        QCOMPARE(started, 3);
        QCOMPARE(failed, 1);
        QCOMPARE(errors, 1);
        // The error was recorded 475 seconds before the runs' reference moment. If that was
        // 14:05:00, the error is at 13:57:05 and belongs to hour 13. The hour serves as an index,
        // so the list needs an entry even for hours in which nothing ran.
        const int hourOfError = s->now.addSecs(-600 + 125).time().hour();
        QCOMPARE(day.value("hours").toArray().at(hourOfError).toObject().value("errors").toInt(), 1);
        // A day without runs is a normal answer with an empty list, not an error.
        QCOMPARE(client.get("/api/charts/day?date=2001-01-01").json().value("runs").toArray().size(), 0);

        // Only the finished runs of the configuration.
        const QJsonObject durations = client.get("/api/charts/durations?configuration=" + encoded(QStringLiteral("Padrão"))).json();
        QCOMPARE(runsOf(durations.value("runs").toArray()), QList<qint64>{1});
        // With a single finished run the median is that run's own duration, the 90 seconds also
        // checked in runPage().
        QCOMPARE(durations.value("median").toDouble(), 90.0);
        // The configuration is required here, since durations of different ones are not
        // comparable.
        QCOMPARE(client.get("/api/charts/durations").status, 400);
    }

    void description()
    {
        Served* s = served(QStringLiteral("sqlite"));
        QVERIFY(s);
        Client client(s->port);
        const Answer a = client.get("/api/openapi.json");
        QCOMPARE(a.status, 200);
        const QJsonObject paths = a.json().value("paths").toObject();
        // Checks that these endpoints are described, with braces where the path takes a number.
        // Others may be described too without failing the test.
        for (const char* path : {"/api/monitor", "/api/runs", "/api/lists", "/api/runs/{run}", "/api/runs/{run}/occurrences",
                                 "/api/runs/{run}/occurrences/{sequence}/text", "/api/search", "/api/search.csv",
                                 "/api/charts/day", "/api/charts/durations", "/api/stream", "/metrics"})
            QVERIFY2(paths.contains(QLatin1String(path)), path);
        // The page and its files, each with its type and the headers that keep other pages out.
        for (const auto& [path, type] : {std::pair{"/", "text/html"}, std::pair{"/app.js", "text/javascript"},
                                         std::pair{"/app.css", "text/css"}}) {
            const Answer page = client.get(path);
            QCOMPARE(page.status, 200);
            // Compared by its beginning because a charset may follow the type.
            QVERIFY2(page.headers.value("content-type").startsWith(type), path);
            QVERIFY(page.headers.value("content-security-policy").contains("script-src 'self'"));
        }
    }

    void stream_data() { kindsData(); }
    // Two pages following the log get what a host records as it is written, from one follower;
    // the metrics count it.
    void stream()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        // A log of its own, because this test writes a run while the other tests count on finding
        // exactly three in the shared one.
        ToolsTest::LogBuilder log(kind, QStringLiteral("webstream"), m_dir.path());
        QVERIFY(log.ok());
        ServeOptions options;
        options.port = 0;
        options.intervalMs = 200;
        WebServer server(opener(log), options);
        const quint16 port = server.start();

        // Plain sockets, because the answer to a stream request does not end and a client that
        // waits for the whole body would never return.
        QTcpSocket pages[2];
        QByteArray got[2];
        for (int i = 0; i < 2; ++i) {
            pages[i].connectToHost(QStringLiteral("127.0.0.1"), port);
            // The server lives in this same thread's event loop, so the waiting must keep that
            // loop running; a blocking wait would stop the server as well.
            QVERIFY(QTest::qWaitFor([&] { return pages[i].state() == QAbstractSocket::ConnectedState; }, 20000));
            pages[i].write("GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        }
        // Gathers what arrives on both connections and ends when both have received the text. The
        // buffers are kept between calls, so a text split over two reads is still found, and one
        // that came earlier counts at once.
        const auto waitFor = [&](const QByteArray& text) {
            return QTest::qWaitFor(
                [&] {
                    got[0] += pages[0].readAll();
                    got[1] += pages[1].readAll();
                    return got[0].contains(text) && got[1].contains(text);
                },
                60000);
        };
        QVERIFY(waitFor("event: hello"));
        QVERIFY(got[0].contains("text/event-stream"));
        QCOMPARE(server.viewers(), 2);
        // The follower's first poll takes the log as it is: what comes after is news.
        QVERIFY(QTest::qWaitFor([&] { return Client(port).get("/metrics").body.contains("\nsentinela_log_up 1\n"); }, 60000));

        const QDateTime now = QDateTime::currentDateTime();
        // Recorded without an end, so the stream first reports it as in progress; the update
        // further down is what finishes it.
        QVERIFY(log.run(50, now, QStringLiteral("A"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação <script>")));
        QVERIFY(log.occurrence(50, 1, now, QStringLiteral("E"), QStringLiteral("primeira")));
        if (!waitFor("\"message\":\"primeira\"")) {
            // What the feed saw, and whether another connection sees the run.
            QSqlDatabase other = log.openAnother(log.connectionName() + QStringLiteral("-outra"));
            QSqlQuery q(other);
            // The count is read only when the query ran and returned a row; otherwise the message
            // shows the database's error instead.
            const bool counted = q.exec(QStringLiteral("select count(*) from ITC_LOG_PROCESSO where PROCESSO = 50")) && q.next();
            QFAIL(qPrintable(QStringLiteral("no update; run 50 seen by another connection: %1\n%2\n%3")
                                 .arg(counted ? q.value(0).toString() : q.lastError().text(),
                                      QString::fromUtf8(Client(port).get("/metrics").body), QString::fromUtf8(got[0]))));
        }
        QVERIFY(got[0].contains("event: update"));
        QVERIFY(got[0].contains("\"description\":\"Importação <script>\""));
        // Ends the run 42 seconds after its start, a duration picked to fall between two limits of
        // the histogram checked below.
        QVERIFY(log.exec(QStringLiteral("update ITC_LOG_PROCESSO set FIM = ?, STATUS = ? where PROCESSO = ?"),
                         {now.addSecs(42), QStringLiteral("C"), 50}));
        QVERIFY2(waitFor("\"ended\":[{"), got[0].constData());

        const QByteArray metrics = Client(port).get("/metrics").body;
        QVERIFY2(metrics.contains("sentinela_runs_finished_total{module=\"CENTRAL.EXE\",status=\"C\"} 1"), metrics);
        QVERIFY2(metrics.contains("sentinela_occurrences_total{kind=\"E\"} 1"), metrics);
        // Buckets are cumulative: 42 seconds count in the one up to 60 and not in the one up to
        // 30.
        QVERIFY2(metrics.contains("sentinela_run_duration_seconds_bucket{le=\"60\"} 1"), metrics);
        QVERIFY2(metrics.contains("sentinela_run_duration_seconds_bucket{le=\"30\"} 0"), metrics);
        // The run was counted while it was open, so this shows that its end took it off again.
        QVERIFY2(metrics.contains("sentinela_runs_in_progress 0"), metrics);
        QVERIFY2(metrics.contains("sentinela_viewers 2"), metrics);

        pages[1].disconnectFromHost();
        // The server notices a closed connection only when its events are handled, so the count is
        // waited for and not read right away.
        QVERIFY(QTest::qWaitFor([&] { return server.viewers() == 1; }, 20000));
    }

    void tokens_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << QByteArray("/api/runs/1") << QByteArray() << 401;
        QTest::newRow("wrong") << QByteArray("/api/runs/1") << QByteArray("Bearer 0000000000000000000000") << 401;
        // A token with its last character removed, and in the next row one with a character too
        // many: only the exact text is accepted, not a beginning in common.
        QTest::newRow("prefix") << QByteArray("/api/runs/1") << "Bearer " + kToken.chopped(1) << 401;
        QTest::newRow("longer") << QByteArray("/api/runs/1") << "Bearer " + kToken + "0" << 401;
        QTest::newRow("other scheme") << QByteArray("/api/runs/1") << "Basic " + kToken << 401;
        QTest::newRow("empty bearer") << QByteArray("/api/runs/1") << QByteArray("Bearer ") << 401;
        QTest::newRow("right") << QByteArray("/api/runs/1") << "Bearer " + kToken << 200;
        // The name of the scheme is accepted in small letters too, while the token after it must
        // match as it is. It also shows that the second line of the tokens is in use.
        QTest::newRow("second, lower case scheme") << QByteArray("/api/runs/1") << "bearer " + kOtherToken << 200;
        QTest::newRow("metrics without") << QByteArray("/metrics") << QByteArray() << 401;
        QTest::newRow("stream without") << QByteArray("/api/stream") << QByteArray() << 401;
        QTest::newRow("metrics with") << QByteArray("/metrics") << "Bearer " + kToken << 200;
        // The page itself opens without a token; the data behind it, and even the description of
        // the API, asks for one.
        QTest::newRow("page without") << QByteArray("/") << QByteArray() << 200;
        // With tokens the server may listen beyond the loopback: any Host is taken.
        QTest::newRow("description without") << QByteArray("/api/openapi.json") << QByteArray() << 401;
    }
    void tokens()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        // Static, so the server is made on the first row and used again by the others. If making
        // it fails, the server pointer stays null and the next row tries again.
        static std::unique_ptr<ToolsTest::LogBuilder> log;
        static std::unique_ptr<WebServer> server;
        static quint16 port = 0;
        if (!server) {
            log = std::make_unique<ToolsTest::LogBuilder>(QStringLiteral("sqlite"), QStringLiteral("webtokens"), m_dir.path());
            QVERIFY(log->ok() && writeRuns(*log, QDateTime::currentDateTime()));
            ServeOptions options;
            options.port = 0;
            // The text mixes a comment, a blank line and a line ending in a carriage return. The
            // last must not become part of the second token, or its row would fail.
            options.tokens = AccessTokens::fromText("# tokens\n" + kToken + "\n\n" + kOtherToken + "\r\n", QStringLiteral("teste"));
            server = std::make_unique<WebServer>(opener(*log), options);
            port = server->start();
            // Stops the server before its log when the test object goes. Left alone, these static
            // objects would last until the program ends, after the application object is gone.
            connect(this, &QObject::destroyed, [] { server.reset(); log.reset(); });
        }
        QList<QPair<QByteArray, QByteArray>> headers;
        // An empty value in the table means that no header is sent at all, which is not the same
        // as a header with an empty token.
        if (!authorization.isEmpty())
            headers.append({"Authorization", authorization});
        // Sent over a plain socket, like the requests in stream(), and judged by the status line
        // alone.
        if (path == "/api/stream") {
            const QByteArray raw = rawExchange(port, "GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QCOMPARE(statusOf(raw), status);
            return;
        }
        const Answer a = Client(port).get(path, headers);
        QCOMPARE(a.status, status);
        if (status == 401) {
            // HTTP asks for this header in a 401, to tell the client which scheme to use.
            QVERIFY(a.headers.value("www-authenticate").startsWith("Bearer"));
            QVERIFY(!a.json().value("error").toString().isEmpty());
        }
    }

    void tokenFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("taken");
        // Sixteen characters, the shortest token the rows show being taken; the row "short" has
        // fifteen and is refused.
        QTest::newRow("one") << QByteArray("abcdefghijklmnop\n") << true;
        QTest::newRow("comments and blank lines") << QByteArray("# a\n\n  abcdefghijklmnop  \n") << true;
        // A file that holds no token is refused, here and in the next row, so that an emptied file
        // cannot be taken as a server without tokens.
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("only comments") << QByteArray("# abcdefghijklmnop\n") << false;
        QTest::newRow("short") << QByteArray("abcdefghijklmno\n") << false;
        QTest::newRow("blank inside") << QByteArray("abcdefgh ijklmnop\n") << false;
        // The escape ends before the i, which is not a hex digit, so the text has the single
        // character 1 between the two halves.
        QTest::newRow("control inside") << QByteArray("abcdefgh\x01ijklmnop\n") << false;
    }
    void tokenFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, taken);
        // Stays false when fromText() throws, so one comparison at the end covers both kinds of
        // rows. For a text that is taken it also requires that a token one character shorter or
        // longer is rejected.
        bool made = false;
        try {
            const AccessTokens tokens = AccessTokens::fromText(text, QStringLiteral("teste"));
            made = tokens.accepts("abcdefghijklmnop") && !tokens.accepts("abcdefghijklmno") &&
                   !tokens.accepts("abcdefghijklmnopq");
        } catch (const Sentinela::Error& error) {
            QVERIFY(!error.message().isEmpty());
        }
        QCOMPARE(made, taken);
    }

    // HTTPS with a certificate of the test's own; a plain request on the same port gets no answer.
    void tls()
    {
        QTemporaryDir dir;
        QProcess openssl;
        // Makes a certificate signed by its own key, with the key left without a passphrase so
        // that it can be read below with no question asked. It is valid for two days, enough for
        // one run of the test.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem"))});
        // Waiting also fails when the program could not be started, so an absent openssl is
        // reported here.
        QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
        QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificateChain(QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem"))));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // On the server's side this means that clients are not asked for a certificate of their
        // own.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);

        ToolsTest::LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("webtls"), m_dir.path());
        QVERIFY(log.ok() && writeRuns(log, QDateTime::currentDateTime()));
        ServeOptions options;
        options.port = 0;
        options.tls = tls;
        WebServer server(opener(log), options);
        const quint16 port = server.start();

        const Answer secure = Client(port, true).get("/api/runs/1");
        QCOMPARE(secure.status, 200);
        QCOMPARE(secure.json().value("module").toString(), QStringLiteral("CENTRAL.EXE"));
        const Answer plain = Client(port).get("/api/runs/1");
        // Read as TLS, a plain request is not a valid handshake, so the client gets a network
        // error and no HTTP status.
        QVERIFY(plain.status != 200);
        QVERIFY(plain.error != QNetworkReply::NoError);
        // Asked after the failed connection to show that it did not stop the server from taking
        // others.
        QCOMPARE(Client(port, true).get("/api/runs/2").status, 200);
    }

    void command_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("any IPv4 address without tokens") << QStringList{QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")}
                                                         << QStringLiteral("exige --tokens");
        QTest::newRow("any IPv6 address without tokens") << QStringList{QStringLiteral("--listen"), QStringLiteral("[::]:0")}
                                                         << QStringLiteral("exige --tokens");
        // An address from a range reserved for documentation, which the machine is not expected to
        // have. The refusal has to come from the options alone, before any attempt to listen.
        QTest::newRow("a name's address without tokens") << QStringList{QStringLiteral("--listen"), QStringLiteral("192.0.2.7:8080")}
                                                         << QStringLiteral("exige --tokens");
        QTest::newRow("no port") << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1")}
                                 << QStringLiteral("a opção --listen espera");
        // The file named does not exist either, but the reason expected is the absent key, so the
        // pair is checked before the files are read.
        QTest::newRow("certificate without key") << QStringList{QStringLiteral("--cert"), QStringLiteral("c.pem")}
                                                 << QStringLiteral("--cert e --key vêm juntas");
        QTest::newRow("no tokens file") << QStringList{QStringLiteral("--tokens"), QStringLiteral("/nonexistent/tokens")}
                                        << QStringLiteral("não foi possível ler o arquivo de tokens");
    }
    // The command refuses to listen beyond the loopback without tokens, and the like, before it
    // opens anything (status 2, the reason on the standard error).
    void command()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        ToolsTest::LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("webcommand"), m_dir.path());
        QVERIFY(log.ok());
        // The row's arguments follow the command and the log's name, so the rows differ only in
        // the option being refused.
        const ToolsTest::Result result =
            ToolsTest::runSentinela(QStringList{QStringLiteral("serve"), log.name()} + arguments, ToolsTest::environmentFor(QStringLiteral("sqlite")), 60000);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(says), qPrintable(result.err));
        // The address goes to the standard output once the server listens, so an empty output
        // agrees with a server that never got that far.
        QVERIFY(result.out.isEmpty());
    }

    // With a tokens file the command asks every API request for one; TERM ends it with status 0.
    void commandWithTokens()
    {
        ToolsTest::LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("webcommand"), m_dir.path());
        QVERIFY(log.ok() && writeRuns(log, QDateTime::currentDateTime()));
        const QString tokens = m_dir.filePath(QStringLiteral("tokens"));
        QFile file(tokens);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kToken + '\n');
        // Closed before the command starts, so that the token is really in the file when the other
        // process reads it.
        file.close();
        QProcess serve;
        serve.start(QStringLiteral(SENTINELA_COMMAND), {QStringLiteral("serve"), log.name(), QStringLiteral("--listen"),
                                                      QStringLiteral("127.0.0.1:0"), QStringLiteral("--tokens"), tokens});
        QVERIFY(serve.waitForStarted(30000));
        // Waits for the line with the address, or for the process to end, whichever comes first.
        QVERIFY(QTest::qWaitFor([&] { return serve.canReadLine() || serve.state() != QProcess::Running; }, 60000));
        const QByteArray url = serve.readLine().trimmed();
        QVERIFY2(url.startsWith("http://127.0.0.1:"), url.constData());
        // The start of the address checked above has 17 characters. What follows is the port and a
        // slash: "43210/" loses its last character and gives 43210.
        const quint16 port = quint16(url.mid(17).chopped(1).toUInt());
        QCOMPARE(Client(port).get("/api/runs/1").status, 401);
        QCOMPARE(Client(port).get("/api/runs/1", {{"Authorization", "Bearer " + kToken}}).status, 200);
        serve.terminate();
        QVERIFY(serve.waitForFinished(30000));
        // A process ended by a signal it does not handle is reported as a crash, so this, together
        // with the exit code 0, shows that the command closed in order.
        QCOMPARE(serve.exitStatus(), QProcess::NormalExit);
        QCOMPARE(serve.exitCode(), 0);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Ends the request line, adds the Host header and closes the headers with the blank line,
        // so the rows below only give the request line.
        const QByteArray host = "\r\nHost: 127.0.0.1\r\n\r\n";
        QTest::newRow("post") << QByteArray("POST /api/runs/1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}") << 405;
        QTest::newRow("delete") << "DELETE /api/runs/1 HTTP/1.1" + host << 405;
        QTest::newRow("unknown parameter") << "GET /api/monitor?drop=1 HTTP/1.1" + host << 400;
        QTest::newRow("parameter twice") << "GET /api/monitor?form=summary&form=complete HTTP/1.1" + host << 400;
        QTest::newRow("minutes out of range") << "GET /api/monitor?minutes=0 HTTP/1.1" + host << 400;
        // A number in exponent form is refused: only whole numbers written in digits are expected,
        // although a conversion to a floating type would read 1000.
        QTest::newRow("minutes not a number") << "GET /api/monitor?minutes=1e3 HTTP/1.1" + host << 400;
        QTest::newRow("records too large") << "GET /api/monitor?records=99999999999999999999 HTTP/1.1" + host << 400;
        QTest::newRow("bad form") << "GET /api/monitor?form=all HTTP/1.1" + host << 400;
        QTest::newRow("not UTF-8") << "GET /api/search?message=%FF%FE HTTP/1.1" + host << 400;
        QTest::newRow("control character") << "GET /api/search?message=a%00b HTTP/1.1" + host << 400;
        QTest::newRow("bad date") << "GET /api/search?from=2026-02-30 HTTP/1.1" + host << 400;
        QTest::newRow("bad kind") << "GET /api/search?kind=E,Q HTTP/1.1" + host << 400;
        QTest::newRow("long query") << "GET /api/search?message=" + QByteArray(20000, 'a') + " HTTP/1.1" + host << 400;
        QTest::newRow("run zero") << "GET /api/runs/0 HTTP/1.1" + host << 400;
        QTest::newRow("run negative") << "GET /api/runs/-1 HTTP/1.1" + host << 400;
        // One more than the largest 32-bit signed integer, the same limit the numbers in a path
        // have in the tests of the request's parameters.
        QTest::newRow("run too large") << "GET /api/runs/2147483648 HTTP/1.1" + host << 400;
        QTest::newRow("sequence not a number") << "GET /api/runs/1/occurrences/x/text HTTP/1.1" + host << 400;
        QTest::newRow("unknown path") << "GET /api/nothing HTTP/1.1" + host << 404;
        // Sent as raw bytes, because a client that takes a URL could resolve the dots before
        // sending and the server would never see them.
        QTest::newRow("file outside") << "GET /../../etc/passwd HTTP/1.1" + host << 404;
        // The path is a valid one and the refusal comes from the Host header alone, which names
        // another machine than the loopback this server listens on.
        QTest::newRow("foreign host") << QByteArray("GET /api/runs/1 HTTP/1.1\r\nHost: evil.example\r\n\r\n") << 403;
        // The -1 stands for two accepted outcomes: the connection closed with no answer, or some
        // 4xx status.
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << -1;
    }
    // Each gets a 4xx with its reason (or, not being HTTP at all, the connection closed), and
    // the server answers the next request.
    void malformed()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        Served* s = served(QStringLiteral("sqlite"));
        QVERIFY(s);
        const QByteArray raw = rawExchange(s->port, request);
        if (status < 0) {
            QVERIFY2(raw.isEmpty() || (statusOf(raw) >= 400 && statusOf(raw) < 500), raw.left(200).constData());
        } else {
            QCOMPARE(statusOf(raw), status);
            // The body begins after the blank line, four characters past where the headers end.
            // The status was compared first, so there is an answer to cut.
            const QByteArray body = raw.mid(raw.indexOf("\r\n\r\n") + 4);
            QVERIFY2(!QJsonDocument::fromJson(body).object().value("error").toString().isEmpty(), body.constData());
        }
        // Asked of the same shared server after each row, so a request that left it stuck or
        // stopped fails on the row that caused it.
        QCOMPARE(Client(s->port).get("/api/runs/1").status, 200);
    }
};

QTEST_GUILESS_MAIN(TestWebApi)
#include "test_webapi.moc"

// `sentinela watch` as an operator runs it on each kind of log: the notices of a run that ends in
// error and of a run open past N times its configuration's usual duration, posted to a loopback
// HTTP receiver of the test's own, given to a command, or only shown (--dry-run); and a receiver
// that fails or is not there: each notice tried again, then said, and the log still followed.

#include "LogBuilder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace ToolsTest;

namespace {

// An HTTP receiver on loopback: takes each POST's JSON body and answers 200; the first
// `failures` requests get 503, the `silent` ones after them no answer. stop() closes its port:
// then nothing answers there.
class Receiver : public QObject {
public:
    Receiver()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    void stop() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/avisos").arg(m_port ? m_port : port()); }
    void keepPort() { m_port = port(); }

    int failures = 0;
    int silent = 0;  // the first requests (after the failures) get no answer at all
    int requests = 0;
    QList<QJsonObject> received;  // the bodies answered 2xx

private:
    void serve(QTcpSocket* socket)
    {
        auto* pending = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QObject::destroyed, [pending] { delete pending; });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
            *pending += socket->readAll();
            const qsizetype headersEnd = pending->indexOf("\r\n\r\n");
            if (headersEnd < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray& line : pending->left(headersEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (pending->size() < headersEnd + 4 + length)
                return;
            ++requests;
            const QByteArray body = pending->mid(headersEnd + 4, length);
            pending->clear();
            if (requests > failures && requests <= failures + silent)
                return;  // taken, and never answered: the socket stays open
            const bool fail = requests <= failures;
            if (!fail)
                received << QJsonDocument::fromJson(body).object();
            socket->write(fail ? "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                               : "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    quint16 m_port = 0;
};

// A running `sentinela watch`; its output read as it comes, while the test's event loop runs
// (the receiver answers meanwhile).
class WatchProcess {
public:
    WatchProcess(const QStringList& arguments, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(SENTINELA_COMMAND), QStringList{QStringLiteral("watch")} + arguments);
    }
    ~WatchProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool started() { return m_process.waitForStarted(30000); }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString out()
    {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_out;
    }
    QString err()
    {
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_err;
    }
    int interrupt()
    {
        ::kill(pid_t(m_process.processId()), SIGINT);
        if (!m_process.waitForFinished(30000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QString m_out;
    QString m_err;
};

QDateTime now()
{
    return QDateTime::currentDateTime();
}

// The notices of a list by their event and run: "erro 11".
QStringList noticesOf(const QList<QJsonObject>& bodies)
{
    QStringList result;
    for (const QJsonObject& body : bodies)
        result << body.value(QStringLiteral("evento")).toString() + QLatin1Char(' ') +
                      QString::number(body.value(QStringLiteral("processo")).toInteger());
    result.sort();
    return result;
}

}  // namespace

class TestWatch : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Three finished runs of CENTRAL.EXE / Padrão, two seconds each (the usual duration), and a
    // run of another module; the watch starts on it.
    static bool history(LogBuilder& log)
    {
        const QDateTime hourAgo = now().addSecs(-3600);
        for (int run = 1; run <= 3; ++run)
            if (!log.run(run, hourAgo.addSecs(run * 60), QStringLiteral("C"), QStringLiteral("CENTRAL.EXE"),
                         QStringLiteral("Importação"), QStringLiteral("Padrão"), hourAgo.addSecs(run * 60 + 2)))
                return false;
        return log.run(4, hourAgo, QStringLiteral("C"), QStringLiteral("OUTRO.EXE"));
    }

    // What the log gets while the watch runs: an error run, a run open for a minute already
    // (30 times the usual two seconds), and an error run of a module the watch leaves out.
    static bool newRuns(LogBuilder& log, qint64 first)
    {
        return log.run(first, now().addSecs(-5), QStringLiteral("E"), QStringLiteral("CENTRAL.EXE"),
                       QStringLiteral("Importação"), QStringLiteral("Padrão"), now()) &&
               log.run(first + 1, now().addSecs(-60), QStringLiteral("A"), QStringLiteral("CENTRAL.EXE"),
                       QStringLiteral("Importação"), QStringLiteral("Padrão")) &&
               log.run(first + 2, now().addSecs(-5), QStringLiteral("E"), QStringLiteral("OUTRO.EXE"),
                       QStringLiteral("Importação"), QStringLiteral("Padrão"), now());
    }

private slots:
    void notices_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");  // post, exec, dry-run
        for (const QString& kind : kinds())
            for (const char* mode : {"post", "exec", "dry-run"})
                QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(mode))) << kind << QString::fromLatin1(mode);
    }

    // An error run and an overdue run are told once each, with what the notice says of them;
    // the run of the module left out is not; --dry-run only shows them.
    void notices()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("watch"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(history(log));
        Receiver receiver;
        QVERIFY(receiver.listen());
        const QString file = m_dir.filePath(QStringLiteral("avisos-%1-%2.jsonl").arg(kind, mode));
        QStringList arguments{log.name(), QStringLiteral("--module"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("--overdue"),
                              QStringLiteral("3"), QStringLiteral("--interval"), QStringLiteral("200")};
        if (mode == QLatin1String("exec"))
            arguments << QStringLiteral("--exec") << QStringLiteral("cat >> '%1'").arg(file);
        else
            arguments << QStringLiteral("--post") << receiver.url();
        if (mode == QLatin1String("dry-run"))
            arguments << QStringLiteral("--dry-run");
        WatchProcess watch(arguments, environmentFor(kind));
        QVERIFY(watch.started());
        QTest::qWait(1500);  // it has taken the log as it is
        QVERIFY2(watch.running(), qPrintable(watch.err()));
        QVERIFY(newRuns(log, 11));

        const QStringList expected{QStringLiteral("atrasada 12"), QStringLiteral("erro 11")};
        QList<QJsonObject> told;
        const auto gather = [&] {
            told.clear();
            if (mode == QLatin1String("post")) {
                told = receiver.received;
            } else if (mode == QLatin1String("exec")) {
                QFile lines(file);
                if (lines.open(QIODevice::ReadOnly))
                    for (const QByteArray& line : lines.readAll().split('\n'))
                        if (!line.isEmpty())
                            told << QJsonDocument::fromJson(line).object();
            } else {
                for (const QString& line : watch.out().split(QLatin1Char('\n'))) {
                    const qsizetype json = line.indexOf(QLatin1Char('{'));
                    if (json >= 0)
                        told << QJsonDocument::fromJson(line.mid(json).toUtf8()).object();
                }
            }
            return told.size() >= expected.size();
        };
        QVERIFY2(QTest::qWaitFor(gather, 60000), qPrintable(watch.err()));
        QTest::qWait(1000);  // nothing more comes (a notice told twice, the module left out)
        gather();
        QCOMPARE(noticesOf(told), expected);
        for (const QJsonObject& body : told) {
            QCOMPARE(body.value(QStringLiteral("modulo")).toString(), QStringLiteral("CENTRAL.EXE"));
            QCOMPARE(body.value(QStringLiteral("configuracao")).toString(), QStringLiteral("Padrão"));
            if (body.value(QStringLiteral("evento")).toString() == QLatin1String("atrasada")) {
                QCOMPARE(body.value(QStringLiteral("mediana_segundos")).toInteger(), 2);
                QVERIFY(body.value(QStringLiteral("fim")).isNull());
                QVERIFY(body.value(QStringLiteral("duracao_segundos")).toInteger() >= 60);
            } else {
                QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("E"));
            }
        }
        if (mode == QLatin1String("dry-run"))
            QCOMPARE(receiver.requests, 0);
        QCOMPARE(watch.interrupt(), 0);
        QVERIFY2(!watch.err().contains(QStringLiteral("não foi entregue")), qPrintable(watch.err()));
    }

    void receiverDown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("listening");  // false: nothing at the port; true: it answers 503
        for (const QString& kind : kinds()) {
            QTest::newRow(qPrintable(kind + QStringLiteral(", not listening"))) << kind << false;
            QTest::newRow(qPrintable(kind + QStringLiteral(", answering 503"))) << kind << true;
        }
    }

    // A notice the receiver does not take is tried again, then said on the standard error; the
    // log is followed meanwhile, and the notices of later runs reach the receiver once it works.
    void receiverDown()
    {
        QFETCH(QString, kind);
        QFETCH(bool, listening);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("down"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(history(log));
        Receiver receiver;
        QVERIFY(receiver.listen());
        receiver.keepPort();
        if (listening)
            receiver.failures = 3;
        else
            receiver.stop();
        WatchProcess watch({log.name(), QStringLiteral("--post"), receiver.url(), QStringLiteral("--attempts"),
                            QStringLiteral("3"), QStringLiteral("--interval"), QStringLiteral("200")},
                           environmentFor(kind));
        QVERIFY(watch.started());
        QTest::qWait(1500);
        QVERIFY2(watch.running(), qPrintable(watch.err()));
        QVERIFY(log.run(11, now().addSecs(-5), QStringLiteral("E"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação"),
                        QStringLiteral("Padrão"), now()));
        // Retried half a second, then a second later: said after the third attempt.
        QVERIFY2(QTest::qWaitFor([&] { return watch.err().contains(QStringLiteral("não foi entregue")); }, 60000),
                 qPrintable(watch.err()));
        QVERIFY2(watch.err().contains(QLatin1String("processo 11")) && watch.err().contains(QLatin1String("3 tentativas")),
                 qPrintable(watch.err()));
        if (listening)
            QCOMPARE(receiver.requests, 3);
        QVERIFY(receiver.received.isEmpty());

        // The receiver works again: the next run's notice reaches it.
        if (!listening)
            QVERIFY(receiver.listen(quint16(QUrl(receiver.url()).port())));
        QVERIFY(log.run(12, now().addSecs(-5), QStringLiteral("E"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação"),
                        QStringLiteral("Padrão"), now()));
        QVERIFY2(QTest::qWaitFor([&] { return !receiver.received.isEmpty(); }, 60000), qPrintable(watch.err()));
        QCOMPARE(noticesOf(receiver.received), QStringList{QStringLiteral("erro 12")});
        QCOMPARE(watch.interrupt(), 0);
    }

    void silentReceiver_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    // A receiver that takes a notice and never answers holds nothing up: the next run's notice
    // reaches it meanwhile, and the first is sent again once its request has waited its time.
    void silentReceiver()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("silent"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(history(log));
        Receiver receiver;
        QVERIFY(receiver.listen());
        receiver.silent = 1;
        WatchProcess watch({log.name(), QStringLiteral("--post"), receiver.url(), QStringLiteral("--interval"),
                            QStringLiteral("200")},
                           environmentFor(kind));
        QVERIFY(watch.started());
        QTest::qWait(1500);
        QVERIFY(log.run(11, now().addSecs(-5), QStringLiteral("E"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação"),
                        QStringLiteral("Padrão"), now()));
        QVERIFY2(QTest::qWaitFor([&] { return receiver.requests >= 1; }, 60000), qPrintable(watch.err()));
        QVERIFY(log.run(12, now().addSecs(-5), QStringLiteral("E"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação"),
                        QStringLiteral("Padrão"), now()));
        // The first notice to arrive is the later run's: a follow held by the unanswered request
        // would post it only after that request gave up (10 s) and was sent again.
        QVERIFY2(QTest::qWaitFor([&] { return !receiver.received.isEmpty(); }, 60000), qPrintable(watch.err()));
        QCOMPARE(noticesOf(receiver.received), QStringList{QStringLiteral("erro 12")});
        QVERIFY2(QTest::qWaitFor([&] { return receiver.received.size() >= 2; }, 60000), qPrintable(watch.err()));
        QCOMPARE(noticesOf(receiver.received), (QStringList{QStringLiteral("erro 11"), QStringLiteral("erro 12")}));
        QCOMPARE(watch.interrupt(), 0);
    }

    void wrongCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nowhere to send") << QStringList{"x.db"} << "--exec COMANDO ou --post URL";
        QTest::newRow("both") << QStringList{"x.db", "--exec", "true", "--post", "http://127.0.0.1/"} << "uma das duas";
        QTest::newRow("not a URL") << QStringList{"x.db", "--post", "ftp://h/x"} << "--post espera uma URL";
        QTest::newRow("overdue below one") << QStringList{"x.db", "--exec", "true", "--overdue", "0.5"} << "--overdue espera";
    }

    void wrongCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const Result r = runSentinela(QStringList{QStringLiteral("watch")} + arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestWatch)
#include "test_watch.moc"

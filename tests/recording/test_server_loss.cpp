// The log's server goes away and comes back, or freezes, under a recording host: a private
// Firebird or PostgreSQL server of the test's own that it kills, restarts and stops (SIGSTOP).

#include "HostLibrary.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>

#include <atomic>
#include <thread>

using namespace HostTest;

class TestServerLoss : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static void serverKinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }
    static Sentinela::Test::PrivateServer::Kind kindOf(const QString& kind)
    {
        return kind == u"firebird"_qs ? Sentinela::Test::PrivateServer::Kind::Firebird
                                      : Sentinela::Test::PrivateServer::Kind::PostgreSQL;
    }
    static void record(QSqlDatabase& db, int32_t run, int32_t& sequencia, const QString& text)
    {
        lib().GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(text), Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(lib().load(), dlerror());
    }
    void init()
    {
        QFile trace(traceFileToday());
        QVERIFY(trace.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    void cleanup() { QFile::remove(traceFileToday()); }

    // Killed: every call fails fast and the trace file gets the cause once, not once a call.
    // Back: the next call records, without the host reopening its connection.
    void lostServerAndBack_data() { serverKinds(); }
    void lostServerAndBack()
    {
        QFETCH(QString, kind);
        Sentinela::Test::PrivateServer server(kindOf(kind));
        if (!server.failure().isEmpty())
            QSKIP(qPrintable(u"no private server: "_qs + server.failure()));
        const QString database = server.createLog(u"perdido"_qs);
        QVERIFY(!database.isEmpty());
        const QString name = u"perdido-"_qs + kind;
        {
            QSqlDatabase db = server.open(database, name);
            const int32_t run = lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            QCOMPARE(run, 1);
            int32_t sequencia = 1;
            record(db, run, sequencia, u"antes"_qs);
            QCOMPARE(lib().lastError(), QString());

            QVERIFY(server.kill());
            constexpr int kCalls = 200;
            int told = 0;  // the host hears of every row lost
            for (int i = 0; i < kCalls; ++i) {
                record(db, run, sequencia, u"durante %1"_qs.arg(i));
                told += lib().lastError().startsWith(u"A ocorrência do processo %1 não foi gravada no log"_qs.arg(run));
            }
            QCOMPARE(told, kCalls);
            QCOMPARE(lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), -1);
            QVERIFY(lib().lastError().startsWith(u"O processo não foi registrado no log: "_qs));
            // The cause once (and the registration's), the repeats counted in one line.
            const QStringList during = traceLines();
            QVERIFY2(during.size() >= 4 && during.size() <= 10, qPrintable(during.join(u'\n')));

            QVERIFY(server.restart());
            record(db, run, sequencia, u"de volta"_qs);
            QCOMPARE(lib().lastError(), QString());
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where DESCRICAO = 'de volta'"_qs).toInt(), 1);
            QCOMPARE(lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 2);
            const QStringList after = traceLines();
            QVERIFY2(after.filter(u"Exceção repetida"_qs).size() == 1 && after.size() <= 10, qPrintable(after.join(u'\n')));
        }
        Sentinela::Test::dropConnection(name);
    }

    // Lost under the host's own transaction: the library does not reopen the connection while
    // the driver still holds the host's transaction (that would turn the host's next
    // statements into statements outside it). Once the host has ended its transaction,
    // recording resumes. (Qt's PostgreSQL driver closes a broken connection itself, which ends
    // the transaction on its side; a closed connection is opened again by the next call.)
    void lostServerUnderTheHostsTransaction_data() { serverKinds(); }
    void lostServerUnderTheHostsTransaction()
    {
        QFETCH(QString, kind);
        Sentinela::Test::PrivateServer server(kindOf(kind));
        if (!server.failure().isEmpty())
            QSKIP(qPrintable(u"no private server: "_qs + server.failure()));
        const QString database = server.createLog(u"transacao"_qs);
        const QString name = u"transacao-"_qs + kind;
        {
            QSqlDatabase db = server.open(database, name);
            const int32_t run = lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            int32_t sequencia = 1;
            QVERIFY(db.transaction());
            record(db, run, sequencia, u"na transação"_qs);
            QVERIFY(server.kill());
            QVERIFY(server.restart());
            record(db, run, sequencia, u"perdida com a transação"_qs);
            if (kind == u"firebird"_qs) {
                QVERIFY(db.isOpen());  // still the host's: not reopened under its transaction
                record(db, run, sequencia, u"ainda perdida"_qs);
                QVERIFY(db.isOpen());
            }
            db.rollback();
            record(db, run, sequencia, u"depois"_qs);
            QCOMPARE(lib().lastError(), QString());
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where DESCRICAO = 'depois'"_qs).toInt(), 1);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where DESCRICAO = 'na transação'"_qs).toInt(), 0);
        }
        Sentinela::Test::dropConnection(name);
    }

    // Frozen (SIGSTOP): a call on the frozen server waits, and only it: another thread of the
    // host records on another log meanwhile. The waiting call fails by its bound (a few seconds,
    // not for as long as the server stays frozen), saying the server did not answer; thawed,
    // the next call on the same connection records again.
    void stalledServerHoldsUpOnlyItsConnection_data() { serverKinds(); }
    void stalledServerHoldsUpOnlyItsConnection()
    {
        QFETCH(QString, kind);
        Sentinela::Test::PrivateServer server(kindOf(kind));
        if (!server.failure().isEmpty())
            QSKIP(qPrintable(u"no private server: "_qs + server.failure()));
        const QString database = server.createLog(u"parado"_qs);
        const QString otherLog = createLog(u"sqlite"_qs, m_dir.path(), u"outro"_qs);

        std::atomic<int> stage{0};  // 1: connected, 2: go, 3: the frozen call returned, 4: thawed, 5: done
        std::atomic<qint64> servingPid{0};
        QString stalledError = u"?"_qs;
        QString afterError = u"?"_qs;
        int recordedAfter = -1;
        std::thread stalled([&] {
            const QString name = u"parado-"_qs + kind;
            {
                QSqlDatabase db = server.open(database, name);
                const int32_t run = lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
                servingPid = server.processServing(db);
                stage = 1;
                while (stage < 2)
                    QThread::msleep(1);
                int32_t sequencia = 1;
                record(db, run, sequencia, u"congelado"_qs);
                stalledError = lib().lastError();
                stage = 3;
                while (stage < 4)
                    QThread::msleep(1);
                record(db, run, sequencia, u"descongelado"_qs);
                afterError = lib().lastError();
                recordedAfter =
                    scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where DESCRICAO = 'descongelado'"_qs).toInt();
                stage = 5;
            }
            Sentinela::Test::dropConnection(name);
        });
        QTRY_VERIFY_WITH_TIMEOUT(stage.load() == 1, 60000);
        QVERIFY(servingPid > 0);
        QCOMPARE(::kill(pid_t(servingPid.load()), SIGSTOP), 0);
        stage = 2;
        QTest::qWait(300);  // the call is waiting for the frozen server by now

        std::atomic<bool> otherDone{false};
        std::thread other([&] {
            {
                QSqlDatabase db = openLog(u"sqlite"_qs, otherLog, u"outro"_qs);
                const int32_t run = lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
                int32_t sequencia = 1;
                record(db, run, sequencia, u"livre"_qs);
            }
            Sentinela::Test::dropConnection(u"outro"_qs);
            otherDone = true;
        });
        // The server stays frozen for up to 40 s; the call must not.
        QElapsedTimer timer;
        timer.start();
        while ((!otherDone || stage.load() < 3) && timer.elapsed() < 40000)
            QThread::msleep(5);
        const bool otherFinishedWhileFrozen = otherDone && stage.load() >= 2;
        const bool stalledReturnedWhileFrozen = stage.load() >= 3;
        QCOMPARE(::kill(pid_t(servingPid.load()), SIGCONT), 0);
        other.join();
        while (stage.load() < 3)
            QThread::msleep(1);
        stage = 4;
        stalled.join();
        QVERIFY2(otherFinishedWhileFrozen, "the other log waited for the frozen server");
        QVERIFY2(stalledReturnedWhileFrozen, "the call on the frozen server waited for as long as it stayed frozen");
        QVERIFY2(stalledError.contains(u"não respondeu"_qs), qPrintable(stalledError));
        QCOMPARE(afterError, QString());
        QCOMPARE(recordedAfter, 1);
    }
};

QTEST_GUILESS_MAIN(TestServerLoss)
#include "test_server_loss.moc"

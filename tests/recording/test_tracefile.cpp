// The trace file under the conditions it is kept for: another program holding it, a log that
// is down while another records, an operator who creates it in the middle of a failure, and a
// host program that ends with a count of repeats not yet written.

#include "LogTablesDdl.h"
#include "ONDFuncoes.h"
#include "Platform.h"
#include "TestDatabases.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace Sentinela;

namespace {

QString traceFileToday()
{
    return traceFilePath(QDate::currentDate());
}

QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Makes the trace file exist for the life of the object.
struct TraceFile {
    TraceFile()
    {
        QFile f(traceFileToday());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    ~TraceFile() { QFile::remove(traceFileToday()); }
    QStringList lines() const { return linesOf(traceFileToday()); }
    QStringList summaries() const { return lines().filter(QStringLiteral("Exceção repetida")); }
};

// Holds the trace file as another program does (the writers lock it exclusively to append):
// a lock on a descriptor of its own conflicts with the library's even inside this process.
class TraceFileHolder {
public:
    TraceFileHolder() : m_file(traceFileToday())
    {
        if (m_file.open(QIODevice::ReadOnly))
            m_lock = std::make_unique<Platform::ExclusiveFileLock>(m_file.handle());
    }
    bool held() const { return m_lock && m_lock->acquired(); }
    void release()
    {
        m_lock.reset();
        m_file.close();
    }

private:
    QFile m_file;
    std::unique_ptr<Platform::ExclusiveFileLock> m_lock;
};

void record(QSqlDatabase& db, const QString& text)
{
    int32_t sequencia = 1;
    GravaOcorrencia(db, 1, sequencia, text, QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("N"));
}

// "   dd/MM/yyyy HH:mm:ss: Exceção repetida <count> vezes entre <stamp> e <stamp>: <reason>"
QRegularExpression summaryLine(int count, const QString& reason)
{
    const QString stamp = QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d");
    return QRegularExpression(QStringLiteral("^   %1: Exceção repetida %2 vezes entre %1 e %1: %3")
                                  .arg(stamp, QString::number(count), QRegularExpression::escape(reason)));
}

const QString kNoTable = QStringLiteral("no such table: ITC_LOG_OCORRENCIA");
const QString kTooLong = QStringLiteral("texto longo demais");

// Turns between the test's threads, so that they interleave as the test says whatever the
// machine's load. Cancelled, every wait ends (a test function that fails early).
class Turns {
public:
    static constexpr int kCancelled = -1;
    bool waitFor(int who) const
    {
        int turn;
        while ((turn = m_turn.load()) != who && turn != kCancelled)
            QThread::yieldCurrentThread();
        return turn == who;
    }
    void give(int who) { m_turn = who; }
    int current() const { return m_turn.load(); }

private:
    std::atomic<int> m_turn{0};
};

// A thread of the test, cancelled and joined however the test function ends.
class TestThread {
public:
    template <class Body>
    TestThread(Turns& turns, Body body) : m_turns(turns), m_thread(std::move(body))
    {
    }
    ~TestThread() { join(); }
    void join()
    {
        if (!m_thread.joinable())
            return;
        m_turns.give(Turns::kCancelled);
        m_thread.join();
    }

private:
    Turns& m_turns;
    std::thread m_thread;
};

}  // namespace

class TestTraceFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    QString newPath() { return m_dir.filePath(QStringLiteral("log%1.db").arg(++m_counter)); }

    // A log that records, except a message longer than 1000 characters (refused by a trigger):
    // one connection with both failures and successes.
    static QSqlDatabase openHealthy(const QString& path, const QString& name)
    {
        QSqlDatabase db = Test::openSqlite(path, name);
        QSqlQuery(db).exec(QStringLiteral("pragma journal_mode=WAL"));
        QSqlQuery(db).exec(QStringLiteral("pragma synchronous=NORMAL"));
        QSqlQuery(db).exec(QStringLiteral("create trigger LIMITE before insert on ITC_LOG_OCORRENCIA when "
                                          "length(new.DESCRICAO) > 1000 begin select raise(abort, '%1'); end")
                               .arg(kTooLong));
        return db;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(traceFileToday());
    }

    // Another program holds the trace file while one log is down and another refuses now and
    // then: the calls that record go on at their own pace (each used to wait five times 100 ms
    // for every repeat summary pending, of any log), the summary of the log that recovered is
    // kept until the file is free, and the other log's count is not written by them.
    void healthyCallsDoNotWaitForAHeldTraceFile()
    {
        TraceFile trace;
        const QString downPath = newPath();
        Turns turns;  // 1: the log that is down traced its failure, 2: it fails on
        std::atomic<int> downCalls{0};
        TestThread down(turns, [&] {
            {
                QSqlDatabase db = Test::openSqlite(downPath, QStringLiteral("fora"), false);
                record(db, QStringLiteral("primeira"));  // traced while the file is free
                turns.give(1);
                if (turns.waitFor(2))
                    while (turns.current() == 2) {
                        record(db, QStringLiteral("perdida"));
                        ++downCalls;
                    }
            }
            Test::dropConnection(QStringLiteral("fora"));
        });
        QVERIFY(turns.waitFor(1));

        const QString name = QStringLiteral("saudavel");
        {
            QSqlDatabase db = openHealthy(newPath(), name);
            record(db, QString(2000, u'x'));  // traced while the file is free
            QCOMPARE(trace.lines().size(), 4 + 2);

            TraceFileHolder holder;
            QVERIFY(holder.held());
            turns.give(2);
            while (downCalls == 0)
                QThread::yieldCurrentThread();
            constexpr int kCycles = 25;
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kCycles; ++i) {
                record(db, QString(2000, u'x'));    // refused again: counted
                record(db, QStringLiteral("ok"));  // recorded: its summary is due
            }
            const qint64 elapsed = timer.elapsed();
            down.join();
            // Milliseconds each; a wait for the file is at least half a second per call.
            QVERIFY2(elapsed < 8000, qPrintable(QStringLiteral("%1 ms for %2 calls").arg(elapsed).arg(2 * kCycles)));
            QVERIFY(downCalls > 0);
            QCOMPARE(trace.lines().size(), 6);

            holder.release();
            record(db, QStringLiteral("de novo"));
            const QStringList lines = trace.lines();
            QCOMPARE(lines.size(), 7);
            QVERIFY2(summaryLine(kCycles, kTooLong).match(lines.last()).hasMatch(), qPrintable(lines.last()));
        }
        Test::dropConnection(name);

        // The log that was down comes back: its count went on through it all.
        {
            QSqlDatabase db = Test::openSqlite(downPath, QStringLiteral("fora"), false);
            QVERIFY(Test::createLogTables(db, LogDatabaseKind::SQLite));
            record(db, QStringLiteral("de volta"));
        }
        Test::dropConnection(QStringLiteral("fora"));
        const QStringList lines = trace.lines();
        QCOMPARE(lines.size(), 8);
        QVERIFY2(summaryLine(2 * downCalls, kNoTable).match(lines.last()).hasMatch(), qPrintable(lines.last()));
    }

    // One log down, another recording on another thread between each of its failures: the
    // outage is traced once and its count grows until the log that is down records again.
    void outageSummarisedOnceWhileAnotherLogRecords()
    {
        TraceFile trace;
        constexpr int kFailures = 50;
        const QString downPath = newPath();
        const QString downName = QStringLiteral("queda");
        Turns turns;  // 0: the log that is down, 1: the healthy one, 2: done
        TestThread down(turns, [&] {
            {
                QSqlDatabase db = Test::openSqlite(downPath, downName, false);
                for (int i = 0; i < kFailures; ++i) {
                    if (!turns.waitFor(0))
                        break;
                    record(db, QStringLiteral("perdida %1").arg(i));
                    turns.give(i + 1 < kFailures ? 1 : 2);
                }
            }
            Test::dropConnection(downName);
        });
        int successes = 0;
        {
            QSqlDatabase db = openHealthy(newPath(), QStringLiteral("outra"));
            for (;;) {
                while (turns.current() == 0)
                    QThread::yieldCurrentThread();
                if (turns.current() != 1)
                    break;
                record(db, QStringLiteral("gravada %1").arg(successes++));
                turns.give(0);
            }
        }
        down.join();
        Test::dropConnection(QStringLiteral("outra"));
        QCOMPARE(successes, kFailures - 1);
        QStringList lines = trace.lines();
        QVERIFY2(lines.size() == 4, qPrintable(lines.mid(0, 12).join(u'\n')));  // the first failing call's

        // The log is back (same connection, same database): one summary of the whole outage.
        {
            QSqlDatabase db = Test::openSqlite(downPath, downName, false);
            QVERIFY(Test::createLogTables(db, LogDatabaseKind::SQLite));
            record(db, QStringLiteral("de volta"));
        }
        Test::dropConnection(downName);
        lines = trace.lines();
        QCOMPARE(lines.size(), 5);
        QVERIFY2(summaryLine(2 * (kFailures - 1), kNoTable).match(lines.last()).hasMatch(), qPrintable(lines.last()));
    }

    // A failure whose lines did not reach the trace file (none yet, or held by another program
    // through all the attempts) is written by its next repeat, then counted as usual.
    void failureWrittenOnceTheTraceFileTakesIt_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("no trace file yet") << false;
        QTest::newRow("trace file held") << true;
    }
    void failureWrittenOnceTheTraceFileTakesIt()
    {
        QFETCH(bool, held);
        QFile::remove(traceFileToday());
        std::unique_ptr<TraceFile> trace;
        std::unique_ptr<TraceFileHolder> holder;
        if (held) {
            trace = std::make_unique<TraceFile>();
            holder = std::make_unique<TraceFileHolder>();
            QVERIFY(holder->held());
        }
        const QString name = QStringLiteral("ligada%1").arg(int(held));
        {
            QSqlDatabase db = Test::openSqlite(newPath(), name, false);
            record(db, QStringLiteral("sem rastro"));
            if (held) {
                QCOMPARE(trace->lines().size(), 0);
                holder->release();
            } else {
                QVERIFY(!QFile::exists(traceFileToday()));
                trace = std::make_unique<TraceFile>();  // the operator switches it on
            }
            record(db, QStringLiteral("com rastro"));
            QStringList lines = trace->lines();
            QCOMPARE(lines.size(), 4);  // the failure and the failed exception occurrence after it
            QVERIFY2(lines[0].contains(QStringLiteral(": Comando: ")), qPrintable(lines[0]));
            QVERIFY2(lines[1].contains(QStringLiteral(": Exceção: ") + kNoTable), qPrintable(lines[1]));
            record(db, QStringLiteral("repetida"));
            QCOMPARE(trace->lines().size(), 4);
            QVERIFY(Test::createLogTables(db, LogDatabaseKind::SQLite));
            record(db, QStringLiteral("de volta"));
            lines = trace->lines();
            QCOMPARE(lines.size(), 5);
            QVERIFY2(summaryLine(2, kNoTable).match(lines.last()).hasMatch(), qPrintable(lines.last()));
        }
        Test::dropConnection(name);
    }

    // A host program counts repeats and ends without a call that records again: the count is
    // written when it returns from main, calls std::exit, or unloads the library.
    void pendingSummaryWrittenWhenTheHostEnds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("return from main") << QStringLiteral("return");
        QTest::newRow("std::exit") << QStringLiteral("exit");
        QTest::newRow("dlclose") << QStringLiteral("dlclose");
    }
    void pendingSummaryWrittenWhenTheHostEnds()
    {
        QFETCH(QString, end);
        // A copy of the host program in a folder of its own: its trace file is the copy's.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString host = folder.filePath(QStringLiteral("host"));
        QVERIFY(QFile::copy(QStringLiteral(SENTINELA_TEST_HOST), host));
        QVERIFY(QFile::setPermissions(host, QFile::permissions(QStringLiteral(SENTINELA_TEST_HOST))));
        const QString tracePath =
            folder.filePath(QStringLiteral("ONDServer_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                            QStringLiteral("_1.log"));
        {
            QFile f(tracePath);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        constexpr int kCalls = 30;
        QProcess process;
        process.start(host, {QStringLiteral("failures"), folder.filePath(QStringLiteral("log.db")),
                             QString::number(kCalls), end});
        QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
        const auto readLine = [&process] {
            QElapsedTimer timer;
            timer.start();
            while (!process.canReadLine() && timer.elapsed() < 120000 && process.state() == QProcess::Running)
                process.waitForReadyRead(1000);
            return QString::fromUtf8(process.readLine()).trimmed();
        };
        QCOMPARE(readLine(), QStringLiteral("done"));
        if (end == QStringLiteral("dlclose")) {
            QCOMPARE(readLine(), QStringLiteral("unloaded"));
            // Written by the unloading itself, before the program ends.
            const QStringList lines = linesOf(tracePath);
            QVERIFY2(lines.size() == 5, qPrintable(lines.join(u'\n')));
            process.closeWriteChannel();
        }
        QVERIFY(process.waitForFinished(120000));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(QString::fromUtf8(process.readAllStandardError())));
        const QStringList lines = linesOf(tracePath);
        QVERIFY2(lines.size() == 5, qPrintable(lines.join(u'\n')));  // the first call's four and the count
        QVERIFY2(summaryLine(2 * (kCalls - 1), kNoTable).match(lines.last()).hasMatch(), qPrintable(lines.last()));
    }
};

QTEST_GUILESS_MAIN(TestTraceFile)
#include "test_tracefile.moc"

// Several host programs at once on one log database, as integration hosts really run: real
// processes (sentinela_test_host) that load the library, on SQLite in WAL mode, Firebird and
// PostgreSQL; a host killed in the middle of a record; a database another process keeps locked.

#include "HostLibrary.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace HostTest;

namespace {

// Waits for a whole line from a helper, up to the deadline.
QString readLine(QProcess& process, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine()) {
        if (timer.elapsed() > timeoutMs || !process.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - timer.elapsed()))))
            if (!process.canReadLine())
                return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

std::unique_ptr<QProcess> startHost(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral(SENTINELA_TEST_HOST), arguments);
    return process;
}

}  // namespace

class TestHostProcesses : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    void kinds()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << u"sqlite"_qs;
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }

    // Waits for every host at once, reading all their outputs as they come: a host whose pipe
    // filled while the test waited for another one would stop writing, and so recording.
    static bool allFinished(std::vector<std::unique_ptr<QProcess>>& hosts, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        const auto running = [&] {
            return std::any_of(hosts.begin(), hosts.end(),
                               [](const std::unique_ptr<QProcess>& h) { return h->state() != QProcess::NotRunning; });
        };
        while (running() && waited.elapsed() < timeoutMs)
            QTest::qWait(20);
        return !running();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(lib().load(), dlerror());
    }

    // Twelve host programs register 200 runs each at the same moment, all with the same texts
    // (the same program on several machines). Every run gets a number of its own (none is
    // refused for the contention), every process hears the number of the row it inserted, and
    // no two runs' occurrences merge.
    void registrationsFromSeveralProcesses_data() { kinds(); }
    void registrationsFromSeveralProcesses()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        constexpr int kProcesses = 12;
        constexpr int kEach = 200;
        const QString database = createLog(kind, m_dir.path(), u"varios"_qs);
        QVERIFY(!database.isEmpty());

        std::vector<std::unique_ptr<QProcess>> hosts;
        for (int p = 0; p < kProcesses; ++p)
            hosts.push_back(startHost({u"register"_qs, kind, database, QString::number(kEach)}));
        QMap<QProcess*, qint64> pids;
        for (auto& host : hosts) {
            QCOMPARE(readLine(*host), u"ready"_qs);
            pids.insert(host.get(), host->processId());
        }
        // Written out now: a QProcess sends its input only while it is waited on, so without
        // this each host would start when the test waits for it, one after the other.
        for (auto& host : hosts) {
            host->write("go\n");
            QVERIFY(host->waitForBytesWritten(10000));
        }

        QMap<int, qint64> ownerOf;  // run number -> the process that was told it
        QStringList problems;
        QVERIFY(allFinished(hosts, 240000));
        for (auto& host : hosts) {
            const QStringList lines = QString::fromUtf8(host->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                bool ok = false;
                const int run = line.toInt(&ok);
                if (!ok || run <= 0)
                    problems << line;
                else if (ownerOf.contains(run))
                    problems << u"run %1 handed to two processes"_qs.arg(run);
                else
                    ownerOf.insert(run, pids.value(host.get()));
            }
            if (host->exitCode() != 0)
                problems << u"exit %1"_qs.arg(host->exitCode());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 5).join(u'\n') + u" (%1)"_qs.arg(problems.size())));
        QCOMPARE(ownerOf.size(), kProcesses * kEach);

        const QString name = u"check-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, database, name);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), kProcesses * kEach);
            QCOMPARE(scalar(db, u"select count(distinct PROCESSO) from ITC_LOG_PROCESSO"_qs).toInt(), kProcesses * kEach);
            // Each run has the one occurrence its own process wrote.
            QSqlQuery rows(db);
            QVERIFY(rows.exec(u"select PROCESSO, count(*), max(DESCRICAO) from ITC_LOG_OCORRENCIA group by PROCESSO"_qs));
            int runs = 0;
            while (rows.next()) {
                ++runs;
                const int run = rows.value(0).toInt();
                QVERIFY2(ownerOf.contains(run), qPrintable(QString::number(run)));
                QCOMPARE(rows.value(1).toInt(), 1);
                QVERIFY2(rows.value(2).toString().startsWith(u"processo %1 #"_qs.arg(ownerOf.value(run))),
                         qPrintable(rows.value(2).toString()));
            }
            QCOMPARE(runs, kProcesses * kEach);
        }
        Sentinela::Test::dropConnection(name);
    }

    // One run written by four threads in each of eight host programs at once (a run whose
    // steps are spread over workers): every occurrence is stored under a number of its own,
    // no call is refused for the contention, and no exception occurrence is left.
    void oneRunFromEightProcessesOfFourThreads_data() { kinds(); }
    void oneRunFromEightProcessesOfFourThreads()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        constexpr int kProcesses = 8;
        constexpr int kThreads = 4;
        constexpr int kEach = 200;
        const QString database = createLog(kind, m_dir.path(), u"compartilhado"_qs);
        QVERIFY(!database.isEmpty());
        const QString name = u"shared-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, database, name);
            const int32_t run = lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            QVERIFY(run > 0);
            std::vector<std::unique_ptr<QProcess>> hosts;
            for (int p = 0; p < kProcesses; ++p)
                hosts.push_back(startHost({u"occurrences"_qs, kind, database, QString::number(run),
                                           QString::number(kThreads), QString::number(kEach)}));
            for (auto& host : hosts)
                QCOMPARE(readLine(*host), u"ready"_qs);
            for (auto& host : hosts) {
                host->write("go\n");
                QVERIFY(host->waitForBytesWritten(10000));
            }
            QStringList errors;
            QVERIFY(allFinished(hosts, 240000));
            for (auto& host : hosts) {
                errors << QString::fromUtf8(host->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
                errors << QString::fromUtf8(host->readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
                if (host->exitCode() != 0)
                    errors << u"exit %1"_qs.arg(host->exitCode());
            }
            QVERIFY2(errors.isEmpty(), qPrintable(errors.mid(0, 5).join(u'\n') + u" (%1 lines)"_qs.arg(errors.size())));
            const int total = kProcesses * kThreads * kEach;
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = %1"_qs.arg(run)).toInt(), total);
            QCOMPARE(scalar(db, u"select count(distinct SEQUENCIA) from ITC_LOG_OCORRENCIA where PROCESSO = %1"_qs.arg(run))
                         .toInt(),
                     total);
            QCOMPARE(scalar(db, u"select max(DESCRICAO) from ITC_LOG_OCORRENCIA where TIPO = 'E'"_qs).toString(), QString());
        }
        Sentinela::Test::dropConnection(name);
    }

    // A host killed with SIGKILL in the middle of its statement records leaves every statement
    // occurrence with its whole text, or none of it.
    void killedHostLeavesWholeStatementRecords_data() { kinds(); }
    void killedHostLeavesWholeStatementRecords()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString database = createLog(kind, m_dir.path(), u"morto"_qs);
        QVERIFY(!database.isEmpty());
        const QString name = u"killed-"_qs + kind;
        QSqlDatabase db = openLog(kind, database, name);
        QVERIFY(db.isOpen());
        constexpr int kKills = 8;
        for (int k = 0; k < kKills; ++k) {
            auto host = startHost({u"statements"_qs, kind, database});
            const QString ready = readLine(*host);
            QVERIFY2(ready.startsWith(u"ready "_qs), qPrintable(ready + QString::fromUtf8(host->readAllStandardError())));
            const int run = ready.mid(6).toInt();
            // Let it write a few records, a different number each time, then kill it.
            QElapsedTimer timer;
            timer.start();
            while (scalar(db, u"select count(*) from ITC_LOG_SQL where PROCESSO = %1"_qs.arg(run)).toInt() < 3 + 2 * k &&
                   timer.elapsed() < 120000)
                QTest::qWait(5);
            host->kill();
            QVERIFY(host->waitForFinished(30000));
        }

        // One statement each, so that each reads one snapshot: the last killed host may have
        // sent its commit just before it died, and the server may apply it meanwhile.
        QMap<QPair<int, int>, QString> texts;
        QSqlQuery records(db);
        QVERIFY(records.exec(u"select o.PROCESSO, o.SEQUENCIA, s.SQL from ITC_LOG_OCORRENCIA o "
                             "left join ITC_LOG_SQL s on s.PROCESSO = o.PROCESSO and s.SEQUENCIA = o.SEQUENCIA "
                             "where o.TIPO = 'S' order by o.PROCESSO, o.SEQUENCIA, s.CONTADOR"_qs));
        while (records.next())
            texts[{records.value(0).toInt(), records.value(1).toInt()}] += records.value(2).toString();
        records.finish();
        int whole = 0;
        QStringList broken;
        const QRegularExpression header(u"^-- comando \\d+ de (\\d+) caracteres\n"_qs);
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const QRegularExpressionMatch match = header.match(it.value());
            if (match.hasMatch() && it.value().size() == match.captured(1).toInt())
                ++whole;
            else
                broken << u"%1/%2: %3 characters"_qs.arg(it.key().first).arg(it.key().second).arg(it.value().size());
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
        QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL s where not exists (select 1 from ITC_LOG_OCORRENCIA o "
                            "where o.PROCESSO = s.PROCESSO and o.SEQUENCIA = s.SEQUENCIA and o.TIPO = 'S')"_qs)
                     .toInt(),
                 0);  // no pieces without their occurrence
        QVERIFY(whole >= kKills);
        db = QSqlDatabase();
        Sentinela::Test::dropConnection(name);
    }

    // Another process holds SQLite's write lock. A statement record waits at most the
    // connection's busy timeout in all, and while it waits, another thread of the same host
    // records on another log without waiting for it.
    void busyDatabaseHoldsUpOnlyTheCallThatUsesIt()
    {
        constexpr int kBusyTimeoutMs = 4000;
        const QString lockedPath = createLog(u"sqlite"_qs, m_dir.path(), u"ocupado"_qs);
        const QString freePath = createLog(u"sqlite"_qs, m_dir.path(), u"livre"_qs);
        QFile trace(traceFileToday());
        QVERIFY(trace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        trace.close();

        {
            QSqlDatabase db = Sentinela::Test::openSqlite(lockedPath, u"ocupado"_qs, false);
            QCOMPARE(lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 1);
        }
        Sentinela::Test::dropConnection(u"ocupado"_qs);
        const int32_t run = 1;

        auto holder = startHost({u"holdlock"_qs, lockedPath});
        QCOMPARE(readLine(*holder), u"held"_qs);

        std::atomic<bool> started{false};
        QElapsedTimer sinceCallerStarted;
        qint64 waitedMs = 0;
        int32_t sequencia = 1;
        std::thread caller([&] {
            {
                QSqlDatabase locked = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"ocupado"_qs);
                locked.setDatabaseName(lockedPath);
                locked.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_qs.arg(kBusyTimeoutMs));
                locked.open();
                LongText statement(QString(4 * 3990 + 10, u's'));
                sinceCallerStarted.start();
                started = true;
                lib().GravaSQLLog(handleOf(locked), run, &sequencia, Text(u"Consulta"_qs), statement.value, 1);
                waitedMs = sinceCallerStarted.elapsed();
            }
            Sentinela::Test::dropConnection(u"ocupado"_qs);
        });
        while (!started)
            QThread::yieldCurrentThread();
        QTest::qWait(300);  // the caller is in its wait by now

        qint64 otherDoneAfterMs = 0;
        {
            QSqlDatabase free = Sentinela::Test::openSqlite(freePath, u"livre"_qs, false);
            const int32_t other = lib().IncluiProcesso(handleOf(free), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            int32_t otherSequencia = 1;
            lib().GravaOcorrenciaLog(handleOf(free), other, &otherSequencia, Text(u"livre"_qs), Text(u"N"_qs),
                                     Text(u"S"_qs), Text(u"N"_qs));
            otherDoneAfterMs = sinceCallerStarted.elapsed();
            QCOMPARE(other, 1);
            QCOMPARE(otherSequencia, 2);
        }
        Sentinela::Test::dropConnection(u"livre"_qs);
        caller.join();
        holder->closeWriteChannel();
        QVERIFY(holder->waitForFinished(30000));

        // The other log's calls are done inside the caller's first wait (they take milliseconds;
        // the wait takes the whole busy timeout).
        QVERIFY2(otherDoneAfterMs < kBusyTimeoutMs - 500, qPrintable(QString::number(otherDoneAfterMs)));
        // One busy timeout for the whole call, not one per statement of the record (with a
        // margin for a loaded machine; every extra wait would add another whole timeout).
        QVERIFY2(waitedMs < kBusyTimeoutMs * 3 / 2 + 1000, qPrintable(QString::number(waitedMs)));
        QVERIFY(waitedMs >= kBusyTimeoutMs - 100);
        // Nothing of the record is half written; the failure left its trace.
        {
            QSqlDatabase db = Sentinela::Test::openSqlite(lockedPath, u"ocupado"_qs, false);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL"_qs).toInt(), 0);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where TIPO = 'S'"_qs).toInt(), 0);
        }
        Sentinela::Test::dropConnection(u"ocupado"_qs);
        QVERIFY(traceLines().join(u'\n').contains(u"locked"_qs));
        QFile::remove(traceFileToday());
    }

    // Logs created before the tables had unique keys still record whole runs, and threads of
    // one host still get numbers of their own on them.
    void olderTablesWithoutKeysStillRecord_data() { kinds(); }
    void olderTablesWithoutKeysStillRecord()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString database = createLog(kind, m_dir.path(), u"antigo"_qs, Sentinela::Test::LogKeys::None);
        QVERIFY(!database.isEmpty());
        const QString name = u"older-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, database, name);
            QCOMPARE(lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs)), 1);
            const int32_t run = lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            QCOMPARE(run, 2);
            int32_t sequencia = 1;
            lib().GravaOcorrenciaLog(handleOf(db), run, &sequencia, Text(u"Iniciando processamento"_qs), Text(u"N"_qs),
                                     Text(u"S"_qs), Text(u"N"_qs));
            lib().GravaSQLLog(handleOf(db), run, &sequencia, Text(u"Consulta"_qs), LongText(QString(5000, u'q')).value, 1);
            lib().GravaXMLLog(handleOf(db), run, sequencia, Text(u"S"_qs), nullptr, Text(u"<a/>"_qs), 1);
            lib().GravaExcecaoLog(handleOf(db), run, &sequencia, Text(u"falhou"_qs));
            lib().EncerraProcesso(handleOf(db), run, Text(u"C"_qs));
            QCOMPARE(lib().lastError(), QString());
            QCOMPARE(sequencia, 5);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = 2"_qs).toInt(), 4);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL where PROCESSO = 2 and SEQUENCIA = 2"_qs).toInt(), 2);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_XML where PROCESSO = 2 and SEQUENCIA = 3"_qs).toInt(), 1);
            QCOMPARE(scalar(db, u"select STATUS from ITC_LOG_PROCESSO where PROCESSO = 2"_qs).toString().trimmed(), u"E"_qs);

            constexpr int kThreads = 4;
            constexpr int kEach = 100;
            std::atomic<int> failures{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    const QString connection = name + QString::number(t);
                    {
                        QSqlDatabase own = openLog(kind, database, connection);
                        int32_t counter = 1;
                        for (int i = 0; i < kEach; ++i) {
                            lib().GravaOcorrenciaLog(handleOf(own), 1, &counter, Text(u"linha %1"_qs.arg(i)),
                                                     Text(u"N"_qs), Text(u"S"_qs), Text(u"N"_qs));
                            if (!lib().lastError().isEmpty())
                                ++failures;
                        }
                    }
                    Sentinela::Test::dropConnection(connection);
                });
            for (auto& thread : threads)
                thread.join();
            QCOMPARE(failures.load(), 0);
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = 1"_qs).toInt(), kThreads * kEach);
            QCOMPARE(scalar(db, u"select count(distinct SEQUENCIA) from ITC_LOG_OCORRENCIA where PROCESSO = 1"_qs).toInt(),
                     kThreads * kEach);
        }
        Sentinela::Test::dropConnection(name);
    }
};

QTEST_GUILESS_MAIN(TestHostProcesses)
#include "test_host_processes.moc"

// The log's server goes away and comes back, or freezes, under a recording host: a private
// Firebird or PostgreSQL server of the test's own that it kills, restarts and stops (SIGSTOP).

#include "HostLibrary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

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

    // The server is killed for 20 s while four threads of the host record into one run, and one
    // of them registers a run of its own meanwhile, with a statement record, and closes it. With
    // the local journal on, every call succeeds, and once the server is back every row is in
    // the log, each thread's in the order it wrote them, the run registered during the outage
    // under a real number (the provisional one the host got writes there too), and the journal
    // is gone. With it off, every row lost is one the host was told of in its last error.
    void outageUnderFourThreads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("journal");
        for (const QString& kind : {u"firebird"_qs, u"postgresql"_qs}) {
            QTest::newRow(qPrintable(kind + u", diário local"_qs)) << kind << true;
            QTest::newRow(qPrintable(kind + u", sem diário"_qs)) << kind << false;
        }
    }
    void outageUnderFourThreads()
    {
        QFETCH(QString, kind);
        QFETCH(bool, journal);
        Sentinela::Test::PrivateServer server(kindOf(kind));
        if (!server.failure().isEmpty())
            QSKIP(qPrintable(u"no private server: "_qs + server.failure()));
        const QString database = server.createLog(u"queda"_qs);
        const QString folder = m_dir.filePath(u"diario-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(folder));
        lib().SentinelaDiarioLocal(journal ? 1 : 0, Text(folder));
        struct Reset {
            ~Reset() { lib().SentinelaDiarioLocal(0, nullptr); }
        } reset;

        const QString mainName = u"queda-"_qs + kind;
        int32_t run = 0;
        {
            QSqlDatabase db = server.open(database, mainName);
            run = lib().IncluiProcesso(handleOf(db), Text(u"CENTRAL.EXE"_qs), Text(u"C"_qs), Text(u"queda"_qs));
        }
        Sentinela::Test::dropConnection(mainName);
        QVERIFY(run > 0);

        constexpr int kThreads = 4;
        std::atomic<int> phase{0};  // 0: before, 1: down, 2: back, 3: stop
        std::atomic<int> during{0};
        struct Writer {
            int written = 0;
            int told = 0;  // calls whose last error said a row was lost
            QStringList errors;
            int32_t provisional = 0;
        };
        std::vector<Writer> writers(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                const QString name = mainName + QString::number(t);
                {
                    QSqlDatabase db = server.open(database, name);
                    Writer& me = writers[size_t(t)];
                    int32_t sequencia = 1;
                    // told: counted for the shared run's rows only.
                    const auto note = [&](bool sharedRun) {
                        const QString error = lib().lastError();
                        if (!error.isEmpty()) {
                            me.told += sharedRun;
                            if (me.errors.size() < 3)
                                me.errors << error;
                        }
                    };
                    bool ownRun = false;
                    while (phase.load() < 3) {
                        record(db, run, sequencia, u"t%1 #%2"_qs.arg(t).arg(me.written));
                        ++me.written;
                        note(true);
                        if (phase.load() == 1)
                            ++during;
                        if (t == 0 && phase.load() == 1 && !ownRun && me.written > 10) {
                            // A run of its own, registered while the log is down.
                            ownRun = true;
                            me.provisional = lib().IncluiProcesso(handleOf(db), Text(u"CENTRAL.EXE"_qs), Text(u"C"_qs),
                                                                  Text(u"registrado na queda"_qs));
                            note(false);
                            int32_t own = 1;
                            record(db, me.provisional, own, u"do processo da queda"_qs);
                            note(false);
                            lib().GravaSQLLog(handleOf(db), me.provisional, &own, Text(u"Consulta"_qs),
                                              LongText(QString(5000, u'q')).value, 1);
                            note(false);
                            lib().EncerraProcesso(handleOf(db), me.provisional, Text(u"C"_qs));
                            note(false);
                        }
                        QThread::msleep(25);
                    }
                    if (t == 0 && me.provisional > 0) {
                        int32_t own = 10;
                        record(db, me.provisional, own, u"depois, pelo número provisório"_qs);
                        note(false);
                    }
                }
                Sentinela::Test::dropConnection(name);
            });
        QTest::qWait(500);
        QVERIFY(server.kill());
        phase = 1;
        QTest::qWait(20000);
        QVERIFY(server.restart());
        phase = 2;
        // Back: the threads go on while the journal is written into the log.
        QElapsedTimer drained;
        drained.start();
        const auto journals = [&] { return QDir(folder).entryList({u"*.journal"_qs}, QDir::Files); };
        // (Firebird replays about 3,000 entries here, a commit with forced writes each: a loaded
        // machine under the sanitizers needs more than a minute.)
        while (!journals().isEmpty() && drained.elapsed() < 240000)
            QTest::qWait(100);
        QTest::qWait(300);
        phase = 3;
        for (auto& thread : threads)
            thread.join();
        QVERIFY2(during.load() > 100, qPrintable(QString::number(during.load())));

        {
            QSqlDatabase db = server.open(database, mainName);
            int lost = 0;
            int told = 0;
            for (int t = 0; t < kThreads; ++t) {
                QSqlQuery rows(db);
                QVERIFY(rows.exec(u"select DESCRICAO from ITC_LOG_OCORRENCIA where PROCESSO = %1 and DESCRICAO like 't%2 #%%' "
                                  "order by SEQUENCIA"_qs.arg(run).arg(t)));
                QList<int> order;
                while (rows.next())
                    order << rows.value(0).toString().section(u'#', 1).toInt();
                rows.finish();
                const Writer& writer = writers[size_t(t)];
                lost += writer.written - int(order.size());
                told += writer.told;
                if (journal) {
                    QVERIFY2(writer.errors.isEmpty(), qPrintable(writer.errors.join(u'\n')));
                    QVERIFY2(order.size() == qsizetype(writer.written),
                             qPrintable(u"%1 of %2 rows; trace: "_qs.arg(order.size()).arg(writer.written) +
                                        traceLines().mid(0, 12).join(u'\n')));
                    for (int i = 0; i < order.size(); ++i)
                        QCOMPARE(order.at(i), i);  // in the order the thread wrote them
                }
            }
            if (journal) {
                QVERIFY(journals().isEmpty());
                const int32_t provisional = writers[0].provisional;
                QVERIFY2(provisional >= 2013265920, qPrintable(QString::number(provisional)));
                const int real =
                    scalar(db, u"select PROCESSO from ITC_LOG_PROCESSO where DESCRICAO = 'registrado na queda'"_qs).toInt();
                QVERIFY(real > run && real < 2013265920);
                QCOMPARE(scalar(db, u"select STATUS from ITC_LOG_PROCESSO where PROCESSO = %1"_qs.arg(real)).toString().trimmed(),
                         u"C"_qs);
                QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = %1"_qs.arg(real)).toInt(), 3);
                QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL where PROCESSO = %1"_qs.arg(real)).toInt(), 2);
                QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO >= 2013265920"_qs).toInt(), 0);
                QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where TIPO = 'E'"_qs).toInt(), 0);
            } else {
                QVERIFY(lost > 100);
                QCOMPARE(told, lost);  // every row lost, the host was told of
            }
        }
        Sentinela::Test::dropConnection(mainName);
    }

    // A record the log took while its answer never came (the server finished the insert after
    // the call's bound): the journal keeps it as one the log may hold, and the replay finds it
    // instead of writing it twice, also when it is not the first entry of the journal. A commit
    // trigger that sleeps past the bound holds the answer back; another connection's refused
    // record goes into the journal in front of it meanwhile.
    void recordTakenWhileItsAnswerWasLost()
    {
        if (!Sentinela::Test::PostgresServer::available())
            QSKIP("no PostgreSQL test server");
        const QString folder = m_dir.filePath(u"diario-resposta-perdida"_qs);
        QVERIFY(QDir().mkpath(folder));
        lib().SentinelaDiarioLocal(1, Text(folder));
        struct Reset {
            ~Reset() { lib().SentinelaDiarioLocal(0, nullptr); }
        } reset;
        const QString mainName = u"resposta-perdida"_qs;
        QString database;
        int32_t run = 0;
        {
            QSqlDatabase db = Sentinela::Test::PostgresServer::freshLog(u"resposta_perdida"_qs, mainName);
            database = db.databaseName();
            QSqlQuery setup(db);
            QVERIFY2(setup.exec(u"create function vagarosa() returns trigger language plpgsql as "
                                "$$ begin perform pg_sleep(8); return null; end $$"_qs),
                     qPrintable(setup.lastError().text()));
            QVERIFY(setup.exec(u"create constraint trigger vagarosa after insert on itc_log_ocorrencia deferrable "
                               "initially deferred for each row when (new.descricao = 'lenta') execute function vagarosa()"_qs));
            QVERIFY(setup.exec(u"create function recusada() returns trigger language plpgsql as "
                               "$$ begin raise exception 'ocupado' using errcode = '55P03'; end $$"_qs));
            QVERIFY(setup.exec(u"create trigger recusada before insert on itc_log_ocorrencia for each row "
                               "when (new.descricao = 'recusada') execute function recusada()"_qs));
            run = lib().IncluiProcesso(handleOf(db), Text(u"M"_qs), Text(u"C"_qs), Text(u"D"_qs));
            QVERIFY(run > 0);
        }
        Sentinela::Test::dropConnection(mainName);

        QString slowError = u"?"_qs;
        std::thread slow([&] {
            const QString name = u"resposta-perdida-lenta"_qs;
            {
                QSqlDatabase db = Sentinela::Test::PostgresServer::open(database, name);
                int32_t sequencia = 1;
                record(db, run, sequencia, u"lenta"_qs);  // its answer comes after the call's bound
                slowError = lib().lastError();
            }
            Sentinela::Test::dropConnection(name);
        });
        {
            QSqlDatabase db = Sentinela::Test::PostgresServer::open(database, mainName);
            // Once the slow insert sleeps in its commit, the refused record goes into the journal.
            QTRY_VERIFY_WITH_TIMEOUT(
                scalar(db, u"select count(*) from pg_stat_activity where wait_event = 'PgSleep'"_qs).toInt() == 1, 30000);
            int32_t sequencia = 100;
            record(db, run, sequencia, u"recusada"_qs);
            QCOMPARE(lib().lastError(), QString());
            slow.join();
            QCOMPARE(slowError, QString());  // journaled, not lost
            QCOMPARE(QDir(folder).entryList({u"*.journal"_qs}, QDir::Files).size(), 1);
            // The server commits the slow insert after all.
            QTRY_VERIFY_WITH_TIMEOUT(
                scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where DESCRICAO = 'lenta'"_qs).toInt() == 1, 30000);
            QSqlQuery drop(db);
            QVERIFY(drop.exec(u"drop trigger recusada on itc_log_ocorrencia"_qs));
            QVERIFY(drop.exec(u"drop trigger vagarosa on itc_log_ocorrencia"_qs));

            record(db, run, sequencia, u"depois"_qs);  // writes the journal first
            QCOMPARE(lib().lastError(), QString());
            QVERIFY(QDir(folder).entryList({u"*.journal"_qs}, QDir::Files).isEmpty());
            for (const QString& text : {u"recusada"_qs, u"lenta"_qs, u"depois"_qs})
                QVERIFY2(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where DESCRICAO = '%1'"_qs.arg(text)).toInt() == 1,
                         qPrintable(text));
        }
        Sentinela::Test::dropConnection(mainName);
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

// The deadline on network waits. The watch itself: an action runs once, on the watch's one
// thread, only when its guard outlives the deadline, for guards of many threads at a time, and
// the thread goes when the library holding it is unloaded. Then what it bounds against servers
// of the test's own that it stops (SIGSTOP) and against a loopback port that never answers:
// Firebird calls of the library's own and of Qt's driver, and opening a connection again on
// Firebird, PostgreSQL and ODBC. Unbounded, each of those waits for as long as the server is
// stopped (Qt's Firebird open: 180 s).

#include "DbAccess.h"
#include "FirebirdNative.h"
#include "NetworkWatch.h"
#include "TestDatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace Sentinela;
using Db::NetworkWatch;

namespace {

int threadCount()
{
    return int(QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// What ran an action, and where.
struct Runs {
    std::atomic<int> count{0};
    std::atomic<pthread_t> thread{};
    void ran()
    {
        thread = pthread_self();
        ++count;
    }
};

bool waitFired(const NetworkWatch::Guard& guard)
{
    QElapsedTimer waited;
    waited.start();
    while (!guard.fired() && waited.elapsed() < 20000)
        QThread::msleep(1);
    return guard.fired();
}

// A process stopped with SIGSTOP until the object goes, or at the latest after 30 s, so that a
// call that waits for it without limit still comes back and fails its test instead of hanging.
class Freeze {
public:
    explicit Freeze(qint64 pid) : m_pid(pid_t(pid))
    {
        m_stopped = m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0;
        m_thaw = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_ended; });
            ::kill(m_pid, SIGCONT);
        });
    }
    ~Freeze()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_done.notify_all();
        m_thaw.join();
    }
    bool stopped() const { return m_stopped; }

private:
    pid_t m_pid;
    bool m_stopped = false;
    bool m_ended = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_thaw;
};

// A loopback port that takes connections (the kernel's backlog) and never answers, or, with
// its backlog full, drops connection attempts as an unreachable host does; closed after 200 s
// at the latest, which ends what still waits on it.
class SilentPort {
public:
    explicit SilentPort(bool dropsAttempts)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, dropsAttempts ? 0 : 64) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        if (dropsAttempts) {
            // Connections that fill the backlog; a further attempt must then go unanswered.
            for (int i = 0; i < 3; ++i) {
                const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
                m_fillers.push_back(filler);
            }
            QThread::msleep(100);
            const int attempt = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(attempt, reinterpret_cast<sockaddr*>(&address), length);
            pollfd waiting{attempt, POLLOUT, 0};
            const bool unanswered = ::poll(&waiting, 1, 300) == 0;
            ::close(attempt);
            if (!unanswered)
                return;
        }
        m_port = ntohs(address.sin_port);
        m_close = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_done.wait_for(lock, std::chrono::seconds(200), [this] { return m_ended; });
            ::shutdown(m_socket, SHUT_RDWR);
        });
    }
    ~SilentPort()
    {
        if (m_close.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_ended = true;
            }
            m_done.notify_all();
            m_close.join();
        }
        for (const int filler : m_fillers)
            ::close(filler);
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
    bool m_ended = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_close;
};

isc_db_handle firebirdHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    return handle.isValid() ? *static_cast<const isc_db_handle*>(handle.constData()) : 0;
}

// The PostgreSQL server process that takes new connections: the parent of a connection's backend.
qint64 parentOf(qint64 pid)
{
    QFile status(u"/proc/%1/status"_qs.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    return 0;
}

}  // namespace

class TestNetworkWatch : public QObject {
    Q_OBJECT

    std::unique_ptr<Test::PrivateServer> m_firebird;
    QString m_firebirdLog;
    std::unique_ptr<Test::PrivateServer> m_postgres;

    // The private servers, started on first use and kept for the program.
    bool firebird()
    {
        if (!m_firebird) {
            m_firebird = std::make_unique<Test::PrivateServer>(Test::PrivateServer::Kind::Firebird);
            if (m_firebird->failure().isEmpty()) {
                m_firebirdLog = m_firebird->createLog(u"vigia"_qs);
                {
                    QSqlDatabase db = m_firebird->open(m_firebirdLog, u"vigia-ddl"_qs);
                    QSqlQuery(db).exec(u"create table VIGIA (ID integer)"_qs);
                }
                Test::dropConnection(u"vigia-ddl"_qs);
            }
        }
        return m_firebird->failure().isEmpty() && !m_firebirdLog.isEmpty();
    }
    bool postgres()
    {
        if (!m_postgres)
            m_postgres = std::make_unique<Test::PrivateServer>(Test::PrivateServer::Kind::PostgreSQL);
        return m_postgres->failure().isEmpty();
    }

private slots:
    // First, while the program has no other threads of its own.
    void joinedWhenTheLibraryIsUnloaded()
    {
        const int before = threadCount();
        void* module = dlopen(SENTINELA_WATCH_MODULE, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(module, dlerror());
        const auto fires = reinterpret_cast<int (*)(int)>(dlsym(module, "sentinelaWatchFires"));
        QVERIFY(fires);
        QCOMPARE(fires(20), 1);
        QCOMPARE(threadCount(), before + 1);  // the watch's one thread, idle now
        QCOMPARE(fires(20), 1);
        QCOMPARE(threadCount(), before + 1);
        dlclose(module);
        QVERIFY(!dlopen(SENTINELA_WATCH_MODULE, RTLD_NOW | RTLD_NOLOAD));  // really unloaded
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), before, 10000);
    }

    // A child process of a fork gets a watch of its own, and exits (joining it): its parent's
    // thread is not there to be joined. Before any database of the program exists, as the
    // child's exit runs the program's own end as well. (Its exit status is not looked at: a
    // leak checker in the child, which sees none of the parent's threads, takes what they
    // reference for leaks.)
    void forkedChildHasAWatchOfItsOwn()
    {
        {
            const NetworkWatch::Guard guard(QDeadlineTimer(10), []() noexcept {});
            QVERIFY(waitFired(guard));  // the watch runs in this process
        }
        int result[2];
        QCOMPARE(pipe(result), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            std::atomic<bool> ran{false};
            bool fired = false;
            {
                const NetworkWatch::Guard guard(QDeadlineTimer(10), [&ran]() noexcept { ran = true; });
                fired = waitFired(guard);
            }
            const char outcome = fired && ran ? 'y' : 'n';
            if (::write(result[1], &outcome, 1) != 1)
                std::_Exit(3);
            std::exit(0);
        }
        ::close(result[1]);
        QVERIFY(child > 0);
        char outcome = 0;
        const bool reported = ::read(result[0], &outcome, 1) == 1;
        ::close(result[0]);
        int status = 0;
        pid_t ended = 0;
        QElapsedTimer waited;
        waited.start();
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < 30000)
            QThread::msleep(5);
        if (ended == 0) {
            ::kill(child, SIGKILL);
            waitpid(child, &status, 0);
            QFAIL("the child did not exit");
        }
        QVERIFY(reported);
        QCOMPARE(outcome, 'y');
        QVERIFY2(WIFEXITED(status), "the child did not end by exit()");
    }

    // Once, on the watch's thread; the guard's end waits for a running action to return.
    void firesOnceOnItsOwnThread()
    {
        Runs runs;
        std::atomic<bool> returned{false};
        {
            const NetworkWatch::Guard guard(QDeadlineTimer(50), [&runs, &returned]() noexcept {
                runs.ran();
                QThread::msleep(300);
                returned = true;
            });
            QCOMPARE(guard.watchedMs(), 50);
            QVERIFY(waitFired(guard));
            QThread::msleep(400);
        }
        QVERIFY(returned);
        QCOMPARE(runs.count.load(), 1);
        QVERIFY(!pthread_equal(runs.thread.load(), pthread_self()));
    }

    // A guard that ended before its deadline never fires, nor one that is forever; a deadline
    // earlier than the one the watch sleeps until wakes it.
    void firesOnlyPastTheDeadline()
    {
        Runs ended, unbounded, later, earlier;
        {
            const NetworkWatch::Guard guard(QDeadlineTimer(1500), [&ended]() noexcept { ended.ran(); });
        }
        {
            const NetworkWatch::Guard guard(QDeadlineTimer(QDeadlineTimer::Forever), [&unbounded]() noexcept { unbounded.ran(); });
            QCOMPARE(guard.watchedMs(), -1);
            const NetworkWatch::Guard far(QDeadlineTimer(120000), [&later]() noexcept { later.ran(); });
            QElapsedTimer waited;
            waited.start();
            const NetworkWatch::Guard near(QDeadlineTimer(2000), [&earlier]() noexcept { earlier.ran(); });
            QVERIFY(waitFired(near));
            QVERIFY2(waited.elapsed() < 60000, "the earlier deadline waited for the later one");
            QVERIFY(!guard.fired());
            QVERIFY(!far.fired());
        }
        QCOMPARE(ended.count.load(), 0);
        QCOMPARE(unbounded.count.load(), 0);
        QCOMPARE(later.count.load(), 0);
        QCOMPARE(earlier.count.load(), 1);
    }

    // Guards of many threads at a time: the ones held past their deadline fire once each, all on
    // one thread that is none of theirs; the ones that end in time never.
    void manyGuardsFromManyThreads()
    {
        constexpr int kThreads = 8;
        constexpr int kGuards = 400;
        constexpr int kHeldEvery = 40;
        std::vector<std::unique_ptr<Runs>> runs;
        for (int i = 0; i < kThreads * kGuards; ++i)
            runs.push_back(std::make_unique<Runs>());
        std::vector<pthread_t> owners(kThreads);
        std::atomic<int> unfired{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                owners[size_t(t)] = pthread_self();
                for (int g = 0; g < kGuards; ++g) {
                    Runs* record = runs[size_t(t * kGuards + g)].get();
                    const bool held = g % kHeldEvery == 0;
                    const NetworkWatch::Guard guard(QDeadlineTimer(held ? 5 + g % 7 : 60000),
                                                    [record]() noexcept { record->ran(); });
                    if (held && !waitFired(guard))
                        ++unfired;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        QCOMPARE(unfired.load(), 0);
        std::set<pthread_t> actionThreads;
        for (int i = 0; i < kThreads * kGuards; ++i) {
            const bool held = (i % kGuards) % kHeldEvery == 0;
            QCOMPARE(runs[size_t(i)]->count.load(), held ? 1 : 0);
            if (held)
                actionThreads.insert(runs[size_t(i)]->thread.load());
        }
        QCOMPARE(actionThreads.size(), size_t(1));
        for (const pthread_t owner : owners)
            QVERIFY(!pthread_equal(owner, *actionThreads.begin()));
    }

    // A Firebird call on a stopped server returns at its deadline with the silent server's error,
    // the library's own (under an Attachment's deadline) and Qt's driver's (under
    // watchAttachment); the attachment is lost, Qt's driver says so (-902), and once the server
    // runs again the connection opens again and works.
    void frozenFirebirdCallReturnsAtItsDeadline_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("begin") << u"begin"_qs;
        QTest::newRow("statement") << u"statement"_qs;
        QTest::newRow("commit") << u"commit"_qs;
        QTest::newRow("qt-driver") << u"qt-driver"_qs;
    }
    void frozenFirebirdCallReturnsAtItsDeadline()
    {
        QFETCH(QString, call);
        if (!firebird())
            QSKIP(qPrintable(u"no private Firebird server: "_qs + m_firebird->failure()));
        // The least each call is given: a second, and the lock timeout (1 s) more for a statement.
        constexpr qint64 kDeadlineMs = 1000;
        constexpr qint64 kBoundMs = 3 * (kDeadlineMs + 1000);
        const QString name = u"congelado-"_qs + call;
        {
            QSqlDatabase db = m_firebird->open(m_firebirdLog, name);
            QVERIFY(db.isOpen());
            QString error = u"(nenhum erro)"_qs;
            Db::DbError::Kind kind = Db::DbError::Kind::Failure;
            QString qtCode;
            qint64 elapsed = 0;
            qint64 cleanup = 0;
            {
                auto native = std::make_unique<Db::Firebird::Attachment>(firebirdHandle(db));
                QSqlQuery query(db);
                Db::Firebird::Statement* statement = nullptr;
                if (call == u"statement"_qs || call == u"commit"_qs) {
                    native->begin(1);
                    statement = &native->statement(0, u"insert into VIGIA (ID) values (:id)"_qs);
                    statement->bind(0, Db::Value::integer(1));
                    if (call == u"commit"_qs)
                        statement->execute();
                }
                if (call == u"qt-driver"_qs) {
                    QVERIFY(query.prepare(u"insert into VIGIA (ID) values (?)"_qs));
                    query.addBindValue(2);
                }
                const Freeze freeze(m_firebird->processServing(db));
                QVERIFY(freeze.stopped());
                QElapsedTimer timer;
                timer.start();
                native->setDeadline(QDeadlineTimer(kDeadlineMs));
                try {
                    if (call == u"begin"_qs) {
                        native->begin(1);
                    } else if (call == u"statement"_qs) {
                        statement->execute();
                    } else if (call == u"commit"_qs) {
                        native->commit();
                    } else {
                        const NetworkWatch::Guard guard =
                            Db::Firebird::watchAttachment(firebirdHandle(db), QDeadlineTimer(kDeadlineMs));
                        const bool ran = query.exec();
                        qtCode = query.lastError().nativeErrorCode();
                        if (!ran && guard.fired())
                            throw Db::serverSilent(guard.watchedMs());
                        if (!ran)
                            throw Db::DbError(query.lastError().text());
                    }
                } catch (const Db::DbError& e) {
                    error = e.message();
                    kind = e.kind();
                }
                elapsed = timer.elapsed();
                if (call != u"qt-driver"_qs)
                    QVERIFY(native->lost());
                // Still stopped: what is left of the lost attachment waits for nothing.
                timer.restart();
                native.reset();
                query.clear();
                cleanup = timer.elapsed();
            }
            qInfo("%s: %lld ms, then %lld ms to end what was left; %s", qPrintable(call), elapsed, cleanup,
                  qPrintable(error));
            QVERIFY2(elapsed < kBoundMs, qPrintable(u"%1 ms"_qs.arg(elapsed)));
            QVERIFY2(error.startsWith(u"O servidor não respondeu em "_qs), qPrintable(error));
            QCOMPARE(kind, Db::DbError::Kind::LinkLost);
            QVERIFY2(cleanup < kBoundMs, qPrintable(u"%1 ms"_qs.arg(cleanup)));
            if (call == u"qt-driver"_qs)
                QCOMPARE(qtCode, u"-902"_qs);

            // Running again: Qt's driver reports the link broken, as the reopening keys on.
            QVERIFY(!db.transaction());
            QCOMPARE(db.lastError().nativeErrorCode(), u"-902"_qs);
            db.close();
            Db::openBounded(db, QDeadlineTimer(10000));
            QVERIFY(db.isOpen());
            Db::Firebird::Attachment again(firebirdHandle(db));
            again.setDeadline(QDeadlineTimer(10000));
            again.begin(1);
            qint64 rows = -1;
            QVERIFY(again.statement(0, u"select count(*) from VIGIA"_qs).firstRow(&rows));
            again.commit();
            QVERIFY(rows >= 0);
        }
        Test::dropConnection(name);
    }

    // A healthy server that is slow to answer is no silent one: a statement waiting for a lock
    // longer than the deadline, or a call begun with its deadline already past, ends as it would
    // unwatched, and the link stays.
    void slowAnswerKeepsTheLink_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::newRow("lock-wait") << u"lock-wait"_qs;
        QTest::newRow("deadline-past") << u"deadline-past"_qs;
    }
    void slowAnswerKeepsTheLink()
    {
        QFETCH(QString, wait);
        if (!firebird())
            QSKIP(qPrintable(u"no private Firebird server: "_qs + m_firebird->failure()));
        const QString holderName = u"segura-"_qs + wait;
        const QString name = u"espera-"_qs + wait;
        {
            QSqlDatabase holder = m_firebird->open(m_firebirdLog, holderName);
            QSqlDatabase db = m_firebird->open(m_firebirdLog, name);
            QVERIFY(holder.isOpen() && db.isOpen());
            QVERIFY(QSqlQuery(holder).exec(u"insert into VIGIA (ID) values (77)"_qs));
            Db::Firebird::Attachment native(firebirdHandle(db));
            Db::DbError::Kind kind = Db::DbError::Kind::Failure;
            QString error = u"(nenhum erro)"_qs;
            if (wait == u"lock-wait"_qs) {
                // The holder's transaction keeps the row locked for longer than the deadline.
                QVERIFY(holder.transaction());
                QVERIFY(QSqlQuery(holder).exec(u"update VIGIA set ID = 78 where ID = 77"_qs));
                native.begin(2);
                native.setDeadline(QDeadlineTimer(300));
                Db::Firebird::Statement& update = native.statement(0, u"update VIGIA set ID = 79 where ID = 77"_qs);
                try {
                    update.execute();
                } catch (const Db::DbError& e) {
                    error = e.message();
                    kind = e.kind();
                }
                holder.rollback();
                QCOMPARE(kind, Db::DbError::Kind::Busy);
                native.rollback();
            } else {
                native.setDeadline(QDeadlineTimer(0));
                native.begin(1);
                qint64 rows = -1;
                QVERIFY(native.statement(0, u"select count(*) from VIGIA"_qs).firstRow(&rows));
                native.commit();
            }
            QVERIFY2(!native.lost(), qPrintable(error));
            native.setDeadline(QDeadlineTimer(10000));
            native.begin(1);
            qint64 rows = -1;
            QVERIFY(native.statement(1, u"select count(*) from VIGIA where ID = 77"_qs).firstRow(&rows));
            native.commit();
            QVERIFY(rows >= 1);
        }
        Test::dropConnection(name);
        Test::dropConnection(holderName);
    }

    // Opening again on a stopped server, a port that never answers or one that drops connection
    // attempts gives up at the deadline with the silent server's error, and leaves the host's
    // connect options as they were; the stopped servers, running again, open.
    void openOnASilentServerReturnsAtItsDeadline_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("peer");
        for (const auto& [tag, driver] : {std::pair{"firebird", u"QIBASE"_qs}, std::pair{"postgresql", u"QPSQL"_qs},
                                          std::pair{"odbc", u"QODBC"_qs}})
            for (const char* peer : {"stopped", "silent-port", "dropping-port"})
                if (driver != u"QODBC"_qs || qstrcmp(peer, "stopped") != 0)
                    QTest::addRow("%s-%s", tag, peer) << driver << QString::fromLatin1(peer);
    }
    void openOnASilentServerReturnsAtItsDeadline()
    {
        QFETCH(QString, driver);
        QFETCH(QString, peer);
        const bool stopped = peer == u"stopped"_qs;
        constexpr qint64 kDeadlineMs = 2000;
        const QString name = u"mudo-"_qs + QString::fromUtf8(QTest::currentDataTag());
        const QString hostOptions = driver == u"QPSQL"_qs    ? u"application_name=vigia"_qs
                                    : driver == u"QIBASE"_qs ? u"ISC_DPB_LC_CTYPE=UTF8"_qs
                                                             : QString();
        SilentPort port(peer == u"dropping-port"_qs);
        QVERIFY(port.port() > 0);
        {
            QSqlDatabase db;
            qint64 pid = 0;
            if (stopped && driver == u"QIBASE"_qs) {
                if (!firebird())
                    QSKIP(qPrintable(u"no private Firebird server: "_qs + m_firebird->failure()));
                db = m_firebird->open(m_firebirdLog, name);
                pid = m_firebird->processServing(db);
            } else if (stopped) {
                if (!postgres())
                    QSKIP(qPrintable(u"no private PostgreSQL server: "_qs + m_postgres->failure()));
                db = m_postgres->open(u"postgres"_qs, name);
                pid = parentOf(m_postgres->processServing(db));
            } else {
                db = QSqlDatabase::addDatabase(driver, name);
                if (!db.isValid())
                    QSKIP(qPrintable(driver + u" is not installed"_qs));
                if (driver == u"QODBC"_qs) {
                    db.setDatabaseName(u"DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=%1;DATABASE=d;UID=u;PWD=p;TDS_Version=7.4;"_qs
                                           .arg(port.port()));
                } else {
                    db.setHostName(u"127.0.0.1"_qs);
                    db.setPort(port.port());
                    db.setDatabaseName(driver == u"QIBASE"_qs ? u"/tmp/vigia.fdb"_qs : u"postgres"_qs);
                    db.setUserName(u"vigia"_qs);
                    db.setPassword(u"vigia"_qs);
                }
            }
            QVERIFY(!stopped || (db.isOpen() && pid > 0));
            db.close();
            db.setConnectOptions(hostOptions);

            QString error = u"(aberta)"_qs;
            Db::DbError::Kind kind = Db::DbError::Kind::Failure;
            QElapsedTimer timer;
            {
                const Freeze freeze(pid);
                QVERIFY(!stopped || freeze.stopped());
                timer.start();
                try {
                    Db::openBounded(db, QDeadlineTimer(kDeadlineMs));
                } catch (const Db::DbError& e) {
                    error = e.message();
                    kind = e.kind();
                }
            }
            const qint64 elapsed = timer.elapsed();
            qInfo("%s: %lld ms; %s", QTest::currentDataTag(), elapsed, qPrintable(error));
            // libpq's connect timeout counts whole seconds from its own start: a second more.
            QVERIFY2(elapsed < 3 * kDeadlineMs, qPrintable(u"%1 ms"_qs.arg(elapsed)));
            QCOMPARE(error, u"O servidor não respondeu em 2 s ao abrir a conexão"_qs);
            QCOMPARE(kind, Db::DbError::Kind::LinkLost);
            QCOMPARE(db.connectOptions(), hostOptions);
            if (stopped) {
                Db::openBounded(db, QDeadlineTimer(10000));
                QVERIFY(db.isOpen());
                QSqlQuery query(db);
                QVERIFY(query.exec(driver == u"QIBASE"_qs ? u"select 1 from RDB$DATABASE"_qs : u"select 1"_qs));
                QVERIFY(query.next());
            }
        }
        Test::dropConnection(name);
    }
};

QTEST_GUILESS_MAIN(TestNetworkWatch)
#include "test_networkwatch.moc"

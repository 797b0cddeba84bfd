#include "DbWork.h"

#include "FirebirdNative.h"
#include "NetworkWatch.h"
#include "PostgresNative.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringEncoder>

#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::DbWork)
};

}  // namespace

namespace Sentinela::Db {

namespace {

// What a transaction of the library's own waits at most for a lock another one holds, on the
// servers (SQLite waits the connection's busy timeout instead).
constexpr int kLockTimeoutSeconds = 5;
constexpr int kQtSqliteBusyTimeoutMs = 5000;  // Qt's QSQLITE_BUSY_TIMEOUT when the host sets none
// What a statement inside the host's Firebird transaction may wait past the call's own time.
constexpr qint64 kHostTransactionGraceMs = 10000;

enum class Backend { Sqlite, Postgres, Firebird, Odbc, Other };

Backend backendOf(const QSqlDatabase& db)
{
    const QString name = db.driverName();
    if (name == QLatin1String("QSQLITE"))
        return Backend::Sqlite;
    if (name == QLatin1String("QPSQL"))
        return Backend::Postgres;
    if (name == QLatin1String("QIBASE"))
        return Backend::Firebird;
    if (name == QLatin1String("QODBC"))
        return Backend::Odbc;
    return Backend::Other;
}

template <typename T>
T variantHandle(const QVariant& v, std::initializer_list<const char*> typeNames)
{
    if (!v.isValid())
        return T{};
    for (const char* name : typeNames)
        if (qstrcmp(v.typeName(), name) == 0)
            return *static_cast<const T*>(v.constData());
    return T{};
}

sqlite3* sqliteOf(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    return driver ? variantHandle<sqlite3*>(driver->handle(), {"sqlite3*"}) : nullptr;
}

PGconn* postgresOf(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    return driver ? variantHandle<PGconn*>(driver->handle(), {"pg_conn*", "PGconn*"}) : nullptr;
}

// Qt's Firebird driver hands out its isc_db_handle as the unsigned integer it is.
isc_db_handle firebirdOf(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    return driver ? variantHandle<isc_db_handle>(driver->handle(), {"isc_db_handle", "uint", "unsigned int"}) : 0;
}

SQLHANDLE odbcOf(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    return driver ? variantHandle<SQLHANDLE>(driver->handle(), {"SQLHANDLE", "void*"}) : nullptr;
}

// Identifies the live link of a connection: it changes when the connection is opened again.
quintptr linkOf(const QSqlDatabase& db, Backend backend)
{
    switch (backend) {
    case Backend::Sqlite: {
        // A connection opened again may get the address of the one closed before it; its
        // file tells them apart.
        sqlite3* handle = sqliteOf(db);
        const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
        return quintptr(handle) ^ (file ? quintptr(qHash(QByteArrayView(file))) << 1 : 0);
    }
    case Backend::Postgres: {
        // A new PGconn may take the address of the one closed before it; its server process
        // tells them apart.
        PGconn* connection = postgresOf(db);
        return connection ? quintptr(connection) ^ (quintptr(PQbackendPID(connection)) << 16) : 0;
    }
    case Backend::Firebird:
        return quintptr(firebirdOf(db));
    case Backend::Odbc:
        return quintptr(odbcOf(db));
    case Backend::Other:
        break;
    }
    return quintptr(db.driver());
}

// The busy timeout Qt gave an SQLite connection when it opened it.
int sqliteBusyTimeout(const QSqlDatabase& db)
{
    for (const QString& option : db.connectOptions().split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = option.trimmed();
        if (trimmed.startsWith(QLatin1String("QSQLITE_BUSY_TIMEOUT"))) {
            bool ok = false;
            const int value = trimmed.section(u'=', 1).trimmed().toInt(&ok);
            if (ok)
                return value;
        }
    }
    return kQtSqliteBusyTimeoutMs;
}

QString databaseIdOf(const QSqlDatabase& db, Backend backend)
{
    if (backend == Backend::Sqlite) {
        sqlite3* handle = sqliteOf(db);
        const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
        if (file && *file)
            return QStringLiteral("sqlite:") + QString::fromUtf8(file);
        return QStringLiteral("sqlite-memory:%1").arg(quintptr(handle));
    }
    return db.driverName() + u'|' + db.hostName() + u'|' + QString::number(db.port()) + u'|' + db.databaseName();
}

// --- In-process wake-ups of SQLite writers ----------------------------------------------------
//
// SQLite lets one writer at a time into a database file. A call that finds it locked waits in
// SQLite's busy handler. While another call of this process is writing (its statement stepping,
// or its own transaction between BEGIN IMMEDIATE and its end) the lock is about to come free:
// the waiter gives up the processor and tries again, as SQLite's own writers of one process do
// best, without sleeping. When no call of this process is writing (the holder is another
// process, or a host's transaction), the waiter sleeps in short steps and is woken the moment a
// write of this process ends. Writers are never put in a queue of the library's own: taking
// turns on an in-process lock made every write a hand-off between threads (a wake-up and a
// context switch each), and N threads wrote less than one.
class WriterSignal {
public:
    // Called after every write of the process on the database: cheap when nobody sleeps.
    void notify()
    {
        ++m_generation;
        if (m_sleeping == 0)
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);  // a sleeper is either sleeping or sees the change
        }
        m_changed.notify_all();
    }
    quint64 generation() const { return m_generation; }
    // Sleeps until a write after `seen` has ended (at most the given time); returns the count.
    quint64 waitPast(quint64 seen, int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_sleeping;
        m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_generation != seen; });
        --m_sleeping;
        return m_generation;
    }

    // A write of this process begins or ends (an autocommit step, or an own transaction that
    // holds the write lock); a waiter of this process begins or ends waiting for the lock.
    void beginWrite() noexcept { ++m_writing; }
    void endWrite() noexcept { --m_writing; }
    void beginWait() noexcept { ++m_waiting; }
    void endWait() noexcept { --m_waiting; }
    // A write of this process is making progress: more writes under way than are waiting.
    bool writerProgressing() const noexcept { return m_writing.load() > m_waiting.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<quint64> m_generation{0};  // sequentially consistent, with m_sleeping
    std::atomic<int> m_sleeping{0};
    std::atomic<int> m_writing{0};
    std::atomic<int> m_waiting{0};
};

std::shared_ptr<WriterSignal> writerSignalOf(const QString& databaseId)
{
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<WriterSignal>> byDatabase;
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = byDatabase.find(databaseId);
    if (it == byDatabase.end())  // (not operator[]: see NumberReservations.cpp)
        it = byDatabase.insert(std::make_pair(databaseId, std::make_shared<WriterSignal>())).first;
    return it->second;
}

std::atomic<quint64> g_nextConnectionId{1};

// One number per database the process reaches, so that the per-call bookkeeping compares
// integers, not names.
quint32 databaseKeyOf(const QString& databaseId)
{
    static std::mutex mutex;
    static std::map<QString, quint32> keys;
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = keys.find(databaseId);
    if (it == keys.end())
        it = keys.insert(std::make_pair(databaseId, quint32(keys.size() + 1))).first;
    return it->second;
}

// Qt's Firebird driver keeps the error of its last call: a refusal to begin a second
// transaction says nothing of its own, so the kept error is put aside for the probe.
DbError::Kind firebirdKindOf(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("-803"))
        return DbError::Kind::KeyConflict;
    if (code == QLatin1String("-902"))
        return DbError::Kind::LinkLost;
    if (code == QLatin1String("-913"))
        return DbError::Kind::Busy;
    return DbError::Kind::Failure;
}

DbError::Kind sqliteKindOf(int extendedCode)
{
    if (extendedCode == SQLITE_CONSTRAINT_UNIQUE || extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY)
        return DbError::Kind::KeyConflict;
    const int primary = extendedCode & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return DbError::Kind::Busy;
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR)
        return DbError::Kind::Storage;
    return DbError::Kind::Failure;
}

}  // namespace

int isoText(const LocalTime& time, char16_t* out)
{
    const auto [days, msecs] = time.localDay();
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    const int hour = int(msecs / 3600000), minute = int(msecs / 60000 % 60), second = int(msecs / 1000 % 60),
              milli = int(msecs % 1000);
    char16_t* p = out;
    const auto put = [&p](int value, int digits) {
        for (int d = digits - 1; d >= 0; --d) {
            p[d] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        p += digits;
    };
    put(year, 4);
    *p++ = u'-';
    put(month, 2);
    *p++ = u'-';
    put(day, 2);
    *p++ = u'T';
    put(hour, 2);
    *p++ = u':';
    put(minute, 2);
    *p++ = u':';
    put(second, 2);
    *p++ = u'.';
    put(milli, 3);
    return int(p - out);
}

// --- What is kept per thread and connection ---------------------------------------------------

class Work::Session {
public:
    Session(QSqlDriver* driverObject, Backend kind)
        : id(g_nextConnectionId++), driverAddress(driverObject), driver(driverObject), backend(kind)
    {
    }
    ~Session() { forgetStatements(); }

    // The statements of a link that is gone (or that the host asked to be freed).
    void forgetStatements()
    {
        native.reset();
        postgres.reset();
        widths.reset();
        for (auto& query : queries)
            query.reset();
    }

    const quint64 id;
    const QSqlDriver* const driverAddress;
    const QPointer<QSqlDriver> driver;
    const Backend backend;
    quintptr link = 0;
    sqlite3* sqlite = nullptr;  // the link, on SQLite
    QString databaseId;
    quint32 databaseKey = 0;
    int busyTimeoutMs = kQtSqliteBusyTimeoutMs;
    std::shared_ptr<WriterSignal> writers;
    std::array<std::unique_ptr<QSqlQuery>, kStatementSlots> queries;
    // SQLite: the UTF-8 of the texts bound at each parameter position.
    QStringEncoder utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    std::array<std::vector<char>, 33> texts;
    std::unique_ptr<Firebird::Attachment> native;
    std::unique_ptr<Postgres::Link> postgres;  // the link, on PostgreSQL
    // The widths of the log tables' text columns ("TABLE.COLUMN"), read once per link.
    std::optional<QHash<QString, int>> widths;
    Work* active = nullptr;
};

namespace {

class Sessions {
public:
    Work::Session& of(QSqlDatabase& db)
    {
        QSqlDriver* driver = db.driver();
        if (!db.isValid() || !driver)
            throw DbError(Texto::tr("Conexão inválida: driver de banco de dados não carregado"));
        if (m_last && m_last->driverAddress == driver && !m_last->driver.isNull())
            return *m_last;
        purge();
        auto it = m_sessions.find(driver);
        if (it == m_sessions.end() || it->second->driver.isNull()) {
            auto session = std::make_unique<Work::Session>(driver, backendOf(db));
            if (it == m_sessions.end())
                it = m_sessions.emplace(driver, std::move(session)).first;
            else
                it->second = std::move(session);
        }
        m_last = it->second.get();
        return *m_last;
    }

    void release(const QSqlDriver* driver)
    {
        auto it = m_sessions.find(driver);
        if (it == m_sessions.end() || it->second->active)
            return;
        if (m_last == it->second.get())
            m_last = nullptr;
        if (it->second->postgres && !it->second->driver.isNull() && it->second->driver->isOpen())
            it->second->postgres->deallocate(QDeadlineTimer(kLockTimeoutSeconds * 1000));
        m_sessions.erase(it);
    }

private:
    // Sessions of drivers the host has destroyed (the connection was removed).
    void purge()
    {
        m_last = nullptr;
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if (it->second->driver.isNull() && !it->second->active)
                it = m_sessions.erase(it);
            else
                ++it;
        }
    }

    std::unordered_map<const QSqlDriver*, std::unique_ptr<Work::Session>> m_sessions;
    Work::Session* m_last = nullptr;
};

Sessions& sessions()
{
    thread_local Sessions perThread;
    return perThread;
}

// --- What one call may wait ----------------------------------------------------------------

struct Budget {
    int depth = 0;
    bool started = false;
    QDeadlineTimer deadline;
};
thread_local Budget t_budget;

// The deadline of a Work that may wait `limitMs` on its own.
QDeadlineTimer deadlineFor(int limitMs)
{
    if (t_budget.depth == 0)
        return QDeadlineTimer(limitMs);
    if (!t_budget.started) {
        t_budget.deadline = QDeadlineTimer(limitMs);
        t_budget.started = true;
    }
    return t_budget.deadline;
}

// The deadline of one network wait of a call (a statement, a commit, opening the connection):
// 5 s from its start, or the call's time for locks if more is left (a lock wait in a
// transaction of the library's own ends by then). Inside the host's transaction, whose lock
// waits have no limit and cannot be told from a silent server, 10 s more.
QDeadlineTimer waitDeadline(bool hostTransaction)
{
    const qint64 left = std::max<qint64>(deadlineFor(kLockTimeoutSeconds * 1000).remainingTime(), 0);
    return QDeadlineTimer(std::max<qint64>(left, kLockTimeoutSeconds * 1000) +
                          (hostTransaction ? kHostTransactionGraceMs : 0));
}

}  // namespace

CallBudget::CallBudget() noexcept
{
    if (t_budget.depth++ == 0)
        t_budget.started = false;
}

CallBudget::~CallBudget()
{
    --t_budget.depth;
}

// --- SQLite's busy wait, bounded --------------------------------------------------------------

struct Work::BusyWait {
    QDeadlineTimer deadline;
    std::shared_ptr<WriterSignal> writers;
    quint64 seen = 0;        // writes of the process ended before the last attempt
    qint64 spunSince = -1;   // when this wait began giving up the processor (ms, steady clock)
    bool waiting = false;    // counted among the process's waiters

    // SQLite calls it after a failed attempt on a locked database, and again after every retry
    // that failed. A write of this process that ended since the last attempt means: try again
    // at once. One still under way means: give up the processor and try again (it ends within
    // a write's time; for at most kSpinMs without a write ending, in case it waits itself).
    // Otherwise the holder is another process or the host's own transaction: sleep in short
    // steps, woken early by the next write of this process that ends.
    static int handler(void* self, int attempt)
    {
        auto* wait = static_cast<BusyWait*>(self);
        if (!wait->waiting) {
            wait->writers->beginWait();
            wait->waiting = true;
        }
        const qint64 left = wait->deadline.remainingTime();
        if (left <= 0) {
            wait->stopWaiting();
            return 0;
        }
        const quint64 now = wait->writers->generation();
        if (now != wait->seen) {
            wait->seen = now;
            wait->spunSince = -1;
            return 1;
        }
        static constexpr qint64 kSpinMs = 20;
        const qint64 clock = QDeadlineTimer::current().deadline();
        if (wait->writers->writerProgressing() && (wait->spunSince < 0 || clock - wait->spunSince < kSpinMs)) {
            if (wait->spunSince < 0)
                wait->spunSince = clock;
            std::this_thread::yield();
            return 1;
        }
        wait->spunSince = -1;
        static constexpr int kSteps[] = {1, 2, 4, 8, 10};
        const int step = kSteps[std::min<int>(attempt, int(std::size(kSteps)) - 1)];
        wait->seen = wait->writers->waitPast(now, int(std::min<qint64>(left, step)));
        return 1;
    }

    // The statement that waited is done (or gave up).
    void stopWaiting() noexcept
    {
        if (waiting) {
            writers->endWait();
            waiting = false;
        }
        spunSince = -1;
    }
};

// --- Work -----------------------------------------------------------------------------------

Work::Work(QSqlDatabase& db, Scope scope) : m_db(db)
{
    Session& session = sessions().of(db);
    if (session.active) {
        m_parent = session.active;
        m_session = &session;
        m_hostTransaction = m_parent->m_hostTransaction;
        m_ownTransaction = m_parent->m_ownTransaction;
        session.active = this;
        return;
    }
    m_session = &session;
    openBounded(db, waitDeadline(false));
    learnHostTransaction();
    session.active = this;
    if (session.backend == Backend::Sqlite) {
        // One busy timeout for the whole call, however many statements it runs.
        m_busy = std::make_unique<BusyWait>();
        m_busy->deadline = deadlineFor(session.busyTimeoutMs);
        m_busy->writers = session.writers;
        m_busy->seen = session.writers->generation();
        sqlite3_busy_handler(session.sqlite, &BusyWait::handler, m_busy.get());
        m_busyHandlerSet = true;
    }
    try {
        if (!m_hostTransaction)
            beginOwn(scope);
        else if (session.backend == Backend::Sqlite)
            claimSqliteWriteLock();
    } catch (...) {
        end();
        throw;
    }
}

Work::~Work()
{
    end();
}

quint64 Work::connectionId() const noexcept
{
    return m_session->id;
}

quint32 Work::databaseId() const noexcept
{
    return m_session->databaseKey;
}

// What the host has on the connection, exactly; the session follows a connection that was
// opened again. On Firebird a link found broken is opened again here, since the host has no
// transaction on it (otherwise the driver would have refused the probe without trying).
void Work::learnHostTransaction()
{
    Session& session = *m_session;
    const auto followLink = [&] {
        const quintptr link = linkOf(m_db, session.backend);
        if (link == session.link)
            return;
        session.forgetStatements();
        session.link = link;
        session.databaseId = databaseIdOf(m_db, session.backend);
        session.databaseKey = databaseKeyOf(session.databaseId);
        session.sqlite = session.backend == Backend::Sqlite ? sqliteOf(m_db) : nullptr;
        if (session.backend == Backend::Sqlite) {
            session.busyTimeoutMs = sqliteBusyTimeout(m_db);
            session.writers = writerSignalOf(session.databaseId);
        }
    };
    followLink();

    if (session.backend == Backend::Sqlite) {
        if (!session.sqlite)
            throw DbError(Texto::tr("Conexão SQLite sem banco aberto"));
        // A log file removed (or replaced by another) while the connection is open would go on
        // taking rows into a file nobody can read any more.
        int moved = 0;
        if (sqlite3_file_control(session.sqlite, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
            const char* file = sqlite3_db_filename(session.sqlite, "main");
            throw DbError(Texto::tr("o arquivo do log SQLite %1 foi removido ou substituído depois que a conexão "
                                         "foi aberta: o que se gravasse nele ficaria perdido. Abra a conexão de novo")
                              .arg(QString::fromUtf8(file ? file : "")),
                          DbError::Kind::LinkLost);
        }
        m_hostTransaction = !sqlite3_get_autocommit(session.sqlite);
        return;
    }
    if (session.backend == Backend::Postgres) {
        learnPostgresTransaction(followLink);
        return;
    }
    if (session.backend != Backend::Firebird && session.backend != Backend::Other) {
        const TransactionState state = transactionState(m_db);
        if (state != TransactionState::Unknown) {
            m_hostTransaction = state == TransactionState::Active;
            return;
        }
    }
    // The driver refuses a second transaction without a message: begin one to learn.
    const QDeadlineTimer deadline = waitDeadline(false);
    for (int attempt = 0;; ++attempt) {
        const QSqlError kept = takeDriverError(m_db);
        const NetworkWatch::Guard watch = Firebird::watchAttachment(
            firebirdOf(m_db), session.backend == Backend::Firebird ? deadline : QDeadlineTimer(QDeadlineTimer::Forever));
        if (m_db.transaction()) {
            if (session.backend == Backend::Firebird) {
                // Qt's driver would give a SNAPSHOT transaction waiting without limit: the
                // library's own is begun through the Firebird client instead.
                m_db.rollback();
            } else {
                m_ownTransaction = true;  // the driver's transaction is the library's own now
            }
            if (watch.fired())
                throw serverSilent(watch.watchedMs());
            m_hostTransaction = false;
            return;
        }
        if (watch.fired())
            throw serverSilent(watch.watchedMs());  // the next call opens the connection again
        const QSqlError error = m_db.lastError();
        if (error.type() == QSqlError::NoError || error.text().trimmed().isEmpty()) {
            restoreDriverError(m_db, kept);
            m_hostTransaction = true;
            return;
        }
        const DbError::Kind kind =
            session.backend == Backend::Firebird ? firebirdKindOf(error) : DbError::Kind::Failure;
        if (kind != DbError::Kind::LinkLost || attempt > 0)
            throw DbError(errorText(error, QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível iniciar a transação")), kind);
        session.forgetStatements();
        m_db.close();
        openBounded(m_db, deadline);
        followLink();
    }
}

// PostgreSQL tells what the connection is doing without a round trip. A result the host left
// unread is read away first, as its next statement through Qt's driver would do; a link that
// broke (the server went away, or a call cut it after the server did not answer) is opened
// again: the server ended whatever transaction it held.
template <typename FollowLink>
void Work::learnPostgresTransaction(const FollowLink& followLink)
{
    Session& session = *m_session;
    const QDeadlineTimer deadline = waitDeadline(false);
    for (int attempt = 0;; ++attempt) {
        PGconn* connection = postgresOf(m_db);
        if (connection && (!session.postgres || session.postgres->handle() != connection))
            session.postgres = std::make_unique<Postgres::Link>(connection);
        Postgres::TransactionState state =
            connection ? session.postgres->state() : Postgres::TransactionState::Broken;
        if (state == Postgres::TransactionState::Busy) {
            session.postgres->discardPending(deadline);
            state = session.postgres->state();
        }
        if (state != Postgres::TransactionState::Broken) {
            m_hostTransaction = state != Postgres::TransactionState::Idle;
            return;
        }
        if (attempt > 0)
            throw DbError(Texto::tr("A ligação com o servidor PostgreSQL está interrompida"),
                          DbError::Kind::LinkLost);
        session.forgetStatements();
        m_db.close();
        openBounded(m_db, deadline);
        followLink();
    }
}

void Work::beginPostgres()
{
    const qint64 left = deadlineFor(kLockTimeoutSeconds * 1000).remainingTime();
    const QByteArray begin = "BEGIN ISOLATION LEVEL READ COMMITTED; SET LOCAL lock_timeout = " +
                             QByteArray::number(std::clamp<qint64>(left, 1, kLockTimeoutSeconds * 1000));
    m_session->postgres->execute(begin.constData(), waitDeadline(false));
    m_ownTransaction = true;
}

bool Work::timeIsUp() const noexcept
{
    return t_budget.depth > 0 && t_budget.started && t_budget.deadline.hasExpired();
}

// Firebird has no lock of its own to take: a row locked until the transaction ends is the next
// best thing - the run's row for its occurrences (a run that has its row), the oldest run for a
// registration (a row that stays: the newest one changes under every registration, and writers
// that locked two of them in turn were not kept apart). A holder that committed meanwhile makes
// the locking read fail as an update conflict: it is read again.
constexpr Statement kLockRun{kStatementSlots - 1,
                             u"select PROCESSO from ITC_LOG_PROCESSO where PROCESSO = :PROCESSO with lock"};
constexpr Statement kLockFirstRun{
    kStatementSlots - 2,
    u"select PROCESSO from ITC_LOG_PROCESSO where PROCESSO = (select min(PROCESSO) from ITC_LOG_PROCESSO) with lock"};

bool Work::serialisesFirst(Allocation allocation) const noexcept
{
    return allocation == Allocation::Runs && m_session->backend == Backend::Firebird && !m_hostTransaction;
}

bool Work::serialise(Allocation allocation, qint64 run)
{
    if (m_hostTransaction)
        return false;
    if (m_session->backend == Backend::Firebird) {
        // A transaction that waits for the run's row must hold nothing another writer could wait
        // for in turn (a failed insert leaves its transaction holding the key it tried, until
        // the transaction ends): it starts afresh, which is possible while it wrote nothing else.
        Work& owner = outermost();
        if (!owner.m_ownTransaction || owner.m_committed || owner.m_wrote)
            return false;
        m_session->native->rollback();
        const qint64 left = deadlineFor(kLockTimeoutSeconds * 1000).remainingTime();
        m_session->native->begin(int(std::clamp<qint64>((left + 999) / 1000, 1, kLockTimeoutSeconds)));
        for (;;) {
            try {
                if (allocation == Allocation::Occurrences)
                    return this->run(kLockRun, {Value::integer(run)}, Want::AnyRow).row;
                return this->run(kLockFirstRun, {}, Want::AnyRow).row;
            } catch (const DbError& error) {
                if (error.kind() != DbError::Kind::Busy || timeIsUp())
                    throw;
            }
        }
    }
    if (m_session->backend != Backend::Postgres)
        return false;
    if (!m_ownTransaction)
        beginPostgres();
    Work* owner = &outermost();
    // Held until the transaction ends: every writer that allocates in the scope waits for it
    // (at most the lock timeout), and then reads the numbers committed before.
    // The two keys: the allocation, and the run (registrations have one scope per database).
    const qint32 scope = allocation == Allocation::Runs ? 0x53544e01 : 0x53544e02;
    const QByteArray lock = "SELECT pg_advisory_xact_lock(" + QByteArray::number(scope) + ", " +
                            QByteArray::number(allocation == Allocation::Runs ? 0 : qint32(run)) + ")";
    m_session->postgres->execute(lock.constData(), waitDeadline(false));
    owner->m_ownTransaction = true;
    return true;
}

// Inside the host's SQLite transaction, the write lock is taken before anything is read: a
// transaction that reads first and writes later is refused for good (SQLITE_BUSY_SNAPSHOT) when
// another connection commits in between, whereas one that asks for the lock first waits its turn.
// A transaction of the host's that has read already and was outdated meanwhile can no longer
// write at all: that is said, with what the host can do about it.
void Work::claimSqliteWriteLock()
{
    sqlite3* handle = m_session->sqlite;
    if (sqlite3_txn_state(handle, "main") == SQLITE_TXN_WRITE)
        return;
    const int rc = sqlite3_exec(handle, "UPDATE ITC_LOG_OCORRENCIA SET PROCESSO = PROCESSO WHERE 0", nullptr, nullptr, nullptr);
    if (m_busy)
        m_busy->stopWaiting();
    if (rc == SQLITE_OK)
        return;
    const int extended = sqlite3_extended_errcode(handle);
    if (extended == SQLITE_BUSY_SNAPSHOT)
        throw DbError(Texto::tr("a transação do programa neste log SQLite não pode mais gravar: outra conexão "
                                     "gravou no log depois que a transação leu dele. Inicie a transação com BEGIN "
                                     "IMMEDIATE (ou grave no log antes de ler dele nela), para que as gravações do log "
                                     "esperem a vez em vez de se perderem"),
                      DbError::Kind::Busy);
    throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)), sqliteKindOf(extended));
}

void Work::beginOwn(Scope scope)
{
    Session& session = *m_session;
    switch (session.backend) {
    case Backend::Sqlite: {
        sqlite3* handle = session.sqlite;
        if (scope == Scope::Transaction) {
            // The write lock first: a transaction that read before it writes could find its
            // snapshot outdated by another writer and fail at once instead of waiting.
            const int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (m_busy)
                m_busy->stopWaiting();
            if (rc != SQLITE_OK)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)), sqliteKindOf(sqlite3_extended_errcode(handle)));
            m_ownTransaction = true;
            // It holds the write lock until it ends: a write of the process all that time.
            session.writers->beginWrite();
            m_holdsSqliteWrite = true;
        }
        return;
    }
    case Backend::Postgres:
        if (scope == Scope::Transaction)
            beginPostgres();
        return;
    case Backend::Firebird: {
        const isc_db_handle handle = firebirdOf(m_db);
        if (!session.native || session.native->handle() != handle)
            session.native = std::make_unique<Firebird::Attachment>(handle);
        // Every call of the client on the attachment ends by the call's deadline (at the latest
        // a second past its lock timeout: a lock wait cannot be told from a silent server).
        session.native->setDeadline(waitDeadline(false));
        const qint64 left = deadlineFor(kLockTimeoutSeconds * 1000).remainingTime();
        session.native->begin(int(std::clamp<qint64>((left + 999) / 1000, 1, kLockTimeoutSeconds)));
        m_ownTransaction = true;
        return;
    }
    case Backend::Odbc:
        if (scope == Scope::Transaction) {
            if (SQLHANDLE hdbc = odbcOf(m_db))
                SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION,
                                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_TXN_READ_COMMITTED)), 0);
            if (!m_db.transaction())
                throw DbError(errorText(m_db.lastError(), QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível iniciar a transação")));
            m_ownTransaction = true;
        }
        return;
    case Backend::Other:
        return;  // the probe's transaction is the library's own
    }
}

void Work::commit()
{
    if (!m_active || m_parent || !m_ownTransaction || m_committed)
        return;
    Session& session = *m_session;
    switch (session.backend) {
    case Backend::Sqlite: {
        sqlite3* handle = session.sqlite;
        const int rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        if (m_busy)
            m_busy->stopWaiting();
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)), sqliteKindOf(sqlite3_extended_errcode(handle)));
        finishSqliteWrite();
        break;
    }
    case Backend::Firebird:
        session.native->setDeadline(waitDeadline(false));
        session.native->commit();
        break;
    case Backend::Postgres:
        session.postgres->execute("COMMIT", waitDeadline(false));
        break;
    case Backend::Odbc:
    case Backend::Other:
        if (!m_db.commit())
            throw DbError(errorText(m_db.lastError(), QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível confirmar a transação")));
        break;
    }
    m_committed = true;
}

void Work::abandon() noexcept
{
    end();
}

void Work::end() noexcept
{
    if (!m_active)
        return;
    m_active = false;
    Session& session = *m_session;
    if (session.active == this)
        session.active = m_parent;
    if (m_parent)
        return;
    if (m_ownTransaction && !m_committed) {
        switch (session.backend) {
        case Backend::Sqlite:
            if (sqlite3* handle = session.sqlite; handle && !sqlite3_get_autocommit(handle))
                sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            finishSqliteWrite();
            break;
        case Backend::Firebird:
            if (session.native)
                session.native->rollback();
            break;
        case Backend::Postgres:
            if (session.postgres && session.postgres->state() != Postgres::TransactionState::Broken) {
                try {
                    // A wait of its own, also for a call whose time is up: cutting the link
                    // instead would cost the next call a new connection.
                    session.postgres->execute("ROLLBACK", waitDeadline(false));
                } catch (...) {
                    // The link is cut then: the server ends the transaction itself.
                }
            }
            break;
        case Backend::Odbc:
        case Backend::Other:
            if (m_db.isOpen())
                m_db.rollback();
            break;
        }
    }
    if (m_busy)
        m_busy->stopWaiting();
    if (m_busyHandlerSet) {
        if (sqlite3* handle = session.sqlite)
            sqlite3_busy_timeout(handle, session.busyTimeoutMs);  // Qt's own handler again
        m_busyHandlerSet = false;
    }
}

int Work::textWidth(QStringView table, QStringView column)
{
    Session& session = *m_session;
    if (session.backend != Backend::Postgres && session.backend != Backend::Firebird)
        return 0;
    if (!session.widths) {
        QHash<QString, int> widths;
        {
            // Through Qt's driver, its result read whole (nothing stays pending on the link),
            // in whatever transaction runs on the connection.
            QSqlQuery catalog(m_db);
            const QString sql =
                session.backend == Backend::Postgres
                    ? QStringLiteral("select upper(table_name), upper(column_name), character_maximum_length "
                                     "from information_schema.columns where table_schema = current_schema() and "
                                     "upper(table_name) like 'ITC\\_LOG\\_%' and character_maximum_length is not null")
                    : QStringLiteral("select trim(rf.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME), "
                                     "f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f on "
                                     "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME starting with "
                                     "'ITC_LOG_' and f.RDB$CHARACTER_LENGTH is not null and f.RDB$FIELD_TYPE in (14, 37)");
            if (catalog.exec(sql))
                while (catalog.next())
                    widths.insert(catalog.value(0).toString().trimmed() + u'.' + catalog.value(1).toString().trimmed(),
                                  catalog.value(2).toInt());
        }
        session.widths = std::move(widths);
    }
    QString key;
    key.reserve(table.size() + column.size() + 1);
    key.append(table).append(u'.').append(column);
    return session.widths->value(key, 0);
}

bool Work::refusesNulInText() const noexcept
{
    return m_session->backend == Backend::Postgres;
}

Work& Work::outermost() noexcept
{
    Work* owner = this;
    while (owner->m_parent)
        owner = owner->m_parent;
    return *owner;
}

void Work::finishSqliteWrite()
{
    if (!m_session->writers)
        return;
    if (m_holdsSqliteWrite) {
        m_holdsSqliteWrite = false;
        m_session->writers->endWrite();
    }
    m_session->writers->notify();
}

qint64 Work::queryInteger(const Statement& statement, std::initializer_list<Value> values)
{
    const Outcome outcome = run(statement, values, Want::Integer);
    if (!outcome.row)
        throw DbError(Texto::tr("A consulta não devolveu nenhuma linha"));
    return outcome.integer;
}

std::optional<qint64> Work::queryFirst(const Statement& statement, std::initializer_list<Value> values)
{
    const Outcome outcome = run(statement, values, Want::Integer);
    if (!outcome.row)
        return std::nullopt;
    return outcome.integer;
}

bool Work::queryHasRow(const Statement& statement, std::initializer_list<Value> values)
{
    return run(statement, values, Want::AnyRow).row;
}

bool Work::insert(const Statement& statement, std::initializer_list<Value> values)
{
    return run(statement, values, Want::Insert).inserted;
}

void Work::execute(const Statement& statement, std::initializer_list<Value> values)
{
    run(statement, values, Want::Nothing);
}

Work::Outcome Work::run(const Statement& statement, std::initializer_list<Value> values, Want want)
{
    if (!m_active)
        throw DbError(Texto::tr("O trabalho na conexão já terminou"));
    const Outcome outcome = [&] {
        switch (m_session->backend) {
        case Backend::Sqlite:
            return runSqlite(statement, values, want);
        case Backend::Firebird:
            if (!m_hostTransaction)
                return runFirebird(statement, values, want);
            return runQt(statement, values, want);
        case Backend::Postgres:
            return runPostgres(statement, values, want);
        case Backend::Odbc:
        case Backend::Other:
            break;
        }
        return runQt(statement, values, want);
    }();
    if (want == Want::Nothing || (want == Want::Insert && outcome.inserted))
        outermost().m_wrote = true;
    return outcome;
}

namespace {

QSqlQuery& preparedQuery(Work::Session& session, QSqlDatabase& db, const Statement& statement)
{
    std::unique_ptr<QSqlQuery>& entry = session.queries.at(size_t(statement.slot));
    if (!entry) {
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!query->prepare(statement.text.toString()))
            throw DbError(errorText(query->lastError(), QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível preparar o comando")));
        entry = std::move(query);
    }
    return *entry;
}

sqlite3_stmt* sqliteStatementOf(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    return result ? variantHandle<sqlite3_stmt*>(result->handle(), {"sqlite3_stmt*"}) : nullptr;
}

}  // namespace

// SQLite: the statement Qt prepared (so that Qt finalizes it when it closes the connection),
// run through SQLite's own calls.
Work::Outcome Work::runSqlite(const Statement& statement, std::initializer_list<Value> values, Want want)
{
    Session& session = *m_session;
    sqlite3* handle = session.sqlite;
    sqlite3_stmt* stmt = sqliteStatementOf(preparedQuery(session, m_db, statement));
    if (!stmt || sqlite3_db_handle(stmt) != handle) {
        session.queries.at(size_t(statement.slot)).reset();
        stmt = sqliteStatementOf(preparedQuery(session, m_db, statement));
        if (!stmt)
            throw DbError(Texto::tr("Não foi possível preparar o comando"));
    }
    sqlite3_reset(stmt);
    // Texts go in as UTF-8, converted by Qt into buffers of the session (SQLite's own
    // conversion of UTF-16 costs a quarter of an insert); they stay valid until the next call
    // binds again, so nothing of the host's is referenced once this call returns.
    int index = 1;
    for (const Value& value : values) {
        int rc = SQLITE_OK;
        switch (value.type()) {
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(stmt, index, value.integer());
            break;
        case Value::Type::Text: {
            const QString& text = value.text();
            std::vector<char>& buffer = session.texts.at(size_t(index));
            buffer.resize(size_t(session.utf8.requiredSpace(text.size())) + 1);
            char* end = session.utf8.appendToBuffer(buffer.data(), text);
            rc = sqlite3_bind_text(stmt, index, buffer.data(), int(end - buffer.data()), SQLITE_STATIC);
            break;
        }
        case Value::Type::Time: {
            char16_t wide[32];
            const int length = isoText(value.time(), wide);
            std::vector<char>& buffer = session.texts.at(size_t(index));
            buffer.resize(size_t(length));
            for (int i = 0; i < length; ++i)
                buffer[size_t(i)] = char(wide[i]);
            rc = sqlite3_bind_text(stmt, index, buffer.data(), length, SQLITE_STATIC);
            break;
        }
        case Value::Type::Bytes:
            rc = sqlite3_bind_blob(stmt, index, value.bytes().constData(), int(value.bytes().size()), SQLITE_TRANSIENT);
            break;
        case Value::Type::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        }
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        ++index;
    }
    // A single write in autocommit is a write of the process while it steps (WriterSignal):
    // the process's other writers that find the database locked meanwhile try again without
    // sleeping.
    const Work* outermost = this;
    while (outermost->m_parent)
        outermost = outermost->m_parent;
    BusyWait* busy = outermost->m_busy.get();
    const bool single = (want == Want::Insert || want == Want::Nothing) && !m_ownTransaction && !m_hostTransaction &&
                        session.writers;
    if (single)
        session.writers->beginWrite();
    const int rc = sqlite3_step(stmt);
    if (single)
        session.writers->endWrite();
    if (busy)
        busy->stopWaiting();
    Outcome outcome;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const int extended = sqlite3_extended_errcode(handle);
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_reset(stmt);
        if (sqliteKindOf(extended) == DbError::Kind::KeyConflict && want == Want::Insert) {
            outcome.inserted = false;
            return outcome;
        }
        throw DbError(message, sqliteKindOf(extended));
    }
    outcome.row = rc == SQLITE_ROW;
    if (outcome.row && want == Want::Integer) {
        qint64 integer = 0;
        bool exact = true;
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            integer = sqlite3_column_int64(stmt, 0);
            break;
        case SQLITE_FLOAT:
            exact = exactInteger(QVariant(sqlite3_column_double(stmt, 0)), &integer);
            break;
        default:
            exact = exactInteger(QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))),
                                 &integer);
            break;
        }
        if (!exact) {
            sqlite3_reset(stmt);
            throw DbError(Texto::tr("O valor lido não é um número inteiro de 64 bits"));
        }
        outcome.integer = integer;
    }
    sqlite3_reset(stmt);  // a finished statement holds no lock
    if ((want == Want::Insert || want == Want::Nothing) && !m_ownTransaction && !m_hostTransaction)
        finishSqliteWrite();
    return outcome;
}

// The drivers' own path: Firebird inside the host's transaction, ODBC and the rest.
Work::Outcome Work::runQt(const Statement& statement, std::initializer_list<Value> values, Want want)
{
    Session& session = *m_session;
    const bool firebird = session.backend == Backend::Firebird;
    // Inside the host's Firebird transaction, which waits for locks without limit, a wait cannot
    // be told from a silent server: the bound is longer there, and when it passes the link is
    // cut (and the host's transaction with it) rather than held for as long as the server hangs.
    const NetworkWatch::Guard watch = Firebird::watchAttachment(
        firebirdOf(m_db),
        firebird ? waitDeadline(true) : QDeadlineTimer(QDeadlineTimer::Forever));
    const auto silent = [&] {
        if (watch.fired()) {
            session.queries.at(size_t(statement.slot)).reset();
            throw serverSilent(watch.watchedMs());
        }
    };
    for (int attempt = 0;; ++attempt) {
        QSqlQuery& query = preparedQuery(session, m_db, statement);
        int index = 0;
        for (const Value& value : values) {
            QVariant bound;
            switch (value.type()) {
            case Value::Type::Integer:
                bound = QVariant(qlonglong(value.integer()));
                break;
            case Value::Type::Text:
                // A copy: the query keeps its bound values after the call.
                bound = QVariant(QString(value.text().constData(), value.text().size()));
                break;
            case Value::Type::Time:
                bound = QVariant(QDateTime::fromMSecsSinceEpoch(value.time().utcMsecs, Qt::OffsetFromUTC,
                                                                value.time().offsetSeconds));
                break;
            case Value::Type::Bytes:
                bound = QVariant(value.bytes().isNull() ? QByteArray("") : value.bytes());
                break;
            case Value::Type::Null:
                bound = QVariant(QMetaType::fromType<QString>());
                break;
            }
            query.bindValue(index++, bound, value.type() == Value::Type::Bytes ? QSql::In | QSql::Binary : QSql::In);
        }
        if (!query.exec()) {
            const QSqlError error = query.lastError();
            query.finish();
            silent();
            // A statement prepared inside an earlier transaction of the host still names that
            // transaction: prepared again, it runs in the current one.
            if (firebird && attempt == 0 && error.nativeErrorCode() == QLatin1String("-901")) {
                session.queries.at(size_t(statement.slot)).reset();
                continue;
            }
            const DbError::Kind kind = firebird ? firebirdKindOf(error) : DbError::Kind::Failure;
            if (kind == DbError::Kind::KeyConflict && want == Want::Insert) {
                Outcome refused;
                refused.inserted = false;
                return refused;
            }
            throw DbError(errorText(error, QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Falha ao executar o comando")), kind);
        }
        Outcome outcome;
        if (want == Want::Integer || want == Want::AnyRow) {
            outcome.row = query.next();
            silent();
            if (outcome.row && want == Want::Integer && !exactInteger(query.value(0), &outcome.integer)) {
                query.finish();
                throw DbError(Texto::tr("O valor lido não é um número inteiro de 64 bits"));
            }
        }
        query.finish();
        silent();
        return outcome;
    }
}

// PostgreSQL: the library's own statements through libpq, with or without the host's transaction.
Work::Outcome Work::runPostgres(const Statement& statement, std::initializer_list<Value> values, Want want)
{
    Outcome outcome;
    try {
        const Postgres::Link::Outcome result = m_session->postgres->run(
            statement, values, want == Want::Integer, waitDeadline(m_hostTransaction));
        outcome.row = result.row;
        outcome.integer = result.integer;
        if (want == Want::Insert && statement.keyed)
            outcome.inserted = result.affected != 0;
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::KeyConflict && want == Want::Insert && !statement.keyed) {
            outcome.inserted = false;
            return outcome;
        }
        throw;
    }
    return outcome;
}

// Firebird outside the host's transaction: the library's own transaction and statements.
Work::Outcome Work::runFirebird(const Statement& statement, std::initializer_list<Value> values, Want want)
{
    m_session->native->setDeadline(waitDeadline(false));
    Firebird::Statement& native = m_session->native->statement(statement.slot, statement.text);
    int index = 0;
    for (const Value& value : values)
        native.bind(index++, value);
    Outcome outcome;
    try {
        if (want == Want::Integer || want == Want::AnyRow)
            outcome.row = native.firstRow(&outcome.integer);
        else
            native.execute();
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::KeyConflict && want == Want::Insert) {
            outcome.inserted = false;
            return outcome;
        }
        throw;
    }
    return outcome;
}

void releaseConnection(const QSqlDatabase& db) noexcept
{
    if (const QSqlDriver* driver = db.driver())
        sessions().release(driver);
    releaseCachedStatements(db);
}

}  // namespace Sentinela::Db

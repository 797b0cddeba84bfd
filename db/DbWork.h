#pragma once
// The write path of the recording calls on a host's connection.
//
// A Work is what one recording call does on the connection the host passed. It knows exactly
// whether the host has a transaction active on it. When the host has one, the statements run
// inside it and nothing is committed or rolled back. When the host has none, they run in a
// transaction of the library's own (Scope::Transaction: read committed, waits for locks
// bounded; committed by commit(), rolled back otherwise), or as single statements
// (Scope::Statement: autocommit where the database makes one statement atomic by itself; on
// Firebird, which has no such thing, in a transaction of the library's own as well).
// A Work begun while another runs on the same connection and thread joins it: the outer one
// commits or rolls back.
//
// No Work ever holds a lock of the library while it waits for the database. On SQLite a Work
// waits for the database's locks at most the connection's busy timeout (Qt's
// QSQLITE_BUSY_TIMEOUT, 5 s by default), and a waiting call is woken as soon as another
// call of this process on the same database finishes writing; a transaction of the library's
// own on a server waits at most 5 s for a lock. A CallBudget makes that the bound of a whole
// call. A connection whose link to a
// Firebird server broke is opened again when the host has no transaction on it; a closed
// connection is opened again before anything runs on it.
//
// Statements are prepared once per connection and thread and run with positional values. They
// stay prepared until releaseConnection, until the host closes, reopens or removes the
// connection, or until the thread ends.
//
// Threads: a connection, its Works and what is kept for it belong to the thread that uses the
// connection (Qt's rule for QSqlDatabase); distinct threads on distinct connections never wait
// for one another here.

#include "DbAccess.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace Sentinela::Db {

// A local date-time as the clock tells it: the instant and the local offset from UTC then.
struct LocalTime {
    qint64 utcMsecs = 0;
    int offsetSeconds = 0;

    // The wall clock as whole days since 1970-01-01 and milliseconds since that day's midnight.
    struct Day {
        qint64 days = 0;
        qint64 msecs = 0;
    };
    Day localDay() const
    {
        constexpr qint64 kMsecsPerDay = 86400000;
        const qint64 local = utcMsecs + qint64(offsetSeconds) * 1000;
        Day day{local / kMsecsPerDay, local % kMsecsPerDay};
        if (day.msecs < 0) {
            day.msecs += kMsecsPerDay;
            --day.days;
        }
        return day;
    }
};

// "yyyy-MM-ddTHH:mm:ss.zzz" of the local date-time (the form Qt's SQLite driver stores a
// QDateTime in), written into out (at least 24 characters); returns the length.
int isoText(const LocalTime& time, char16_t* out);

// A value bound to a statement. Texts and bytes are referenced, not copied: they must live
// until the statement has run.
class Value {
public:
    enum class Type { Integer, Text, Time, Bytes, Null };
    static Value integer(qint64 v) { Value x(Type::Integer); x.m_integer = v; return x; }
    static Value text(const QString& v) { Value x(Type::Text); x.m_text = &v; return x; }
    static Value time(LocalTime v) { Value x(Type::Time); x.m_time = v; return x; }
    static Value bytes(const QByteArray& v) { Value x(Type::Bytes); x.m_bytes = &v; return x; }
    static Value null() { return Value(Type::Null); }

    Type type() const noexcept { return m_type; }
    qint64 integer() const noexcept { return m_integer; }
    const QString& text() const noexcept { return *m_text; }
    LocalTime time() const noexcept { return m_time; }
    const QByteArray& bytes() const noexcept { return *m_bytes; }

private:
    explicit Value(Type type) : m_type(type) {}
    Type m_type;
    qint64 m_integer = 0;
    const QString* m_text = nullptr;
    LocalTime m_time;
    const QByteArray* m_bytes = nullptr;
};

// Statements of the write path have a slot each, fixed by their writer (the last two are the
// Work's own, for serialise()).
inline constexpr int kStatementSlots = 16;

struct Statement {
    int slot;           // 0 <= slot < kStatementSlots, one text per slot
    QStringView text;   // ":name" markers, each once, in the order of the values
    bool keyed = false; // an insert into a table with a unique key (PostgreSQL: ON CONFLICT DO NOTHING)
};

class Work {
public:
    enum class Scope { Statement, Transaction };

    // Throws DbError when the connection cannot be used (or a transaction cannot be begun).
    Work(QSqlDatabase& db, Scope scope);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    bool inHostTransaction() const noexcept { return m_hostTransaction; }
    bool joined() const noexcept { return m_parent != nullptr; }
    // The statements run in a transaction of the library's own (this Work's or an outer one's).
    bool inOwnTransaction() const noexcept { return m_ownTransaction; }
    // This thread's use of this connection, and the database it reaches (the same number for
    // every connection of the process to one database): for coordinating numbers in-process.
    quint64 connectionId() const noexcept;
    quint32 databaseId() const noexcept;

    // One row, one integer column (null reads as 0); an error when no row came back.
    qint64 queryInteger(const Statement& statement, std::initializer_list<Value> values);
    bool queryHasRow(const Statement& statement, std::initializer_list<Value> values);
    // The first row's first column as an integer (null reads as 0); none when no row came back.
    std::optional<qint64> queryFirst(const Statement& statement, std::initializer_list<Value> values);
    // False, and nothing written, when a unique key refused the row.
    bool insert(const Statement& statement, std::initializer_list<Value> values);
    void execute(const Statement& statement, std::initializer_list<Value> values);

    // Makes the allocation of a number one step with its insert for every writer of every
    // process, until the library's own transaction ends (begun here when the Work had none):
    // PostgreSQL takes an advisory lock on the allocation (registrations, or the occurrences of
    // the run), Firebird locks a row (the run's for its occurrences, when it has one; the oldest
    // run's for a registration). False, and nothing done, where that cannot be had: other
    // databases, the host's transaction.
    enum class Allocation { Runs, Occurrences };
    bool serialise(Allocation allocation, qint64 run);
    // Whether an allocation is better serialised before its first attempt than after a lost
    // one: registrations on Firebird, where writers that lost a number and wait for a lock that
    // others take before them would otherwise wait past the call's time.
    bool serialisesFirst(Allocation allocation) const noexcept;
    // The time the call may wait for the database (CallBudget) has run out.
    bool timeIsUp() const noexcept;

    // The characters the database keeps at most in a text column of the log tables, as its
    // catalog declares them (read once per link); 0 where it keeps any length (SQLite) or does
    // not say.
    int textWidth(QStringView table, QStringView column);
    // The database keeps no NUL character in a text (PostgreSQL).
    bool refusesNulInText() const noexcept;

    // Commits the library's own transaction; nothing when joined or in the host's.
    void commit();
    // Ends the Work now: rolls back the library's own transaction (never the host's). Later
    // Works on the connection no longer join this one. Safe to call twice.
    void abandon() noexcept;

    class Session;

private:
    enum class Want { Nothing, Integer, AnyRow, Insert };
    struct Outcome {
        bool row = false;
        qint64 integer = 0;
        bool inserted = true;
    };
    Outcome run(const Statement& statement, std::initializer_list<Value> values, Want want);
    Outcome runSqlite(const Statement& statement, std::initializer_list<Value> values, Want want);
    Outcome runQt(const Statement& statement, std::initializer_list<Value> values, Want want);
    Outcome runFirebird(const Statement& statement, std::initializer_list<Value> values, Want want);
    Outcome runPostgres(const Statement& statement, std::initializer_list<Value> values, Want want);
    template <typename FollowLink>
    void learnPostgresTransaction(const FollowLink& followLink);
    void beginPostgres();
    void beginOwn(Scope scope);
    void claimSqliteWriteLock();
    void learnHostTransaction();
    void end() noexcept;
    void finishSqliteWrite();
    Work& outermost() noexcept;

    QSqlDatabase& m_db;
    Session* m_session = nullptr;
    Work* m_parent = nullptr;
    bool m_active = true;
    bool m_hostTransaction = false;
    bool m_ownTransaction = false;  // of this Work (or, when joined, of the outer one)
    bool m_committed = false;
    bool m_wrote = false;  // of the outermost Work: a row written (a key refused is none)
    bool m_busyHandlerSet = false;
    bool m_holdsSqliteWrite = false;  // an own SQLite transaction counted as a write of the process
    struct BusyWait;
    std::unique_ptr<BusyWait> m_busy;
};

// Bounds what one call of the host waits for the database in all, its failure path included:
// the Works begun on this thread while a CallBudget lives share one deadline, started by the
// first of them (the connection's busy timeout on SQLite, 5 s on the servers). Nested budgets
// belong to the outermost one.
class CallBudget {
public:
    CallBudget() noexcept;
    ~CallBudget();
    CallBudget(const CallBudget&) = delete;
    CallBudget& operator=(const CallBudget&) = delete;
};

// Frees what this thread keeps for the connection (its prepared statements). Nothing when a
// Work runs on it. Never throws.
void releaseConnection(const QSqlDatabase& db) noexcept;

}  // namespace Sentinela::Db

#pragma once
// The library's own statements on a PostgreSQL connection that Qt's QPSQL driver opened, through
// libpq itself. Qt's driver sends every execution as an `EXECUTE name (values)` text that the
// server parses again, leaves a forward-only result pending on the connection after finish()
// (so that libpq reports a command in progress, as if the host held the connection), and waits
// for the server without limit. Here a statement is prepared once per link under a name of its
// own, runs with its values sent apart from its text, is read to its end before the call
// returns, and every wait for the server ends at a deadline: past it the link is cut (the server
// did not answer) and the call fails with a DbError of kind LinkLost.
//
// Threads: a Link belongs to the thread that uses the connection. Ownership: the PGconn stays
// Qt's; a Link keeps only the names of the statements it prepared on it.

#include "DbWork.h"

#include <QDeadlineTimer>
#include <QStringEncoder>
#include <QStringView>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

struct pg_conn;
typedef struct pg_conn PGconn;
struct pg_result;
typedef struct pg_result PGresult;

namespace Sentinela::Db::Postgres {

enum class TransactionState { Idle, InTransaction, InFailedTransaction, Busy, Broken };

class Link {
public:
    explicit Link(PGconn* connection);
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    PGconn* handle() const noexcept { return m_connection; }

    // What the connection is doing, without a round trip. Busy: a result of the host's is
    // still pending (a forward-only query it has not read to its end).
    TransactionState state() const noexcept;
    // Reads and drops whatever result is still pending, as running another statement through
    // Qt's driver would; waits at most until the deadline.
    void discardPending(QDeadlineTimer deadline);

    struct Outcome {
        bool row = false;         // the statement returned at least one row
        qint64 integer = 0;       // its first column, when `wantInteger` (null reads as 0)
        qint64 affected = 0;      // rows inserted, changed or deleted
    };
    // Runs a statement of the write path (its ":name" markers become $1, $2, ... in order),
    // prepared on first use. Throws DbError (KeyConflict, Busy, LinkLost or Failure).
    Outcome run(const Statement& statement, std::initializer_list<Value> values, bool wantInteger,
                QDeadlineTimer deadline);
    // Frees the statements prepared on the server (when the connection can take it now).
    void deallocate(QDeadlineTimer deadline) noexcept;

    // Runs statements without values (transaction control), one round trip; throws DbError.
    void execute(const char* sql, QDeadlineTimer deadline);

private:
    void prepare(const Statement& statement, QDeadlineTimer deadline);
    void send(QDeadlineTimer deadline);
    void awaitResult(QDeadlineTimer deadline);
    [[noreturn]] void timedOut(QDeadlineTimer deadline);
    // Reads every result of the command sent; throws the first one `take` refuses (its message
    // after `context`).
    void readResults(QDeadlineTimer deadline, const QString& context, const std::function<bool(const PGresult*)>& take);

    PGconn* m_connection;
    std::array<std::string, kStatementSlots> m_prepared;  // the name each slot was prepared under
    // The values of the statement being run, as libpq takes them.
    std::array<std::string, 32> m_texts;
    QStringEncoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

// The text of a statement as PostgreSQL takes it: ":name" markers numbered $1, $2, ..., and
// ON CONFLICT DO NOTHING after an insert into a table with a unique key.
std::string postgresText(const Statement& statement);

}  // namespace Sentinela::Db::Postgres

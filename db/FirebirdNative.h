#pragma once
// The library's own transactions and statements on a Firebird attachment that Qt's QIBASE
// driver opened, through the Firebird client library itself: Qt's driver begins every
// transaction as SNAPSHOT and waits for locks without limit, and offers no setting for either.
// Here a transaction is READ COMMITTED (record versions) and waits at most a given time for a
// lock; statements are prepared once and run with positional parameters.
//
//
// Every call that may wait for the server runs under a NetworkWatch guard with the deadline the
// caller set on the Attachment: a server that stops answering gets the attachment aborted from
// the watch's thread (fb_cancel_operation with fb_cancel_abort, which closes the client's side
// of the link at once), the waiting call fails with DbError of kind LinkLost ("O servidor não
// respondeu em N s; ..."), and the attachment is lost for good: Qt's driver then fails on it
// with native error -902, and the connection has to be opened again.
//
// Threads: an Attachment and its statements belong to the thread that uses the connection; only
// the watch's abort comes from another thread, as the Firebird client allows.
// Ownership: the attachment handle stays Qt's; what an Attachment allocates on it (statements,
// a transaction) is freed by its destructor, or goes with the attachment when Qt detaches it
// (as it does once the attachment is lost: nothing of a lost attachment is freed here).

#include "DbWork.h"
#include "NetworkWatch.h"

#include <ibase.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Sentinela::Db::Firebird {

// The error of a Firebird client call, with its messages as the client formats them and its
// kind (key conflict, lock, lost link) read from the status vector.
DbError errorFrom(const ISC_STATUS* status, const char* what);

// Watches one blocking call of the Firebird client on an attachment - the library's own calls,
// or those of Qt's driver on the handle it opened: when the deadline passes first, the watch
// aborts the attachment. The waiting call then fails with a network error (Qt's driver reports
// native code -902), as does every later call on the attachment until it is opened again; after
// a failed call, fired() tells that the server was silent, and serverSilent(watchedMs()) is the
// error to report. A null handle or a deadline that is forever watches nothing.
NetworkWatch::Guard watchAttachment(isc_db_handle handle, QDeadlineTimer deadline);

// Whether the server of a QIBASE connection that is closed answers within the deadline: first a
// TCP connection to its port, closed at once (the client's own connect would wait for the
// kernel's retries, over two minutes, on a host that drops connection attempts); then an
// attachment of its own, with the connection's host, port, database, user and password and the
// client's connect timeout (whole seconds, rounded up, at least one), detached at once. The
// connect timeout bounds the wait for the server to take the connection (all of it against a
// stopped server or a port that never answers), not the login after it, nor the resolution of
// the host's name. False only when the server did not answer in time; true when it answered,
// and when it failed at once for another reason (refused, a wrong password, a name that does
// not resolve), which the connection's own open reports. A local database (no host) is not
// probed.
bool serverAnswers(const QSqlDatabase& db, QDeadlineTimer deadline);

class Statement;

class Attachment {
public:
    explicit Attachment(isc_db_handle handle);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    isc_db_handle handle() const noexcept { return m_handle; }
    bool inTransaction() const noexcept { return m_transaction != 0; }

    // The deadline of the client calls from now on, until it is set again (forever until set).
    // A call that may wait for a lock is given at least the transaction's lock timeout and one
    // second more from its start, any other call at least one second: a lock wait, or a deadline
    // already past when a call begins, never gets a healthy link aborted.
    void setDeadline(QDeadlineTimer deadline) noexcept { m_deadline = deadline; }
    // The link is gone: the watch aborted it, or a call failed for a lost link. Nothing more is
    // sent on it; every call throws DbError of kind LinkLost.
    bool lost() const noexcept { return m_lost; }

    // Read committed, record versions, waits at most lockTimeoutSeconds (at least 1) for a
    // lock another transaction holds. Throws DbError.
    void begin(int lockTimeoutSeconds);
    void commit();            // throws DbError; the transaction is over either way
    // Watched until the deadline, yet at least a second from its start (what it ends frees the
    // server's locks, and the deadline of a failed call is often past by then).
    void rollback() noexcept;

    // The statement of a slot, prepared on first use (inside the running transaction). Its
    // ":name" markers become positional parameters in the order they appear.
    Statement& statement(int slot, QStringView text);

private:
    friend class Statement;
    enum class Wait { Answer, Locks };
    // The guard of one client call.
    NetworkWatch::Guard watch(Wait wait) const;
    // What a call under the guard came to: nothing when it succeeded (a call that succeeded
    // while the watch fired stands, and the attachment is lost from then on); the silent
    // server's error when the watch aborted the link under it; else the client's error, the
    // attachment lost when that error says the link is.
    std::optional<DbError> outcome(const NetworkWatch::Guard& guard, const ISC_STATUS* status, const char* what);
    void requireLink() const;  // throws DbError of kind LinkLost when the attachment is lost

    isc_db_handle m_handle;
    isc_tr_handle m_transaction = 0;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    int m_lockTimeoutSeconds = 0;
    bool m_lost = false;
    std::array<std::unique_ptr<Statement>, kStatementSlots> m_statements;
};

// A statement of an Attachment (which makes it: see Attachment::statement), under its deadline.
class Statement {
public:
    Statement(Attachment& attachment, QStringView text);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const Value& value);  // throws DbError
    void execute();                             // a statement that returns no rows
    qint64 affectedRows();                      // of the last execute
    // Runs a query; false when it returned no row. When it returned one, *first is its first
    // column as an exact integer (0 for null; an error when it is not a whole number).
    bool firstRow(qint64* first);

private:
    struct Buffer {
        std::vector<char> data;
        short indicator = 0;
        ISC_QUAD blob{};
    };
    static XSQLDA* allocate(int variables);
    void prepare(const QByteArray& sql);
    void release() noexcept;
    void describe(const NetworkWatch::Guard& guard, XSQLDA*& area, bool input);
    void prepareOutput();
    qint64 integerOf(const XSQLVAR& var) const;

    Attachment& m_attachment;
    isc_stmt_handle m_statement = 0;
    XSQLDA* m_input = nullptr;
    XSQLDA* m_output = nullptr;
    std::vector<Buffer> m_inputBuffers;
    std::vector<Buffer> m_outputBuffers;
};

}  // namespace Sentinela::Db::Firebird

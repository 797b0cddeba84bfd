#pragma once
// The library's own transactions and statements on a Firebird attachment that Qt's QIBASE
// driver opened, through the Firebird client library itself: Qt's driver begins every
// transaction as SNAPSHOT and waits for locks without limit, and offers no setting for either.
// Here a transaction is READ COMMITTED (record versions) and waits at most a given time for a
// lock; statements are prepared once and run with positional parameters.
//
// Threads: an Attachment and its statements belong to the thread that uses the connection.
// Ownership: the attachment handle stays Qt's; what an Attachment allocates on it (statements,
// a transaction) is freed by its destructor, or goes with the attachment when Qt detaches it.

#include "DbWork.h"

#include <ibase.h>

#include <QByteArray>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

namespace Sentinela::Db::Firebird {

// The error of a Firebird client call, with its messages as the client formats them and its
// kind (key conflict, lock, lost link) read from the status vector.
DbError errorFrom(const ISC_STATUS* status, const char* what);

class Statement;

class Attachment {
public:
    explicit Attachment(isc_db_handle handle);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    isc_db_handle handle() const noexcept { return m_handle; }
    bool inTransaction() const noexcept { return m_transaction != 0; }

    // Read committed, record versions, waits at most lockTimeoutSeconds (at least 1) for a
    // lock another transaction holds. Throws DbError.
    void begin(int lockTimeoutSeconds);
    void commit();            // throws DbError; the transaction is over either way
    void rollback() noexcept;

    // The statement of a slot, prepared on first use (inside the running transaction). Its
    // ":name" markers become positional parameters in the order they appear.
    Statement& statement(int slot, QStringView text);

private:
    isc_db_handle m_handle;
    isc_tr_handle m_transaction = 0;
    std::array<std::unique_ptr<Statement>, kStatementSlots> m_statements;
};

class Statement {
public:
    Statement(isc_db_handle* database, isc_tr_handle* transaction, QStringView text);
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
    void describe(XSQLDA*& area, bool input);
    void prepareOutput();
    qint64 integerOf(const XSQLVAR& var) const;

    isc_db_handle* m_database;
    isc_tr_handle* m_transaction;
    isc_stmt_handle m_statement = 0;
    XSQLDA* m_input = nullptr;
    XSQLDA* m_output = nullptr;
    std::vector<Buffer> m_inputBuffers;
    std::vector<Buffer> m_outputBuffers;
};

}  // namespace Sentinela::Db::Firebird

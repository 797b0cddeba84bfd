#pragma once
// The database access layer: the one way the library talks to a database.
//
// It works on Qt SQL connections (QSqlDatabase) - the host's own for recording, the
// library's own for the windows - and offers what the rest of the library needs of them:
// the connection's dialect name, exact transaction control, and a dataset that runs one
// statement with named parameters and reads its rows by field name. Every failure is a
// DbError carrying the database's own message.
//
// Threads: a connection belongs to one thread at a time, as Qt's drivers require; every call
// here on a connection, and every SqlDataSet made on it, runs on that thread. The layer itself
// keeps nothing shared between threads: the prepared statements are kept per thread and
// connection (releaseCachedStatements frees the calling thread's), so different threads may
// use the layer at the same time, each on a connection of its own.
// Ownership: the caller owns its connections; a dataset holds a copy of the connection handle
// and leases a prepared statement from its thread's cache, handing it back when it goes.

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include "Error.h"

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace Sentinela::Db {

class DbError : public Error {
public:
    // What the failure was, where a writer acts on it: another row already holds the key, the
    // database stayed locked by someone else, the link to the server is lost, the database's
    // storage refused the write (a full disk, an I/O error).
    enum class Kind { Failure, KeyConflict, Busy, LinkLost, Storage };

    explicit DbError(const QString& message, Kind kind = Kind::Failure);
    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

// A value as an exact whole number: integers as they are, reals only when whole and in range,
// texts of decimal digits; false for anything else. Null reads as 0.
bool exactInteger(const QVariant& value, qint64* out);

// The name of the connection's driver as the dialect choices read it: "Firebird", "SQLite",
// "PostgreSQL", "Oracle", "Informix" (also through ODBC, from the DBMS the ODBC driver
// reports), the DBMS name for other ODBC sources, or the name set with setDriverName.
QString driverName(const QSqlDatabase& db);
// Connections the library builds itself carry the driver name of their settings.
void setDriverName(const QSqlDatabase& db, const QString& name);

// Opens the connection when it is closed (datasets do so before they run). Throws DbError.
void ensureOpen(QSqlDatabase& db);

// The error of a call whose server did not answer within waitedMs, of kind LinkLost: "O servidor
// não respondeu em N s; ..." (opening: "... ao abrir a conexão").
DbError serverSilent(qint64 waitedMs, bool opening = false);

// Opens a closed connection waiting for its server at most until the deadline, as each driver
// allows it, the drivers counting in whole seconds (rounded up, at least one):
//   QIBASE   the server is probed first (Firebird::serverAnswers: a TCP connection, then an
//            attachment of its own under the client's connect timeout), since Qt's driver takes
//            no timeout and would wait the client's ConnectionTimeout (180 s by default), or
//            the kernel's connect retries (over two minutes); Qt's open follows once the server
//            answered, and is not bounded itself.
//   QPSQL    libpq's connect_timeout (at least two seconds, libpq's least; per address the host
//            name resolves to) in the connect options during the open.
//   QODBC    SQL_ATTR_LOGIN_TIMEOUT in the connect options during the open.
// A connect timeout of the host's own that is shorter stays. The host's connect options are
// given back as they were after the open, whatever its outcome. Not bounded: the resolution of
// the host's name, and what a driver sends once connected (QPSQL's version query and session
// settings). Nothing when the connection is open. Throws DbError of kind LinkLost when it
// cannot be opened: serverSilent(..., true) when the server did not answer in time, the
// driver's error otherwise.
void openBounded(QSqlDatabase& db, QDeadlineTimer deadline);

// Begins a read-committed transaction unless one is already active on the connection.
// Returns true when this call began it. Never touches a transaction the caller began, and
// never takes an error the driver kept from an earlier call for a refusal.
// Throws DbError when a transaction cannot be begun.
bool beginTransactionUnlessActive(QSqlDatabase& db);
void commitTransaction(QSqlDatabase& db);    // throws DbError
void rollbackTransaction(QSqlDatabase& db);  // throws DbError

struct FieldDef {
    QString name;
    QMetaType::Type type = QMetaType::UnknownType;
    int size = 0;  // characters for texts, -1 where the driver does not tell
};

// One statement on one connection, in the manner of a forward-only dataset: set the command
// text and the named parameters (written ":name" in the text), then execute it or open it and
// walk its rows. Statements whose text repeats are prepared once per connection and reused.
class SqlDataSet {
public:
    explicit SqlDataSet(const QSqlDatabase& db);
    ~SqlDataSet();
    SqlDataSet(const SqlDataSet&) = delete;
    SqlDataSet& operator=(const SqlDataSet&) = delete;

    void setCommandText(const QString& sql);
    const QString& commandText() const noexcept { return m_commandText; }

    // The value's own wall clock (its date() and time()) is what the statement compares; on
    // PostgreSQL it goes as text, since Qt's driver would send it as UTC.
    void setParamDateTime(const QString& name, const QDateTime& value);
    void setParamInteger(const QString& name, qint64 value);
    void setParamText(const QString& name, const QString& value);
    void setParamBlob(const QString& name, const QByteArray& value);

    void execute();  // a statement that returns no rows
    // Rows the last execute() inserted, changed or deleted, as the driver reports them (-1
    // when it cannot tell).
    int rowsAffected() const noexcept { return m_rowsAffected; }
    void open();     // a query; afterwards on its first row, or at the end when it has none
    void close();

    bool isEmpty() const noexcept { return m_empty; }
    bool eof() const noexcept { return m_eof; }
    void next();

    bool hasField(const QString& name) const;
    bool isNull(const QString& name) const;
    QVariant fieldValue(const QString& name) const;
    // Exact: a value that is not a whole number in range throws DbError (null reads as 0).
    int fieldAsInteger(const QString& name) const;
    qint64 fieldAsInt64(const QString& name) const;
    QString fieldAsText(const QString& name) const;
    // The wall clock the column holds, as a local date-time (the drivers read timestamps so).
    QDateTime fieldAsDateTime(const QString& name) const;
    QList<FieldDef> fields() const;

    // Hands every row from the current one to the end to the sink, its values in field order;
    // stops early when the sink returns false. Afterwards the dataset stands after the last
    // row it handed over (at the end when it read them all). Values are those the driver
    // gives (integers as qlonglong, reals as double, texts as QString, blobs as QByteArray).
    // On SQLite the rows are read straight from the driver's statement, which makes copying a
    // whole result into memory about twice as fast.
    using RowSink = std::function<bool(const QVariant* values, int count)>;
    void readRows(const RowSink& sink);

    // The same, on SQLite only, with each cell as SQLite holds it (texts as UTF-8 bytes, valid
    // until the sink returns): for readers that write bytes as they come (an export), which then
    // make no string of their own a cell. False, having read nothing, on other databases.
    struct RawCell {
        enum class Kind { Null, Integer, Real, Text, Blob };
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        const char* data = nullptr;  // Text and Blob
        int size = 0;
    };
    using RawRowSink = std::function<bool(const RawCell* cells, int count)>;
    bool readRawRows(const RawRowSink& sink);

    // The current row's values, in field order; for readers that copy whole results.
    QSqlQuery& query();

    // Per field, in field order: whether it is a fixed-width text column (CHAR(n), NCHAR(n),
    // PostgreSQL's character(n)). The drivers pad such values with blanks to the column's
    // width - Firebird's under UTF8 to four blanks a character - so readers that show or
    // compare them take them through withoutPadding(). Empty while the dataset is closed.
    std::vector<bool> fixedWidthTextFields() const;

private:
    QSqlQuery& prepared();
    void bind(const QString& name, const QVariant& value, QSql::ParamType type);
    void run(bool returnsRows);
    int fieldIndex(const QString& name) const;

    QSqlDatabase m_db;
    QString m_commandText;
    QSqlRecord m_record;
    class Lease;
    std::unique_ptr<Lease> m_lease;
    bool m_active = false;
    bool m_empty = true;
    bool m_eof = true;
    int m_rowsAffected = -1;
};

// The text of a value as an SQL string literal: single quotes around it, inner quotes doubled.
QString quoted(const QString& text);

// A text without the trailing blanks of a fixed-width column; any other value as it is.
QVariant withoutPadding(QVariant value);

// Frees the statements this thread's datasets keep prepared for the connection.
void releaseCachedStatements(const QSqlDatabase& db) noexcept;

// The transaction state of a connection as its driver knows it, exactly where the driver tells
// (SQLite, PostgreSQL, ODBC); Unknown for the others.
enum class TransactionState { None, Active, Unknown };
TransactionState transactionState(const QSqlDatabase& db);

// Clears the error a driver keeps from its last call (Qt's drivers never clear it themselves),
// so that a refusal without a message can be told from a failure. Returns what it kept.
QSqlError takeDriverError(const QSqlDatabase& db);
void restoreDriverError(const QSqlDatabase& db, const QSqlError& error);

// The text of a driver error, or the fallback when it has none, in the user's language: the
// fallback is a text of the translations in the context Sentinela::Db::DbAccess (marked with
// QT_TRANSLATE_NOOP where DbAccess.cpp passes it); any other is shown as it is.
QString errorText(const QSqlError& error, const char* fallback);

}  // namespace Sentinela::Db

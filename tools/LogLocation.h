#pragma once
// How the command line names a log, and the connection opened to it.
//
//   sqlite:PATH                                         an SQLite file (a bare PATH works too)
//   firebird://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE   DATABASE as the server takes it: an
//                                                       alias, or an absolute path after a
//                                                       second slash (…:3050//var/log.fdb)
//   postgresql://[USER[:PASSWORD]@]HOST[:PORT]/NAME     (postgres:// too)
//
// User and password may be percent-encoded. A password is better kept off the command line,
// where other users can read it: without one in the name, SENTINELA_SENHA is used, and when
// that is not set either and the command runs on a terminal, the password is asked for there.
// The user defaults to SENTINELA_USUARIO, then to SYSDBA (Firebird) or postgres (PostgreSQL).
//
// A LogConnection owns one named Qt connection and removes it when destroyed; like every
// QSqlDatabase it is used only by the thread that opened it.

#include "LogTablesDdl.h"

#include <QSqlDatabase>
#include <QString>

namespace Sentinela::Cli {

struct LogLocation {
    LogDatabaseKind kind = LogDatabaseKind::SQLite;
    QString database;  // SQLite: the file; Firebird: path or alias on the server; PostgreSQL: name
    QString host;
    int port = 0;      // 0: the kind's default
    QString user;
    QString password;
    bool passwordInName = false;

    // The name as given, without the password.
    QString describe() const;
    // "SQLite", "Firebird" or "PostgreSQL".
    QString kindName() const;
};

// Throws UsageError for a name that is not one of the forms above, or a kind that the command
// line does not reach (SQL Server, Oracle, Informix).
LogLocation parseLogLocation(const QString& text);

// The password to use: the one in the name, else SENTINELA_SENHA, else (on a terminal) asked
// for. SQLite needs none.
QString resolvePassword(const LogLocation& location);

class LogConnection {
public:
    enum class Access {
        ReadOnly,         // the log must exist; SQLite opens the file read-only
        ReadWrite,        // the log must exist
        CreateIfMissing,  // an SQLite file is created when missing
    };

    // Opens the connection. Throws Db::DbError with the reason, in Portuguese. A server that
    // takes the connection and does not answer is given up after 10 s (Firebird's client would
    // wait three minutes).
    LogConnection(const LogLocation& location, Access access);
    ~LogConnection();
    LogConnection(const LogConnection&) = delete;
    LogConnection& operator=(const LogConnection&) = delete;

    QSqlDatabase& db() noexcept { return m_db; }
    const LogLocation& location() const noexcept { return m_location; }

    // Closes and opens the connection again (after the server went away). Throws Db::DbError,
    // and the connection stays closed. Every copy of db() must be gone before (Qt removes the
    // old connection).
    void reopen();
    // Closes the connection and removes it from Qt's list, under the same conditions.
    void close();
    // Whether the four log tables are there.
    bool hasLogTables();
    // Throws Db::DbError, naming the command that creates them, when the tables are missing.
    void requireLogTables();

private:
    void open();

    LogLocation m_location;
    Access m_access;
    QString m_connectionName;
    QSqlDatabase m_db;
};

// Creates the log tables when the database has none of them. Throws Db::DbError.
void ensureLogTables(LogConnection& connection);

}  // namespace Sentinela::Cli

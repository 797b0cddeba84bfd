#pragma once
// How a log is named, and the connection opened to it: shared by the command line and by the
// library's own connections (SentinelaAbreConexao in include/sentinela.h).
//
//   sqlite:PATH                                         an SQLite file (a bare PATH works too)
//   firebird://[USER[:PASSWORD]@]HOST[:PORT]/DATABASE   DATABASE as the server takes it: an
//                                                       alias, or an absolute path after a
//                                                       second slash (…:3050//var/log.fdb)
//   postgresql://[USER[:PASSWORD]@]HOST[:PORT]/NAME     (postgres:// too); without HOST
//                                                       (postgresql:///NAME) the local socket
//
// User and password may be percent-encoded. The user defaults to SENTINELA_USUARIO, then to
// SYSDBA (Firebird) or postgres (PostgreSQL). Where the password comes from when the name has
// none is the caller's choice: passwordFromEnvironment() reads SENTINELA_SENHA.
//
// Plain values and functions: any thread. A LogConnection owns one named Qt connection and
// removes it when destroyed; like every QSqlDatabase it is used only by the thread that opened it.

#include "Error.h"
#include "LogKind.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Sentinela {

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

// A name that is not one of the forms above, or of a kind that is not reached by name (SQL
// Server, Oracle, Informix). One line, in Portuguese.
class LogNameError : public Error {
public:
    using Error::Error;
};

// Throws LogNameError.
LogLocation parseLogName(const QString& text);

// Whether the file is an SQLite database: an empty file is one (SQLite makes it one on the first
// write); any other starts with SQLite's header. A missing file is not.
bool isSqliteDatabase(const QString& path);

// An SQLite log about to be created: its folder exists and can be written, and a file already at
// the path is an SQLite database. Nothing is created. Throws Db::DbError.
void checkSqliteCanBeCreated(const QString& path);

// SENTINELA_SENHA, when it is set (also when set to the empty text).
std::optional<QString> passwordFromEnvironment();

class LogConnection {
public:
    enum class Access {
        ReadOnly,         // the log must exist; SQLite opens the file read-only
        ReadWrite,        // the log must exist
        CreateIfMissing,  // an SQLite file is created when missing (checkSqliteCanBeCreated first)
    };

    // Opens the connection with the location's password as it is. Throws Db::DbError with the
    // reason, in Portuguese: the server's known refusals in the command's words, and where a
    // password is taken from when none was given and the server wants one. A server that takes the connection and does not answer is given up
    // after 10 s (Firebird's client would wait three minutes). Qt's connection is named
    // namePrefix + a number of this process; on SQLite, a lock is waited for sqliteBusyMs.
    LogConnection(const LogLocation& location, Access access, const QString& namePrefix = QStringLiteral("sentinela-log-"),
                  int sqliteBusyMs = 30000);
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
    // Throws Db::DbError when the four tables are not all there: naming the command that creates
    // them when none is, saying so for an SQLite file that is no database (that command could not
    // create them there) and for a database with only some of them.
    void requireLogTables();

private:
    void open();

    LogLocation m_location;
    Access m_access;
    QString m_prefix;
    int m_sqliteBusyMs;
    QString m_connectionName;
    QSqlDatabase m_db;
};

}  // namespace Sentinela

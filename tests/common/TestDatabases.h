#pragma once
// Real databases for the tests: SQLite files and databases on the private Firebird and
// PostgreSQL servers that the test script starts (scripts/firebird-test-server.sh and
// scripts/postgresql-test-server.sh export their addresses).

#include "LogTablesDdl.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>

namespace Sentinela::Test {

// Which keys the log tables get: the shipped DDL's unique keys, or none, as logs created by
// versions before the keys were added have them.
enum class LogKeys { Shipped, None };

// Runs every statement of the log tables' DDL; fails the running test on an error.
bool createLogTables(QSqlDatabase& db, LogDatabaseKind kind, LogKeys keys = LogKeys::Shipped);

// Opens (creating) an SQLite file under a connection name, optionally with the log tables.
QSqlDatabase openSqlite(const QString& path, const QString& connectionName, bool withLogTables = true);

class FirebirdServer {
public:
    // True when the test script started a server and exported its address.
    static bool available();
    static QString host();
    static int port();
    static QString user();
    static QString password();
    // Creates a new empty UTF-8 database in the server's data folder; returns its file path.
    // The database is dropped when the program exits.
    static QString createDatabase(const QString& fileName);
    // Connects to a database of the server, optionally creating the log tables first.
    static QSqlDatabase open(const QString& path, const QString& connectionName);
    // A new database with the log tables, opened (dropped at exit, as createDatabase's).
    static QSqlDatabase freshLog(const QString& fileName, const QString& connectionName);
};

class PostgresServer {
public:
    // True when the test script started a server and exported its address.
    static bool available();
    static QString host();
    static int port();
    static QString user();
    static QString password();
    // "host:port", as the library's own connection takes the server in its Host.
    static QString address();
    // Creates a new empty UTF-8 database on the server; returns its name. The database is
    // dropped when the program exits.
    static QString createDatabase(const QString& name);
    // Drops a database the program made by other means when it exits (name as created, not
    // quoted); one that is gone by then is no matter.
    static void dropAtExit(const QString& name);
    // Connects to a database of the server.
    static QSqlDatabase open(const QString& database, const QString& connectionName);
    // A new database with the log tables, opened (dropped at exit, as createDatabase's).
    static QSqlDatabase freshLog(const QString& name, const QString& connectionName);
};

// Removes a connection after every copy of it has gone out of scope.
void dropConnection(const QString& connectionName);

// A Firebird or PostgreSQL server of a test's own, started with the scripts under scripts/, that
// the test may kill, freeze and start again (needs root, like the scripts). Stopped on
// destruction.
class PrivateServer {
public:
    enum class Kind { Firebird, PostgreSQL };
    explicit PrivateServer(Kind kind);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Empty when the server runs; otherwise why it could not be started.
    const QString& failure() const { return m_failure; }
    int port() const;
    QString password() const;
    // The environment a host process needs to reach this server (SENTINELA_FB_* or SENTINELA_PG_*).
    QProcessEnvironment environment() const;

    // A new database with the log tables (a file path on Firebird, a name on PostgreSQL).
    QString createLog(const QString& name);
    QSqlDatabase open(const QString& database, const QString& connectionName) const;

    bool kill();     // dies as in a crash; the data stays
    bool restart();  // the same server again, on the same port, with the same data
    // The process that serves a connection: the server on Firebird, the connection's backend
    // on PostgreSQL. SIGSTOP on it freezes the connection.
    qint64 processServing(QSqlDatabase& connection) const;

private:
    bool script(const QString& action);
    Kind m_kind;
    QString m_root;
    QMap<QString, QString> m_env;
    QString m_failure;
};

}  // namespace Sentinela::Test

#define SENTINELA_REQUIRE_FIREBIRD()                                                              \
    do {                                                                                          \
        if (!Sentinela::Test::FirebirdServer::available())                                        \
            QSKIP("No Firebird test server (run the tests through scripts/test.sh)");             \
    } while (false)

#define SENTINELA_REQUIRE_POSTGRES()                                                              \
    do {                                                                                          \
        if (!Sentinela::Test::PostgresServer::available())                                        \
            QSKIP("No PostgreSQL test server (run the tests through scripts/test.sh)");           \
    } while (false)

// Skips the running test when the server of a database kind ("firebird", "postgresql") is
// missing; "sqlite" needs none.
#define SENTINELA_REQUIRE_SERVER(kind)                                                            \
    do {                                                                                          \
        if ((kind) == QLatin1String("firebird"))                                                  \
            SENTINELA_REQUIRE_FIREBIRD();                                                         \
        if ((kind) == QLatin1String("postgresql"))                                                \
            SENTINELA_REQUIRE_POSTGRES();                                                         \
    } while (false)

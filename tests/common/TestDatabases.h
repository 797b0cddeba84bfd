#pragma once
// Real databases for the tests: SQLite files and databases on the private Firebird and
// PostgreSQL servers that the test script starts (scripts/firebird-test-server.sh and
// scripts/postgresql-test-server.sh export their addresses).

#include "LogTablesDdl.h"

#include <QSqlDatabase>
#include <QString>

namespace Sentinela::Test {

// Runs every statement of the log tables' DDL; fails the running test on an error.
bool createLogTables(QSqlDatabase& db, LogDatabaseKind kind);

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
    static QString createDatabase(const QString& fileName);
    // Connects to a database of the server, optionally creating the log tables first.
    static QSqlDatabase open(const QString& path, const QString& connectionName);
    // A new database with the log tables, opened.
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
    // Creates a new empty UTF-8 database on the server; returns its name.
    static QString createDatabase(const QString& name);
    // Connects to a database of the server.
    static QSqlDatabase open(const QString& database, const QString& connectionName);
    // A new database with the log tables, opened.
    static QSqlDatabase freshLog(const QString& name, const QString& connectionName);
};

// Removes a connection after every copy of it has gone out of scope.
void dropConnection(const QString& connectionName);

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

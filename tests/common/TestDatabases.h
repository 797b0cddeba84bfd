#pragma once
// Real databases for the tests: SQLite files and databases on the private Firebird server
// that the test script starts (scripts/firebird-test-server.sh exports its address).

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

// Removes a connection after every copy of it has gone out of scope.
void dropConnection(const QString& connectionName);

}  // namespace Sentinela::Test

#define SENTINELA_REQUIRE_FIREBIRD()                                                              \
    do {                                                                                          \
        if (!Sentinela::Test::FirebirdServer::available())                                        \
            QSKIP("No Firebird test server (run the tests through scripts/test.sh)");             \
    } while (false)

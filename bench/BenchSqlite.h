#pragma once
// What the benchmarks share to build their SQLite logs with SQLite's C API, fast and once.

#include "LogTablesDdl.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace SentinelaBench {

inline QString isoText(const QDateTime& t)
{
    return t.toString(Qt::ISODateWithMs);  // as Qt's SQLite driver binds date-times
}

// A benchmark cannot go on without its log: any SQLite failure ends the program.
inline void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Creates the log tables in a new file and begins one transaction without a journal, for
// filling it; the caller commits and closes.
inline sqlite3* createLogForFilling(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    for (const QString& ddl : Sentinela::logTablesDdl(Sentinela::LogDatabaseKind::SQLite))
        check(sqlite3_exec(db, ddl.toUtf8().constData(), nullptr, nullptr, nullptr), db, "ddl");
    check(sqlite3_exec(db, "pragma journal_mode=off; pragma synchronous=off; begin", nullptr, nullptr, nullptr), db,
          "begin");
    return db;
}

}  // namespace SentinelaBench

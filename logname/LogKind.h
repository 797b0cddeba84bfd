#pragma once
// The kinds of database a log lives in, and their names.

#include <QString>

namespace Sentinela {

enum class LogDatabaseKind { SQLite, Firebird, SqlServer, Oracle, Informix, PostgreSQL };

// "sqlite", "firebird", "sqlserver", "oracle", "informix", "postgresql" (case-insensitive); false
// if unknown.
bool logDatabaseKindFromName(const QString& name, LogDatabaseKind* kind);

}  // namespace Sentinela

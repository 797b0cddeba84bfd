#pragma once
// Creation statements of the four log tables and their indexes, for every database kind the
// log lives in. The library itself never creates the tables; installers, the command-line tool
// and the tests use these.

#include <QString>
#include <QStringList>

namespace Sentinela {

enum class LogDatabaseKind { SQLite, Firebird, SqlServer, Oracle, Informix, PostgreSQL };

// "sqlite", "firebird", "sqlserver", "oracle", "informix", "postgresql" (case-insensitive); false
// if unknown.
bool logDatabaseKindFromName(const QString& name, LogDatabaseKind* kind);

// One statement per entry, without a terminating semicolon, in the order they must run.
QStringList logTablesDdl(LogDatabaseKind kind);

}  // namespace Sentinela

/*
 * Turns a database name into its kind by searching a small fixed table, without regard to case.
 */
#include "LogKind.h"

namespace Sentinela {

bool logDatabaseKindFromName(const QString& name, LogDatabaseKind* kind)
{
    static const struct {
        const char* name;
        LogDatabaseKind kind;
    } kinds[] = {{"sqlite", LogDatabaseKind::SQLite},       {"firebird", LogDatabaseKind::Firebird},
                 {"sqlserver", LogDatabaseKind::SqlServer}, {"oracle", LogDatabaseKind::Oracle},
                 {"informix", LogDatabaseKind::Informix},   {"postgresql", LogDatabaseKind::PostgreSQL}};
    for (const auto& k : kinds)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            *kind = k.kind;
            return true;
        }
    // An unknown name leaves *kind as the caller had it, so the result must be checked first.
    return false;
}

}  // namespace Sentinela

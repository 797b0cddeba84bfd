#pragma once
// Creation statements of the four log tables and their indexes, for every database kind the
// log lives in. The library itself never creates the tables; installers, the command-line tool
// and the tests use these.

#include "LogKind.h"

#include <QString>
#include <QStringList>

namespace Sentinela {

// One statement per entry, without a terminating semicolon, in the order they must run.
QStringList logTablesDdl(LogDatabaseKind kind);

}  // namespace Sentinela

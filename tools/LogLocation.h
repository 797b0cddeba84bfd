#pragma once
// How the command line names a log (logname/LogName.h: sqlite:PATH, firebird://…,
// postgresql://…), and the connection opened to it.
//
// A password is better kept off the command line, where other users can read it: without one in
// the name, SENTINELA_SENHA is used, and when that is not set either and the command runs on a
// terminal, the password is asked for there.
//
// Main thread of the command, as every command's code.

#include "LogName.h"

#include <QString>

namespace Sentinela::Cli {

using Sentinela::LogLocation;

// Throws UsageError for a name that is not one of the forms, or a kind that the command line
// does not reach (SQL Server, Oracle, Informix).
LogLocation parseLogLocation(const QString& text);

// The password to use: the one in the name, else SENTINELA_SENHA, else (on a terminal) asked
// for. SQLite needs none.
QString resolvePassword(const LogLocation& location);

// The log's connection, opened with the password resolvePassword gives.
class LogConnection : public Sentinela::LogConnection {
public:
    LogConnection(const LogLocation& location, Access access);
};

}  // namespace Sentinela::Cli

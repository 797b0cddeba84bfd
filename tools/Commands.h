#pragma once
// The subcommands of `sentinela`. Each one is described by a CommandSyntax (its options and help)
// and run by a function that returns the exit status: 0 done, 1 the work failed (the reason is
// on the standard error), 2 the command line was wrong (a UsageError, one line).
//
// Two programs run them. `sentinela` is the terminal's: it links neither the library nor the
// widgets, so that the commands that read a log (export, tail, purge, ...) run where only Qt Core
// and Qt Sql are installed. The commands that record through the library's exports or open its
// windows (sample, monitor) are run by `sentinela-host` beside it, a host program of the library
// (tools/host/): `sentinela` hands such a command line over to it, as it is (exec).
//
// Every function runs on the main thread, inside the application object main() created for it.

#include "CommandLine.h"

#include <QHash>
#include <QList>

#include <functional>

namespace Sentinela::Cli {

using Runner = std::function<int(const ParsedArguments&)>;

struct Command {
    CommandSyntax syntax;
    Runner run;                 // null for the host program's commands
    bool hostProgram = false;   // run by sentinela-host (it loads the library): sample, monitor
    bool needsWidgets = false;  // the monitor: the host program creates a QApplication
};

// In the order --help lists them.
const QList<Command>& commands();
const Command* findCommand(const QString& name);

// The text of "sentinela --help".
QString mainHelp();
// How a log is named, for the help texts of the commands that take one.
QString logNamingHelp();

// Runs the whole command line (arguments after the program's name), printing errors, with the
// texts in the language --lang names (pt or en, anywhere on the line), else the system's
// (Idioma.h). A host program's command runs by its runner in hostRunners (the host program
// passes its own); without one, the command line goes to sentinela-host, which takes this
// process's place.
int runCommand(const QStringList& arguments, const QHash<QString, Runner>& hostRunners = {});

// Where sentinela-host is: beside the running program.
QString hostProgramPath();

// The subcommands, one per file.
Command ddlCommand();
Command applyCommand();
Command sampleCommand();
Command monitorCommand();
Command purgeCommand();
Command tailCommand();
Command exportCommand();
Command journalCommand();

}  // namespace Sentinela::Cli

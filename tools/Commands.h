#pragma once
// The subcommands of `sentinela`. Each one is described by a CommandSyntax (its options and help)
// and run by a function that returns the exit status: 0 done, 1 the work failed (the reason is
// on the standard error), 2 the command line was wrong (a UsageError, one line).
//
// Every function runs on the main thread, inside the application object main() created for it.

#include "CommandLine.h"

#include <QList>

#include <functional>

namespace Sentinela::Cli {

struct Command {
    CommandSyntax syntax;
    std::function<int(const ParsedArguments&)> run;
    bool needsWidgets = false;  // the monitor: main() creates a QApplication
};

// In the order --help lists them.
const QList<Command>& commands();
const Command* findCommand(const QString& name);

// The text of "sentinela --help".
QString mainHelp();
// How a log is named, for the help texts of the commands that take one.
QString logNamingHelp();

// Runs the whole command line (arguments after the program's name), printing errors.
int runCommand(const QStringList& arguments);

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

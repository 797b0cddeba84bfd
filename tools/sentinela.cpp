// sentinela: the product's command line. Each subcommand lives in a file of its own
// (Commands.h lists them); the ones that record through the library or open its windows are
// handed over to sentinela-host (tools/host/), so that this program needs neither.

#include "Commands.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Sentinela::Cli::runCommand(app.arguments().mid(1));
}

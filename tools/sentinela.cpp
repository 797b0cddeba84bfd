// sentinela: the product's command line. Each subcommand lives in a file of its own
// (Commands.h lists them); this file only picks the application object the command needs.

#include "Commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    using namespace Sentinela::Cli;
    const Command* command = argc >= 2 ? findCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    bool helpOnly = false;
    for (int i = 2; i < argc; ++i)
        helpOnly = helpOnly || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    if (command && command->needsWidgets && !helpOnly) {
        const bool hasDisplay =
            !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (!hasDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            std::fprintf(stderr, "Sem display: o monitor será desenhado fora da tela e salvo como imagem.\n");
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QApplication app(argc, argv);
        return runCommand(app.arguments().mid(1));
    }
    QCoreApplication app(argc, argv);
    return runCommand(app.arguments().mid(1));
}

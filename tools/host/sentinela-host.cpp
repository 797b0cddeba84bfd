// sentinela-host: the command line's host program. `sentinela sample` and `sentinela monitor`
// come here (Commands.h): it links the library, as a host program does, and the widgets of its
// windows. Every other command runs as `sentinela` runs it.

#include "Commands.h"
#include "HostCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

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
            qputenv("QT_QPA_PLATFORM", "offscreen");
            setDrawnOffScreen(true);  // said in the language of the texts, once they are chosen
        }
        QApplication app(argc, argv);
        return runCommand(app.arguments().mid(1), hostRunners());
    }
    QCoreApplication app(argc, argv);
    return runCommand(app.arguments().mid(1), hostRunners());
}

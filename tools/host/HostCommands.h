#pragma once
// The commands sentinela-host runs itself (the others as `sentinela` does): `sample` records
// sample runs through the library's exports, `monitor` records them and opens the live monitor.
// Main thread only, inside the application object main() made for the command (a QApplication
// for the monitor).

#include "Commands.h"

#include <QHash>
#include <QString>

namespace Sentinela::Cli {

// The runners of the host program's commands, by name, for runCommand().
QHash<QString, Runner> hostRunners();

// main() switched to drawing off screen for want of a display: the monitor says so when it starts.
void setDrawnOffScreen(bool drawnOffScreen);

}  // namespace Sentinela::Cli

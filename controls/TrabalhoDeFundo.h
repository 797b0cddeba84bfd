#pragma once
// A piece of work of a window run on a thread of its own, so that the window's thread goes on
// while it waits for a database.
//
// iniciaTrabalhoDeFundo starts trabalho on a new thread and calls terminou on receptor's thread
// once it has returned; terminou is not called when receptor is gone by then. The work must
// catch what it throws and must end by itself (a bounded wait, a flag it looks at): a window
// that no longer wants the result just lets go of it. The threads still running when the
// application object is destroyed are waited for there (each bounds its own work), so that no
// work outlives Qt's statics.
//
// Threads: call from the windows' thread. Ownership: the thread deletes itself when it ends.

#include <QObject>

#include <functional>

class QThread;

namespace Sentinela {

QThread* iniciaTrabalhoDeFundo(std::function<void()> trabalho, QObject* receptor, std::function<void()> terminou);

}  // namespace Sentinela

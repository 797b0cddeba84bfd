#pragma once
// Ctrl-C and TERM end the event loop of a command that runs until it is stopped (tail's follow,
// watch, serve): the handler only writes a byte into a socket whose other end the loop reads, as
// Qt's documentation handles Unix signals. Install it after the log is opened, so that it also
// takes the signals back from a database client library that put handlers of its own on them as
// it connected. The second signal ends the program at once (SA_RESETHAND).
//
// One at a time in a process, on the thread that runs the event loop; the previous handlers come
// back when it is destroyed. Throws Db::DbError when the socket cannot be made.

#include <QSocketNotifier>

#include <csignal>
#include <memory>

namespace Sentinela::Cli {

class QuitOnSignals {
public:
    QuitOnSignals();
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

}  // namespace Sentinela::Cli

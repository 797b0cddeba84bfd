// A library of its own holding the network watch, which the test loads and unloads: unloading it
// must join the watch's thread, not leave it sleeping in code that is gone.

#include "NetworkWatch.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

// Holds a guard until its action has run (at most 10 s); 1 when it ran.
extern "C" __attribute__((visibility("default"))) int sentinelaWatchFires(int deadlineMs)
{
    std::atomic<bool> ran{false};
    {
        const Sentinela::Db::NetworkWatch::Guard guard(QDeadlineTimer(deadlineMs), [&ran]() noexcept { ran = true; });
        QElapsedTimer waited;
        waited.start();
        while (!guard.fired() && waited.elapsed() < 10000)
            QThread::msleep(1);
    }
    return ran ? 1 : 0;
}

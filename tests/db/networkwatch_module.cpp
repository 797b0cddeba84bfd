// A library of its own holding the network watch, which the test loads and unloads: unloading it
// must join the watch's thread, not leave it sleeping in code that is gone. Its action calls the
// Firebird client, as the library's own do, so that the thread ends with the client's state for
// it.

#include "NetworkWatch.h"

#include <ibase.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

// Holds a guard until its action has run (at most 10 s); 1 when it ran.
extern "C" __attribute__((visibility("default"))) int sentinelaWatchFires(int deadlineMs)
{
    std::atomic<bool> ran{false};
    {
        const Sentinela::Db::NetworkWatch::Guard guard(QDeadlineTimer(deadlineMs), [&ran]() noexcept {
            ISC_STATUS_ARRAY status = {};
            isc_db_handle none = 0;
            fb_cancel_operation(status, &none, fb_cancel_abort);  // (no such attachment)
            ran = true;
        });
        QElapsedTimer waited;
        waited.start();
        while (!guard.fired() && waited.elapsed() < 10000)
            QThread::msleep(1);
    }
    return ran ? 1 : 0;
}

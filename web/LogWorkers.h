#pragma once
// The reading threads of the web server: a fixed number of threads, each with a link of its own
// to the log (opened on its first job, opened again after a failure), that run the requests'
// reads one after another off a bounded queue. A request never waits for the database on the
// thread that owns the sockets: its job runs here, and its answer is handed back to that thread
// (the context object's) through its event loop.
//
// Thread: submit() from any thread; the jobs run on the pool's threads, each answer's delivery
// on the context's thread. The pool owns its threads and their links; the destructor lets the
// jobs under way finish, drops those not started and joins the threads.

#include "LogLink.h"
#include "Reply.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Sentinela::Web {

class LogWorkers {
public:
    // What a job reads, on a pool thread, and where its answer goes, on the context's thread
    // (never called when the context is gone).
    using Work = std::function<Reply(const QSqlDatabase&)>;
    using Deliver = std::function<void(Reply&&)>;

    LogWorkers(OpenLogLink open, int threads, int queueBound);
    ~LogWorkers();
    LogWorkers(const LogWorkers&) = delete;
    LogWorkers& operator=(const LogWorkers&) = delete;

    // Queues a job; false (and nothing queued) when the queue is full. A Web::BadRequest the
    // work throws becomes a 400 answer with its message, a Db::DbError a 503 with the
    // database's reason (and the link is opened again for the next job), anything else a 500.
    bool submit(Work work, QObject* context, Deliver deliver);

    // Jobs waiting and running now.
    int busy() const;

private:
    struct Job {
        Work work;
        QPointer<QObject> context;
        Deliver deliver;
    };
    void run();

    OpenLogLink m_open;
    const int m_queueBound;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    int m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;  // last: they start once the rest is in place
};

}  // namespace Sentinela::Web

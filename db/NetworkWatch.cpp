#include "NetworkWatch.h"

#include "Error.h"

#include <QCoreApplication>
#include <QString>

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::NetworkWatch)
};

}  // namespace

namespace Sentinela::Db {

// The guards alive with a deadline, in no order, and the thread that watches them. The list is
// short (about one guard per thread in a client call), so the thread scans it when it wakes.
struct NetworkWatch::State {
    using Guard = NetworkWatch::Guard;
    static constexpr qint64 kNever = std::numeric_limits<qint64>::max();
    static constexpr qint64 kHourNs = 3600LL * 1000 * 1000 * 1000;

    std::mutex mutex;
    std::condition_variable wake;   // the thread: a guard's deadline is earlier than it sleeps until
    std::condition_variable ended;  // a guard's end: its running action has returned
    Guard* first = nullptr;
    qint64 sleepsUntilNs = kNever;  // when the thread looks at the guards next, at the latest
    bool stopping = false;
    bool running = false;  // the thread runs, in this process
    bool forkHandled = false;
    pthread_t thread{};

    static State& instance()
    {
        // Destroyed with the library's statics (at unload or exit), which joins the thread.
        static State state;
        return state;
    }

    ~State()
    {
        bool join = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            join = running;
        }
        wake.notify_one();
        if (join)
            pthread_join(thread, nullptr);
    }

    // A child process of a fork has none of its parent's threads: no watch runs in it until a
    // guard starts one, and the guards of the parent's other threads are none of its own. The
    // lock is held across the fork, so that no other thread holds it then.
    static void beforeFork() { instance().mutex.lock(); }
    static void afterForkInParent() { instance().mutex.unlock(); }
    static void afterForkInChild()
    {
        State& state = instance();
        state.running = false;
        state.first = nullptr;
        state.sleepsUntilNs = kNever;
        ::new (&state.wake) std::condition_variable;  // its waiter stayed in the parent
        ::new (&state.ended) std::condition_variable;
        state.mutex.unlock();
    }

    static void* entry(void* self)
    {
        static_cast<State*>(self)->run();
        return nullptr;
    }

    // Under the lock.
    void startThread()
    {
        if (!forkHandled) {
            pthread_atfork(&State::beforeFork, &State::afterForkInParent, &State::afterForkInChild);
            forkHandled = true;
        }
        // The thread takes no signal of the host's: they go to the host's own threads.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        const int failure = pthread_create(&thread, nullptr, &State::entry, this);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (failure != 0)
            throw Error(Texto::tr("Não foi possível iniciar a vigia das esperas pela rede: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(failure))));
        running = true;
    }

    void link(Guard* guard)
    {
        guard->m_previous = nullptr;
        guard->m_next = first;
        if (first)
            first->m_previous = guard;
        first = guard;
    }

    void unlink(Guard* guard)
    {
        if (guard->m_previous)
            guard->m_previous->m_next = guard->m_next;
        else
            first = guard->m_next;
        if (guard->m_next)
            guard->m_next->m_previous = guard->m_previous;
        guard->m_previous = guard->m_next = nullptr;
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "sentinela-rede");
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            const qint64 now = QDeadlineTimer::current().deadlineNSecs();
            Guard* due = nullptr;
            qint64 earliest = kNever;
            for (Guard* guard = first; guard; guard = guard->m_next) {
                if (guard->m_deadlineNs <= now) {
                    due = guard;
                    break;
                }
                earliest = std::min(earliest, guard->m_deadlineNs);
            }
            if (due) {
                // The guard stays alive while its action runs: its end waits for kDone.
                unlink(due);
                due->m_state.store(Guard::kRunning, std::memory_order_release);
                lock.unlock();
                due->m_run(due->m_action);
                lock.lock();
                due->m_state.store(Guard::kDone, std::memory_order_release);
                ended.notify_all();
                continue;
            }
            sleepsUntilNs = earliest;
            if (earliest == kNever)
                wake.wait(lock);
            else  // (an hour at most: a far deadline is looked at again, harmlessly)
                wake.wait_for(lock, std::chrono::nanoseconds(std::min<qint64>(earliest - now, kHourNs)));
        }
    }
};

void NetworkWatch::Guard::start(QDeadlineTimer deadline)
{
    if (deadline.isForever())
        return;
    m_deadlineNs = deadline.deadlineNSecs();
    m_watchedMs = std::max<qint64>(0, (deadline.remainingTimeNSecs() + 999999) / 1000000);
    State& state = State::instance();
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (state.stopping)
            return;  // the library is going: nothing is watched any more
        if (!state.running)
            state.startThread();
        state.link(this);
        m_state.store(kPending, std::memory_order_relaxed);
        if (m_deadlineNs < state.sleepsUntilNs) {
            state.sleepsUntilNs = m_deadlineNs;
            wake = true;
        }
    }
    if (wake)
        state.wake.notify_one();
}

NetworkWatch::Guard::~Guard()
{
    if (m_state.load(std::memory_order_relaxed) == kIdle)
        return;
    State& state = State::instance();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (m_state.load(std::memory_order_relaxed) == kPending) {
        state.unlink(this);
        return;
    }
    state.ended.wait(lock, [this] { return m_state.load(std::memory_order_relaxed) == kDone; });
}

}  // namespace Sentinela::Db

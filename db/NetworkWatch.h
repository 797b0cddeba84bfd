#pragma once
// A deadline on the network waits of blocking client calls.
//
// A database client blocks in connect, send and receive for as long as its server keeps silent:
// a server that is stopped, not dead, keeps its sockets open and never answers, and no client
// call of Firebird's or of Qt's drivers takes a time limit. A caller about to make such a call
// holds a Guard for as long as the call lasts. When the guard's deadline passes before the guard
// ends, the watch runs the guard's action, once, on the watch's own thread: an action that
// breaks the link under the waiting call (the Firebird client's fb_cancel_abort, say), so that
// the call returns with the client's network error. fired() then tells the caller why, and the
// caller reports that the server did not answer in time.
//
// One thread watches for the whole process. It starts with the first guard that has a deadline,
// sleeps until the earliest deadline of the guards alive, and is joined when the library is
// unloaded or the process exits (the destruction of the library's statics). A guard costs a lock
// and a link into a list, no allocation; the thread is woken only when a guard's deadline is
// earlier than the one it sleeps until.
//
// Threads: any thread may hold guards, any number of them. Actions run on the watch's thread, one
// at a time, never under the watch's lock; they must be quick and must not throw. A guard ends
// (its destructor) either before its action begins or after it has returned, waiting for a
// running action to return: once a guard is gone, its action does not run. No guard may outlive
// the library's statics (at unload or exit no call of the library runs any more).
// Ownership: a guard is linked where it stands and keeps a copy of its action; it can be neither
// copied nor moved (a function may still return one by value: the copy is elided).

#include <QDeadlineTimer>
#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>

namespace Sentinela::Db {

class NetworkWatch {
    struct State;

public:
    class Guard {
    public:
        // Watches until the guard ends. action: a callable taking nothing, declared noexcept,
        // trivially copyable and at most two pointers in size (a lambda that captures a handle
        // or a pointer or two). A deadline that is forever watches nothing. Throws Error when the
        // watch's thread cannot be started.
        template <typename Action>
        Guard(QDeadlineTimer deadline, const Action& action)
        {
            static_assert(std::is_nothrow_invocable_v<const Action&>, "the action must be noexcept");
            static_assert(std::is_trivially_copyable_v<Action> && sizeof(Action) <= sizeof(m_action) &&
                              alignof(Action) <= alignof(void*),
                          "the action must be small and trivially copyable");
            ::new (static_cast<void*>(m_action)) Action(action);
            m_run = [](const void* stored) noexcept { (*static_cast<const Action*>(stored))(); };
            start(deadline);
        }
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // The action has run (or is running): the deadline passed before the guard ended.
        bool fired() const noexcept { return m_state.load(std::memory_order_acquire) >= kRunning; }
        // The time the guard gave the call, from its start to its deadline, in milliseconds
        // rounded up; -1 when it watched nothing (a deadline that is forever).
        qint64 watchedMs() const noexcept { return m_watchedMs; }

    private:
        friend struct NetworkWatch::State;
        enum : int { kIdle, kPending, kRunning, kDone };
        void start(QDeadlineTimer deadline);

        Guard* m_previous = nullptr;
        Guard* m_next = nullptr;
        qint64 m_deadlineNs = 0;  // on QDeadlineTimer's clock
        qint64 m_watchedMs = -1;
        void (*m_run)(const void* stored) noexcept = nullptr;
        alignas(void*) unsigned char m_action[2 * sizeof(void*)] = {};
        std::atomic<int> m_state{kIdle};
    };
};

}  // namespace Sentinela::Db

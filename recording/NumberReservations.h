#pragma once
// The numbers this process has handed out that other connections of the process may not see
// yet: an insert still running, or a row inside a host's transaction not committed yet. A
// number is taken past them, so that two threads of one host never get the same run or
// occurrence number, also on logs whose tables have no unique keys.
//
// An allocation begins before its writer reads the largest stored number: a number released
// while it runs (its row committed a moment after that read) is still counted for it.
//
// The locks inside (one per shard of runs) protect only this table and are never held while a
// database is waited for. Across processes the tables' unique keys give the uniqueness (a
// writer that loses a number to another process takes the next one).
//
// Threads: any thread; holdForHost and releaseHeldBy for a connection on the thread that uses
// the connection.

#include <QtGlobal>

#include <cstdint>
#include <limits>

namespace Sentinela {

class NumberReservations {
public:
    // Registrations share one scope per database; occurrences have one per run.
    static constexpr qint64 kRuns = std::numeric_limits<qint64>::min();

    // An allocation in the scope begins (before the read of the largest stored number) and ends.
    static void begin(quint32 database, qint64 scope) noexcept;
    static void end(quint32 database, qint64 scope) noexcept;
    // The number for a new row: `wanted` when it lies past the largest number stored and past
    // every number still pending here, else one past the largest of those. It stays pending
    // until release() or holdForHost().
    static qint64 reserve(quint32 database, qint64 scope, qint64 largestStored, qint64 wanted,
                          quint64 connection);
    // Its row is committed, or was never written.
    static void release(quint32 database, qint64 scope, qint64 number) noexcept;
    // Its row is inside the host's transaction on that connection: pending until the
    // connection is seen without a transaction (releaseHeldBy).
    static void holdForHost(quint32 database, qint64 scope, qint64 number, quint64 connection) noexcept;
    static void releaseHeldBy(quint64 connection) noexcept;
};

// One allocation: begun on construction (before the writer reads the stored numbers), its
// number released when it goes out of scope unless settled for the host's transaction.
class Reservation {
public:
    Reservation(quint32 database, qint64 scope, quint64 connection);
    ~Reservation();
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&&) = delete;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    qint64 take(qint64 largestStored, qint64 wanted);
    void release() noexcept;
    // The row is written: kept for the host's transaction, or released (committed).
    void settle(bool insideHostTransaction) noexcept;

private:
    quint32 m_database = 0;
    qint64 m_scope = 0;
    qint64 m_number = 0;
    quint64 m_connection = 0;
    bool m_pending = false;
    bool m_begun = false;
};

}  // namespace Sentinela

#include "NumberReservations.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace Sentinela {

namespace {

// A connection holds numbers of at most this many runs for its host's transactions; older
// ones are let go (they only ever matter on tables without keys, and only while that host
// transaction lives).
constexpr size_t kHeldScopesPerConnection = 1024;
// Entries without anything pending are kept for reuse, up to this many in a shard.
constexpr size_t kEntriesKept = 1024;
// Threads writing different runs take different locks.
constexpr size_t kShards = 64;

constexpr qint64 kNone = std::numeric_limits<qint64>::min();

using Key = std::pair<quint32, qint64>;

struct Pending {
    std::vector<qint64> running;     // inserts in progress (a few at a time)
    std::map<quint64, qint64> held;  // connection -> largest number inside its host's transaction
    int allocations = 0;             // begun and not ended
    qint64 released = kNone;         // largest number released while other allocations ran

    qint64 largest() const
    {
        qint64 result = released;
        for (const qint64 number : running)
            result = std::max(result, number);
        for (const auto& entry : held)
            result = std::max(result, entry.second);
        return result;
    }
    bool empty() const { return running.empty() && held.empty() && allocations == 0; }
};

struct Shard {
    std::mutex mutex;
    std::map<Key, Pending> pending;
};

std::array<Shard, kShards>& shards()
{
    static std::array<Shard, kShards> instance;
    return instance;
}

Shard& shardOf(const Key& key)
{
    const quint64 mixed = (quint64(key.first) * 0x9E3779B97F4A7C15ull) ^ quint64(key.second) * 0xC2B2AE3D27D4EB4Full;
    return shards()[size_t(mixed >> 58) % kShards];
}

// The entry of a key, made when missing. (Not operator[]: in an unoptimised build it makes the
// library export std::piecewise_construct, which the export list cannot hide.)
Pending& entryOf(Shard& shard, const Key& key)
{
    auto it = shard.pending.find(key);
    if (it == shard.pending.end())
        it = shard.pending.insert(std::make_pair(key, Pending())).first;
    return it->second;
}

// The scopes in which each connection of this thread holds numbers. A connection is used on one
// thread, so only that thread ever reads or changes its set.
thread_local std::map<quint64, std::set<Key>> t_heldBy;

void forgetHold(const Key& key, quint64 connection)
{
    Shard& shard = shardOf(key);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.pending.find(key);
    if (it != shard.pending.end())
        it->second.held.erase(connection);
}

}  // namespace

void NumberReservations::begin(quint32 database, qint64 scope) noexcept
{
    const Key key{database, scope};
    Shard& shard = shardOf(key);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    ++entryOf(shard, key).allocations;
}

void NumberReservations::end(quint32 database, qint64 scope) noexcept
{
    const Key key{database, scope};
    Shard& shard = shardOf(key);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.pending.find(key);
    if (it == shard.pending.end())
        return;
    if (--it->second.allocations == 0)
        it->second.released = kNone;
    // Empty entries stay for the next call of the run (no allocation a call); the shard is
    // swept of them when it grows.
    if (shard.pending.size() > kEntriesKept) {
        for (auto e = shard.pending.begin(); e != shard.pending.end();)
            e = e->second.empty() ? shard.pending.erase(e) : std::next(e);
    }
}

qint64 NumberReservations::reserve(quint32 database, qint64 scope, qint64 largestStored, qint64 wanted,
                                   quint64 connection)
{
    const Key key{database, scope};
    Shard& shard = shardOf(key);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    Pending& entry = entryOf(shard, key);
    // Numbers held for host transactions at or below what is stored can no longer meet a new
    // one: every new number lies past the stored ones.
    for (auto it = entry.held.begin(); it != entry.held.end();) {
        if (it->second <= largestStored && it->first != connection)
            it = entry.held.erase(it);
        else
            ++it;
    }
    const qint64 largest = std::max(largestStored, entry.largest());
    const qint64 number = largest >= wanted ? largest + 1 : wanted;
    entry.running.push_back(number);
    return number;
}

void NumberReservations::release(quint32 database, qint64 scope, qint64 number) noexcept
{
    const Key key{database, scope};
    Shard& shard = shardOf(key);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.pending.find(key);
    if (it == shard.pending.end())
        return;
    Pending& entry = it->second;
    const auto running = std::find(entry.running.begin(), entry.running.end(), number);
    if (running != entry.running.end())
        entry.running.erase(running);
    // Another allocation may have read the stored numbers before this one's row was there.
    if (entry.allocations > 1)
        entry.released = std::max(entry.released, number);
}

void NumberReservations::holdForHost(quint32 database, qint64 scope, qint64 number, quint64 connection) noexcept
{
    const Key key{database, scope};
    {
        Shard& shard = shardOf(key);
        const std::lock_guard<std::mutex> lock(shard.mutex);
        Pending& entry = entryOf(shard, key);
        const auto running = std::find(entry.running.begin(), entry.running.end(), number);
        if (running != entry.running.end())
            entry.running.erase(running);
        const auto [held, added] = entry.held.insert(std::make_pair(connection, number));
        if (!added)
            held->second = std::max(held->second, number);
    }
    std::set<Key>& scopes = t_heldBy[connection];
    scopes.insert(key);
    if (scopes.size() > kHeldScopesPerConnection) {
        const Key oldest = *scopes.begin() == key ? *std::next(scopes.begin()) : *scopes.begin();
        scopes.erase(oldest);
        forgetHold(oldest, connection);
    }
}

void NumberReservations::releaseHeldBy(quint64 connection) noexcept
{
    if (t_heldBy.empty())
        return;
    auto it = t_heldBy.find(connection);
    if (it == t_heldBy.end())
        return;
    for (const Key& key : it->second)
        forgetHold(key, connection);
    t_heldBy.erase(it);
}

Reservation::Reservation(quint32 database, qint64 scope, quint64 connection)
    : m_database(database), m_scope(scope), m_connection(connection), m_begun(true)
{
    NumberReservations::begin(m_database, m_scope);
}

Reservation::~Reservation()
{
    release();
    if (m_begun)
        NumberReservations::end(m_database, m_scope);
}

Reservation::Reservation(Reservation&& other) noexcept
    : m_database(other.m_database),
      m_scope(other.m_scope),
      m_number(other.m_number),
      m_connection(other.m_connection),
      m_pending(std::exchange(other.m_pending, false)),
      m_begun(std::exchange(other.m_begun, false))
{
}

qint64 Reservation::take(qint64 largestStored, qint64 wanted)
{
    release();
    m_number = NumberReservations::reserve(m_database, m_scope, largestStored, wanted, m_connection);
    m_pending = true;
    return m_number;
}

void Reservation::release() noexcept
{
    if (m_pending)
        NumberReservations::release(m_database, m_scope, m_number);
    m_pending = false;
}

void Reservation::settle(bool insideHostTransaction) noexcept
{
    if (m_pending && insideHostTransaction) {
        NumberReservations::holdForHost(m_database, m_scope, m_number, m_connection);
        m_pending = false;
    }
    release();
}

}  // namespace Sentinela

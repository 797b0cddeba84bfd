#include "NumberReservations.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace Sentinela {

namespace {

// A connection holds numbers of at most this many runs for its host's transactions; older
// ones are let go (they only ever matter on tables without keys, and only while that host
// transaction lives).
constexpr size_t kHeldScopesPerConnection = 1024;

using Key = std::pair<QString, qint64>;

constexpr qint64 kNone = std::numeric_limits<qint64>::min();

struct Pending {
    std::multiset<qint64> running;       // inserts in progress
    std::map<quint64, qint64> held;      // connection -> largest number inside its host's transaction
    int allocations = 0;                 // begun and not ended
    qint64 released = kNone;             // largest number released while other allocations ran

    qint64 largest() const
    {
        qint64 result = released;
        if (!running.empty())
            result = std::max(result, *running.rbegin());
        for (const auto& entry : held)
            result = std::max(result, entry.second);
        return result;
    }
    bool empty() const { return running.empty() && held.empty() && allocations == 0; }
};

struct Table {
    std::mutex mutex;
    std::map<Key, Pending> pending;
    std::map<quint64, std::set<Key>> heldBy;  // connection -> the scopes it holds numbers in
};

Table& table()
{
    static Table instance;
    return instance;
}

// The entry of a key, made when missing. (Not operator[]: in an unoptimised build it makes the
// library export std::piecewise_construct, which the export list cannot hide.)
template <typename Map, typename Key>
typename Map::mapped_type& entryOf(Map& map, const Key& key)
{
    auto it = map.find(key);
    if (it == map.end())
        it = map.insert(typename Map::value_type(key, typename Map::mapped_type())).first;
    return it->second;
}

void forgetHold(Table& t, const Key& key, quint64 connection)
{
    auto it = t.pending.find(key);
    if (it == t.pending.end())
        return;
    it->second.held.erase(connection);
    if (it->second.empty())
        t.pending.erase(it);
}

}  // namespace

void NumberReservations::begin(const QString& database, qint64 scope) noexcept
{
    Table& t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    ++entryOf(t.pending, Key{database, scope}).allocations;
}

void NumberReservations::end(const QString& database, qint64 scope) noexcept
{
    Table& t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.pending.find({database, scope});
    if (it == t.pending.end())
        return;
    if (--it->second.allocations == 0)
        it->second.released = kNone;
    if (it->second.empty())
        t.pending.erase(it);
}

qint64 NumberReservations::reserve(const QString& database, qint64 scope, qint64 largestStored, qint64 wanted,
                                   quint64 connection)
{
    Table& t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    Pending& entry = entryOf(t.pending, Key{database, scope});
    // Numbers held for host transactions at or below what is stored can no longer meet a new
    // one: every new number lies past the stored ones.
    for (auto it = entry.held.begin(); it != entry.held.end();) {
        if (it->second <= largestStored && it->first != connection) {
            entryOf(t.heldBy, it->first).erase(Key{database, scope});
            it = entry.held.erase(it);
        } else {
            ++it;
        }
    }
    const qint64 largest = std::max(largestStored, entry.largest());
    const qint64 number = largest >= wanted ? largest + 1 : wanted;
    entry.running.insert(number);
    return number;
}

void NumberReservations::release(const QString& database, qint64 scope, qint64 number) noexcept
{
    Table& t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.pending.find({database, scope});
    if (it == t.pending.end())
        return;
    Pending& entry = it->second;
    auto running = entry.running.find(number);
    if (running != entry.running.end())
        entry.running.erase(running);
    // Another allocation may have read the stored numbers before this one's row was there.
    if (entry.allocations > 1)
        entry.released = std::max(entry.released, number);
    if (entry.empty())
        t.pending.erase(it);
}

void NumberReservations::holdForHost(const QString& database, qint64 scope, qint64 number,
                                     quint64 connection) noexcept
{
    Table& t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    const Key key{database, scope};
    Pending& entry = entryOf(t.pending, key);
    auto running = entry.running.find(number);
    if (running != entry.running.end())
        entry.running.erase(running);
    const auto [held, added] = entry.held.insert(std::make_pair(connection, number));
    if (!added)
        held->second = std::max(held->second, number);
    std::set<Key>& scopes = entryOf(t.heldBy, connection);
    scopes.insert(key);
    if (scopes.size() > kHeldScopesPerConnection) {
        const Key oldest = *scopes.begin() == key ? *std::next(scopes.begin()) : *scopes.begin();
        scopes.erase(oldest);
        forgetHold(t, oldest, connection);
    }
}

void NumberReservations::releaseHeldBy(quint64 connection) noexcept
{
    Table& t = table();
    const std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.heldBy.find(connection);
    if (it == t.heldBy.end())
        return;
    for (const Key& key : it->second)
        forgetHold(t, key, connection);
    t.heldBy.erase(it);
}

Reservation::Reservation(const QString& database, qint64 scope, quint64 connection)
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
    : m_database(std::move(other.m_database)),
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

#include "OwnedConnection.h"

#include "DbAccess.h"
#include "HostBoundary.h"
#include "LogName.h"
#include "ONDFuncoes.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

// What a host holds as a connection the library opened. The header is a mark for whoever looks
// at the memory (a debugger, a core file); the library itself tells its handles by address.
struct SentinelaConexao {
    std::uint64_t magic = 0;
    std::thread::id owner;
    std::unique_ptr<Sentinela::LogConnection> connection;
};

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Owned::OwnedConnection)
};

}  // namespace

namespace Sentinela::Owned {

namespace {

constexpr std::uint64_t kOpen = 0x53454e54434f4e31ull;    // "SENTCON1"
constexpr std::uint64_t kClosed = 0x53454e54464543ull;    // "SENTFEC"
// A lock on SQLite is waited for as long as Qt's driver waits by default (the call's bound).
constexpr int kSqliteBusyMs = 5000;

struct Registry {
    std::mutex mutex;
    std::unordered_set<const SentinelaConexao*> all;  // every handle ever made, open or closed
    std::vector<SentinelaConexao*> closed;            // closed ones, handed out again first
};

// Made by the first SentinelaAbreConexao: a host that never calls it allocates nothing here, and
// a call with its QSqlDatabase only reads a null pointer.
std::atomic<Registry*> g_registry{nullptr};
std::mutex g_registryMade;

Registry& registry()
{
    if (Registry* made = g_registry.load(std::memory_order_acquire))
        return *made;
    const std::lock_guard<std::mutex> lock(g_registryMade);
    if (!g_registry.load(std::memory_order_relaxed))
        g_registry.store(new Registry, std::memory_order_release);
    return *g_registry.load(std::memory_order_relaxed);
}

Registry* registryIfMade()
{
    return g_registry.load(std::memory_order_acquire);
}

// When the library is unloaded (dlclose, or the process's end) with every handle closed, the
// handles and the registry go with it. A handle the host left open is left as it is, with its
// registry: its Qt connection may outlive Qt's own list of connections at the process's end.
struct ReleaseAtUnload {
    ~ReleaseAtUnload()
    {
        Registry* r = g_registry.load(std::memory_order_acquire);
        if (!r || r->closed.size() != r->all.size())
            return;
        for (SentinelaConexao* handle : r->closed)
            delete handle;
        delete r;
        g_registry.store(nullptr, std::memory_order_release);
    }
} g_releaseAtUnload;

[[noreturn]] void otherThread()
{
    throw Db::DbError(Texto::tr("A conexão aberta por SentinelaAbreConexao só pode ser usada na thread que a abriu"));
}

[[noreturn]] void closedHandle()
{
    throw Db::DbError(Texto::tr("A conexão já foi fechada (SentinelaFechaConexao): abra outra com SentinelaAbreConexao"));
}

// The handle's state under the registry's lock: true when open; throws for a closed one or one
// of another thread; false for an address that is no handle of the library's.
bool checked(Registry& r, const SentinelaConexao* handle)
{
    if (!r.all.count(handle))
        return false;
    if (handle->magic != kOpen)
        closedHandle();
    if (handle->owner != std::this_thread::get_id())
        otherThread();
    return true;
}

}  // namespace

SentinelaConexao* open(const QString& name, const std::optional<QString>& password)
{
    LogLocation location;
    try {
        location = parseLogName(name);
    } catch (const LogNameError& error) {
        throw Db::DbError(Texto::tr("Nome de log inválido: %1").arg(error.message()));
    }
    if (location.kind != LogDatabaseKind::SQLite) {
        if (password)
            location.password = *password;
        else if (!location.passwordInName)
            location.password = passwordFromEnvironment().value_or(QString());
    }
    auto connection = std::make_unique<LogConnection>(location, LogConnection::Access::ReadWrite,
                                                      QStringLiteral("sentinela-conexao-"), kSqliteBusyMs);
    connection->requireLogTables();

    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    SentinelaConexao* handle = nullptr;
    if (!r.closed.empty()) {
        handle = r.closed.back();
        r.closed.pop_back();
    } else {
        auto made = std::make_unique<SentinelaConexao>();
        r.all.insert(made.get());
        handle = made.release();
    }
    handle->owner = std::this_thread::get_id();
    handle->connection = std::move(connection);
    handle->magic = kOpen;
    return handle;
}

void close(SentinelaConexao* handle)
{
    if (!handle)
        return;
    Registry& r = registry();
    std::unique_ptr<LogConnection> connection;
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        if (!checked(r, handle))
            throw Db::DbError(Texto::tr("SentinelaFechaConexao recebeu uma conexão que não foi aberta por SentinelaAbreConexao"));
        handle->magic = kClosed;
        connection = std::move(handle->connection);
        r.closed.push_back(handle);
    }
    LiberaConexao(connection->db());
    connection.reset();  // closes it and removes it from Qt's list
}

QSqlDatabase* find(SentinelaConexao* handle)
{
    Registry* r = registryIfMade();
    if (!r)
        return nullptr;
    const std::lock_guard<std::mutex> lock(r->mutex);
    if (!checked(*r, handle))
        return nullptr;
    return &handle->connection->db();
}

}  // namespace Sentinela::Owned

namespace Sentinela::Boundary {

QSqlDatabase& connection(SentinelaConexao* conexao)
{
    if (!conexao)
        throw Db::DbError(Texto::tr("Conexão nula: o programa não passou a conexão com o banco de dados"));
    if (QSqlDatabase* owned = Owned::find(conexao))
        return *owned;
    return *reinterpret_cast<QSqlDatabase*>(conexao);
}

}  // namespace Sentinela::Boundary

// The exported window entry points: the menu entry, the live monitor, the search window and the
// application-server link of the search. The windows are a library of their own
// (libSentinelaJanelas.so.1), which a host that only records never loads: the first window call
// loads it from beside this library (in its folder "sentinela/", as installed, or in the same
// folder, as built) and every window call goes on there. When it cannot be loaded, each window
// call says why as the calling thread's last error (and returns null or 0 where it returns
// something), and tries again the next time.
//
// Built into a program with the windows linked in (SENTINELA_WINDOWS_LINKED), the calls go
// straight to them.

#include "sentinela.h"

#include "DbAccess.h"
#include "HostBoundary.h"
#include "WindowsInterface.h"

#include <QCoreApplication>
#include <QString>

#include <mutex>

#if !defined(SENTINELA_WINDOWS_LINKED)
#include <dlfcn.h>
#endif

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Windows::WindowEntryPoints)
};

}  // namespace

using namespace Sentinela;

namespace {

// A constant of the library, valid while it is loaded.
constexpr char16_t kMenuEntry[] = u"ONDMenu|Monitor Log de Execução";

#if defined(SENTINELA_WINDOWS_LINKED)

const SentinelaWindowsFunctions& windows()
{
    static const SentinelaWindowsFunctions* const linked = SentinelaJanelasFuncoes(kSentinelaWindowsInterface);
    return *linked;
}

const SentinelaWindowsFunctions* windowsIfLoaded()
{
    return &windows();
}

#else

std::mutex g_windowsMutex;
const SentinelaWindowsFunctions* g_windows = nullptr;

// This library's folder, with a trailing slash (empty when the loader does not say).
QString ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ONDMenu), &info) || !info.dli_fname)
        return {};
    const QString path = QString::fromLocal8Bit(info.dli_fname);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

const SentinelaWindowsFunctions& windows()
{
    const std::lock_guard<std::mutex> lock(g_windowsMutex);
    if (g_windows)
        return *g_windows;
    const QString folder = ownFolder();
    const QString name = QStringLiteral(SENTINELA_WINDOWS_LIBRARY);
    QStringList tried;
    for (const QString& path : {folder + QStringLiteral("sentinela/") + name, folder + name}) {
        void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            tried << QStringLiteral("%1 (%2)").arg(path, reason ? QString::fromLocal8Bit(reason) : QString());
            continue;
        }
        using Entry = const SentinelaWindowsFunctions* (*)(std::uint32_t);
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, SENTINELA_WINDOWS_ENTRY));
        const SentinelaWindowsFunctions* functions = entry ? entry(kSentinelaWindowsInterface) : nullptr;
        if (!functions) {
            dlclose(handle);
            tried << Texto::tr("%1 (não é a biblioteca das janelas desta versão da Sentinela)").arg(path);
            continue;
        }
        // Stays loaded until the process ends: windows, timers and Qt's widgets live in it.
        g_windows = functions;
        return *g_windows;
    }
    throw Db::DbError(Texto::tr("As janelas da Sentinela não puderam ser carregadas: %1")
                          .arg(tried.join(QStringLiteral("; "))));
}

const SentinelaWindowsFunctions* windowsIfLoaded()
{
    const std::lock_guard<std::mutex> lock(g_windowsMutex);
    return g_windows;
}

#endif

// The windows' last error, as this library's own.
void handOnError(const SentinelaWindowsFunctions& w)
{
    const SentinelaTexto error = w.ultimoErro();
    if (error && *error)
        Boundary::setLastError(QString::fromUtf16(error));
}

template <typename Result, typename Call>
Result relay(Result onError, Call&& call)
{
    return Boundary::guarded<Result>(onError, [&] {
        const SentinelaWindowsFunctions& w = windows();
        const Result result = call(w);
        handOnError(w);
        return result;
    });
}

template <typename Call>
void relay(Call&& call)
{
    relay(0, [&](const SentinelaWindowsFunctions& w) {
        call(w);
        return 0;
    });
}

}  // namespace

// Frees what the windows keep for a connection, when they are loaded (SentinelaLiberaConexao).
namespace Sentinela::Windows {
void releaseConnection(SentinelaConexao* conexao) noexcept
{
    if (const SentinelaWindowsFunctions* w = windowsIfLoaded())
        w->liberaConexao(conexao);
}
}  // namespace Sentinela::Windows

extern "C" {

SENTINELA_API void SENTINELA_CALL AbreConsulta(SentinelaConexao* Conexao, SentinelaTexto Modulo, SentinelaTexto Processos,
                                               SentinelaTexto Tecnologia, SentinelaRemoteServer* RemoteServer,
                                               SentinelaConexaoSC* ConexaoSC)
{
    relay([&](const SentinelaWindowsFunctions& w) {
        // A connection the library opened goes to the windows as its QSqlDatabase.
        QSqlDatabase* db = Conexao ? &Boundary::connection(Conexao) : nullptr;
        w.abreConsulta(reinterpret_cast<SentinelaConexao*>(db), Modulo, Processos, Tecnologia, RemoteServer, ConexaoSC);
    });
}

SENTINELA_API SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemoto(SentinelaTexto Host, int32_t Porta,
                                                                              SentinelaBool Tls, SentinelaTexto Usuario,
                                                                              SentinelaTexto Senha, int32_t TempoLimiteMs)
{
    return relay<SentinelaRemoteServer*>(nullptr, [&](const SentinelaWindowsFunctions& w) {
        return w.criaServidorRemoto(Host, Porta, Tls, Usuario, Senha, TempoLimiteMs);
    });
}

SENTINELA_API SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemotoEx(
    SentinelaTexto Host, int32_t Porta, SentinelaBool Tls, SentinelaTexto Usuario, SentinelaTexto Senha,
    int32_t TempoLimiteMs, SentinelaTexto AutoridadeCertificadora, uint32_t Opcoes)
{
    return relay<SentinelaRemoteServer*>(nullptr, [&](const SentinelaWindowsFunctions& w) {
        return w.criaServidorRemotoEx(Host, Porta, Tls, Usuario, Senha, TempoLimiteMs, AutoridadeCertificadora, Opcoes);
    });
}

SENTINELA_API SentinelaBool SENTINELA_CALL SentinelaDefineProxyServidorRemoto(SentinelaRemoteServer* RemoteServer,
                                                                             SentinelaTexto Proxy, SentinelaTexto Usuario,
                                                                             SentinelaTexto Senha)
{
    return relay<SentinelaBool>(0, [&](const SentinelaWindowsFunctions& w) {
        return w.defineProxyServidorRemoto(RemoteServer, Proxy, Usuario, Senha);
    });
}

SENTINELA_API void SENTINELA_CALL SentinelaLiberaServidorRemoto(SentinelaRemoteServer* RemoteServer)
{
    if (!RemoteServer) {
        Boundary::clearLastError();
        return;
    }
    relay([&](const SentinelaWindowsFunctions& w) { w.liberaServidorRemoto(RemoteServer); });
}

SENTINELA_API SentinelaConexaoSC* SENTINELA_CALL SentinelaCriaConexaoSC(SentinelaRemoteServer* RemoteServer)
{
    return relay<SentinelaConexaoSC*>(nullptr,
                                      [&](const SentinelaWindowsFunctions& w) { return w.criaConexaoSC(RemoteServer); });
}

SENTINELA_API void SENTINELA_CALL SentinelaLiberaConexaoSC(SentinelaConexaoSC* ConexaoSC)
{
    if (!ConexaoSC) {
        Boundary::clearLastError();
        return;
    }
    relay([&](const SentinelaWindowsFunctions& w) { w.liberaConexaoSC(ConexaoSC); });
}

SENTINELA_API SentinelaTexto SENTINELA_CALL ONDMenu(void)
{
    Boundary::clearLastError();
    return kMenuEntry;
}

SENTINELA_API void SENTINELA_CALL ONDAbreMenu(void)
{
    relay([](const SentinelaWindowsFunctions& w) { w.abreMenu(); });
}

}  // extern "C"

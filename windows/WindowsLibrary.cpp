// The windows' library (libSentinelaJanelas.so.1): the bodies of the window exports, which the
// recording core loads on the first window call (recording/WindowEntryPoints.cpp) and reaches
// through the one table this library exports (recording/WindowsInterface.h). Like the exports,
// they never let an exception out: its message becomes the calling thread's last error here,
// which the core hands on to the host.

#include "sentinela.h"

#include "ConsultaEntry.h"
#include "DbAccess.h"
#include "HostBoundary.h"
#include "WindowsInterface.h"
#include "MonitorEntry.h"
#include "RemoteServerHttp.h"
#include "HostLink.h"
#include "TransporteDataSnap.h"
#include "prxBrenta.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // Fixes the translation context for the free functions here, which have no class of their own
    // to take a tr() from.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Janelas)
};

}  // namespace

using namespace Sentinela;

// What the host holds as its remote-server link: the connection to the application server
// and the link over it, both of the thread that made them.
struct SentinelaRemoteServer {
    // The server is built over a reference to the connection, and members are destroyed in reverse
    // order; declared this way, the server goes first and never outlives what it refers to.
    std::unique_ptr<DataSnap::TDBXConnection> connection;
    std::unique_ptr<DataSnap::TCustomRemoteServer> server;
};

// The host's client proxy; the link it was made on must outlive it. It keeps the thread of
// its link for itself, so that it can be checked also after a host freed the link first.
struct SentinelaConexaoSC {
    // Set when the struct is made, which SentinelaCriaConexaoSC does only on the link's own
    // thread.
    DataSnap::OwnerThread thread;
    std::unique_ptr<DataSnap::TdmConexaoServerClient> proxy;
};

// The host's option bits are copied unchanged into the link's arguments, so the public constant
// and the internal one must have the same value.
static_assert(SENTINELA_PERMITE_SENHA_SEM_TLS == DataSnap::kLinkAllowsCredentialsWithoutTls);

namespace {

[[noreturn]] void otherThread(const QString& what)
{
    throw Db::DbError(Texto::tr("%1 só pode ser usada na thread que a criou").arg(what));
}

// Until release() the unique_ptr frees a half-built link if a constructor throws. After it the
// host owns the link and gives it back through SentinelaLiberaServidorRemoto.
SentinelaRemoteServer* makeLink(DataSnap::HostLinkArguments arguments)
{
    auto link = std::make_unique<SentinelaRemoteServer>();
    link->connection = std::make_unique<DataSnap::TDBXConnection>(DataSnap::hostLinkSettings(arguments));
    link->server = std::make_unique<DataSnap::TCustomRemoteServer>(*link->connection);
    return link.release();
}

// Shared by both creating functions. It leaves the certificate authority and the options at their
// defaults, which only the Ex form then fills in. Any value of Tls other than zero turns it on.
DataSnap::HostLinkArguments linkArguments(SentinelaTexto Host, int32_t Porta, SentinelaBool Tls, SentinelaTexto Usuario,
                                          SentinelaTexto Senha, int32_t TempoLimiteMs)
{
    DataSnap::HostLinkArguments arguments;
    arguments.host = Boundary::hostText(Host);
    arguments.port = Porta;
    arguments.tls = Tls != 0;
    arguments.userName = Boundary::hostText(Usuario);
    arguments.password = Boundary::hostText(Senha);
    arguments.timeoutMs = TempoLimiteMs;
    return arguments;
}

}  // namespace

namespace {

void SENTINELA_CALL AbreConsulta(SentinelaConexao* Conexao, SentinelaTexto Modulo, SentinelaTexto Processos,
                                               SentinelaTexto Tecnologia, SentinelaRemoteServer* RemoteServer,
                                               SentinelaConexaoSC* ConexaoSC)
{
    Boundary::guarded([&] {
        const QString tecnologia = Boundary::hostText(Tecnologia);
        Db::RemoteServer* remoteServer = RemoteServer ? RemoteServer->server.get() : nullptr;
        // Decides which of the two links is required: "DATASNAP", compared with its case, needs
        // the remote server, used on its own thread, and allows a null Conexao; any other text
        // needs Conexao.
        if (tecnologia == QLatin1String("DATASNAP")) {
            if (!remoteServer)
                throw Db::DbError(Texto::tr("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
            if (!RemoteServer->connection->onOwnerThread())
                otherThread(Texto::tr("A ligação com o servidor de aplicação"));
        } else if (!Conexao) {
            throw Db::DbError(Texto::tr("Conexão nula: o programa não passou a conexão com o banco de dados"));
        }
        // The host's connection handle is an opaque type that must really point to a QSqlDatabase;
        // the cast checks nothing.
        abreConsulta(reinterpret_cast<QSqlDatabase*>(Conexao), Boundary::hostText(Modulo), Boundary::hostText(Processos),
                     tecnologia, remoteServer, ConexaoSC ? ConexaoSC->proxy.get() : nullptr);
    });
}

SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemoto(SentinelaTexto Host, int32_t Porta,
                                                                              SentinelaBool Tls, SentinelaTexto Usuario,
                                                                              SentinelaTexto Senha, int32_t TempoLimiteMs)
{
    // The first argument is what the host gets when the body throws: a null link, with the reason
    // to be read through ultimoErro().
    return Boundary::guarded<SentinelaRemoteServer*>(nullptr, [&] {
        return makeLink(linkArguments(Host, Porta, Tls, Usuario, Senha, TempoLimiteMs));
    });
}

SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemotoEx(
    SentinelaTexto Host, int32_t Porta, SentinelaBool Tls, SentinelaTexto Usuario, SentinelaTexto Senha,
    int32_t TempoLimiteMs, SentinelaTexto AutoridadeCertificadora, uint32_t Opcoes)
{
    return Boundary::guarded<SentinelaRemoteServer*>(nullptr, [&] {
        DataSnap::HostLinkArguments arguments = linkArguments(Host, Porta, Tls, Usuario, Senha, TempoLimiteMs);
        arguments.certificateAuthority = Boundary::hostText(AutoridadeCertificadora);
        arguments.options = Opcoes;
        return makeLink(std::move(arguments));
    });
}

SentinelaBool SENTINELA_CALL SentinelaDefineProxyServidorRemoto(SentinelaRemoteServer* RemoteServer,
                                                                             SentinelaTexto Proxy, SentinelaTexto Usuario,
                                                                             SentinelaTexto Senha)
{
    return Boundary::guarded<SentinelaBool>(0, [&]() -> SentinelaBool {
        if (!RemoteServer)
            throw Db::DbError(Texto::tr("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
        if (!RemoteServer->connection->onOwnerThread())
            otherThread(Texto::tr("A ligação com o servidor de aplicação"));
        DataSnap::ProxySettings proxy;
        const QString url = Boundary::hostText(Proxy);
        proxy.mode = !Proxy ? DataSnap::ProxySettings::Mode::FromEnvironment
                     : url.trimmed().isEmpty() ? DataSnap::ProxySettings::Mode::None
                                               : DataSnap::ProxySettings::Mode::Explicit;
        proxy.url = url;
        // The password counts only together with a user name; with a null Usuario both stay unset,
        // whatever Senha holds.
        if (Usuario) {
            proxy.userName = Boundary::hostText(Usuario);
            proxy.password = Boundary::hostText(Senha);
        }
        RemoteServer->connection->setProxy(proxy);
        return 1;
    });
}

void SENTINELA_CALL SentinelaLiberaServidorRemoto(SentinelaRemoteServer* RemoteServer)
{
    Boundary::guarded([&] {
        // Another thread may free the link only once the owner thread has ended, when nobody is
        // left who could do it properly. The check comes before ownership is taken, so a refused
        // call leaves the link intact and still the host's. Null is accepted and does nothing.
        if (RemoteServer && !RemoteServer->connection->onOwnerThread() && !RemoteServer->connection->ownerThread().hasEnded())
            otherThread(Texto::tr("A ligação com o servidor de aplicação"));
        std::unique_ptr<SentinelaRemoteServer> owned(RemoteServer);
    });
}

SentinelaConexaoSC* SENTINELA_CALL SentinelaCriaConexaoSC(SentinelaRemoteServer* RemoteServer)
{
    return Boundary::guarded<SentinelaConexaoSC*>(nullptr, [&] {
        if (!RemoteServer)
            throw Db::DbError(Texto::tr("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
        if (!RemoteServer->connection->onOwnerThread())
            otherThread(Texto::tr("A ligação com o servidor de aplicação"));
        auto client = std::make_unique<SentinelaConexaoSC>();
        // The proxy receives a bare pointer to the link's connection and does not share its
        // ownership, hence the rule that the link must outlive it.
        client->proxy = std::make_unique<DataSnap::TdmConexaoServerClient>(RemoteServer->connection.get());
        return client.release();
    });
}

void SENTINELA_CALL SentinelaLiberaConexaoSC(SentinelaConexaoSC* ConexaoSC)
{
    Boundary::guarded([&] {
        // Asks the thread kept in the struct and not the one of the link, which the host may
        // already have freed.
        if (ConexaoSC && !ConexaoSC->thread.isCurrent() && !ConexaoSC->thread.hasEnded())
            otherThread(Texto::tr("A conexão com o servidor de aplicação (ConexaoSC)"));
        std::unique_ptr<SentinelaConexaoSC> owned(ConexaoSC);
    });
}

void SENTINELA_CALL ONDAbreMenu(void)
{
    Boundary::guarded([] { abreMonitor(); });
}

void SENTINELA_CALL liberaConexao(SentinelaConexao* Conexao)
{
    Boundary::guarded([&] {
        // Only the statements cached for this connection are released; the connection itself is
        // neither closed nor deleted here and stays the host's.
        if (Conexao)
            Db::releaseCachedStatements(*reinterpret_cast<QSqlDatabase*>(Conexao));
    });
}

SentinelaTexto SENTINELA_CALL ultimoErro(void)
{
    // Not wrapped in guarded() like the others, since it only reads the error kept for the calling
    // thread. The host must therefore ask on the same thread whose call failed.
    return Boundary::lastError();
}

// The table is filled by position, so the entries must follow the order of the struct's fields,
// with the interface version first. It has static storage, so the pointer handed out stays valid
// while the library is loaded.
constexpr SentinelaWindowsFunctions kFunctions{
    kSentinelaWindowsInterface, AbreConsulta,           ONDAbreMenu,
    SentinelaCriaServidorRemoto, SentinelaCriaServidorRemotoEx, SentinelaDefineProxyServidorRemoto,
    SentinelaLiberaServidorRemoto, SentinelaCriaConexaoSC, SentinelaLiberaConexaoSC,
    liberaConexao,              ultimoErro,
};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up by its plain text. The version must
// match exactly: a caller built for an older or a newer table gets null instead of functions at
// the wrong positions.
extern "C" SENTINELA_API const SentinelaWindowsFunctions* SentinelaJanelasFuncoes(std::uint32_t version)
{
    return version == kSentinelaWindowsInterface ? &kFunctions : nullptr;
}

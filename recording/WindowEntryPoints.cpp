// The exported window entry points: the menu entry, the live monitor and the search window.
// Like the recording exports, they never let an exception reach the host: its message becomes
// the calling thread's last error.

#include "sentinela.h"

#include "ConsultaEntry.h"
#include "HostBoundary.h"
#include "MonitorEntry.h"
#include "RemoteServerHttp.h"
#include "HostLink.h"
#include "TransporteDataSnap.h"
#include "prxBrenta.h"

#include <memory>

using namespace Sentinela;

// What the host holds as its remote-server link: the connection to the application server
// and the link over it, both of the thread that made them.
struct SentinelaRemoteServer {
    std::unique_ptr<DataSnap::TDBXConnection> connection;
    std::unique_ptr<DataSnap::TCustomRemoteServer> server;
};

// The host's client proxy; the link it was made on must outlive it. It keeps the thread of
// its link for itself, so that it can be checked also after a host freed the link first.
struct SentinelaConexaoSC {
    DataSnap::OwnerThread thread;
    std::unique_ptr<DataSnap::TdmConexaoServerClient> proxy;
};

static_assert(SENTINELA_PERMITE_SENHA_SEM_TLS == DataSnap::kLinkAllowsCredentialsWithoutTls);

namespace {

[[noreturn]] void otherThread(const char* what)
{
    throw Db::DbError(QStringLiteral("%1 só pode ser usada na thread que a criou").arg(QString::fromUtf8(what)));
}

SentinelaRemoteServer* makeLink(DataSnap::HostLinkArguments arguments)
{
    auto link = std::make_unique<SentinelaRemoteServer>();
    link->connection = std::make_unique<DataSnap::TDBXConnection>(DataSnap::hostLinkSettings(arguments));
    link->server = std::make_unique<DataSnap::TCustomRemoteServer>(*link->connection);
    return link.release();
}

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
// A constant of the library, valid while it is loaded.
constexpr char16_t kMenuEntry[] = u"ONDMenu|Monitor Log de Execução";
}  // namespace

extern "C" {

SENTINELA_API void SENTINELA_CALL AbreConsulta(SentinelaConexao* Conexao, SentinelaTexto Modulo, SentinelaTexto Processos,
                                               SentinelaTexto Tecnologia, SentinelaRemoteServer* RemoteServer,
                                               SentinelaConexaoSC* ConexaoSC)
{
    Boundary::guarded([&] {
        const QString tecnologia = Boundary::hostText(Tecnologia);
        Db::RemoteServer* remoteServer = RemoteServer ? RemoteServer->server.get() : nullptr;
        if (tecnologia == QLatin1String("DATASNAP")) {
            if (!remoteServer)
                throw Db::DbError(QStringLiteral("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
            if (!RemoteServer->connection->onOwnerThread())
                otherThread("A ligação com o servidor de aplicação");
        } else if (!Conexao) {
            Boundary::connection(Conexao);  // reports the missing connection
        }
        abreConsulta(reinterpret_cast<QSqlDatabase*>(Conexao), Boundary::hostText(Modulo), Boundary::hostText(Processos),
                     tecnologia, remoteServer, ConexaoSC ? ConexaoSC->proxy.get() : nullptr);
    });
}

SENTINELA_API SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemoto(SentinelaTexto Host, int32_t Porta,
                                                                              SentinelaBool Tls, SentinelaTexto Usuario,
                                                                              SentinelaTexto Senha, int32_t TempoLimiteMs)
{
    return Boundary::guarded<SentinelaRemoteServer*>(nullptr, [&] {
        return makeLink(linkArguments(Host, Porta, Tls, Usuario, Senha, TempoLimiteMs));
    });
}

SENTINELA_API SentinelaRemoteServer* SENTINELA_CALL SentinelaCriaServidorRemotoEx(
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

SENTINELA_API SentinelaBool SENTINELA_CALL SentinelaDefineProxyServidorRemoto(SentinelaRemoteServer* RemoteServer,
                                                                             SentinelaTexto Proxy, SentinelaTexto Usuario,
                                                                             SentinelaTexto Senha)
{
    return Boundary::guarded<SentinelaBool>(0, [&]() -> SentinelaBool {
        if (!RemoteServer)
            throw Db::DbError(QStringLiteral("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
        if (!RemoteServer->connection->onOwnerThread())
            otherThread("A ligação com o servidor de aplicação");
        DataSnap::ProxySettings proxy;
        const QString url = Boundary::hostText(Proxy);
        proxy.mode = !Proxy ? DataSnap::ProxySettings::Mode::FromEnvironment
                     : url.trimmed().isEmpty() ? DataSnap::ProxySettings::Mode::None
                                               : DataSnap::ProxySettings::Mode::Explicit;
        proxy.url = url;
        if (Usuario) {
            proxy.userName = Boundary::hostText(Usuario);
            proxy.password = Boundary::hostText(Senha);
        }
        RemoteServer->connection->setProxy(proxy);
        return 1;
    });
}

SENTINELA_API void SENTINELA_CALL SentinelaLiberaServidorRemoto(SentinelaRemoteServer* RemoteServer)
{
    Boundary::guarded([&] {
        if (RemoteServer && !RemoteServer->connection->onOwnerThread() && !RemoteServer->connection->ownerThread().hasEnded())
            otherThread("A ligação com o servidor de aplicação");
        std::unique_ptr<SentinelaRemoteServer> owned(RemoteServer);
    });
}

SENTINELA_API SentinelaConexaoSC* SENTINELA_CALL SentinelaCriaConexaoSC(SentinelaRemoteServer* RemoteServer)
{
    return Boundary::guarded<SentinelaConexaoSC*>(nullptr, [&] {
        if (!RemoteServer)
            throw Db::DbError(QStringLiteral("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
        if (!RemoteServer->connection->onOwnerThread())
            otherThread("A ligação com o servidor de aplicação");
        auto client = std::make_unique<SentinelaConexaoSC>();
        client->proxy = std::make_unique<DataSnap::TdmConexaoServerClient>(RemoteServer->connection.get());
        return client.release();
    });
}

SENTINELA_API void SENTINELA_CALL SentinelaLiberaConexaoSC(SentinelaConexaoSC* ConexaoSC)
{
    Boundary::guarded([&] {
        if (ConexaoSC && !ConexaoSC->thread.isCurrent() && !ConexaoSC->thread.hasEnded())
            otherThread("A conexão com o servidor de aplicação (ConexaoSC)");
        std::unique_ptr<SentinelaConexaoSC> owned(ConexaoSC);
    });
}

SENTINELA_API SentinelaTexto SENTINELA_CALL ONDMenu(void)
{
    Boundary::clearLastError();
    return kMenuEntry;
}

SENTINELA_API void SENTINELA_CALL ONDAbreMenu(void)
{
    Boundary::guarded([] { abreMonitor(); });
}

}  // extern "C"

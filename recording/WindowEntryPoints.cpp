// The exported window entry points: the menu entry, the live monitor and the search window.
// Like the recording exports, they never let an exception reach the host: its message becomes
// the calling thread's last error.

#include "sentinela.h"

#include "ConsultaEntry.h"
#include "HostBoundary.h"
#include "MonitorEntry.h"
#include "RemoteServerHttp.h"
#include "TransporteDataSnap.h"
#include "prxBrenta.h"

#include <limits>
#include <memory>

using namespace Sentinela;

// What the host holds as its remote-server link: the connection to the application server
// and the link over it.
struct SentinelaRemoteServer {
    std::unique_ptr<DataSnap::TDBXConnection> connection;
    std::unique_ptr<DataSnap::TCustomRemoteServer> server;
};

// The host's client proxy; the link it was made on must outlive it.
struct SentinelaConexaoSC {
    std::unique_ptr<DataSnap::TdmConexaoServerClient> proxy;
};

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
        if (Porta <= 0 || Porta > std::numeric_limits<quint16>::max())
            throw Db::DbError(QStringLiteral("Porta inválida do servidor de aplicação: %1").arg(Porta));
        DataSnap::ConnectionSettings settings;
        settings.host = Boundary::hostText(Host);
        if (settings.host.isEmpty())
            throw Db::DbError(QStringLiteral("Servidor de aplicação sem endereço"));
        settings.port = quint16(Porta);
        settings.useTls = Tls != 0;
        settings.userName = Boundary::hostText(Usuario);
        settings.password = Boundary::hostText(Senha);
        if (TempoLimiteMs > 0)
            settings.timeoutMs = TempoLimiteMs;
        auto link = std::make_unique<SentinelaRemoteServer>();
        link->connection = std::make_unique<DataSnap::TDBXConnection>(std::move(settings));
        link->server = std::make_unique<DataSnap::TCustomRemoteServer>(*link->connection);
        return link.release();
    });
}

SENTINELA_API void SENTINELA_CALL SentinelaLiberaServidorRemoto(SentinelaRemoteServer* RemoteServer)
{
    Boundary::guarded([&] { std::unique_ptr<SentinelaRemoteServer> owned(RemoteServer); });
}

SENTINELA_API SentinelaConexaoSC* SENTINELA_CALL SentinelaCriaConexaoSC(SentinelaRemoteServer* RemoteServer)
{
    return Boundary::guarded<SentinelaConexaoSC*>(nullptr, [&] {
        if (!RemoteServer)
            throw Db::DbError(QStringLiteral("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
        auto client = std::make_unique<SentinelaConexaoSC>();
        client->proxy = std::make_unique<DataSnap::TdmConexaoServerClient>(RemoteServer->connection.get());
        return client.release();
    });
}

SENTINELA_API void SENTINELA_CALL SentinelaLiberaConexaoSC(SentinelaConexaoSC* ConexaoSC)
{
    Boundary::guarded([&] { std::unique_ptr<SentinelaConexaoSC> owned(ConexaoSC); });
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

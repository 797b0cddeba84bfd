// The exported window entry points: the menu entry, the live monitor and the search window.
// Like the recording exports, they never let an exception reach the host: its message becomes
// the calling thread's last error.

#include "sentinela.h"

#include "ConsultaEntry.h"
#include "HostBoundary.h"
#include "MonitorEntry.h"

using namespace Sentinela;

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
        auto* remoteServer = reinterpret_cast<Db::RemoteServer*>(RemoteServer);
        if (tecnologia == QLatin1String("DATASNAP")) {
            if (!remoteServer)
                throw Db::DbError(QStringLiteral("Servidor remoto nulo: o programa não passou a ligação com o servidor de aplicação"));
        } else if (!Conexao) {
            Boundary::connection(Conexao);  // reports the missing connection
        }
        abreConsulta(reinterpret_cast<QSqlDatabase*>(Conexao), Boundary::hostText(Modulo), Boundary::hostText(Processos),
                     tecnologia, remoteServer, ConexaoSC);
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

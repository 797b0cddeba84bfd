#pragma once
// TCustomRemoteServer: the link through which client datasets reach the providers of the
// application server. A client dataset bound to it sends its command text and parameters to
// the provider it names (for example "dspAux") through the standard provider call
// AS_GetRecords of the server module, and receives the whole result as a data packet.
//
// Threads: used on the thread that made its TDBXConnection (TransporteDataSnap.h); a call from
// another thread fails with an error that says so.

#include "Provider.h"
#include "TransporteDataSnap.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Sentinela::DataSnap {

class TCustomRemoteServer : public Db::RemoteServer {
public:
    // The connection is not owned and must outlive the link.
    explicit TCustomRemoteServer(TDBXConnection& connection,
                                 QString serverClassName = QStringLiteral("TdmConexaoServer"));
    ~TCustomRemoteServer() override;
    TCustomRemoteServer(const TCustomRemoteServer&) = delete;
    TCustomRemoteServer& operator=(const TCustomRemoteServer&) = delete;

    const QString& serverClassName() const noexcept { return m_serverClassName; }
    TDBXConnection& connection() const noexcept { return m_connection; }

    // All rows of the command text run on the named provider. The packet is decoded within the
    // call's time limit and the connection's caps on rows, values and memory. Throws
    // ServerMethodError with the server's message, TransportError for anything wrong on the way
    // (a packet beyond a cap or its time among them).
    Db::DataPacket runProviderCommand(const QString& providerName, const QString& commandText,
                                      const QList<Db::CommandParam>& params) override;
    // The names of the server module's providers (AS_GetProviderNames, a list separated by
    // commas), without the blanks around them; blank entries are dropped.
    QStringList providerNames();

private:
    TDBXCommand& command(std::unique_ptr<TDBXCommand>& slot, const char* method,
                         std::initializer_list<std::pair<ParamKind, ParamDirection>> parameters);

    TDBXConnection& m_connection;
    QString m_serverClassName;
    std::unique_ptr<TDBXCommand> m_getRecords;
    std::unique_ptr<TDBXCommand> m_getProviderNames;
};

// The option bits of AS_GetRecords: field descriptions with the rows, from the first row.
inline constexpr qint32 kGetRecordsMetaData = 1;
inline constexpr qint32 kGetRecordsReset = 2;

}  // namespace Sentinela::DataSnap

#include "RemoteServerHttp.h"

#include <QCoreApplication>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::RemoteServerHttp)
};

}  // namespace

namespace Sentinela::DataSnap {

TCustomRemoteServer::TCustomRemoteServer(TDBXConnection& connection, QString serverClassName)
    : m_connection(connection), m_serverClassName(std::move(serverClassName))
{
}

TCustomRemoteServer::~TCustomRemoteServer() = default;

TDBXCommand& TCustomRemoteServer::command(std::unique_ptr<TDBXCommand>& slot, const char* method,
                                          std::initializer_list<std::pair<ParamKind, ParamDirection>> parameters)
{
    m_connection.requireOwnerThread();
    if (!slot) {
        std::unique_ptr<TDBXCommand> created = m_connection.createCommand();
        created->setCommandType(QString::fromLatin1(kDSServerMethod));
        created->setText(m_serverClassName + QLatin1Char('.') + QString::fromLatin1(method));
        for (const auto& [kind, direction] : parameters)
            created->addParameter(kind, direction);
        created->prepare();
        slot = std::move(created);
    }
    return *slot;
}

Db::DataPacket TCustomRemoteServer::runProviderCommand(const QString& providerName, const QString& commandText,
                                                       const QList<Db::CommandParam>& params)
{
    using K = ParamKind;
    using D = ParamDirection;
    TDBXCommand& getRecords = command(m_getRecords, "AS_GetRecords",
                                      {{K::Text, D::In},
                                       {K::Int32, D::In},
                                       {K::Int32, D::Out},
                                       {K::Int32, D::In},
                                       {K::Text, D::In},
                                       {K::StreamValue, D::InOut},
                                       {K::StreamValue, D::InOut},
                                       {K::Variant, D::Result}});
    getRecords.parameter(0).setWideString(providerName);
    getRecords.parameter(1).setInt32(-1);  // every row
    getRecords.parameter(3).setInt32(kGetRecordsMetaData | kGetRecordsReset);
    getRecords.parameter(4).setWideString(commandText);
    getRecords.parameter(5).setStream(params.isEmpty() ? TDBXStreamValue() : TDBXStreamValue(paramsToBytes(params)));
    getRecords.parameter(6).setStream(TDBXStreamValue());
    getRecords.execute();

    const QVariant data = getRecords.parameter(7).getVariant();
    if (data.typeId() != QMetaType::QByteArray)
        throw TransportError(Texto::tr("O provedor '%1' do servidor de aplicação não devolveu um pacote de dados")
                                 .arg(providerName));
    const ConnectionSettings& settings = m_connection.settings();
    PacketLimits limits;
    limits.maxRows = settings.maxPacketRows;
    limits.maxCells = settings.maxPacketCells;
    limits.maxBytes = settings.maxPacketBytes;
    limits.deadline = getRecords.deadline();
    return dataPacketFromBytes(data.toByteArray(), limits);
}

QStringList TCustomRemoteServer::providerNames()
{
    TDBXCommand& names =
        command(m_getProviderNames, "AS_GetProviderNames", {{ParamKind::Text, ParamDirection::Result}});
    names.execute();
    QStringList list;
    for (const QString& entry : names.parameter(0).getWideString().split(QLatin1Char(','))) {
        const QString name = entry.trimmed();
        if (!name.isEmpty())
            list.append(name);
    }
    return list;
}

}  // namespace Sentinela::DataSnap

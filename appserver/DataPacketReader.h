#pragma once
// Decodes the JSON of a data packet ({"fields":[...],"rows":[[...],...]}) from the bytes an
// application server sent, without building a document of it first: one pass checks the syntax,
// counts the rows and values and estimates the memory they will take, refusing the packet as
// soon as it passes a cap; a second pass decodes the values straight into the cells. Both passes
// watch the deadline. Any thread; no state.

#include "Provider.h"
#include "TransporteJson.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QList>
#include <QMetaType>

namespace Sentinela::DataSnap {

// Throws TransportError for a packet that is not of that form, passes a cap or its deadline, or
// holds a value that does not fit its field's value type exactly.
Db::DataPacket decodeDataPacket(QByteArrayView json, const PacketLimits& limits);

// Reads a packet's field list into packet.fields (name, type, size) and, per field, the type
// of the values its cells carry into valueTypes. Throws TransportError for a field without a
// name, a type or a size. Both decoders of packets share it.
void readPacketFields(const QJsonArray& fields, Db::DataPacket& packet, QList<QMetaType>& valueTypes);

}  // namespace Sentinela::DataSnap

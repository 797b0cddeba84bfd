#pragma once
// The JSON forms of values that travel in server-method calls to the application server:
// variants (tagged where JSON has no form of their own), objects (through a marshaller that
// writes the type name, an id and the fields of a QObject) and data packets (fields with
// name, type and size, then the rows).

#include "DbAccess.h"
#include "Provider.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaProperty>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace Sentinela::DataSnap {

// A failure of the link to the application server: the network, the HTTP answer, or an
// answer whose content does not fit the call. The message tells which.
class TransportError : public Db::DbError {
public:
    using Db::DbError::DbError;
};

// A failure the application server reported for a call: the message is the server's own
// text, unchanged.
class ServerMethodError : public Db::DbError {
public:
    using Db::DbError::DbError;
};

// An operation that cannot be done on the object in its state (a missing connection, a
// command of another type, a parameter of another kind).
class InvalidOperationError : public Db::DbError {
public:
    using Db::DbError::DbError;
};

// --- Variants -------------------------------------------------------------------------------
// null, Boolean, numbers and texts as themselves; a non-finite double as {"double":"NaN"};
// bytes as {"bytes":"<Base64>"}; date-times, dates and times as {"datetime"|"date"|"time":
// "<ISO 8601>"}; lists as arrays; maps as {"map":{...}}. Other types throw TransportError.
QJsonValue variantToJson(const QVariant& value);
// The reverse; a form it does not know throws TransportError.
QVariant variantFromJson(const QJsonValue& json);

// The value as the given type when it holds exactly the same value there (an integer within
// the type's range, an integral double as an integer, an integer a double holds exactly, a list
// of texts as a text list); null, or an empty target type, gives the value unchanged. No value
// when it would change on the way (9999999999 as int, 2.75 as int, 7 as Boolean, 5 as text).
std::optional<QVariant> exactValue(const QVariant& value, QMetaType target);

// --- Data packets ---------------------------------------------------------------------------
// {"fields":[{"name":"PROCESSO","type":"qlonglong","size":-1},...],"rows":[[...],...]}
QJsonObject dataPacketToJson(const Db::DataPacket& packet);
// Throws TransportError when the packet is malformed (no field list, a row of another width) or
// a value does not fit the type of its field's values exactly.
Db::DataPacket dataPacketFromJson(const QJsonValue& json);
QByteArray dataPacketToBytes(const Db::DataPacket& packet);

// What one data packet may decode to, and until when. Without caps a short answer of many tiny
// rows would take tens of times its size in memory and seconds of the caller's thread.
struct PacketLimits {
    qint64 maxRows = 2'000'000;
    qint64 maxCells = 5'000'000;
    qint64 maxBytes = qint64(512) * 1024 * 1024;  // the memory its values take, estimated
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
};
// Decodes the bytes of a packet without a document of them in between. Throws TransportError as
// dataPacketFromJson does, and for a packet beyond a cap of the limits or past their deadline
// (before room is made for its cells).
Db::DataPacket dataPacketFromBytes(const QByteArray& bytes, const PacketLimits& limits = {});

// The named parameters of a provider command: [{"name":"PROCESSO","value":57},...]
QByteArray paramsToBytes(const QList<Db::CommandParam>& params);
QList<Db::CommandParam> paramsFromBytes(const QByteArray& bytes);

// --- Objects --------------------------------------------------------------------------------
// An object with no class of its own on this side: it keeps the type name it came with and
// carries its fields as dynamic properties.
class TJSONObjeto : public QObject {
    Q_OBJECT
public:
    explicit TJSONObjeto(const QString& typeName, QObject* parent = nullptr);
    const QString& typeName() const noexcept { return m_typeName; }

private:
    QString m_typeName;
};

// Serialises a QObject: {"type":"<class>","id":1,"fields":{"objectName":"...",...}}. The
// fields are the object's stored, writable properties and its dynamic properties, each in the
// form of variantToJson or, for the types a sender carries besides:
// - an enumeration as its key ("PreciseTimer"), flags as their keys joined by "|"
//   ("AlignRight|AlignBottom"), an enumeration Qt does not know by name as its number;
// - QSize, QSizeF {"width","height"}; QPoint, QPointF {"x","y"}; QRect, QRectF
//   {"x","y","width","height"}; QLine, QLineF {"x1","y1","x2","y2"};
// - QLocale as its name ("pt_BR"); any type Qt turns into a text (QUrl, QUuid, QFont, QColor,
//   QKeySequence, ...) as that text; sequences (QList<int>, ...) as arrays; associative
//   containers with text keys as objects;
// - a property holding another object serialised in place, or as {"ref":<id>} when that
//   object was already written.
// A property whose value has none of these forms (QPalette, QIcon, QPixmap, QImage, QBrush,
// QPen, QCursor, QRegion, QSizePolicy, QTransform, pointers to anything but a QObject, gadgets
// of the program's own) is left out: the server has no use for it. skippedFields() names the
// properties left out of the last object.
class TJSONMarshal {
public:
    QJsonValue marshal(const QObject* object);
    const QStringList& skippedFields() const noexcept { return m_skipped; }

private:
    QJsonValue marshalObject(const QObject& object, int depth);
    std::optional<QJsonValue> marshalValue(const QVariant& value, const QMetaProperty* property, int depth);
    QHash<const QObject*, int> m_ids;
    QStringList m_skipped;
};

// Turns that JSON back into an object: a class registered under its type name (see
// registerType), otherwise a TJSONObjeto. null gives no object. A field of a registered class
// takes the forms above by its property's type (an enumeration from its key, flags from their
// keys, a QSize from its members, a QFont from its text, ...); a field of a TJSONObjeto keeps a
// plain JSON object as a QVariantMap. Throws TransportError when the JSON is not of that form
// or a field does not fit its property exactly.
class TJSONUnMarshal {
public:
    using Factory = std::function<std::unique_ptr<QObject>()>;
    // Process-wide; register types before calls are made.
    static void registerType(const QString& typeName, Factory factory);
    template <typename T>
    static void registerType()
    {
        registerType(QString::fromLatin1(T::staticMetaObject.className()), [] { return std::make_unique<T>(); });
    }

    std::unique_ptr<QObject> unmarshal(const QJsonValue& json);

private:
    // Nested objects become children of the top object, so that they go with it.
    std::unique_ptr<QObject> unmarshalObject(const QJsonObject& json, QObject* top, int depth);
    QVariant unmarshalValue(const QJsonValue& json, QObject* top, int depth);
    std::optional<QVariant> propertyValue(const QJsonValue& json, const QMetaProperty& property, QObject* top, int depth);
    QHash<int, QObject*> m_byId;
};

}  // namespace Sentinela::DataSnap

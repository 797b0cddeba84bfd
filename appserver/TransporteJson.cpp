/*
 * Turns variants, data packets, parameter lists and QObject trees into JSON and back, throwing
 * TransportError for a form it cannot read or write. variantToJsonAt and variantFromJsonAt are the
 * base: plain JSON where the type survives it, a one-member tagged object where it would not;
 * packets, parameters and objects build on them. On the way in, exactValue brings a decoded value
 * to the declared type of a column or property, or yields nothing, which its callers report as an
 * error. TJSONMarshal numbers objects as it meets them and TJSONUnMarshal resolves those numbers,
 * so a "ref" has to come after the start of the object it names. Each keeps its ids in members
 * that a new marshal() or unmarshal() clears, while the factory registry is shared under a mutex.
 */
#include "TransporteJson.h"

#include "DataPacketReader.h"
#include "JsonEstrito.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLine>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPoint>
#include <QRect>
#include <QSequentialIterable>
#include <QSize>
#include <QMutex>
#include <QTime>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::TransporteJson)
};

}  // namespace

namespace Sentinela::DataSnap {

namespace {

// Bounds the recursion in both directions: depth 64 is still accepted, 65 is refused, so deep
// nesting ends in an error and not in a stack overflow.
constexpr int kMaxDepth = 64;

// Does not return: callers end a branch, or a whole function, with it and give no value
// afterwards.
[[noreturn]] void invalid(const QString& what)
{
    throw TransportError(Texto::tr("Valor inválido na chamada ao servidor de aplicação: %1").arg(what));
}

// A tagged form: an object with exactly one member.
bool taggedOne(const QJsonObject& object, QString& tag, QJsonValue& value)
{
    // With exactly one member, begin() below is valid and names the whole content; an empty object
    // or one of two members is no tagged form.
    if (object.size() != 1)
        return false;
    tag = object.begin().key();
    value = object.begin().value();
    return true;
}

// These tags have to match the ones variantFromJsonAt reads. unmarshalValue asks here whether a
// one-member object is a variant form: a tag missing from this list would turn the value into a
// map of one entry, and one known only here would be refused later.
bool isVariantTag(const QString& tag)
{
    static const QStringList tags{QStringLiteral("double"), QStringLiteral("bytes"), QStringLiteral("datetime"),
                                  QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("map")};
    return tags.contains(tag);
}

// Base64 decoded a slice at a time, so that a large text is not copied whole to Latin-1 first.
// Only the last slice may end with padding: the text decodes exactly as it would whole.
QByteArray base64Decode(QStringView text, const QString& what)
{
    // Four Base64 characters carry three whole bytes, so no bits are left over between slices:
    // each full slice decodes on its own to 3 MiB.
    constexpr qsizetype kSlice = 4 * 1024 * 1024;  // characters, a multiple of 4
    QByteArray decoded;
    decoded.reserve(text.size() / 4 * 3);
    // The start == 0 term lets an empty text through once, giving empty bytes. A text of 10 Mi
    // characters is cut at 0, 4 Mi and 8 Mi, and the third slice is the last.
    for (qsizetype start = 0; start < text.size() || start == 0; start += kSlice) {
        const QStringView slice = text.mid(start, kSlice);
        const bool last = start + kSlice >= text.size();
        // Such a slice would decode without error on its own, so padding in the middle of the text
        // has to be caught here.
        if (!last && slice.endsWith(QLatin1Char('=')))
            invalid(Texto::tr("%1 não é Base64").arg(what));
        const auto part = QByteArray::fromBase64Encoding(slice.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!part)
            invalid(Texto::tr("%1 não é Base64").arg(what));
        decoded += part.decoded;
        if (last)
            break;
    }
    return decoded;
}

// Decodes one value and its children at depth + 1. A shape that matches no case breaks out of the
// switch to the refusal at the end, so an unknown tag, a second member or a date that does not
// parse is an error, not a null.
QVariant variantFromJsonAt(const QJsonValue& json, int depth)
{
    if (depth > kMaxDepth)
        invalid(Texto::tr("valor aninhado demais"));
    switch (json.type()) {
    case QJsonValue::Null:
        return {};
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        // Integers keep their exact value; anything with a fraction or an exponent is a double.
        const QVariant number = json.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number;
        return json.toDouble();
    }
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : json.toArray())
            list.append(variantFromJsonAt(item, depth + 1));
        return list;
    }
    case QJsonValue::Object: {
        QString tag;
        QJsonValue value;
        if (!taggedOne(json.toObject(), tag, value))
            break;
        // The tag marks a whole number as a double: {"double":2} gives 2.0, where a bare 2 gives
        // the integer 2.
        if (tag == QLatin1String("double") && value.isDouble()) {
            return value.toDouble();
        } else if (tag == QLatin1String("double") && value.isString()) {
            const QString text = value.toString();
            // Just these three spellings are read; another text under "double" falls through to
            // the refusal.
            if (text == QLatin1String("NaN"))
                return std::nan("");
            if (text == QLatin1String("Infinity"))
                return HUGE_VAL;
            if (text == QLatin1String("-Infinity"))
                return -HUGE_VAL;
        } else if (tag == QLatin1String("bytes") && value.isString()) {
            return base64Decode(value.toString(), QStringLiteral("bytes"));
        } else if (tag == QLatin1String("datetime") && value.isString()) {
            // A text with neither "Z" nor an offset is read as local time.
            const QDateTime dt = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
            if (dt.isValid())
                return dt;
        } else if (tag == QLatin1String("date") && value.isString()) {
            const QDate d = QDate::fromString(value.toString(), Qt::ISODate);
            if (d.isValid())
                return d;
        } else if (tag == QLatin1String("time") && value.isString()) {
            const QTime t = QTime::fromString(value.toString(), Qt::ISODateWithMs);
            if (t.isValid())
                return t;
        } else if (tag == QLatin1String("map") && value.isObject()) {
            // The members are decoded as variants in their turn, so tagged values inside a map get
            // their types back as well.
            QVariantMap map;
            const QJsonObject members = value.toObject();
            for (auto it = members.begin(); it != members.end(); ++it)
                map.insert(it.key(), variantFromJsonAt(it.value(), depth + 1));
            return map;
        }
        break;
    }
    case QJsonValue::Undefined:
        break;
    }
    invalid(Texto::tr("forma de variante desconhecida"));
}

// The inverse of variantFromJsonAt. A type with no case here throws, and marshalValue relies on
// that to go on to its other forms.
QJsonValue variantToJsonAt(const QVariant& value, int depth)
{
    if (depth > kMaxDepth)
        invalid(Texto::tr("valor aninhado demais"));
    // A typed null loses its type: a null int and an invalid variant both travel as null and come
    // back as an invalid variant.
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qulonglong n = value.toULongLong(&ok);
        // QJsonValue holds integers as signed 64-bit, so 9223372036854775807 is the largest that
        // goes; one more would turn negative in the cast below.
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            invalid(Texto::tr("inteiro sem sinal grande demais"));
        return QJsonValue(qint64(n));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // JSON has no number for NaN or the infinities, so they travel as texts under the "double"
        // tag.
        if (std::isnan(d))
            return QJsonObject{{QStringLiteral("double"), QStringLiteral("NaN")}};
        if (std::isinf(d))
            return QJsonObject{{QStringLiteral("double"), d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity")}};
        // So 2.0 goes as {"double":2} and 2.5 as a plain 2.5.
        if (d == std::trunc(d))  // would read back as an integer
            return QJsonObject{{QStringLiteral("double"), d}};
        return d;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QChar:
        // Comes back as a QString of one character, since a text has no mark that it was a QChar.
        return QString(value.toChar());
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("bytes"), QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        // A local time is written without an offset, so the reader takes it in its own time zone;
        // a UTC time carries "Z".
        return QJsonObject{{QStringLiteral("datetime"), value.toDateTime().toString(Qt::ISODateWithMs)}};
    case QMetaType::QDate:
        return QJsonObject{{QStringLiteral("date"), value.toDate().toString(Qt::ISODate)}};
    case QMetaType::QTime:
        return QJsonObject{{QStringLiteral("time"), value.toTime().toString(Qt::ISODateWithMs)}};
    // Both lists become a plain array and are read back as a QVariantList; exactValue makes a
    // QStringList of it again when the target asks for one.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value.toList())
            array.append(variantToJsonAt(item, depth + 1));
        return array;
    }
    // The wrapper keeps a map's own keys apart from the tags: a map with the single key "date"
    // goes as {"map":{"date":...}}, and without it would be read as a date.
    case QMetaType::QVariantMap: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            members.insert(it.key(), variantToJsonAt(it.value(), depth + 1));
        return QJsonObject{{QStringLiteral("map"), members}};
    }
    default:
        break;
    }
    invalid(Texto::tr("tipo %1 sem forma JSON").arg(QString::fromLatin1(value.metaType().name())));
}

// The largest integer a double holds exactly, and every integer below it.
constexpr qint64 kExactDoubleInteger = qint64(1) << 53;

template <typename T>
bool fitsInteger(qint64 n)
{
    // The lower bound refuses negatives for unsigned types, whose minimum is 0. The first half of
    // the upper test covers types reaching at least as far as qint64: the maximum of a 64-bit
    // unsigned type would become -1 in the cast, while every qint64 from 0 up fits it anyway. For
    // uchar, 255 passes and 256 does not.
    return n >= qint64(std::numeric_limits<T>::min())
           && (std::numeric_limits<T>::max() >= std::numeric_limits<qint64>::max() || n <= qint64(std::numeric_limits<T>::max()));
}

// An integral value held in a decoded number, when it has one exactly.
std::optional<qint64> exactInteger(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // 3.0 gives 3 and 3.5 gives nothing. Beyond 2^53 neighbouring integers share one double,
        // so the integer meant can no longer be told. The finite test has to hold before the cast,
        // which is undefined for NaN and infinities.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= double(kExactDoubleInteger))
            return qint64(d);
    }
    return std::nullopt;
}

// Parses a whole text or throws, with "what" naming it in the message. The strict check comes
// first because a parsed QJsonDocument no longer shows, for one, that a key came twice.
QJsonDocument parseDocument(const QByteArray& bytes, const QString& what)
{
    if (const std::optional<JsonFault> fault = strictJsonFault(bytes))
        invalid(QStringLiteral("%1: %2").arg(what, fault->message()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        invalid(Texto::tr("%1 não é JSON (%2)").arg(what, error.errorString()));
    return doc;
}

}  // namespace

// Brings a decoded value to a target type without rounding, wrapping or parsing texts as numbers.
// An empty optional means there is no exact form; an optional holding a null variant is a
// successful null, so callers who cannot take a null must test for it themselves.
std::optional<QVariant> exactValue(const QVariant& value, QMetaType target)
{
    // Nulls pass unchanged whatever the target, and a target without a type takes the value as it
    // was decoded.
    if (!value.isValid() || value.isNull() || !target.isValid() || value.metaType() == target)
        return value;
    // Shared by the integer targets: first an exact qint64, then the range of the target, then the
    // conversion. The range has to be tested beforehand because convert() may narrow: 300 for a
    // uchar must be refused, not become 44.
    const auto integer = [&]() -> std::optional<QVariant> {
        const std::optional<qint64> n = exactInteger(value);
        if (!n)
            return std::nullopt;
        bool fits = false;
        switch (target.id()) {
        case QMetaType::Int: fits = fitsInteger<int>(*n); break;
        case QMetaType::UInt: fits = fitsInteger<uint>(*n); break;
        case QMetaType::Short: fits = fitsInteger<short>(*n); break;
        case QMetaType::UShort: fits = fitsInteger<ushort>(*n); break;
        case QMetaType::Char: fits = fitsInteger<char>(*n); break;
        case QMetaType::SChar: fits = fitsInteger<signed char>(*n); break;
        case QMetaType::UChar: fits = fitsInteger<uchar>(*n); break;
        case QMetaType::Long: fits = fitsInteger<long>(*n); break;
        case QMetaType::ULong: fits = fitsInteger<ulong>(*n); break;
        case QMetaType::LongLong: fits = true; break;
        // The source is a qint64, so only a negative number can miss the range.
        case QMetaType::ULongLong: fits = *n >= 0; break;
        default: break;
        }
        if (!fits)
            return std::nullopt;
        QVariant converted(*n);
        if (!converted.convert(target))
            return std::nullopt;
        return converted;
    };
    switch (target.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return integer();
    // A value that is already a double has returned above, so what can still convert here is an
    // integer.
    case QMetaType::Double:
        if (value.typeId() == QMetaType::LongLong) {
            const qint64 n = value.toLongLong();
            // 9007199254740992 passes. 9007199254740993 would round to its neighbour, so
            // everything past the bound is refused, even integers such as 2^53 + 2 that do have a
            // double.
            if (n < -kExactDoubleInteger || n > kExactDoubleInteger)
                return std::nullopt;
            return QVariant(double(n));
        }
        return std::nullopt;
    // Goes through double first, so integers and doubles follow one rule.
    case QMetaType::Float: {
        const std::optional<QVariant> wide = exactValue(value, QMetaType::fromType<double>());
        if (!wide)
            return std::nullopt;
        const double d = wide->toDouble();
        const float f = float(d);
        // The value must survive the way to float and back. A float 0.1f was sent as its longer
        // double and returns exactly, whereas the double 0.1 is refused. NaN differs from itself,
        // so non-finite values are kept out of the comparison.
        if (std::isfinite(d) && double(f) != d)
            return std::nullopt;
        return QVariant(f);
    }
    case QMetaType::QStringList: {
        if (value.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QStringList texts;
        for (const QVariant& item : value.toList()) {
            // One item that is no text refuses the whole list: ["a", 1] and ["a", null] both fail.
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            texts.append(item.toString());
        }
        return QVariant(texts);
    }
    default:
        break;
    }
    // A list into a sequence of the program's own (QList<int>, ...): item by item, each exactly.
    if (value.typeId() == QMetaType::QVariantList && target.id() >= QMetaType::User
        && QMetaType::canView(target, QMetaType::fromType<QSequentialIterable>())) {
        // The container starts empty, and the sequence below is a view onto its storage:
        // addValue() fills this variant itself, so it must outlive the view.
        QVariant converted(target);
        QSequentialIterable sequence;
        if (!QMetaType::view(target, converted.data(), QMetaType::fromType<QSequentialIterable>(), &sequence)
            || !sequence.metaContainer().canAddValue())
            return std::nullopt;
        const QMetaType itemType = sequence.metaContainer().valueMetaType();
        for (const QVariant& item : value.toList()) {
            // The recursion lets lists of lists through, each level under the same exact rules.
            const std::optional<QVariant> exact = exactValue(item, itemType);
            // exactValue passes a null item through unchanged, and its type is then not the item
            // type: [1, null] for a QList<int> is refused here and not stored as 0.
            if (!exact || exact->metaType() != itemType)
                return std::nullopt;
            sequence.addValue(*exact);
        }
        return converted;
    }
    // Texts, Booleans, bytes, dates and times, lists and maps: only as themselves.
    return std::nullopt;
}

// A short form of a value for error messages: at most 40 characters of a text, or 60 bytes of
// compact JSON.
QString valueText(const QJsonValue& json)
{
    if (json.isString())
        return QLatin1Char('"') + json.toString().left(40) + QLatin1Char('"');
    // A QJsonDocument holds just an object or an array, so a scalar is wrapped in an array and the
    // brackets are cut off again: 12 becomes [12], then 12.
    const QByteArray compact = json.isObject()   ? QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact)
                               : json.isArray() ? QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return QString::fromUtf8(compact.left(60));
}

QJsonValue variantToJson(const QVariant& value)
{
    return variantToJsonAt(value, 0);
}

// The type follows the JSON and not what was sent: an int 5 comes back as a qlonglong. Callers
// with a declared type pass the result on to exactValue.
QVariant variantFromJson(const QJsonValue& json)
{
    return variantFromJsonAt(json, 0);
}

// --- Data packets ---------------------------------------------------------------------------

QJsonObject dataPacketToJson(const Db::DataPacket& packet)
{
    // The cells lie row after row in one flat list: with a width of 2, the cells a b c d are the
    // rows [a, b] and [c, d].
    QJsonArray fields;
    const qsizetype width = packet.fields.size();
    for (qsizetype column = 0; column < width; ++column) {
        const Db::FieldDef& field = packet.fields.at(column);
        // An unknown type is written as an empty name.
        const char* typeName = field.type == QMetaType::UnknownType ? "" : QMetaType(field.type).name();
        QJsonObject description{{QStringLiteral("name"), field.name},
                                {QStringLiteral("type"), QString::fromLatin1(typeName ? typeName : "")},
                                {QStringLiteral("size"), field.size}};
        // The drivers do not always read a column in its declared type (SQLite reads a
        // NUMERIC column as integers): the type of the values themselves goes along when all
        // of a column's values share it, so that they come back as they were read.
        QMetaType valueType;
        bool uniform = true;
        // Walks down one column by stepping a whole row: column 1 of 3 looks at cells 1, 4, 7 and
        // so on, and stops at the first value of another type.
        for (qsizetype cell = column; uniform && width > 0 && cell < packet.cells.size(); cell += width) {
            const QVariant& value = packet.cells.at(cell);
            // Nulls say nothing about the type, so they do not spoil a uniform column.
            if (value.isNull())
                continue;
            if (!valueType.isValid())
                valueType = value.metaType();
            uniform = value.metaType() == valueType;
        }
        // A column of nothing but nulls leaves valueType invalid, and the member is then left out.
        if (uniform && valueType.isValid())
            description.insert(QStringLiteral("valueType"), QString::fromLatin1(valueType.name()));
        fields.append(description);
    }
    QJsonArray rows;
    // Without fields the step would be 0 and the loop would not end, hence the test of width.
    for (qsizetype start = 0; width > 0 && start + width <= packet.cells.size(); start += width) {
        QJsonArray row;
        for (qsizetype column = 0; column < width; ++column)
            row.append(variantToJson(packet.cells.at(start + column)));
        rows.append(row);
    }
    return QJsonObject{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}};
}

// Reads the fields, checks the shape of all rows, then fills the cells in the flat row order
// dataPacketToJson reads them in.
Db::DataPacket dataPacketFromJson(const QJsonValue& json)
{
    if (!json.isObject())
        invalid(Texto::tr("o pacote de dados não é um objeto"));
    const QJsonObject object = json.toObject();
    // A missing member reads as undefined, which is no array, so it is refused like one of the
    // wrong type.
    if (!object.value(QLatin1String("fields")).isArray() || !object.value(QLatin1String("rows")).isArray())
        invalid(Texto::tr("o pacote de dados não tem campos e linhas"));
    Db::DataPacket packet;
    QList<QMetaType> valueTypes;
    // The cell loop indexes valueTypes by column, so this call must leave one entry for each
    // field.
    readPacketFields(object.value(QLatin1String("fields")).toArray(), packet, valueTypes);
    const QJsonArray rows = object.value(QLatin1String("rows")).toArray();
    // Empty rows would pass the width check below, since 0 values match 0 fields.
    if (packet.fields.isEmpty() && !rows.isEmpty())
        invalid(Texto::tr("linhas sem campos no pacote de dados"));
    // Every row is checked before room is made for the cells: a short answer with many fields
    // and many empty rows must not ask for fields x rows cells.
    for (const QJsonValue& item : rows) {
        const qsizetype width = item.toArray().size();
        // toArray() turns something that is no array into an empty one, so the kind is tested as
        // well as the width.
        if (!item.isArray() || width != packet.fields.size())
            invalid(Texto::tr("linha do pacote de dados com %1 valores para %2 campos")
                        .arg(width)
                        .arg(packet.fields.size()));
    }
    // By now the product equals the number of values really present in the rows.
    packet.cells.reserve(rows.size() * packet.fields.size());
    for (const QJsonValue& item : rows) {
        const QJsonArray row = item.toArray();
        for (qsizetype column = 0; column < row.size(); ++column) {
            // Values come back in the type they were read in (int, qlonglong, double, ...),
            // exactly or not at all.
            std::optional<QVariant> cell = exactValue(variantFromJson(row.at(column)), valueTypes.at(column));
            // A null passes exactValue for every column type, so this refuses wrong or inexact
            // values but not missing ones.
            if (!cell)
                invalid(Texto::tr("o valor %1 não cabe exatamente no campo %2 (%3)")
                            .arg(valueText(row.at(column)), packet.fields.at(column).name,
                                 QString::fromLatin1(valueTypes.at(column).name())));
            packet.cells.append(std::move(*cell));
        }
    }
    return packet;
}

QByteArray dataPacketToBytes(const Db::DataPacket& packet)
{
    return QJsonDocument(dataPacketToJson(packet)).toJson(QJsonDocument::Compact);
}

Db::DataPacket dataPacketFromBytes(const QByteArray& bytes, const PacketLimits& limits)
{
    // Takes the caller's limits along, which dataPacketFromJson has no parameter for.
    return decodeDataPacket(bytes, limits);
}

QByteArray paramsToBytes(const QList<Db::CommandParam>& params)
{
    // A list of name and value pairs keeps the order and also repeated names, both of which an
    // object keyed by name would lose.
    QJsonArray array;
    for (const Db::CommandParam& param : params)
        array.append(QJsonObject{{QStringLiteral("name"), param.name}, {QStringLiteral("value"), variantToJson(param.value)}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<Db::CommandParam> paramsFromBytes(const QByteArray& bytes)
{
    const QJsonDocument doc = parseDocument(bytes, Texto::tr("a lista de parâmetros"));
    if (!doc.isArray())
        invalid(Texto::tr("a lista de parâmetros não é uma lista"));
    QList<Db::CommandParam> params;
    for (const QJsonValue& item : doc.array()) {
        const QJsonObject param = item.toObject();
        // An item that is no object became an empty one above and fails here. A null value is
        // legitimate, so contains() asks for the member's presence and not for its content.
        if (!param.value(QLatin1String("name")).isString() || !param.contains(QLatin1String("value")))
            invalid(Texto::tr("parâmetro sem nome ou valor"));
        params.append({param.value(QLatin1String("name")).toString(), variantFromJson(param.value(QLatin1String("value")))});
    }
    return params;
}

// --- Objects --------------------------------------------------------------------------------

TJSONObjeto::TJSONObjeto(const QString& typeName, QObject* parent) : QObject(parent), m_typeName(typeName) {}

QJsonValue TJSONMarshal::marshal(const QObject* object)
{
    // The ids are keyed by address, and an address from an earlier call may by now belong to
    // another object.
    m_ids.clear();
    m_skipped.clear();
    // unmarshal() gives nullptr back for this null.
    if (!object)
        return QJsonValue::Null;
    return marshalObject(*object, 0);
}

namespace {

// The enumeration of an enum or flags type Qt knows by name (Q_ENUM, Q_FLAG, Q_ENUM_NS).
std::optional<QMetaEnum> enumerationOf(QMetaType type)
{
    if (!type.flags().testFlag(QMetaType::IsEnumeration) || !type.metaObject())
        return std::nullopt;
    QByteArray name = type.name();
    // For a flags type, "QFlags<Qt::AlignmentFlag>" loses its 7 leading characters and the ">" to
    // become "Qt::AlignmentFlag".
    if (name.startsWith("QFlags<") && name.endsWith('>'))
        name = name.mid(7).chopped(1);
    // Drops the scope, leaving "AlignmentFlag". Without a colon lastIndexOf() gives -1, so mid(0)
    // keeps the whole name.
    name = name.mid(name.lastIndexOf(':') + 1);
    const QMetaObject* meta = type.metaObject();
    for (int i = 0; i < meta->enumeratorCount(); ++i) {
        const QMetaEnum candidate = meta->enumerator(i);
        // For flags the two names differ: enumName() is the enum ("AlignmentFlag"), name() the
        // flags type ("Alignment"). A type may arrive under either.
        if (name == candidate.enumName() || name == candidate.name())
            return candidate;
    }
    return std::nullopt;
}

// Writes the key, or for flags the keys joined by "|". Names keep their meaning if the numbers
// behind them change.
QJsonValue enumerationToJson(const QMetaEnum& enumeration, qint64 value)
{
    const QByteArray keys = enumeration.isFlag() ? enumeration.valueToKeys(int(value)) : QByteArray(enumeration.valueToKey(int(value)));
    // Flags of value 0 without a key of their own go as an empty text, which enumerationFromJson
    // reads as no bits set.
    if (keys.isEmpty() && value != 0)
        return QJsonValue(value);  // a value outside the enumeration travels as its number
    return QString::fromLatin1(keys);
}

std::optional<QVariant> enumerationFromJson(const QMetaEnum& enumeration, QMetaType type, const QJsonValue& json)
{
    int value = 0;
    if (json.isString()) {
        bool ok = false;
        const QByteArray keys = json.toString().toLatin1();
        value = enumeration.isFlag() ? enumeration.keysToValue(keys.constData(), &ok) : enumeration.keyToValue(keys.constData(), &ok);
        // An empty text has no key to look up, so ok is false, but for flags it stands for 0.
        if (!ok && !(enumeration.isFlag() && keys.isEmpty()))
            return std::nullopt;
    } else {
        const std::optional<QVariant> number = exactValue(variantFromJson(json), QMetaType::fromType<int>());
        // exactValue lets a null through as a success, and toInt() would then make it 0; the
        // second test refuses it.
        if (!number || json.isNull())
            return std::nullopt;
        value = number->toInt();
        // Only the values the enumeration names (for flags, values made of its keys' bits): any
        // other is no value of the type at all.
        bool named = false;
        if (enumeration.isFlag()) {
            bool ok = false;
            const QByteArray keys = enumeration.valueToKeys(value);
            // The value is turned into keys and back, and must come out the same. With keys for
            // the bits 1 and 2, 3 survives, while 5 comes back as 1 and is refused. Zero is let in
            // separately because it may have no keys.
            named = value == 0 || (enumeration.keysToValue(keys.constData(), &ok) == value && ok);
        } else {
            named = enumeration.valueToKey(value) != nullptr;
        }
        if (!named)
            return std::nullopt;
    }
    QVariant result(value);
    // The variant has to carry the property's own enum type, not int.
    if (!result.convert(type))
        return std::nullopt;
    return result;
}

// The geometry types a property may hold: each is written as an object of its numbers, by
// these names, integers for the whole-numbered types and doubles for the others.
struct GeometryForm {
    int typeId;
    // The order here is also the order in which numbers() returns its values and make() indexes
    // them; the three change together.
    std::vector<const char*> names;
    // Makes memberNumbers() demand exact ints, which the int() casts in make() count on.
    bool whole;
    std::vector<double> (*numbers)(const QVariant&);
    QVariant (*make)(const std::vector<double>&);
};

// In each row names, numbers and make must agree in order: with width and height swapped in one of
// them, a 3 by 4 size would come back as 4 by 3. Rectangles go by size, not by their right and
// bottom edges.
const GeometryForm kGeometryForms[] = {
    {QMetaType::QSize, {"width", "height"}, true,
     [](const QVariant& v) -> std::vector<double> { const QSize g = v.toSize(); return {double(g.width()), double(g.height())}; },
     [](const std::vector<double>& n) { return QVariant(QSize(int(n[0]), int(n[1]))); }},
    {QMetaType::QSizeF, {"width", "height"}, false,
     [](const QVariant& v) -> std::vector<double> { const QSizeF g = v.toSizeF(); return {g.width(), g.height()}; },
     [](const std::vector<double>& n) { return QVariant(QSizeF(n[0], n[1])); }},
    {QMetaType::QPoint, {"x", "y"}, true,
     [](const QVariant& v) -> std::vector<double> { const QPoint g = v.toPoint(); return {double(g.x()), double(g.y())}; },
     [](const std::vector<double>& n) { return QVariant(QPoint(int(n[0]), int(n[1]))); }},
    {QMetaType::QPointF, {"x", "y"}, false,
     [](const QVariant& v) -> std::vector<double> { const QPointF g = v.toPointF(); return {g.x(), g.y()}; },
     [](const std::vector<double>& n) { return QVariant(QPointF(n[0], n[1])); }},
    {QMetaType::QRect, {"x", "y", "width", "height"}, true,
     [](const QVariant& v) -> std::vector<double> {
         const QRect g = v.toRect();
         return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
     },
     [](const std::vector<double>& n) { return QVariant(QRect(int(n[0]), int(n[1]), int(n[2]), int(n[3]))); }},
    {QMetaType::QRectF, {"x", "y", "width", "height"}, false,
     [](const QVariant& v) -> std::vector<double> { const QRectF g = v.toRectF(); return {g.x(), g.y(), g.width(), g.height()}; },
     [](const std::vector<double>& n) { return QVariant(QRectF(n[0], n[1], n[2], n[3])); }},
    {QMetaType::QLine, {"x1", "y1", "x2", "y2"}, true,
     [](const QVariant& v) -> std::vector<double> {
         const QLine g = v.toLine();
         return {double(g.x1()), double(g.y1()), double(g.x2()), double(g.y2())};
     },
     [](const std::vector<double>& n) { return QVariant(QLine(int(n[0]), int(n[1]), int(n[2]), int(n[3]))); }},
    {QMetaType::QLineF, {"x1", "y1", "x2", "y2"}, false,
     [](const QVariant& v) -> std::vector<double> { const QLineF g = v.toLineF(); return {g.x1(), g.y1(), g.x2(), g.y2()}; },
     [](const std::vector<double>& n) { return QVariant(QLineF(n[0], n[1], n[2], n[3])); }},
};

// Gives nullptr for a type outside the table, which callers use as the test for a geometry type.
const GeometryForm* geometryForm(QMetaType type)
{
    for (const GeometryForm& form : kGeometryForms)
        if (form.typeId == type.id())
            return &form;
    return nullptr;
}

std::optional<QJsonValue> geometryToJson(const QVariant& value)
{
    const GeometryForm* form = geometryForm(value.metaType());
    if (!form)
        return std::nullopt;
    const std::vector<double> numbers = form->numbers(value);
    QJsonObject object;
    auto number = numbers.begin();
    // Names and numbers advance in step. A whole double goes without the "double" tag used for
    // variants, because the property's type already tells the reader which kind it is.
    for (const char* name : form->names)
        object.insert(QLatin1String(name), *number++);
    return object;
}

// The numbers of a geometry object, exactly as integers or as doubles; none when a member is
// missing, extra or not a number that fits.
std::optional<std::vector<double>> memberNumbers(const QJsonValue& json, const GeometryForm& form)
{
    // The equal count rules out extra members; a missing one then shows up as undefined in the
    // loop.
    if (!json.isObject() || json.toObject().size() != qsizetype(form.names.size()))
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QMetaType numberType = form.whole ? QMetaType::fromType<int>() : QMetaType::fromType<double>();
    std::vector<double> numbers;
    for (const char* name : form.names) {
        const QJsonValue member = object.value(QLatin1String(name));
        if (!member.isDouble())
            return std::nullopt;
        // For the whole-numbered types 3.0 is taken as 3 and 3.5 is refused. For the others an
        // integer beyond 2^53 is refused.
        const std::optional<QVariant> number = exactValue(variantFromJson(member), numberType);
        if (!number)
            return std::nullopt;
        // A double holds every int exactly, so one vector type serves both kinds.
        numbers.push_back(number->toDouble());
    }
    return numbers;
}

// An empty result may mean another type or a bad value, so propertyValue() asks isGeometry() first
// to tell them apart.
std::optional<QVariant> geometryFromJson(QMetaType type, const QJsonValue& json)
{
    const GeometryForm* form = geometryForm(type);
    if (!form)
        return std::nullopt;
    const std::optional<std::vector<double>> numbers = memberNumbers(json, *form);
    if (!numbers)
        return std::nullopt;
    return form->make(*numbers);
}

bool isGeometry(QMetaType type)
{
    return geometryForm(type) != nullptr;
}

// A type that has a text form both ways (QUrl, QUuid, QFont, QColor, QKeySequence, ...).
bool hasTextForm(QMetaType type)
{
    // Both directions are required, so that a text written here can be read back into the type.
    // Pointers are left out: their text would mean nothing to the other side.
    const QMetaType text = QMetaType::fromType<QString>();
    return QMetaType::canConvert(type, text) && QMetaType::canConvert(text, type)
           && !type.flags().testFlag(QMetaType::PointerToQObject) && !type.flags().testFlag(QMetaType::IsPointer);
}

}  // namespace

// Tries the forms from the most specific to the most general and returns the first that fits; an
// empty optional means none did, and the caller decides what to skip. The order matters:
// enumerations come before the plain forms so that they go by name, and geometry before the
// general text form.
std::optional<QJsonValue> TJSONMarshal::marshalValue(const QVariant& value, const QMetaProperty* property, int depth)
{
    if (depth > kMaxDepth)
        invalid(Texto::tr("objeto aninhado demais"));
    const QMetaType type = value.metaType();
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        const QObject* nested = value.value<QObject*>();
        return nested ? marshalObject(*nested, depth + 1) : QJsonValue(QJsonValue::Null);
    }
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);
    // Dynamic properties and list items come with a null property; their enumeration is found
    // through the value's type below.
    if (property && property->isEnumType())
        return enumerationToJson(property->enumerator(), value.toLongLong());
    if (type.flags().testFlag(QMetaType::IsEnumeration)) {
        if (const std::optional<QMetaEnum> enumeration = enumerationOf(type))
            return enumerationToJson(*enumeration, value.toLongLong());
        // An enumeration Qt has no names for goes as its number.
        return QJsonValue(value.toLongLong());
    }
    // The forms every variant has (numbers, texts, bytes, dates and times, lists, maps).
    try {
        // The exception is the sign that this is no variant form and the search goes on. A
        // QList<int>, for one, is refused here and written item by item further down.
        return variantToJson(value);
    } catch (const TransportError&) {
    }
    if (std::optional<QJsonValue> geometry = geometryToJson(value))
        return geometry;
    switch (type.id()) {
    case QMetaType::QLocale:
        return value.toLocale().name();
    case QMetaType::QJsonValue:
        return value.toJsonValue();
    case QMetaType::QJsonObject:
        return value.toJsonObject();
    case QMetaType::QJsonArray:
        return value.toJsonArray();
    default:
        break;
    }
    if (hasTextForm(type))
        return value.toString();
    if (type.id() >= QMetaType::User && value.canConvert<QVariantList>()) {
        QJsonArray items;
        for (const QVariant& item : value.toList()) {
            std::optional<QJsonValue> json = marshalValue(item, nullptr, depth + 1);
            // One item without a form gives up the whole list, since leaving it out would shift
            // the items after it.
            if (!json)
                return std::nullopt;
            items.append(*json);
        }
        return items;
    }
    if (type.id() >= QMetaType::User && value.canConvert<QVariantMap>()) {
        QJsonObject items;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            std::optional<QJsonValue> json = marshalValue(it.value(), nullptr, depth + 1);
            if (!json)
                return std::nullopt;
            items.insert(it.key(), *json);
        }
        // The same wrapper variantToJsonAt uses, so that the keys cannot be taken for tags.
        return QJsonObject{{QStringLiteral("map"), items}};
    }
    return std::nullopt;  // no form the server could read
}

// Writes the object in full the first time it is met and as {"ref": id} afterwards, which keeps
// shared objects shared and ends cycles: if object 1 holds object 2 and that points back, the
// inner field is {"ref":1}.
QJsonValue TJSONMarshal::marshalObject(const QObject& object, int depth)
{
    if (depth > kMaxDepth)
        invalid(Texto::tr("objeto aninhado demais"));
    if (const auto known = m_ids.constFind(&object); known != m_ids.cend())
        return QJsonObject{{QStringLiteral("ref"), *known}};
    // Ids count from 1 in the order of the first visit.
    const int id = int(m_ids.size()) + 1;
    // Entered before the properties are read: a pointer back to this object must find its id, or
    // the cycle would run on to the depth limit.
    m_ids.insert(&object, id);

    QJsonObject fields;
    const QMetaObject* meta = object.metaObject();
    // A value without a form does not fail the object; its name is kept in m_skipped. The depth is
    // passed as it is because marshalValue adds one for each nested object.
    const auto add = [&](const QString& name, const QVariant& value, const QMetaProperty* property) {
        std::optional<QJsonValue> json = marshalValue(value, property, depth);
        if (json)
            fields.insert(name, *json);
        else
            m_skipped.append(name);
    };
    // Starts at 0, so inherited properties are written too, objectName among them.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // A property that cannot be written is left out because unmarshalObject would refuse the
        // field on the way back.
        if (!property.isReadable() || !property.isStored() || !property.isWritable())
            continue;
        add(QString::fromLatin1(property.name()), property.read(&object), &property);
    }
    for (const QByteArray& name : object.dynamicPropertyNames()) {
        // Qt reserves dynamic properties with this prefix for itself.
        if (name.startsWith("_q_"))
            continue;
        add(QString::fromUtf8(name), object.property(name.constData()), nullptr);
    }
    // A generic object goes under the type name it was made with, so an object received with an
    // unregistered type is sent back under that same type and not as TJSONObjeto.
    const auto* generic = qobject_cast<const TJSONObjeto*>(&object);
    const QString type = generic ? generic->typeName() : QString::fromLatin1(meta->className());
    return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("id"), id}, {QStringLiteral("fields"), fields}};
}

namespace {
QMutex& registryLock()
{
    // Made at the first call, so types can be registered from the static initialisers of other
    // units, whatever their order.
    static QMutex lock;
    return lock;
}
// The table is reached with registryLock() held; the reference gives no protection of its own.
QHash<QString, TJSONUnMarshal::Factory>& registry()
{
    static QHash<QString, TJSONUnMarshal::Factory> factories;
    return factories;
}
}  // namespace

void TJSONUnMarshal::registerType(const QString& typeName, Factory factory)
{
    const QMutexLocker locker(&registryLock());
    // A later registration under the same name replaces the earlier one.
    registry().insert(typeName, std::move(factory));
}

std::unique_ptr<QObject> TJSONUnMarshal::unmarshal(const QJsonValue& json)
{
    // The pointers of an earlier call may belong to objects freed since.
    m_byId.clear();
    if (json.isNull())
        return nullptr;
    if (!json.isObject())
        invalid(Texto::tr("o objeto não é um objeto JSON"));
    // Without a top, the object made by this call becomes the root that owns the nested ones.
    return unmarshalObject(json.toObject(), nullptr, 0);
}

// Makes the object, enters its id, then fills its fields. If a field fails, the exception frees
// the object here, and nested ones already finished go with the root that is their parent.
std::unique_ptr<QObject> TJSONUnMarshal::unmarshalObject(const QJsonObject& json, QObject* top, int depth)
{
    if (depth > kMaxDepth)
        invalid(Texto::tr("objeto aninhado demais"));
    if (!json.value(QLatin1String("type")).isString() || !json.value(QLatin1String("id")).isDouble()
        || !json.value(QLatin1String("fields")).isObject())
        invalid(Texto::tr("objeto sem tipo, identificador ou campos"));
    const QString typeName = json.value(QLatin1String("type")).toString();
    const int id = json.value(QLatin1String("id")).toInt();
    // With two objects under one id, a later "ref" could not tell which of them is meant.
    if (m_byId.contains(id))
        invalid(Texto::tr("identificador de objeto %1 repetido").arg(id));

    Factory factory;
    {
        const QMutexLocker locker(&registryLock());
        // The factory is copied out and runs after the lock is released: the mutex is not
        // recursive, so a factory that registers a type itself would otherwise block for good.
        factory = registry().value(typeName);
    }
    // A type without a factory is no error: it becomes a generic object, and fields with no
    // declared property are kept as dynamic properties.
    std::unique_ptr<QObject> object = factory ? factory() : std::make_unique<TJSONObjeto>(typeName);
    if (!object)
        invalid(Texto::tr("o tipo %1 não pôde ser criado").arg(typeName));
    // Entered before the fields are read, so that a "ref" inside them can point to this object or
    // one around it.
    m_byId.insert(id, object.get());
    QObject* const root = top ? top : object.get();

    const QJsonObject fields = json.value(QLatin1String("fields")).toObject();
    const QMetaObject* meta = object->metaObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const int index = meta->indexOfProperty(name.constData());
        if (index < 0) {
            // setProperty() returns false for a dynamic property even when it was stored, so the
            // result is not tested. A null field gives an invalid variant, which leaves no dynamic
            // property behind.
            object->setProperty(name.constData(), unmarshalValue(it.value(), root, depth));
            continue;
        }
        const QMetaProperty property = meta->property(index);
        const std::optional<QVariant> converted = propertyValue(it.value(), property, root, depth);
        // A declared property is strict: a value with no exact form, a read-only property or a
        // failed write refuses the whole answer.
        if (!converted || !property.isWritable() || !property.write(object.get(), *converted))
            invalid(Texto::tr("o campo %1 de %2 não aceita o valor %3").arg(it.key(), typeName, valueText(it.value())));
    }
    return object;
}

std::optional<QVariant> TJSONUnMarshal::propertyValue(const QJsonValue& json, const QMetaProperty& property, QObject* top,
                                                     int depth)
{
    const QMetaType type = property.metaType();
    // Nulls are settled before the type-specific readers, which would refuse them. A pointer
    // property gets a null pointer, another the default value of its type, such as 0 for an int.
    if (json.isNull())
        return type.flags().testFlag(QMetaType::PointerToQObject) ? QVariant::fromValue<QObject*>(nullptr)
                                                                   : std::optional<QVariant>(QVariant(type));
    if (property.isEnumType())
        return enumerationFromJson(property.enumerator(), type, json);
    if (isGeometry(type))
        return geometryFromJson(type, json);
    if (type.id() == QMetaType::QLocale) {
        if (!json.isString())
            return std::nullopt;
        // A name Qt does not know gives the C locale and not a refusal.
        return QVariant(QLocale(json.toString()));
    }
    if (type.id() == QMetaType::QJsonValue)
        return QVariant(json);
    if (type.id() == QMetaType::QJsonObject)
        return json.isObject() ? std::optional<QVariant>(QVariant(json.toObject())) : std::nullopt;
    if (type.id() == QMetaType::QJsonArray)
        return json.isArray() ? std::optional<QVariant>(QVariant(json.toArray())) : std::nullopt;
    // The restriction is needed because hasTextForm() also holds for numbers: without it the text
    // "12" would be accepted for an int property, which exactValue refuses.
    const bool textType = type.id() == QMetaType::QUrl || type.id() == QMetaType::QUuid || type.id() >= QMetaType::FirstGuiType;
    if (textType && hasTextForm(type) && json.isString()) {
        QVariant converted(json.toString());
        if (!converted.convert(type))
            return std::nullopt;
        return converted;
    }
    // What has no reader of its own is decoded freely and then has to match the property's type
    // exactly.
    return exactValue(unmarshalValue(json, top, depth), type);
}

// Tells the object shapes apart in order: a reference, a nested object, a plain map, and at last
// the variant forms. References go first because they too have a single member.
QVariant TJSONUnMarshal::unmarshalValue(const QJsonValue& json, QObject* top, int depth)
{
    if (json.isObject()) {
        const QJsonObject object = json.toObject();
        if (object.size() == 1 && object.contains(QLatin1String("ref"))) {
            // Finds objects already begun, so a reference ahead of its object is refused. The -1
            // for a "ref" that is no number is no id the marshaller gives, as its ids start at 1.
            QObject* known = m_byId.value(object.value(QLatin1String("ref")).toInt(-1));
            if (!known)
                invalid(Texto::tr("referência a um objeto desconhecido"));
            return QVariant::fromValue(known);
        }
        if (object.contains(QLatin1String("type")) && object.contains(QLatin1String("fields"))) {
            std::unique_ptr<QObject> nested = unmarshalObject(object, top, depth + 1);
            // The parent is the root and not the enclosing object, so the raw pointer in the
            // variant stays owned whatever the property's setter does with it. It is set before
            // release(), so there is no moment without an owner.
            nested->setParent(top);
            return QVariant::fromValue(nested.release());  // owned by the top object now
        }
        // A plain object (the members of a size, a rectangle, ...) that is no form of a variant.
        QString tag;
        QJsonValue tagged;
        // {"width":3} becomes a map, while {"bytes":"..."} goes on to variantFromJson. Without the
        // tag test, each one-member object would have to be a variant form or be refused.
        if (!taggedOne(object, tag, tagged) || !isVariantTag(tag)) {
            if (depth > kMaxDepth)
                invalid(Texto::tr("valor aninhado demais"));
            QVariantMap map;
            for (auto it = object.begin(); it != object.end(); ++it)
                map.insert(it.key(), unmarshalValue(it.value(), top, depth + 1));
            return map;
        }
    }
    // Takes scalars, arrays and tagged forms; the depth count starts again at 0 there.
    return variantFromJson(json);
}

}  // namespace Sentinela::DataSnap

#include "TransporteDataSnap.h"

#include "HttpClient.h"
#include "JsonEstrito.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::TransporteDataSnap)
};

}  // namespace

namespace Sentinela::DataSnap {

QString kindName(ParamKind kind)
{
    switch (kind) {
    case ParamKind::Text: return Texto::tr("texto");
    case ParamKind::Int32: return Texto::tr("inteiro de 32 bits");
    case ParamKind::Boolean: return Texto::tr("booleano");
    case ParamKind::Double: return Texto::tr("double");
    case ParamKind::Variant: return Texto::tr("variante");
    case ParamKind::Object: return Texto::tr("objeto");
    case ParamKind::DataSet: return Texto::tr("conjunto de dados");
    case ParamKind::Stream: return Texto::tr("stream");
    case ParamKind::StreamValue: return Texto::tr("valor de stream");
    }
    return {};
}

namespace {

// Streams travel as arrays of their bytes' values, 0 to 255.
QJsonValue bytesToJson(const QByteArray& bytes)
{
    QJsonArray values;
    for (const char byte : bytes)
        values.append(int(static_cast<unsigned char>(byte)));
    return values;
}

bool isByteValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return d >= 0 && d <= 255 && d == std::trunc(d);
}

bool isByteArray(const QJsonValue& json)
{
    if (!json.isArray())
        return false;
    const QJsonArray values = json.toArray();
    return std::all_of(values.begin(), values.end(), [](const QJsonValue& value) { return isByteValue(value); });
}

std::optional<QByteArray> bytesFromJson(const QJsonValue& json)
{
    if (!isByteArray(json))
        return std::nullopt;
    const QJsonArray values = json.toArray();
    QByteArray bytes;
    bytes.reserve(values.size());
    for (const QJsonValue& value : values)
        bytes.append(char(value.toInt()));
    return bytes;
}

// What a person reads in an answer that is not JSON (a gateway's or a web server's page, a
// plain text): the text without markup, scripts and styles, its blanks collapsed, at most a few
// hundred characters.
QString readableText(const QByteArray& body, const QByteArray& contentType)
{
    constexpr int kMaxCharacters = 300;
    QString text = QString::fromUtf8(body.left(64 * 1024));
    const bool markup = contentType.contains("html") || contentType.contains("xml") || text.trimmed().startsWith(QLatin1Char('<'));
    if (markup) {
        static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b[^>]*>.*?</\\1\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        text.remove(hidden).remove(comment).replace(tag, QStringLiteral(" "));
        static const QRegularExpression numeric(QStringLiteral("&#(x[0-9A-Fa-f]{1,6}|[0-9]{1,7});"));
        QString decoded;
        qsizetype last = 0;
        for (auto it = numeric.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            decoded += QStringView(text).mid(last, match.capturedStart() - last);
            const QString digits = match.captured(1);
            bool ok = false;
            const uint code = digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                decoded += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            last = match.capturedEnd();
        }
        decoded += QStringView(text).mid(last);
        text = decoded;
        text.replace(QLatin1String("&nbsp;"), QLatin1String(" "))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    text = text.simplified();
    if (text.size() > kMaxCharacters)
        text = text.left(kMaxCharacters - 1) + QChar(0x2026);
    return text;
}

bool isInt32(const QJsonValue& json)
{
    if (!json.isDouble())
        return false;
    const QVariant number = json.toVariant();
    if (number.typeId() != QMetaType::LongLong)
        return false;
    const qint64 n = number.toLongLong();
    return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}

}  // namespace

// --- TDataSetReader -------------------------------------------------------------------------

TDataSetReader::TDataSetReader(Db::ClientDataSet* dataSet, bool instanceOwner)
    : m_dataSet(dataSet), m_owner(instanceOwner)
{
}

TDataSetReader::~TDataSetReader()
{
    if (m_owner) {
        const std::unique_ptr<Db::ClientDataSet> owned(m_dataSet.data());
    }
}

Db::DataPacket TDataSetReader::read()
{
    Db::DataPacket packet;
    if (!m_dataSet)
        return packet;
    packet.fields = m_dataSet->fieldDefs();
    if (!m_dataSet->active())
        return packet;
    const int rows = m_dataSet->recordCount();
    const int columns = m_dataSet->fieldCount();
    packet.cells.reserve(qsizetype(rows) * columns);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            packet.cells.append(m_dataSet->value(row, column));
    return packet;
}

// --- TDBXParameter --------------------------------------------------------------------------

TDBXParameter::TDBXParameter(QString name, ParamKind kind, ParamDirection direction)
    : m_name(std::move(name)), m_kind(kind), m_direction(direction)
{
}

TDBXParameter::~TDBXParameter() = default;
TDBXParameter::TDBXParameter(TDBXParameter&&) noexcept = default;
TDBXParameter& TDBXParameter::operator=(TDBXParameter&&) noexcept = default;

void TDBXParameter::requireKind(ParamKind kind, const char* operation) const
{
    if (m_kind != kind)
        throw InvalidOperationError(Texto::tr("O parâmetro %1 é do tipo %2; %3 não se aplica")
                                        .arg(m_name, kindName(m_kind), QString::fromLatin1(operation)));
}

void TDBXParameter::setNull()
{
    m_reader.reset();
    m_rawStream.reset();
    m_value = QJsonValue::Null;
    m_variant.reset();
}

bool TDBXParameter::isNull() const
{
    if (m_rawStream)
        return false;
    if (m_variant)
        return m_variant->isNull();
    return !m_reader && m_value.isNull();
}

void TDBXParameter::setWideString(const QString& value)
{
    requireKind(ParamKind::Text, "SetWideString");
    m_value = value;
}

QString TDBXParameter::getWideString() const
{
    requireKind(ParamKind::Text, "GetWideString");
    return m_value.toString();
}

void TDBXParameter::setInt32(qint32 value)
{
    requireKind(ParamKind::Int32, "SetInt32");
    m_value = qint64(value);
}

qint32 TDBXParameter::getInt32() const
{
    requireKind(ParamKind::Int32, "GetInt32");
    return qint32(m_value.toInteger());
}

void TDBXParameter::setBoolean(bool value)
{
    requireKind(ParamKind::Boolean, "SetBoolean");
    m_value = value;
}

bool TDBXParameter::getBoolean() const
{
    requireKind(ParamKind::Boolean, "GetBoolean");
    return m_value.toBool();
}

void TDBXParameter::setDouble(double value)
{
    requireKind(ParamKind::Double, "SetDouble");
    m_value = variantToJson(value);
}

double TDBXParameter::getDouble() const
{
    requireKind(ParamKind::Double, "GetDouble");
    return m_value.isNull() ? 0.0 : variantFromJson(m_value).toDouble();
}

void TDBXParameter::setVariant(const QVariant& value)
{
    requireKind(ParamKind::Variant, "SetVariant");
    m_value = variantToJson(value);
    m_variant.reset();
}

QVariant TDBXParameter::getVariant() const
{
    requireKind(ParamKind::Variant, "GetVariant");
    return m_variant ? *m_variant : variantFromJson(m_value);
}

void TDBXParameter::setJSONValue(const QJsonValue& value)
{
    requireKind(ParamKind::Object, "SetJSONValue");
    m_value = value;
}

QJsonValue TDBXParameter::getJSONValue() const
{
    requireKind(ParamKind::Object, "GetJSONValue");
    return m_value;
}

void TDBXParameter::setDBXReader(std::unique_ptr<TDBXReader> reader)
{
    requireKind(ParamKind::DataSet, "SetDBXReader");
    m_reader = std::move(reader);
    m_value = QJsonValue::Null;
}

void TDBXParameter::setStream(const TDBXStreamValue& value)
{
    if (m_kind != ParamKind::Stream)
        requireKind(ParamKind::StreamValue, "SetStream");
    m_value = value.isNull() ? QJsonValue(QJsonValue::Null) : bytesToJson(value.bytes());
}

TDBXStreamValue TDBXParameter::getStreamValue() const
{
    if (m_kind != ParamKind::Stream)
        requireKind(ParamKind::StreamValue, "GetStreamValue");
    if (m_rawStream) {
        m_rawStream->seek(0);
        return TDBXStreamValue(m_rawStream->readAll());
    }
    const std::optional<QByteArray> bytes = bytesFromJson(m_value);
    return bytes ? TDBXStreamValue(*bytes) : TDBXStreamValue();
}

QIODevice* TDBXParameter::getStream(bool instanceOwner)
{
    if (m_kind != ParamKind::StreamValue)
        requireKind(ParamKind::Stream, "GetStream");
    std::unique_ptr<QIODevice> stream;
    if (m_rawStream) {
        stream = std::move(m_rawStream);  // the answer's content, handed out once
        stream->seek(0);
    } else {
        const std::optional<QByteArray> bytes = bytesFromJson(m_value);
        if (!bytes)
            return nullptr;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(*bytes);
        buffer->open(QIODevice::ReadOnly);
        stream = std::move(buffer);
    }
    if (!instanceOwner)
        return stream.release();  // the caller's now
    m_ownedStream = std::move(stream);
    return m_ownedStream.get();
}

void TDBXParameter::releaseExecutionObjects()
{
    m_ownedStream.reset();
    m_rawStream.reset();
}

std::optional<QByteArray> TDBXParameter::pathSegment() const
{
    switch (m_kind) {
    case ParamKind::Text:
        if (!m_value.isString())
            return std::nullopt;
        return QUrl::toPercentEncoding(m_value.toString());
    case ParamKind::Int32:
        if (!m_value.isDouble())
            return std::nullopt;
        return QByteArray::number(m_value.toInteger());
    case ParamKind::Boolean:
        if (!m_value.isBool())
            return std::nullopt;
        return m_value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case ParamKind::Double:
        if (!m_value.isDouble())  // NaN and the infinities have no number to write
            return std::nullopt;
        return QByteArray::number(m_value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;  // values with a JSON object or array form go in the body
    }
}

QJsonValue TDBXParameter::wireValue() const
{
    if (m_kind == ParamKind::DataSet)
        return m_reader ? QJsonValue(dataPacketToJson(m_reader->read())) : QJsonValue(QJsonValue::Null);
    if (m_variant)
        return variantToJson(*m_variant);  // an in-out variant sent back as it came
    return m_value;
}

std::optional<QVariant> TDBXParameter::checkAnswer(const QJsonValue& value, const QString& where) const
{
    std::optional<QVariant> decoded;
    bool fits = false;
    switch (m_kind) {
    case ParamKind::Text:
        fits = value.isString();
        break;
    case ParamKind::Int32:
        fits = isInt32(value);
        break;
    case ParamKind::Boolean:
        fits = value.isBool();
        break;
    case ParamKind::Double:
        // A number (an integer only where a double holds it exactly) or a tagged double.
        fits = (value.isDouble() || value.isObject())
               && exactValue(variantFromJson(value), QMetaType::fromType<double>()).has_value();
        break;
    case ParamKind::Variant:
        decoded = variantFromJson(value);  // throws for a form it does not know
        fits = true;
        break;
    case ParamKind::Object:
        fits = value.isNull() || value.isObject();
        break;
    case ParamKind::DataSet:
        fits = value.isNull() || value.isObject();
        if (value.isObject())
            dataPacketFromJson(value);
        break;
    case ParamKind::Stream:
    case ParamKind::StreamValue:
        fits = value.isNull() || isByteArray(value);
        break;
    }
    if (!fits)
        throw TransportError(Texto::tr("Resposta inválida do servidor de aplicação em %1: o parâmetro %2 deveria ser %3")
                                 .arg(where, m_name, kindName(m_kind)));
    return decoded;
}

// --- TDBXCommand ----------------------------------------------------------------------------

TDBXCommand::TDBXCommand(TDBXConnection& connection) : m_connection(connection) {}

TDBXCommand::~TDBXCommand()
{
    freeHeldObjects();
}

void TDBXCommand::freeHeldObjects()
{
    for (QPointer<QObject>& held : m_freeOnExecute) {
        const std::unique_ptr<QObject> object(held.data());
        held.clear();
    }
    m_freeOnExecute.clear();
}

void TDBXCommand::setCommandType(const QString& type)
{
    m_type = type;
    m_prepared = false;
}

void TDBXCommand::setText(const QString& text)
{
    m_text = text;
    m_prepared = false;
}

TDBXParameter& TDBXCommand::addParameter(ParamKind kind, ParamDirection direction, const QString& name)
{
    if (m_prepared)
        throw InvalidOperationError(Texto::tr("O comando %1 já foi preparado").arg(m_text));
    const QString parameterName = name.isEmpty() ? QStringLiteral("#%1").arg(m_parameters.size()) : name;
    return m_parameters.emplace_back(parameterName, kind, direction);
}

void TDBXCommand::prepare()
{
    if (m_type != QLatin1String(kDSServerMethod))
        throw InvalidOperationError(Texto::tr("Tipo de comando não suportado: '%1'").arg(m_type));
    static const QRegularExpression methodText(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)$"));
    const QRegularExpressionMatch match = methodText.match(m_text);
    if (!match.hasMatch())
        throw InvalidOperationError(Texto::tr("Método de servidor inválido: '%1'").arg(m_text));
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].direction() == ParamDirection::Result && i + 1 != m_parameters.size())
            throw InvalidOperationError(Texto::tr("O resultado de %1 deve ser o último parâmetro").arg(m_text));
    m_className = match.captured(1);
    m_methodName = match.captured(2);
    m_prepared = true;
    ++m_prepareCount;
}

TDBXParameter& TDBXCommand::parameter(int ordinal)
{
    if (ordinal < 0 || ordinal >= int(m_parameters.size()))
        throw InvalidOperationError(Texto::tr("%1 não tem o parâmetro %2").arg(m_text).arg(ordinal));
    return m_parameters[std::size_t(ordinal)];
}

void TDBXCommand::freeOnExecute(std::unique_ptr<QObject> object)
{
    if (object)
        m_freeOnExecute.emplace_back(object.release());
}

// The input parameters in order: those from the first go in the path while they have a plain
// form and the path stays short; the rest, from the first with a JSON object or array form on,
// go in the body. A path ending in an empty text would end in a slash, whose meaning the
// protocol does not give: such a text goes in the body. Without a body the call is a GET of the
// method's own name; with one, a POST naming the method in double quotes, so that the server
// calls it and not "update" + its name.
TDBXConnection::Request TDBXCommand::request() const
{
    constexpr qsizetype kMaxPathBytes = 2048;
    std::vector<const TDBXParameter*> inputs;
    for (const TDBXParameter& parameter : m_parameters)
        if (parameter.sent())
            inputs.push_back(&parameter);
    TDBXConnection::Request request;
    request.className = m_className;
    request.methodName = m_methodName;
    qsizetype pathBytes = 0;
    std::size_t inPath = 0;
    for (; inPath < inputs.size(); ++inPath) {
        std::optional<QByteArray> segment = inputs[inPath]->pathSegment();
        if (!segment || pathBytes + segment->size() + 1 > kMaxPathBytes)
            break;
        pathBytes += segment->size() + 1;
        request.pathValues.append(std::move(*segment));
    }
    while (inPath > 0 && request.pathValues.last().isEmpty()) {
        request.pathValues.removeLast();
        --inPath;
    }
    const std::size_t inBody = inputs.size() - inPath;
    if (inBody == 1) {
        request.body = QJsonDocument(QJsonArray{inputs[inPath]->wireValue()}).toJson(QJsonDocument::Compact);
        request.body = request.body.mid(1).chopped(1);  // the value alone
    } else if (inBody > 1) {
        QJsonArray values;
        for (std::size_t i = inPath; i < inputs.size(); ++i)
            values.append(inputs[i]->wireValue());
        request.body = QJsonDocument(QJsonObject{{QStringLiteral("_parameters"), values}}).toJson(QJsonDocument::Compact);
    }
    request.hasBody = inBody > 0;
    request.streamAnswer = std::count_if(m_parameters.begin(), m_parameters.end(), [](const TDBXParameter& p) {
                               return p.received() && p.kind() == ParamKind::Stream;
                           }) == 1;
    return request;
}

namespace {

// Whether the server refused the call for its session alone (it ended or does not know it): the
// platform answers 403 with {"SessionExpired":"..."}, or an error "Session has expired". The
// server's own text, when there is one.
std::optional<QString> sessionRefusal(const TDBXConnection::Answer& answer)
{
    constexpr qsizetype kMaxRefusalBytes = 64 * 1024;
    if (answer.stream || answer.body.size() > kMaxRefusalBytes || strictJsonFault(answer.body))
        return std::nullopt;
    const QJsonObject reply = QJsonDocument::fromJson(answer.body).object();
    if (answer.httpStatus == 403 && reply.contains(QLatin1String("SessionExpired")))
        return reply.value(QLatin1String("SessionExpired")).toString(QStringLiteral("SessionExpired"));
    const QString error = reply.value(QLatin1String("error")).toString();
    if (error.trimmed().compare(QLatin1String("Session has expired"), Qt::CaseInsensitive) == 0)
        return error;
    return std::nullopt;
}

}  // namespace

void TDBXCommand::execute()
{
    m_connection.requireOwnerThread();  // before anything of the last execution is let go
    if (!m_prepared)
        prepare();
    freeHeldObjects();
    for (TDBXParameter& parameter : m_parameters)
        parameter.releaseExecutionObjects();

    m_deadline = QDeadlineTimer(m_connection.settings().timeoutMs);
    const TDBXConnection::Request call = request();
    TDBXConnection::Answer answer = m_connection.call(call, m_deadline);
    // A session the server has ended: it did not run the call, which goes once more without it
    // (the server then opens a new session). Never a third time.
    if (std::optional<QString> refusal = sessionRefusal(answer)) {
        if (answer.sentSession) {
            m_connection.forgetSession();
            answer = m_connection.call(call, m_deadline);
            refusal = sessionRefusal(answer);
        }
        if (refusal)
            throw ServerMethodError(
                Texto::tr("O servidor de aplicação recusou a sessão em %1, também uma nova (%2)").arg(m_text, *refusal));
    }
    takeAnswer(answer);
}

void TDBXCommand::takeAnswer(TDBXConnection::Answer& answer)
{
    std::vector<TDBXParameter*> received;
    for (TDBXParameter& parameter : m_parameters)
        if (parameter.received())
            received.push_back(&parameter);

    if (answer.stream) {
        // The stream alone came, as the answer's content: the method's other results are not in
        // it. A Boolean result says that the stream came; the others are empty.
        if (m_deadline.hasExpired())
            m_connection.timeUp(m_text);
        for (TDBXParameter* parameter : received) {
            parameter->setNull();
            if (parameter->kind() == ParamKind::Stream)
                parameter->m_rawStream = std::move(answer.stream);
            else if (parameter->kind() == ParamKind::Boolean && parameter->direction() == ParamDirection::Result)
                parameter->m_value = true;
        }
        return;
    }

    // Read as Qt's JSON only once it keeps every rule (JsonEstrito.h): otherwise Qt would change
    // it without a word.
    const std::optional<JsonFault> fault = strictJsonFault(answer.body);
    QJsonDocument document;
    if (!fault)
        document = QJsonDocument::fromJson(answer.body);
    const bool isObject = !fault && document.isObject();
    const QJsonObject reply = document.object();
    if (isObject && reply.contains(QLatin1String("error"))) {
        const QJsonValue error = reply.value(QLatin1String("error"));
        if (!error.isString())
            throw TransportError(Texto::tr("O servidor de aplicação informou uma falha sem texto em %1").arg(m_text));
        throw ServerMethodError(error.toString());
    }
    if (answer.httpStatus != 200) {
        const QString reason = QString::fromUtf8(answer.reason).trimmed();
        const QString status = QStringLiteral("HTTP %1").arg(answer.httpStatus) + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
        QString message;
        if (answer.httpStatus == 407)
            message = Texto::tr("O proxy exige usuário e senha (%1) para %2").arg(status, m_text);
        else
            message = Texto::tr("O servidor de aplicação respondeu %1 a %2").arg(status, m_text);
        if (answer.httpStatus >= 300 && answer.httpStatus < 400) {
            const QString location = QString::fromUtf8(answer.location).trimmed();
            message += location.isEmpty() ? Texto::tr(", um redirecionamento sem destino")
                                          : Texto::tr(", que manda para %1").arg(location.left(300));
            message += Texto::tr("; redirecionamentos não são seguidos (levariam a senha a outro endereço)");
        }
        const QString text = readableText(answer.body, answer.contentType);
        if (!text.isEmpty())
            message += QStringLiteral(": ") + text;
        throw TransportError(message);
    }
    if (fault) {
        // Where it broke a rule: the parameter of the result list, by its name.
        QString where;
        static const QRegularExpression resultItem(QStringLiteral("^result\\[(\\d+)\\]"));
        const QRegularExpressionMatch item = resultItem.match(fault->path);
        if (item.hasMatch()) {
            const qsizetype index = item.captured(1).toLongLong();
            if (index < qsizetype(received.size()))
                where = Texto::tr(", parâmetro %1").arg(received[std::size_t(index)]->name());
        }
        throw TransportError(Texto::tr("Resposta inválida do servidor de aplicação em %1%2: %3").arg(m_text, where, fault->message()));
    }
    answer.body = QByteArray();  // the document holds what is needed of it
    if (!isObject || !reply.value(QLatin1String("result")).isArray())
        throw TransportError(Texto::tr("Resposta inválida do servidor de aplicação em %1: sem a lista \"result\"").arg(m_text));

    const QJsonArray result = reply.value(QLatin1String("result")).toArray();
    if (result.size() != qsizetype(received.size()))
        throw TransportError(Texto::tr("Resposta inválida do servidor de aplicação em %1: %2 valores, esperados %3")
                                 .arg(m_text)
                                 .arg(result.size())
                                 .arg(received.size()));
    // All values are checked before any is taken, so a bad answer changes no parameter.
    std::vector<std::optional<QVariant>> decoded;
    for (std::size_t i = 0; i < received.size(); ++i)
        decoded.push_back(received[i]->checkAnswer(result.at(qsizetype(i)), m_text));
    if (m_deadline.hasExpired())
        m_connection.timeUp(m_text);
    for (std::size_t i = 0; i < received.size(); ++i) {
        received[i]->m_reader.reset();
        // A decoded variant is kept alone: its JSON (a large packet's text) goes with the answer.
        received[i]->m_value = decoded[i] ? QJsonValue(QJsonValue::Undefined) : result.at(qsizetype(i));
        received[i]->m_variant = std::move(decoded[i]);
    }
}

// --- TDBXConnection -------------------------------------------------------------------------

OwnerThread::OwnerThread()
    : m_thread(QThread::currentThread()), m_address(QThread::currentThread()), m_id(QThread::currentThreadId())
{
}

bool OwnerThread::hasEnded() const
{
    const QThread* thread = m_thread.data();
    return !thread || thread->isFinished();
}

bool OwnerThread::isCurrent() const
{
    return QThread::currentThreadId() == m_id && QThread::currentThread() == m_address && !hasEnded();
}

bool isHostName(const QString& host)
{
    QUrl url;
    url.setHost(host, QUrl::StrictMode);
    const QString accepted = url.host();
    return url.isValid() && !accepted.isEmpty() && !host.contains(QLatin1Char('/')) && !host.contains(QLatin1Char('@'))
           && std::none_of(host.begin(), host.end(), [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

TDBXConnection::TDBXConnection(ConnectionSettings settings) : m_settings(std::move(settings))
{
    if (!isHostName(m_settings.host))
        throw InvalidOperationError(Texto::tr("Endereço inválido do servidor de aplicação: '%1'").arg(m_settings.host.left(200)));
    if (!m_settings.useTls && !m_settings.userName.isEmpty() && !m_settings.password.isEmpty()
        && !m_settings.allowCredentialsWithoutTls)
        throw InvalidOperationError(
            Texto::tr("O usuário e a senha não são enviados ao servidor de aplicação %1:%2 sem TLS: "
                           "use TLS, ou permita explicitamente o envio sem TLS")
                .arg(m_settings.host)
                .arg(m_settings.port));
}

bool TDBXConnection::onOwnerThread() const
{
    return m_owner.isCurrent();
}

void TDBXConnection::requireOwnerThread() const
{
    if (!onOwnerThread())
        throw TransportError(Texto::tr("A ligação com o servidor de aplicação só pode ser usada na thread que a criou"));
}

TDBXConnection::~TDBXConnection() = default;

std::unique_ptr<TDBXCommand> TDBXConnection::createCommand()
{
    ++m_commandsCreated;
    return std::make_unique<TDBXCommand>(*this);
}

void TDBXConnection::timeUp(const QString& where) const
{
    throw TransportError(Texto::tr("O servidor de aplicação não respondeu em %1 ms (%2)").arg(m_settings.timeoutMs).arg(where));
}

TDBXConnection::Answer TDBXConnection::call(const Request& call, const QDeadlineTimer& deadline)
{
    if (!QCoreApplication::instance())
        throw TransportError(Texto::tr("Chamadas ao servidor de aplicação exigem uma aplicação Qt ativa"));
    requireOwnerThread();

    QByteArray prefix = QUrl::toPercentEncoding(m_settings.pathPrefix, "/");
    while (prefix.endsWith('/'))
        prefix.chop(1);
    if (!prefix.isEmpty() && !prefix.startsWith('/'))
        prefix.prepend('/');
    const QByteArray method = call.hasBody ? "%22" + call.methodName.toLatin1() + "%22" : call.methodName.toLatin1();
    QByteArray path = prefix + '/' + call.className.toLatin1() + '/' + method;
    for (const QByteArray& value : call.pathValues)
        path += '/' + value;

    QUrl url;
    url.setScheme(m_settings.useTls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_settings.host);
    url.setPort(m_settings.port);
    // Where the call went, for the messages: without the values in the path.
    url.setPath(QString::fromLatin1(prefix + '/' + call.className.toLatin1() + '/' + call.methodName.toLatin1()),
                QUrl::StrictMode);
    const QString where = url.toString(QUrl::RemoveUserInfo);
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    if (!url.isValid())
        throw TransportError(Texto::tr("Endereço inválido do servidor de aplicação: %1").arg(url.errorString()));

    // A session past its time is not sent (the server would refuse the call for it).
    if (!m_sessionId.isEmpty() && m_sessionExpiry.hasExpired())
        forgetSession();
    const bool sentSession = !m_sessionId.isEmpty();
    if (m_transport) {
        Answer answer = m_transport(call);
        answer.sentSession = sentSession;
        if (call.streamAnswer && answer.httpStatus == 200 && !answer.contentType.toLower().contains("json")) {
            auto content = std::make_unique<QBuffer>();
            content->setData(std::exchange(answer.body, {}));
            content->open(QIODevice::ReadOnly);
            answer.stream = std::move(content);
        }
        takeSession(answer.pragma);
        return answer;
    }
    HttpClient::Request request;
    request.method = call.hasBody ? "POST" : "GET";
    request.target = path;
    request.headers.emplaceBack("Accept", "application/json");
    if (!m_settings.userName.isEmpty())
        request.headers.emplaceBack("Authorization",
                                    "Basic " + (m_settings.userName + QLatin1Char(':') + m_settings.password).toUtf8().toBase64());
    if (!m_sessionId.isEmpty())
        request.headers.emplaceBack("Pragma", "dssession=" + m_sessionId);
    if (call.hasBody) {
        request.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
        request.body = call.body;
    }
    // A stream as the answer's content goes to a temporary file as it comes.
    std::unique_ptr<QTemporaryFile> spool;
    if (call.streamAnswer) {
        const qint64 maxStream = m_settings.maxStreamBytes;
        request.bodySink = [&spool, maxStream](int status, const HttpFields& headers) -> std::optional<HttpResponseParser::BodySink> {
            if (status != 200 || fieldValue(headers, "Content-Type").toLower().contains("json"))
                return std::nullopt;
            spool = std::make_unique<QTemporaryFile>();
            const bool open = spool->open();
            QTemporaryFile* const file = spool.get();
            return HttpResponseParser::BodySink{[file, open](QByteArrayView bytes, QString& failure) {
                                                    if (open && file->write(bytes.data(), bytes.size()) == bytes.size())
                                                        return true;
                                                    failure = Texto::tr("o stream da resposta não pôde ser gravado num arquivo temporário (%1)")
                                                                  .arg(file->errorString());
                                                    return false;
                                                },
                                                maxStream};
        };
    }
    // A redirect would carry the credentials elsewhere: the answer is taken as it is.
    if (!m_http) {
        try {
            m_proxy = proxyFor(m_settings.proxy, m_settings.host, m_settings.port, m_settings.useTls);
        } catch (const InvalidOperationError& error) {
            throw TransportError(Texto::tr("Falha na comunicação com o servidor de aplicação (%1): %2").arg(where, error.message()));
        }
        m_http = std::make_unique<HttpClient>(
            HttpClient::Endpoint{m_settings.host, m_settings.port, m_settings.useTls, m_settings.caCertificates, m_proxy});
    }
    const QString through = m_proxy ? Texto::tr(", pelo proxy %1").arg(m_proxy->shown()) : QString();
    const qint64 limit = m_settings.maxAnswerBytes;  // a stream's own limit is its sink's
    // A caller without a deadline of its own still has the configured time.
    const QDeadlineTimer callDeadline = deadline.isForever() ? QDeadlineTimer(m_settings.timeoutMs) : deadline;
    HttpClient::Result result = m_http->exchange(request, callDeadline, limit);
    switch (result.outcome) {
    case HttpClient::Outcome::Answered:
        break;
    case HttpClient::Outcome::TimedOut:
        timeUp(where + through);
    case HttpClient::Outcome::TooLarge:
        throw TransportError(Texto::tr("A resposta do servidor de aplicação passa do limite de %1 bytes (%2): %3")
                                 .arg(spool ? m_settings.maxStreamBytes : limit)
                                 .arg(where + through, result.detail));
    case HttpClient::Outcome::Incomplete:
        // Whatever bytes arrived are not the whole answer, even when they happen to parse.
        throw TransportError(
            Texto::tr("A resposta do servidor de aplicação chegou incompleta (%1): %2").arg(where + through, result.detail));
    case HttpClient::Outcome::Malformed:
        throw TransportError(
            Texto::tr("Resposta HTTP inválida do servidor de aplicação (%1): %2").arg(where + through, result.detail));
    case HttpClient::Outcome::InvalidRequest:
    case HttpClient::Outcome::NoAnswer:
        throw TransportError(
            Texto::tr("Falha na comunicação com o servidor de aplicação (%1): %2").arg(where + through, result.detail));
    }

    HttpClient::Response& response = result.response;
    Answer answer;
    answer.httpStatus = response.status;
    answer.reason = response.reason;
    answer.contentType = response.header("Content-Type");
    answer.body = std::move(response.body);
    answer.pragma = response.header("Pragma");
    answer.location = response.header("Location");
    answer.sentSession = sentSession;
    if (spool) {
        spool->seek(0);
        answer.stream = std::move(spool);
    }
    takeSession(answer.pragma);
    return answer;
}

void TDBXConnection::forgetSession()
{
    m_sessionId.clear();
    m_sessionIdleMs = 0;
    m_sessionExpiry = QDeadlineTimer(QDeadlineTimer::Forever);
}

void TDBXConnection::setProxy(const ProxySettings& proxy)
{
    requireOwnerThread();
    if (proxy.mode == ProxySettings::Mode::Explicit)
        parseProxyUrl(proxy.url);  // refused now, not at the next call
    m_settings.proxy = proxy;
    m_http.reset();
    m_proxy.reset();
}

// "Pragma: dssession=<id>,dssessionexpires=<ms>": the session is kept for the later calls, until
// that many milliseconds pass without one (every call of the session renews it; 0 or no
// dssessionexpires: it does not expire on this side).
void TDBXConnection::takeSession(const QByteArray& pragma)
{
    static const QRegularExpression sessionForm(QStringLiteral("(?:^|[,;\\s])dssession=([A-Za-z0-9._\\-]{1,128})(?:$|[,;\\s])"));
    static const QRegularExpression expiresForm(QStringLiteral("(?:^|[,;\\s])dssessionexpires=(\\d{1,12})(?:$|[,;\\s])"));
    const QString text = QString::fromLatin1(pragma);
    const QRegularExpressionMatch session = sessionForm.match(text);
    if (session.hasMatch()) {
        const QByteArray id = session.captured(1).toLatin1();
        if (id != m_sessionId)
            m_sessionIdleMs = 0;
        m_sessionId = id;
        const QRegularExpressionMatch expires = expiresForm.match(text);
        if (expires.hasMatch())
            m_sessionIdleMs = expires.captured(1).toLongLong();
    }
    if (!m_sessionId.isEmpty())
        m_sessionExpiry = m_sessionIdleMs > 0 ? QDeadlineTimer(m_sessionIdleMs) : QDeadlineTimer(QDeadlineTimer::Forever);
}

// --- TDSAdminClient -------------------------------------------------------------------------

TDSAdminClient::TDSAdminClient(TDBXConnection* ADBXConnection) : TDSAdminClient(ADBXConnection, true) {}

TDSAdminClient::TDSAdminClient(TDBXConnection* ADBXConnection, bool AInstanceOwner)
    : FDBXConnection(ADBXConnection), FInstanceOwner(AInstanceOwner)
{
    if (!ADBXConnection)
        throw InvalidOperationError(Texto::tr("Conexão com o servidor de aplicação não informada"));
}

TDSAdminClient::~TDSAdminClient() = default;

}  // namespace Sentinela::DataSnap

#include "HttpResponseParser.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::HttpResponseParser)
};

}  // namespace

namespace Sentinela::DataSnap {

namespace {

// A chunk-size line (with its extensions) longer than this is refused.
constexpr qsizetype kMaxChunkLine = 4096;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A token of RFC 9110 (a field name).
bool isToken(QByteArrayView text)
{
    static constexpr QByteArrayView kSeparators = "\"(),/:;<=>?@[\\]{}";
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f && !kSeparators.contains(c);
    });
}

// A piece of what the server sent, for a message: printable ASCII, shortened.
QString shown(QByteArrayView bytes)
{
    constexpr qsizetype kMax = 40;
    QString text;
    for (const char c : bytes.first(std::min(bytes.size(), kMax))) {
        const auto u = static_cast<unsigned char>(c);
        text += u >= 0x20 && u < 0x7f ? QChar(QLatin1Char(c)) : QChar(0xFFFD);
    }
    if (bytes.size() > kMax)
        text += QChar(0x2026);
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

HttpResponseParser::HttpResponseParser(qint64 maxBodyBytes)
    : m_maxBody(std::clamp<qint64>(maxBodyBytes, 0, std::numeric_limits<qint64>::max() / 2))
{
}

QByteArray fieldValue(const HttpFields& fields, QByteArrayView name)
{
    QByteArray value;
    bool first = true;
    for (const auto& [fieldName, fieldText] : fields) {
        if (fieldName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!first)
            value += ", ";
        value += fieldText;
        first = false;
    }
    return value;
}

bool hasField(const HttpFields& fields, QByteArrayView name)
{
    return std::any_of(fields.cbegin(), fields.cend(),
                       [&](const auto& field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpResponseParser::connectionReusable() const
{
    if (m_state != State::Complete || m_minorVersion < 1 || m_closeDelimited || m_bytesAfterAnswer)
        return false;
    for (const QByteArray& option : header("Connection").split(','))
        if (option.trimmed().compare("close", Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

HttpResponseParser::State HttpResponseParser::feed(QByteArrayView bytes)
{
    if (m_state == State::Complete && !bytes.isEmpty())
        m_bytesAfterAnswer = true;
    if (m_state != State::Reading || bytes.isEmpty())
        return m_state;
    if (m_pending.isEmpty()) {
        process(bytes, nullptr);
    } else {
        m_pending.append(bytes);
        const QByteArray data = std::exchange(m_pending, {});
        process(data, &data);
    }
    return m_state;
}

HttpResponseParser::State HttpResponseParser::finishAtClose()
{
    if (m_state != State::Reading)
        return m_state;
    switch (m_phase) {
    case Phase::StatusLine:
    case Phase::Headers:
        fail(State::Incomplete, m_headBytes == 0 && m_pending.isEmpty()
                                    ? Texto::tr("a conexão foi fechada sem resposta")
                                    : Texto::tr("a conexão foi fechada antes do fim do cabeçalho da resposta"));
        break;
    case Phase::SizedBody:
        fail(State::Incomplete, Texto::tr("%1 de %2 bytes").arg(m_bodyBytes).arg(m_bodyBytes + m_remaining));
        break;
    case Phase::ChunkSize:
    case Phase::ChunkData:
    case Phase::ChunkDataEnd:
        fail(State::Incomplete,
             Texto::tr("a conexão foi fechada antes do último bloco da resposta (%1 bytes recebidos)").arg(m_bodyBytes));
        break;
    case Phase::Trailers:
        fail(State::Incomplete, Texto::tr("a conexão foi fechada antes do fim da resposta em blocos"));
        break;
    case Phase::UntilClose:
        m_phase = Phase::Done;
        m_state = State::Complete;
        break;
    case Phase::Done:
        break;
    }
    return m_state;
}

bool HttpResponseParser::fail(State state, QString why)
{
    m_state = state;
    m_failure = std::move(why);
    m_pending.clear();
    return false;
}

bool HttpResponseParser::takeLine(QByteArrayView data, qsizetype& pos, QByteArrayView& line)
{
    const qsizetype end = data.indexOf('\n', std::max(pos, m_scanFrom));
    if (end < 0) {
        m_scanFrom = data.size();
        return false;
    }
    line = data.sliced(pos, end - pos);
    if (line.endsWith('\r'))
        line.chop(1);
    pos = end + 1;
    m_scanFrom = pos;
    return true;
}

void HttpResponseParser::process(QByteArrayView data, const QByteArray* holder)
{
    qsizetype pos = 0;
    m_scanFrom = m_pendingScanned;
    m_pendingScanned = 0;
    // A line still open is kept for the next bytes; when nothing of the held bytes was taken
    // they are kept as they are (a long line coming a byte at a time is not copied each time).
    const auto keepRest = [&] {
        m_pending = pos == 0 && holder ? *holder : data.sliced(pos).toByteArray();
        m_pendingScanned = m_pending.size();
    };
    while (m_state == State::Reading) {
        switch (m_phase) {
        case Phase::StatusLine:
        case Phase::Headers:
        case Phase::ChunkSize:
        case Phase::Trailers: {
            const qsizetype start = pos;
            QByteArrayView line;
            if (!takeLine(data, pos, line)) {
                const qsizetype open = data.size() - pos;
                if (m_phase == Phase::ChunkSize && open > kMaxChunkLine)
                    fail(State::Malformed, Texto::tr("linha de tamanho de bloco longa demais"));
                else if (m_phase == Phase::Trailers && m_trailerBytes + open > kMaxHeadBytes)
                    fail(State::Malformed, Texto::tr("campos finais da resposta em blocos passam de %1 bytes").arg(kMaxHeadBytes));
                else if (m_phase != Phase::ChunkSize && m_phase != Phase::Trailers && m_headBytes + open > kMaxHeadBytes)
                    fail(State::Malformed, Texto::tr("cabeçalho da resposta passa de %1 bytes").arg(kMaxHeadBytes));
                else
                    keepRest();
                return;
            }
            const qsizetype lineBytes = pos - start;
            if (m_phase == Phase::ChunkSize) {
                if (lineBytes > kMaxChunkLine) {
                    fail(State::Malformed, Texto::tr("linha de tamanho de bloco longa demais"));
                    return;
                }
                chunkSizeLine(line);
            } else if (m_phase == Phase::Trailers) {
                m_trailerBytes += lineBytes;
                if (m_trailerBytes > kMaxHeadBytes) {
                    fail(State::Malformed, Texto::tr("campos finais da resposta em blocos passam de %1 bytes").arg(kMaxHeadBytes));
                    return;
                }
                if (line.isEmpty()) {  // the trailer fields are not used
                    m_phase = Phase::Done;
                    m_state = State::Complete;
                }
            } else {
                m_headBytes += lineBytes;
                if (m_headBytes > kMaxHeadBytes) {
                    fail(State::Malformed, Texto::tr("cabeçalho da resposta passa de %1 bytes").arg(kMaxHeadBytes));
                    return;
                }
                if (m_phase == Phase::StatusLine)
                    statusLine(line);
                else
                    headerLine(line);
            }
            break;
        }
        case Phase::SizedBody:
        case Phase::ChunkData: {
            const qint64 take = std::min<qint64>(m_remaining, data.size() - pos);
            if (!appendBody(data.sliced(pos, take)))
                return;
            pos += take;
            m_remaining -= take;
            if (m_remaining > 0)
                return;  // all of data is taken
            if (m_phase == Phase::SizedBody) {
                m_phase = Phase::Done;
                m_state = State::Complete;
            } else {
                m_phase = Phase::ChunkDataEnd;
            }
            break;
        }
        case Phase::ChunkDataEnd: {
            // Exactly a line end: anything else means the chunk is longer than its size said.
            const QByteArrayView rest = data.sliced(pos);
            if (rest.isEmpty())
                return;
            if (rest.startsWith("\n") || rest.startsWith("\r\n")) {
                pos += rest.front() == '\n' ? 1 : 2;
                m_phase = Phase::ChunkSize;
            } else if (rest.size() == 1 && rest.front() == '\r') {
                keepRest();
                return;
            } else {
                fail(State::Malformed, Texto::tr("um bloco é maior que o tamanho anunciado"));
            }
            break;
        }
        case Phase::UntilClose:
            appendBody(data.sliced(pos));
            return;
        case Phase::Done:
            break;
        }
    }
    if (m_state == State::Complete && pos < data.size())
        m_bytesAfterAnswer = true;
}

bool HttpResponseParser::statusLine(QByteArrayView line)
{
    if (line.isEmpty())  // blank lines before the status line are passed over
        return true;
    // HTTP-version SP status-code [SP reason-phrase]
    const bool versionOk = line.size() >= 12 && line.startsWith("HTTP/1.") && isDigit(line[7]) && line[8] == ' ';
    const QByteArrayView code = versionOk ? line.sliced(9, 3) : QByteArrayView();
    if (!versionOk || !std::all_of(code.begin(), code.end(), isDigit) || (line.size() > 12 && line[12] != ' '))
        return fail(State::Malformed, Texto::tr("a resposta não começa por uma linha de status HTTP/1.x: %1").arg(shown(line)));
    m_minorVersion = line[7] - '0';
    m_status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    if (m_status < 100)
        return fail(State::Malformed, Texto::tr("código de status inválido: %1").arg(shown(line)));
    m_reason = line.size() > 13 ? line.sliced(13).toByteArray() : QByteArray();
    m_phase = Phase::Headers;
    return true;
}

bool HttpResponseParser::headerLine(QByteArrayView line)
{
    if (line.isEmpty())
        return endOfHead();
    if (isBlank(line.front())) {  // an obsolete folded line continues the field before it
        if (m_headers.isEmpty())
            return fail(State::Malformed, Texto::tr("linha de cabeçalho inválida: %1").arg(shown(line)));
        QByteArray& value = m_headers.last().second;
        const QByteArrayView more = trimmed(line);
        if (!more.isEmpty())
            value += (value.isEmpty() ? QByteArray() : QByteArray(" ")) + more.toByteArray();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView name = colon < 0 ? QByteArrayView() : trimmed(line.first(colon));
    if (!isToken(name))
        return fail(State::Malformed, Texto::tr("linha de cabeçalho inválida: %1").arg(shown(line)));
    m_headers.append({name.toByteArray(), trimmed(line.sliced(colon + 1)).toByteArray()});
    return true;
}

bool HttpResponseParser::endOfHead()
{
    if (m_status < 200) {
        if (m_status == 101)
            return fail(State::Malformed, Texto::tr("o servidor trocou de protocolo (101) sem que o cliente pedisse"));
        m_status = 0;  // an interim answer: the final one follows
        m_reason.clear();
        m_headers.clear();
        m_phase = Phase::StatusLine;
        return true;
    }
    if (m_status == 204 || m_status == 304) {
        m_phase = Phase::Done;
        m_state = State::Complete;
        return true;
    }
    const QByteArray contentCoding = header("Content-Encoding").trimmed().toLower();
    if (!contentCoding.isEmpty() && contentCoding != "identity")
        return fail(State::Malformed, Texto::tr("o corpo da resposta veio codificado (Content-Encoding: %1), "
                                                     "o que o cliente não pede")
                                          .arg(QString::fromLatin1(contentCoding.left(40))));
    if (m_chooser) {
        if (std::optional<BodySink> sink = m_chooser(m_status, m_headers)) {
            m_sink = std::move(*sink);
            m_maxBody = std::clamp<qint64>(m_sink.maxBytes, 0, std::numeric_limits<qint64>::max() / 2);
        }
    }
    if (hasHeader("Transfer-Encoding")) {
        // With a Content-Length besides, the answer's end is in doubt: what one reader takes for
        // the next answer another takes for this one's body.
        if (hasHeader("Content-Length"))
            return fail(State::Malformed, Texto::tr("a resposta traz Content-Length e Transfer-Encoding ao mesmo tempo"));
        const QByteArray codings = header("Transfer-Encoding");
        QList<QByteArray> names;
        for (const QByteArray& coding : codings.split(','))
            if (!coding.trimmed().isEmpty())
                names.append(coding.trimmed().toLower());
        if (names != QList<QByteArray>{"chunked"})
            return fail(State::Malformed, Texto::tr("codificação de transferência não atendida: %1").arg(shown(codings)));
        m_phase = Phase::ChunkSize;
        return true;
    }
    if (hasHeader("Content-Length")) {
        const QByteArray field = header("Content-Length");
        qint64 length = -1;
        for (const QByteArray& part : field.split(',')) {
            const QByteArrayView value = trimmed(part);
            qint64 parsed = 0;
            if (value.isEmpty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), isDigit))
                return fail(State::Malformed, Texto::tr("Content-Length inválido: %1").arg(shown(field)));
            for (const char digit : value)
                parsed = parsed * 10 + (digit - '0');
            if (length >= 0 && parsed != length)
                return fail(State::Malformed, Texto::tr("Content-Length inválido: %1").arg(shown(field)));
            length = parsed;
        }
        if (length > m_maxBody)
            return fail(State::TooLarge, Texto::tr("o servidor anunciou %1 bytes").arg(length));
        m_remaining = length;
        if (length == 0) {
            m_phase = Phase::Done;
            m_state = State::Complete;
        } else {
            if (!m_sink.write)
                m_body.reserve(length);
            m_phase = Phase::SizedBody;
        }
        return true;
    }
    m_phase = Phase::UntilClose;
    m_closeDelimited = true;
    return true;
}

bool HttpResponseParser::chunkSizeLine(QByteArrayView line)
{
    // chunk-size [ BWS ";" chunk-ext ]: the extensions are not used.
    const qsizetype semicolon = line.indexOf(';');
    const QByteArrayView digits = trimmed(semicolon < 0 ? line : line.first(semicolon));
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return hexValue(c) >= 0; }))
        return fail(State::Malformed, Texto::tr("tamanho de bloco inválido: %1").arg(shown(line)));
    QByteArrayView significant = digits;
    while (significant.size() > 1 && significant.front() == '0')
        significant = significant.sliced(1);
    const qint64 room = m_maxBody - m_bodyBytes;
    qint64 size = 0;
    for (const char digit : significant) {
        if (size > room / 16)
            return fail(State::TooLarge, Texto::tr("um bloco anunciou mais bytes do que cabem"));
        size = size * 16 + hexValue(digit);
        if (size > room)
            return fail(State::TooLarge, Texto::tr("um bloco anunciou mais bytes do que cabem"));
    }
    if (size == 0) {
        m_phase = Phase::Trailers;
    } else {
        m_remaining = size;
        m_phase = Phase::ChunkData;
    }
    return true;
}

bool HttpResponseParser::appendBody(QByteArrayView bytes)
{
    if (bytes.size() > m_maxBody - m_bodyBytes)
        return fail(State::TooLarge, Texto::tr("a resposta passou de %1 bytes").arg(m_maxBody));
    m_bodyBytes += bytes.size();
    if (!m_sink.write) {
        m_body.append(bytes);
        return true;
    }
    QString failure;
    if (!bytes.isEmpty() && !m_sink.write(bytes, failure))
        return fail(State::Incomplete, failure);
    return true;
}

}  // namespace Sentinela::DataSnap

/*
 * Decodes a JSON data packet by moving one Cursor over the caller's bytes twice. The first pass
 * only skips values: it notes where the field list and the rows begin and adds up counts and cost.
 * The field list is then read through QJsonDocument and the row widths are compared with it, so
 * the second pass can jump back to the rows and decode cells without checking their shape again.
 * Failures leave as TransportError through invalid(). CellProblem stays inside: it carries a bare
 * reason up to a caller that knows which field or part of the packet it concerns.
 */
#include "DataPacketReader.h"

#include "JsonEstrito.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUtf8StringView>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::DataPacketReader)
};

}  // namespace

namespace Sentinela::DataSnap {

namespace {

// Bounds the recursion of skipValue(), and so the stack: a packet made of nothing but opening
// brackets would otherwise recurse once per byte.
constexpr int kMaxDepth = 64;
// What a decoded value costs besides its cell: the header of a text's or bytes' storage.
constexpr qint64 kStorageOverhead = 24;
// The deadline is looked at once every so many values.
constexpr unsigned kValuesPerDeadlineCheck = 16384;

// Being noreturn, it can end a branch of a function that returns a value, as in the catch of
// decodeDataPacket().
[[noreturn]] void invalid(const QString& what)
{
    throw TransportError(Texto::tr("Valor inválido na chamada ao servidor de aplicação: %1").arg(what));
}

// A cell whose value breaks the rules of JsonEstrito.h: the reader names its field.
struct CellProblem {
    QString reason;
};

// A cursor over the packet's bytes that reads JSON: skipping values while checking their
// syntax, or decoding them.
class Cursor {
public:
    // Keeps pointers and a reference, no copies: both the bytes and the deadline must outlive the
    // cursor.
    Cursor(const char* begin, const char* end, const QDeadlineTimer& deadline)
        : m_begin(begin), m_at(begin), m_end(end), m_deadline(deadline)
    {
    }

    const char* at() const noexcept { return m_at; }
    // Accepts a position taken earlier from at(); nothing is checked. The error position and the
    // tick count are not reset by a jump.
    void moveTo(const char* at) noexcept { m_at = at; }
    bool atEnd()
    {
        blanks();
        return m_at == m_end;
    }

    void blanks() noexcept
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    // The next character after blanks, or 0 at the end.
    char peek()
    {
        // A zero byte inside the packet looks the same as the end here. No JSON value or separator
        // begins with it, so both finish in syntax().
        blanks();
        return m_at < m_end ? *m_at : '\0';
    }
    void expect(char c)
    {
        if (peek() != c)
            syntax();
        ++m_at;
    }
    // Consumes c when it is next.
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    // Once every so many values: the time of the call may be up.
    void tick()
    {
        // The count runs on through both passes and through nested values, and the clock is first
        // read at value 16384. Reading it for each value would cost more than many of the values
        // themselves.
        if (++m_ticks % kValuesPerDeadlineCheck == 0 && m_deadline.hasExpired())
            throw TransportError(Texto::tr("A resposta do servidor de aplicação passou do tempo limite da chamada enquanto era lida"));
    }

    [[noreturn]] void syntax() const
    {
        invalid(Texto::tr("o pacote de dados não é JSON válido (posição %1)").arg(m_at - m_begin));
    }

    // Skips one value, checking its syntax. Returns the bytes the value takes in the packet.
    qsizetype skipValue(int depth)
    {
        // Every nested value is visited with depth + 1. Started at 1, a run of 64 nested lists
        // passes and the 65th is refused.
        if (depth > kMaxDepth)
            invalid(Texto::tr("valor aninhado demais no pacote de dados"));
        // Blanks are passed before the start is noted, so the returned length covers the value
        // alone and start plus length is exactly its text.
        const char* start = (blanks(), m_at);
        switch (peek()) {
        case '{':
            ++m_at;
            if (!take('}')) {
                // After a comma the loop demands another member, which refuses a trailing comma:
                // in {"a":1,} the next character is a brace, not a quote. In a list, [1,] fails
                // because the closing bracket reaches number().
                do {
                    if (peek() != '"')
                        syntax();
                    skipString();
                    expect(':');
                    skipValue(depth + 1);
                } while (take(','));
                expect('}');
            }
            break;
        case '[':
            ++m_at;
            if (!take(']')) {
                do
                    skipValue(depth + 1);
                while (take(','));
                expect(']');
            }
            break;
        case '"':
            skipString();
            break;
        case 't':
            literal("true");
            break;
        case 'f':
            literal("false");
            break;
        case 'n':
            literal("null");
            break;
        default:
            // Any other character lands here, and number() refuses whatever does not begin a
            // number. The decoded value is dropped, but a number beyond the range of a double,
            // such as 1e999, is already refused in this pass.
            number();
            break;
        }
        tick();
        return m_at - start;
    }

    // Skips a string (the cursor on its opening quote), checking its escapes and its
    // characters. Returns the bytes between the quotes. Its UTF-8 and its escapes' surrogates are
    // checked by the pass that decodes it (string()), which knows its field.
    qsizetype skipString()
    {
        const char* start = ++m_at;
        bool ascii = true;
        while (m_at < m_end && *m_at != '"') {
            const unsigned char c = static_cast<unsigned char>(*m_at);
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20)
                syntax();
            if (c == '\\') {
                ++m_at;
                if (m_at >= m_end)
                    syntax();
                if (*m_at == 'u') {
                    for (int i = 1; i <= 4; ++i)
                        if (m_at + i >= m_end || !std::isxdigit(static_cast<unsigned char>(m_at[i])))
                            syntax();
                    // Stops on the last hex digit; the common increment below steps over it.
                    m_at += 4;
                } else if (*m_at == '\0' || !std::strchr("\"\\/bfnrt", *m_at)) {
                    // strchr() also matches the terminating zero of its list, so a zero byte after
                    // the backslash needs its own test.
                    syntax();
                }
            } else if (c >= 0x80) {
                ascii = false;
            }
            ++m_at;
        }
        if (m_at >= m_end)
            syntax();
        Q_UNUSED(ascii);
        ++m_at;
        // The cursor is now past the closing quote: for "abc" it stands at start + 4, and 3 is
        // returned.
        return m_at - start - 1;
    }

    // Decodes a string (the cursor on its opening quote): UTF-8 and escapes exactly as
    // JsonEstrito.h asks, or a CellProblem.
    QString string()
    {
        const char* start = m_at + 1;
        // Running the syntax check first is what lets the decoding below read the characters of an
        // escape without bounds checks.
        skipString();
        const char* stop = m_at - 1;
        // The view includes both quotes, hence one byte before start and two more in length, so
        // the check sees a complete JSON string.
        if (const std::optional<JsonFault> fault = strictJsonFault(QByteArrayView(start - 1, stop - start + 2)))
            throw CellProblem{fault->reason};
        // Without a backslash the bytes are the text, and one conversion is enough.
        if (!std::memchr(start, '\\', std::size_t(stop - start)))
            return QString::fromUtf8(start, stop - start);
        QString text;
        text.reserve(stop - start);
        const char* run = start;
        for (const char* c = start; c < stop; ++c) {
            if (*c != '\\')
                continue;
            text += QString::fromUtf8(run, c - run);
            ++c;
            switch (*c) {
            case 'b': text += QLatin1Char('\b'); break;
            case 'f': text += QLatin1Char('\f'); break;
            case 'n': text += QLatin1Char('\n'); break;
            case 'r': text += QLatin1Char('\r'); break;
            case 't': text += QLatin1Char('\t'); break;
            case 'u': {
                unsigned unit = 0;
                std::from_chars(c + 1, c + 5, unit, 16);
                // Adds one UTF-16 unit at a time: a surrogate pair written as two escapes becomes
                // one character once both units stand side by side.
                text += QChar(char16_t(unit));
                c += 4;
                break;
            }
            default: text += QLatin1Char(*c); break;  // " \ /
            }
            // c is on the last byte of the escape, so the next stretch starts one further on.
            run = c + 1;
        }
        text += QString::fromUtf8(run, stop - run);
        return text;
    }

    // Decodes a number: an integer that fits 64 bits as qlonglong, anything else as a double;
    // with check, a number JsonEstrito.h refuses is a CellProblem.
    QVariant number(bool check = false)
    {
        blanks();
        const char* start = m_at;
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        if (m_at >= m_end || !std::isdigit(static_cast<unsigned char>(*m_at)))
            syntax();
        // A leading zero stands alone: in 01 the cursor stops before the 1, and the caller fails
        // when it looks for a comma or a bracket.
        if (*m_at == '0')
            ++m_at;
        else
            digits();
        bool integral = true;
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            integral = false;
            if (m_at >= m_end || !std::isdigit(static_cast<unsigned char>(*m_at)))
                syntax();
            digits();
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            integral = false;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at >= m_end || !std::isdigit(static_cast<unsigned char>(*m_at)))
                syntax();
            digits();
        }
        // Only decoding asks for this check. The first pass leaves it out because it could not
        // name the field; the number is cut to 60 characters so that a very long one does not fill
        // the message.
        if (check && !exactJsonNumber(QByteArrayView(start, m_at - start)))
            throw CellProblem{Texto::tr("o número %1 não cabe exatamente num inteiro de 64 bits nem num double")
                                  .arg(QString::fromLatin1(start, std::min<qsizetype>(m_at - start, 60)))};
        // An integer too large for 64 bits is no error here: from_chars reports it out of range
        // and the same text is read again as a double, as happens with 9223372036854775808.
        if (integral) {
            qint64 n = 0;
            const auto [end, error] = std::from_chars(start, m_at, n);
            if (error == std::errc() && end == m_at)
                return QVariant(qlonglong(n));
        }
        double d = 0;
        // from_chars ignores the locale, so the decimal point is a point even where the system
        // writes a comma.
        const auto [end, error] = std::from_chars(start, m_at, d);
        if (error != std::errc() || end != m_at || !std::isfinite(d))
            invalid(Texto::tr("número fora do alcance no pacote de dados"));
        return QVariant(d);
    }

    void literal(const char* word)
    {
        // Compares from the cursor as it stands, so the caller must have passed the blanks, as
        // peek() does. Only the word itself is matched: in nullx the x is refused by whatever the
        // caller expects next.
        const std::size_t length = std::strlen(word);
        if (std::size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            syntax();
        m_at += length;
    }

private:
    void digits() noexcept
    {
        while (m_at < m_end && std::isdigit(static_cast<unsigned char>(*m_at)))
            ++m_at;
    }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    const QDeadlineTimer& m_deadline;
    unsigned m_ticks = 0;
};

// The value of one cell, in the forms of variantFromJson.
QVariant decodeCell(Cursor& cursor)
{
    // peek() leaves the cursor on the first character of the value, which literal() and string()
    // rely on.
    switch (cursor.peek()) {
    case 'n':
        cursor.literal("null");
        return {};
    case 't':
        cursor.literal("true");
        return true;
    case 'f':
        cursor.literal("false");
        return false;
    case '"':
        return cursor.string();
    case '{': {
        // The tagged forms with a plain value ({"datetime":"..."}, {"double":2.5}, ...) are
        // read here; anything else goes through a document of its own.
        const char* start = cursor.at();
        // An attempt that may be undone: it succeeds only for an object with one member whose
        // value is a string or a number. Thus {"double":2.5} gives the tag "double" and the plain
        // value 2.5 without a document being built.
        cursor.expect('{');
        if (cursor.peek() == '"') {
            const QString tag = cursor.string();
            cursor.expect(':');
            const char next = cursor.peek();
            if (next == '"' || next == '-' || (next >= '0' && next <= '9')) {
                const QJsonValue plain = next == '"' ? QJsonValue(cursor.string()) : QJsonValue::fromVariant(cursor.number(true));
                if (cursor.take('}'))
                    return variantFromJson(QJsonObject{{tag, plain}});
            }
        }
        // An empty object, a nested value or a second member ends the attempt; the cursor returns
        // to the brace so that the whole object is read below.
        cursor.moveTo(start);
        break;
    }
    case '[':
        break;
    default:
        return cursor.number(true);
    }
    const char* start = cursor.at();
    // Used here for the length: the first pass has already accepted this value, one level deeper.
    const qsizetype length = cursor.skipValue(1);
    if (const std::optional<JsonFault> fault = strictJsonFault(QByteArrayView(start, length)))
        throw CellProblem{fault->message()};
    // Wrapped in a list, an object and a list are read the same way: the value is element 0 of the
    // document.
    QByteArray wrapped;
    wrapped.reserve(length + 2);
    wrapped.append('[').append(start, length).append(']');
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        cursor.syntax();
    return variantFromJson(document.array().at(0));
}

QString valueTextAt(const char* start, const char* end)
{
    // Limits the quoted value to its first 60 bytes, so a huge cell does not end up whole in an
    // error message.
    const qsizetype length = end - start;
    return QString::fromUtf8(start, qMin<qsizetype>(length, 60));
}

}  // namespace

// Appends to both lists in step, so valueTypes.at(i) always belongs to the field added with it.
// Neither list is cleared first; the caller passes them empty.
void readPacketFields(const QJsonArray& fields, Db::DataPacket& packet, QList<QMetaType>& valueTypes)
{
    for (const QJsonValue& item : fields) {
        const QJsonObject field = item.toObject();
        // An item that is not an object becomes an empty one in toObject() and is refused here for
        // its missing name.
        if (!field.value(QLatin1String("name")).isString() || !field.value(QLatin1String("type")).isString()
            || !field.value(QLatin1String("size")).isDouble())
            invalid(Texto::tr("campo do pacote de dados sem nome, tipo ou tamanho"));
        const QByteArray typeName = field.value(QLatin1String("type")).toString().toLatin1();
        // fromName() gives an invalid type for a name Qt does not know, so an unknown type is
        // stored as QMetaType::UnknownType instead of being refused.
        const QMetaType type = typeName.isEmpty() ? QMetaType() : QMetaType::fromName(typeName);
        packet.fields.append({field.value(QLatin1String("name")).toString(), QMetaType::Type(type.id()),
                              field.value(QLatin1String("size")).toInt()});
        // Unlike name, type and size, the value type may be missing; an invalid QMetaType then
        // keeps its place in the list.
        const QByteArray valueTypeName = field.value(QLatin1String("valueType")).toString().toLatin1();
        valueTypes.append(valueTypeName.isEmpty() ? QMetaType() : QMetaType::fromName(valueTypeName));
    }
}

namespace {
Db::DataPacket decodePacket(QByteArrayView json, const PacketLimits& limits);
}  // namespace

// CellProblem is not a TransportError, so one that escaped would pass by callers that catch only
// the promised type. This wrapper converts it.
Db::DataPacket decodeDataPacket(QByteArrayView json, const PacketLimits& limits)
{
    try {
        return decodePacket(json, limits);
    } catch (const CellProblem& problem) {  // outside the cells: a key of the packet
        invalid(Texto::tr("no pacote de dados: %1").arg(problem.reason));
    }
}

namespace {
Db::DataPacket decodePacket(QByteArrayView json, const PacketLimits& limits)
{
    // tick() first looks at the clock after 16384 values, so without this test a small packet
    // would be decoded even when the time is already up.
    if (limits.deadline.hasExpired())
        throw TransportError(Texto::tr("A resposta do servidor de aplicação passou do tempo limite da chamada enquanto era lida"));
    Cursor cursor(json.data(), json.data() + json.size(), limits.deadline);

    // First pass: the syntax of the whole packet, where its fields and rows are, and what the
    // rows will take.
    const char* fieldsAt = nullptr;
    qsizetype fieldsLength = 0;
    const char* rowsAt = nullptr;
    qint64 rows = 0;
    qint64 values = 0;
    qint64 bytes = 0;
    // -1 means that no row has been seen; a row's width may be 0, so 0 could not say it.
    qsizetype firstWidth = -1;
    qsizetype otherWidth = -1;  // the first width that differs from the first row's
    if (cursor.peek() != '{')
        invalid(Texto::tr("o pacote de dados não é um objeto"));
    cursor.expect('{');
    if (!cursor.take('}')) {
        do {
            if (cursor.peek() != '"')
                cursor.syntax();
            // The key is decoded, not compared byte by byte, so one written with escapes still
            // matches.
            const QString key = cursor.string();
            cursor.expect(':');
            if (key == QLatin1String("fields")) {
                if (fieldsAt)
                    invalid(Texto::tr("o pacote de dados repete a lista de campos"));
                fieldsAt = (cursor.blanks(), cursor.at());
                fieldsLength = cursor.skipValue(1);
            } else if (key == QLatin1String("rows")) {
                // A second list would add its rows and values to the counts of the first while
                // rowsAt pointed at only one of them. The pointer doubles as the mark that the
                // list was seen.
                if (rowsAt)
                    invalid(Texto::tr("o pacote de dados repete a lista de linhas"));
                rowsAt = (cursor.blanks(), cursor.at());
                // The rows are walked here and not by a single skipValue(), so that each cap is
                // checked while counting, before the rest of the packet is read.
                if (cursor.peek() != '[')
                    invalid(Texto::tr("o pacote de dados não tem campos e linhas"));
                cursor.expect('[');
                if (!cursor.take(']')) {
                    do {
                        if (++rows > limits.maxRows)
                            invalid(Texto::tr("o pacote de dados tem mais de %1 linhas").arg(limits.maxRows));
                        if (cursor.peek() != '[')
                            invalid(Texto::tr("linha do pacote de dados que não é uma lista"));
                        cursor.expect('[');
                        qsizetype width = 0;
                        if (!cursor.take(']')) {
                            do {
                                // Noted before skipping, because the kind of value decides its
                                // cost and the cursor is about to leave it.
                                const char first = cursor.peek();
                                const qsizetype length = cursor.skipValue(2);
                                ++width;
                                if (++values > limits.maxCells)
                                    invalid(Texto::tr("o pacote de dados tem mais de %1 valores").arg(limits.maxCells));
                                // Each cell costs one QVariant. A text "abc" takes 5 bytes with
                                // its quotes and adds 2 * 5 + 24 = 34 to that; numbers, booleans
                                // and null add nothing.
                                bytes += qint64(sizeof(QVariant));
                                // A text takes two bytes a character at most; a nested value
                                // about two for each of its bytes here.
                                if (first == '"' || first == '{' || first == '[')
                                    bytes += 2 * qint64(length) + kStorageOverhead;
                                if (bytes > limits.maxBytes)
                                    invalid(Texto::tr("o pacote de dados ocupa mais de %1 bytes").arg(limits.maxBytes));
                            } while (cursor.take(','));
                            cursor.expect(']');
                        }
                        // Two numbers are enough to judge all rows later: widths 3, 3, 2, 4 leave
                        // 3 as the first and 2 as the other.
                        if (firstWidth < 0)
                            firstWidth = width;
                        else if (width != firstWidth && otherWidth < 0)
                            otherWidth = width;
                    } while (cursor.take(','));
                    cursor.expect(']');
                }
            } else {
                // An unknown key is ignored, though its value must still be valid JSON within the
                // depth limit.
                cursor.skipValue(1);
            }
        } while (cursor.take(','));
        cursor.expect('}');
    }
    // Anything but blanks after the closing brace is refused.
    if (!cursor.atEnd())
        cursor.syntax();
    if (!fieldsAt || !rowsAt)
        invalid(Texto::tr("o pacote de dados não tem campos e linhas"));

    // The fields: a short list, read as a document.
    if (const std::optional<JsonFault> fault = strictJsonFault(QByteArrayView(fieldsAt, fieldsLength)))
        invalid(Texto::tr("na lista de campos do pacote de dados: %1").arg(fault->message()));
    QJsonParseError error{};
    const QJsonDocument fieldList = QJsonDocument::fromJson(QByteArray(fieldsAt, fieldsLength), &error);
    if (error.error != QJsonParseError::NoError || !fieldList.isArray())
        invalid(Texto::tr("o pacote de dados não tem campos e linhas"));
    Db::DataPacket packet;
    QList<QMetaType> valueTypes;
    readPacketFields(fieldList.array(), packet, valueTypes);
    const qsizetype width = packet.fields.size();
    // With no fields, rows such as [[],[]] would pass the width test as 0 against 0 and add
    // nothing to the flat list of cells, so they would disappear unnoticed.
    if (rows > 0 && width == 0)
        invalid(Texto::tr("linhas sem campos no pacote de dados"));
    // Compared only now because the packet may give its rows before its fields. With 3 fields,
    // widths 3, 3, 2 report 2; when all agree, otherWidth is still -1 and nothing is reported.
    // Without rows firstWidth is -1 too.
    const qsizetype badWidth = firstWidth != width ? firstWidth : otherWidth;
    if (rows > 0 && badWidth >= 0)
        invalid(Texto::tr("linha do pacote de dados com %1 valores para %2 campos").arg(badWidth).arg(width));

    // Second pass: the values, straight into the cells.
    packet.cells.reserve(qsizetype(values));
    // Back to the opening bracket of the rows. The punctuation from here on was checked in the
    // first pass; expect() merely steps over it.
    cursor.moveTo(rowsAt);
    cursor.expect('[');
    if (!cursor.take(']')) {
        do {
            cursor.expect('[');
            for (qsizetype column = 0; column < width; ++column) {
                if (column > 0)
                    cursor.expect(',');
                const char* start = (cursor.blanks(), cursor.at());
                // An empty optional says that the value does not fit, which a bare QVariant could
                // not tell apart from a null cell.
                std::optional<QVariant> cell;
                try {
                    cell = exactValue(decodeCell(cursor), valueTypes.at(column));
                } catch (const CellProblem& problem) {
                    // The row comes from the cells stored so far: with 3 fields and 7 cells, 7 / 3
                    // + 1 names row 3.
                    invalid(Texto::tr("o valor do campo %1 na linha %2: %3")
                                .arg(packet.fields.at(column).name)
                                .arg(packet.cells.size() / width + 1)
                                .arg(problem.reason));
                }
                if (!cell)
                    invalid(Texto::tr("o valor %1 não cabe exatamente no campo %2 (%3)")
                                .arg(valueTextAt(start, cursor.at()), packet.fields.at(column).name,
                                     QString::fromLatin1(valueTypes.at(column).name())));
                packet.cells.append(std::move(*cell));
                // Plain values do not pass through skipValue() in this pass, so they are counted
                // here.
                cursor.tick();
            }
            cursor.expect(']');
        } while (cursor.take(','));
        cursor.expect(']');
    }
    return packet;
}

}  // namespace

}  // namespace Sentinela::DataSnap

/*
 * Checks a JSON text in one pass with a recursive-descent scanner that builds no values. Data
 * enters through strictJsonFault, which makes a Scanner; its run calls value, which hands each
 * kind of value to its own method, and objects and lists call value again for what they hold. The
 * methods share the cursor m_at: each starts on the first byte of its piece and leaves the cursor
 * just past the last. The first broken rule throws a Fault, which run turns into a JsonFault with
 * the path kept in m_path. The number and escape checks are plain functions that can also be
 * called alone.
 */
#include "JsonEstrito.h"

#include <QCoreApplication>
#include <QSet>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::DataSnap::JsonEstrito)
};

}  // namespace

namespace Sentinela::DataSnap {

QString JsonFault::message() const
{
    return path.isEmpty() ? reason : Texto::tr("%1 (em %2)").arg(reason, path);
}

// Shifts in four bits for each digit, so "00e9" gives 0xE9. The size test comes first and keeps
// the result within 16 bits. Surrogate halves are returned like other units; pairing them is the
// caller's work.
std::optional<char16_t> escapedUnit(QByteArrayView digits)
{
    if (digits.size() != 4)
        return std::nullopt;
    unsigned unit = 0;
    for (const char c : digits) {
        unit <<= 4;
        if (c >= '0' && c <= '9')
            unit |= unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            unit |= unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unit |= unsigned(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return char16_t(unit);
}

// Compares decimal digits and the power of ten instead of values, because the parsed double has
// already been rounded. For "2.50e-3" the digits are "25" and the exponent is 1 - 0 - 3 - 1 = -3;
// the double written back is 2.5e-03, so both agree. The text must already have JSON's number
// syntax, since the digit loops below don't check it.
bool exactJsonNumber(QByteArrayView text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const bool integral = !text.contains('.') && !text.contains('e') && !text.contains('E');
    // An integer too large for qint64 is not refused yet, but goes on to the double test:
    // 10000000000000000000 passes there as the single digit 1 with exponent 19.
    if (integral) {
        qint64 n = 0;
        const auto [at, error] = std::from_chars(begin, end, n);
        if (error == std::errc() && at == end)
            return true;
    }
    double d = 0;
    const auto [at, error] = std::from_chars(begin, end, d);
    // A number beyond the range of a double, such as 1e400, ends here with a range error.
    if (error != std::errc() || at != end || !std::isfinite(d))
        return false;

    // The significant digits of the text and the power of ten of its first one.
    QByteArray digits;
    const char* c = begin;
    if (c < end && *c == '-')
        ++c;
    qint64 pointAt = 0;  // digits before the decimal point
    bool inFraction = false;
    for (; c < end && *c != 'e' && *c != 'E'; ++c) {
        if (*c == '.') {
            inFraction = true;
            continue;
        }
        digits.append(*c);
        if (!inFraction)
            ++pointAt;
    }
    qint64 exponent = 0;
    if (c < end) {
        ++c;
        bool negative = false;
        if (c < end && (*c == '+' || *c == '-'))
            negative = *c++ == '-';
        for (; c < end; ++c)
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (*c - '0');
        if (negative)
            exponent = -exponent;
    }
    // Zeros at either end are not significant: 1.50 and 1.5 must give the same digits. Only the
    // leading ones count in the exponent, which is measured from the first significant digit:
    // 0.025 has pointAt 1 and two leading zeros, so 1 - 2 + 0 - 1 = -2.
    qsizetype leading = 0;
    while (leading < digits.size() && digits[leading] == '0')
        ++leading;
    digits.remove(0, leading);
    while (!digits.isEmpty() && digits.back() == '0')
        digits.chop(1);
    // Zeros alone leave no digits to compare, and must leave here before count - 1 becomes a
    // precision of -1.
    if (digits.isEmpty())
        return d == 0;  // a zero, of any sign
    const qsizetype count = digits.size();
    if (count > 17)
        return false;  // more than any double holds
    const qint64 scientificExponent = pointAt - leading + exponent - 1;

    // The double written back with as many significant digits.
    char written[64];
    // The sign is dropped because digits has none. The precision counts the digits after the
    // first, hence count - 1.
    const auto result = std::to_chars(written, written + sizeof written, std::fabs(d), std::chars_format::scientific, int(count - 1));
    if (result.ec != std::errc())
        return false;
    QByteArray back;
    const char* w = written;
    for (; w < result.ptr && *w != 'e'; ++w)
        if (*w != '.')
            back.append(*w);
    // Rounding shows up here: 9007199254740993.0 has 16 significant digits, but the nearest double
    // is written back ending in 2, not 3.
    if (back != digits || w >= result.ptr)
        return false;
    qint64 writtenExponent = 0;
    // from_chars does not accept a leading plus sign, so the one in "e+19" is stepped over; a
    // minus sign is left for it to read.
    std::from_chars(w + 1 + (w[1] == '+' ? 1 : 0), result.ptr, writtenExponent);
    return writtenExponent == scientificExponent;
}

namespace {

// Thrown from any depth of nesting straight to run. The place is a pointer into the text, made a
// byte offset only there.
struct Fault {
    QString reason;
    const char* at;
};

// Holds pointers into the caller's bytes, which must stay alive and unchanged during run. One
// Scanner serves one text, since neither the cursor nor the path is reset.
class Scanner {
public:
    Scanner(QByteArrayView json, int maxDepth) : m_begin(json.data()), m_at(json.data()), m_end(json.data() + json.size()), m_maxDepth(maxDepth) {}

    std::optional<JsonFault> run()
    {
        try {
            blanks();
            if (m_at == m_end)
                fail(Texto::tr("JSON inválido: o documento está vazio"));
            value(0);
            blanks();
            if (m_at != m_end)
                fail(Texto::tr("JSON inválido: há texto depois do fim do documento"));
        } catch (const Fault& fault) {
            // The throw skips the pop_back calls of the open containers, so m_path still describes
            // the place where scanning stopped. Popping it through a destructor would leave this
            // path empty.
            return JsonFault{fault.reason, pathText(), fault.at - m_begin};
        }
        return std::nullopt;
    }

private:
    struct Segment {
        qsizetype index = -1;  // in a list; -1 in an object
        QString key;
    };

    // Reports the fault at the cursor. Where the fault belongs to the start of something already
    // passed, a Fault is thrown directly instead.
    [[noreturn]] void fail(QString reason) const { throw Fault{std::move(reason), m_at}; }
    // what: a text marked with QT_TRANSLATE_NOOP in this file's context, translated here.
    [[noreturn]] void syntax(const char* what) const
    {
        fail(Texto::tr("JSON inválido: %1 (posição %2)").arg(Texto::tr(what)).arg(m_at - m_begin));
    }

    // Joins the segments from the outside in: key "result", index 0 and key "map" give
    // "result[0].map". A dot goes before a key only when there is text already.
    QString pathText() const
    {
        QString text;
        for (const Segment& segment : m_path) {
            if (segment.index >= 0) {
                text += QStringLiteral("[%1]").arg(segment.index);
            } else {
                if (!text.isEmpty())
                    text += QLatin1Char('.');
                text += segment.key;
            }
        }
        return text;
    }

    void blanks() noexcept
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    void value(int depth)
    {
        // The root has depth 0, so with a limit of 1 the text [1] passes and [[1]] is refused at
        // its number, which has depth 2. This also bounds the recursion, and with it the stack
        // used.
        if (depth > m_maxDepth)
            fail(Texto::tr("JSON inválido: valores aninhados a mais de %1 níveis").arg(m_maxDepth));
        blanks();
        if (m_at == m_end)
            syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "o documento terminou antes de um valor"));
        switch (*m_at) {
        case '{':
            object(depth);
            break;
        case '[':
            list(depth);
            break;
        case '"':
            string(nullptr);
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
            // Any other byte lands here too, and number refuses it as an invalid value unless it
            // is a digit or a minus sign.
            number();
            break;
        }
    }

    void object(int depth)
    {
        ++m_at;
        blanks();
        if (m_at < m_end && *m_at == '}') {
            ++m_at;
            return;
        }
        QSet<QString> keys;
        // One segment serves all members of this object, its key replaced as each name is read. An
        // empty object has returned before this, so each push here meets the pop at the end.
        m_path.push_back({});
        for (;;) {
            blanks();
            if (m_at == m_end || *m_at != '"')
                syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "falta o nome de um membro de objeto"));
            QString key;
            string(&key);
            if (keys.contains(key))
                fail(Texto::tr("a chave \"%1\" aparece duas vezes no mesmo objeto").arg(key.left(60)));
            keys.insert(key);
            m_path.back().key = key;
            blanks();
            if (m_at == m_end || *m_at != ':')
                syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "falta ':' depois do nome de um membro"));
            ++m_at;
            value(depth + 1);
            blanks();
            if (m_at < m_end && *m_at == ',') {
                // The loop then demands another name, so a comma just before the closing brace is
                // refused.
                ++m_at;
                continue;
            }
            if (m_at < m_end && *m_at == '}') {
                ++m_at;
                break;
            }
            syntax(m_at == m_end ? QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "um objeto não termina")
                                 : QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "falta ',' ou '}' num objeto"));
        }
        m_path.pop_back();
    }

    void list(int depth)
    {
        ++m_at;
        blanks();
        if (m_at < m_end && *m_at == ']') {
            ++m_at;
            return;
        }
        m_path.push_back({0, {}});
        for (;;) {
            value(depth + 1);
            blanks();
            if (m_at < m_end && *m_at == ',') {
                ++m_at;
                // Moved on at the comma, so the index already names the next item while that item
                // is scanned.
                ++m_path.back().index;
                continue;
            }
            if (m_at < m_end && *m_at == ']') {
                ++m_at;
                break;
            }
            syntax(m_at == m_end ? QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "uma lista não termina")
                                 : QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "falta ',' ou ']' numa lista"));
        }
        m_path.pop_back();
    }

    // A string from its opening quote; its decoded text into key when asked for.
    void string(QString* key)
    {
        // Starts after the opening quote, so the range decoded later holds neither quote.
        const char* const start = ++m_at;
        bool escaped = false;
        while (m_at < m_end && *m_at != '"') {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c < 0x20)
                syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "caractere de controle dentro de um texto"));
            if (c == '\\') {
                escaped = true;
                // Moves past the whole escape, so an escaped quote is never taken for the end of
                // the string by the loop.
                escape();
            } else if (c >= 0x80) {
                utf8();
            } else {
                ++m_at;
            }
        }
        if (m_at == m_end)
            syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "um texto não tem as aspas de fechamento"));
        // By now every byte has been checked. Without escapes the bytes convert directly; decoded
        // is needed only when a backslash was seen. Strings that are values pass no key and are
        // checked only.
        if (key)
            *key = escaped ? decoded(start, m_at) : QString::fromUtf8(start, m_at - start);
        ++m_at;
    }

    void escape()
    {
        const char* const start = m_at;
        ++m_at;
        if (m_at == m_end)
            syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "um texto não tem as aspas de fechamento"));
        if (*m_at != 'u') {
            // strchr also finds the terminating zero of its list, so a zero byte needs its own
            // test.
            if (!std::strchr("\"\\/bfnrt", *m_at) || *m_at == '\0')
                syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "escape inválido dentro de um texto"));
            ++m_at;
            return;
        }
        // The cursor is on the 'u', so five bytes must remain: the 'u' and four digits.
        const std::optional<char16_t> unit = m_end - m_at > 4 ? escapedUnit(QByteArrayView(m_at + 1, 4)) : std::nullopt;
        if (!unit)
            syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "escape \\u sem quatro dígitos hexadecimais"));
        m_at += 5;
        if (QChar::isLowSurrogate(*unit))
            lone(start);
        if (QChar::isHighSurrogate(*unit)) {
            // Bad digits in the second escape become 0, which is no low surrogate, so they count
            // as a missing half.
            const bool paired = m_end - m_at >= 6 && m_at[0] == '\\' && m_at[1] == 'u'
                                && QChar::isLowSurrogate(escapedUnit(QByteArrayView(m_at + 2, 4)).value_or(0));
            if (!paired)
                lone(start);
            m_at += 6;
        }
    }
    [[noreturn]] void lone(const char* start) const
    {
        throw Fault{Texto::tr("o escape %1 é metade de um par substituto UTF-16, sem a outra metade")
                        .arg(QString::fromLatin1(start, std::min<qsizetype>(6, m_end - start))),
                    start};
    }

    // One character of UTF-8 beyond ASCII: shortest form, no surrogate, at most U+10FFFF.
    void utf8()
    {
        const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(m_at[i]); };
        const auto c = byte(0);
        qsizetype length = 0;
        char32_t point = 0;
        // C0 and C1 could only start overlong forms, and F5 upward would pass U+10FFFF. These, and
        // a continuation byte in first place, leave length at 0 and fail.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            point = c & 0x07;
        }
        // The length is tested before the loop reads further bytes, so a character cut off by the
        // end of the text is refused without reading past it. E2 82 AC builds up as 0x2, 0x82,
        // 0x20AC.
        bool valid = length > 0 && m_end - m_at >= length;
        for (qsizetype i = 1; valid && i < length; ++i) {
            valid = (byte(i) & 0xC0) == 0x80;
            point = (point << 6) | (byte(i) & 0x3F);
        }
        valid = valid && !(length == 3 && point < 0x800) && !(length == 4 && (point < 0x10000 || point > 0x10FFFF))
                && !(point >= 0xD800 && point <= 0xDFFF);
        if (!valid)
            fail(Texto::tr("um texto não é UTF-8 válido (posição %1)").arg(m_at - m_begin));
        m_at += length;
    }

    // Works only on text that escape and utf8 have accepted, so it does no bounds checks of its
    // own. Plain runs between escapes are converted whole; they break only at a backslash, never
    // inside a UTF-8 character. The two halves of a surrogate pair are appended one after the
    // other and form one character in the UTF-16 string.
    static QString decoded(const char* begin, const char* end)
    {
        QString text;
        const char* run = begin;
        for (const char* c = begin; c < end; ++c) {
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
            case 'u':
                text += QChar(escapedUnit(QByteArrayView(c + 1, 4)).value_or(0xFFFD));
                c += 4;
                break;
            default: text += QLatin1Char(*c); break;
            }
            run = c + 1;
        }
        return text + QString::fromUtf8(run, end - run);
    }

    // Matches only the word itself. Letters stuck to its end, as in "truex", are refused by the
    // caller, which expects a separator, a closing bracket or the end.
    void literal(const char* word)
    {
        const std::size_t length = std::strlen(word);
        if (std::size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "valor inválido"));
        m_at += length;
    }

    void number()
    {
        const char* const start = m_at;
        const auto digit = [&] { return m_at < m_end && *m_at >= '0' && *m_at <= '9'; };
        const auto digits = [&] {
            while (digit())
                ++m_at;
        };
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        if (!digit())
            syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "valor inválido"));
        // Nothing may follow a leading zero but a fraction or an exponent: in "01" the scan stops
        // after the 0 and the caller refuses the 1.
        if (*m_at == '0')
            ++m_at;
        else
            digits();
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            if (!digit())
                syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "número inválido"));
            digits();
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (!digit())
                syntax(QT_TRANSLATE_NOOP("Sentinela::DataSnap::JsonEstrito", "número inválido"));
            digits();
        }
        const QByteArrayView text(start, m_at - start);
        // The syntax has been proved above, as exactJsonNumber requires. The fault points at the
        // first byte of the number, not at the cursor behind it.
        if (!exactJsonNumber(text))
            throw Fault{Texto::tr("o número %1 não cabe exatamente num inteiro de 64 bits nem num double")
                            .arg(QString::fromLatin1(text.first(std::min<qsizetype>(text.size(), 60)))),
                        start};
    }

    const char* const m_begin;
    // Stays between m_begin and m_end. At m_end there is no byte to read, so compare before
    // looking at it.
    const char* m_at;
    const char* const m_end;
    const int m_maxDepth;
    std::vector<Segment> m_path;
};

}  // namespace

std::optional<JsonFault> strictJsonFault(QByteArrayView json, int maxDepth)
{
    return Scanner(json, maxDepth).run();
}

}  // namespace Sentinela::DataSnap

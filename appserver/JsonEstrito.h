#pragma once
// The rules every JSON text from the application server must keep before it is read into Qt's
// JSON values, which would otherwise change it without a word: a number Qt would round (an
// integer beyond 64 bits, a decimal with more digits than a double holds), a lone surrogate in
// an escape (Qt turns it into U+FFFD), a key given twice in an object (Qt keeps one). A text
// that keeps them is read by Qt exactly as it was sent.
//
// The number rule, the same for answers, variants and data packets: a number written as an
// integer is a 64-bit integer when it fits; otherwise (and for any number with a fraction or an
// exponent) it is a double, taken only when the double nearest to it, written back with as many
// significant digits as the text has, gives the same number: 0.1, 2.5e-3, 1e19 and the 17
// digits a double is written with are taken; 9007199254740993.0, 9223372036854775809 and
// 1e400 are not.
//
// Plain functions, any thread, no state.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Sentinela::DataSnap {

// What is wrong with a JSON text, in the user's language (Idioma.h), and where: the path of the value ("result[2]",
// "result[0].map.n[1]"; empty for the text as a whole) and the byte offset.
struct JsonFault {
    QString reason;
    QString path;
    qsizetype offset = 0;
    // "<reason> (em <path>)", or the reason alone.
    QString message() const;
};

// The first fault of a whole JSON text: its syntax, invalid UTF-8, an escaped
// lone surrogate, a key twice in an object, a number the rule above refuses, nesting deeper
// than maxDepth. None when the text keeps every rule.
std::optional<JsonFault> strictJsonFault(QByteArrayView json, int maxDepth = 512);

// Whether a number's text (already of JSON's number syntax) keeps the number rule.
bool exactJsonNumber(QByteArrayView number);

// The UTF-16 unit of a \uXXXX escape's four hexadecimal digits; none for other text.
std::optional<char16_t> escapedUnit(QByteArrayView fourHexDigits);

}  // namespace Sentinela::DataSnap

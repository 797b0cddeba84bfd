#pragma once
// The text rules the whole library shares: case changes that touch only the letters A to Z,
// blanks (every character up to the space), and the lists of SQL literals the windows write
// into IN conditions.

#include <QString>

namespace Sentinela {

// The letters a to z in upper case (A to Z in lower case); every other character as it is.
QString MaiusculasAscii(const QString& texto);
QString MinusculasAscii(const QString& texto);

// A blank: a space or any character below it.
inline bool ehBranco(QChar c)
{
    return c.unicode() <= 0x20;
}
// True when the text is empty or holds only blanks.
bool ehTextoEmBranco(const QString& texto);
// The text without blanks at both ends.
QString RetiraBrancos(const QString& texto);
// The text without blanks at both ends and with one leading and one trailing "," removed.
QString RetiraVirgulas(const QString& texto);

}  // namespace Sentinela

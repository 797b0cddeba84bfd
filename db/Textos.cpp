/*
 * Changes case and trims by UTF-16 code value, without regard to locale.
 */
#include "Textos.h"

namespace Sentinela {

namespace {
// Upper case uses a step of -32: 'a' (97) becomes 'A' (65), while 'ç' lies outside the range and
// stays.
QString trocaCaixa(const QString& texto, char16_t de, char16_t ate, int passo)
{
    QString resultado = texto;
    for (QChar& c : resultado)
        if (c.unicode() >= de && c.unicode() <= ate)
            c = QChar(char16_t(c.unicode() + passo));
    return resultado;
}
}  // namespace

QString MaiusculasAscii(const QString& texto)
{
    return trocaCaixa(texto, u'a', u'z', 'A' - 'a');
}

QString MinusculasAscii(const QString& texto)
{
    return trocaCaixa(texto, u'A', u'Z', 'a' - 'A');
}

bool ehTextoEmBranco(const QString& texto)
{
    for (const QChar c : texto)
        if (!ehBranco(c))
            return false;
    return true;
}

QString RetiraBrancos(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && ehBranco(texto.at(inicio)))
        ++inicio;
    // In a text of blanks only, inicio has already reached fim, so the result is empty.
    while (fim > inicio && ehBranco(texto.at(fim - 1)))
        --fim;
    return inicio == 0 && fim == texto.size() ? texto : texto.mid(inicio, fim - inicio);
}

QString RetiraVirgulas(const QString& texto)
{
    QString resultado = RetiraBrancos(texto);
    if (!resultado.isEmpty() && resultado.front() == QLatin1Char(','))
        resultado.remove(0, 1);
    // Emptiness is checked again, since a lone "," is empty by now.
    if (!resultado.isEmpty() && resultado.back() == QLatin1Char(','))
        resultado.chop(1);
    // Blanks inside the commas go too: " , 1, " ends as "1".
    return RetiraBrancos(resultado);
}

}  // namespace Sentinela

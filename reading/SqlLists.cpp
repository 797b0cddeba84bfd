/*
 * Builds the text that goes between the parentheses of an SQL IN condition, from numbers, from
 * names or from a list already written as text. The text form is parsed down to its bare values,
 * and these go through the same quoting as names, so no stretch of the input is copied straight to
 * the result. The functions share no state.
 */
#include "SqlLists.h"

#include "DbAccess.h"

#include <QCoreApplication>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::SqlLists)
};

}  // namespace

namespace Sentinela {

QString numberList(const QList<qint64>& numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (const qint64 n : numbers)
        texts << QString::number(n);
    // No numbers give an empty string, which standard SQL does not accept inside IN (), so a
    // caller has to deal with that case.
    return texts.join(QLatin1Char(','));
}

QString ListaLiterais(const QStringList& nomes)
{
    QStringList literais;
    literais.reserve(nomes.size());
    for (const QString& nome : nomes)
        literais << Db::quoted(nome);
    return literais.join(QStringLiteral(", "));
}

QString ListaLiteraisVerificada(const QString& lista)
{
    QStringList valores;
    qsizetype pos = 0;
    const qsizetype size = lista.size();
    const auto pulaBrancos = [&] {
        while (pos < size && lista.at(pos).isSpace())
            ++pos;
    };
    const auto falha = [&lista](const QString& motivo) {
        return Db::DbError(Texto::tr("Lista de valores inválida (%1): %2").arg(motivo, lista));
    };
    pulaBrancos();
    // Each turn starts on an opening quote and takes one literal plus the comma after it. Blank
    // text never enters the loop and gives an empty result.
    while (pos < size) {
        if (lista.at(pos) != QLatin1Char('\''))
            throw falha(Texto::tr("esperado um texto entre aspas simples"));
        ++pos;
        QString valor;
        bool fechado = false;
        while (pos < size) {
            const QChar c = lista.at(pos++);
            if (c == QLatin1Char('\'')) {
                // A doubled quote stands for one quote inside the value: 'a''b' is read as a'b.
                if (pos < size && lista.at(pos) == QLatin1Char('\'')) {
                    valor += c;
                    ++pos;
                    continue;
                }
                fechado = true;
                break;
            }
            valor += c;
        }
        if (!fechado)
            throw falha(Texto::tr("texto sem aspas de fechamento"));
        valores << valor;
        pulaBrancos();
        if (pos < size) {
            if (lista.at(pos) != QLatin1Char(','))
                throw falha(Texto::tr("esperada uma vírgula"));
            ++pos;
            pulaBrancos();
            // Without this test the loop would simply end, and 'a', would pass as 'a'.
            if (pos >= size)
                throw falha(Texto::tr("vírgula sem valor"));
        }
    }
    return ListaLiterais(valores);
}

}  // namespace Sentinela

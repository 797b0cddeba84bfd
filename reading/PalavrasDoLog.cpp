#include "PalavrasDoLog.h"

#include "Idioma.h"

#include <QCoreApplication>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace Sentinela {

namespace {

const char kContexto[] = "Sentinela::PalavrasDoLog";

// Every word a statement writes, as lupdate reads it.
const char* const kPalavras[] = {
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "Erro"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "Normal"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "SQL"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "XML"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "Andamento"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "Concluído"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "Entrada"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "Saída"),
    QT_TRANSLATE_NOOP("Sentinela::PalavrasDoLog", "Processamento Concluído"),
};

QString palavra(const char* fonte)
{
    return QCoreApplication::translate(kContexto, fonte);
}

}  // namespace

namespace {

// The word of a code among the codes of one column: pairs of a code and its word's index.
QString palavraDoCodigo(const QString& codigo, std::initializer_list<std::pair<char, int>> codigos)
{
    if (codigo.size() != 1)
        return {};
    for (const auto& [letra, indice] : codigos)
        if (codigo.front() == QLatin1Char(letra))
            return palavra(kPalavras[indice]);
    return {};
}

}  // namespace

QString palavraDoTipo(const QString& codigo)
{
    return palavraDoCodigo(codigo, {{'E', 0}, {'N', 1}, {'S', 2}, {'X', 3}});
}

QString palavraDoStatus(const QString& codigo)
{
    return palavraDoCodigo(codigo, {{'A', 4}, {'C', 5}, {'E', 0}});
}

QString palavraDaDirecao(const QString& codigo)
{
    return palavraDoCodigo(codigo, {{'E', 6}, {'S', 7}});
}

QString palavraMostrada(const QString& texto)
{
    // Under Portuguese every word is itself (the common case: no lookup at all).
    if (idiomaAtual() == Idioma::Portugues || texto.isEmpty() || texto.size() > 23)
        return texto;
    static const QStringList palavras = [] {
        QStringList lista;
        for (const char* fonte : kPalavras)
            lista << QString::fromUtf8(fonte);
        return lista;
    }();
    const qsizetype i = palavras.indexOf(texto);
    return i < 0 ? texto : palavra(kPalavras[i]);
}

}  // namespace Sentinela

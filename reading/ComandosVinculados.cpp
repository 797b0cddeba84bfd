#include "ComandosVinculados.h"

#include "DbAccess.h"
#include "SqlLists.h"
#include "Textos.h"

#include <QCoreApplication>

namespace Sentinela {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ComandosVinculados)
};

// A character of the private use area: no constant part of a statement holds it, and no text
// rule of the builders (blanks, capitals a to z) touches it.
constexpr QChar kMarca = QChar(0xE000);

// One value of a list or of the message: its marker, the literal the builder writes for the
// marker, the parameter's name and the text bound in its place.
struct Valor {
    QString marcador;
    QString literal;
    QString nome;
    QString texto;
};

QString marcador(const QString& nome)
{
    return kMarca + nome + kMarca;
}

// A marker for each value, with the literal of the marker as a list writes it.
QStringList marcadores(const QStringList& valores, const QString& prefixo, QList<Valor>& todos)
{
    QStringList lista;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        Valor v;
        v.nome = prefixo + QString::number(i);
        v.marcador = marcador(v.nome);
        v.literal = Db::quoted(v.marcador);
        v.texto = valores.at(i);
        lista << v.marcador;
        todos << v;
    }
    return lista;
}

// Every marker's literal replaced by a parameter of its own (the same value may stand in more
// than one place: each place gets a name, "<name>_<n>").
ComandoVinculado vincula(QString texto, const QList<Valor>& valores)
{
    ComandoVinculado comando;
    for (const Valor& v : valores) {
        int vez = 0;
        for (qsizetype at = texto.indexOf(v.literal); at >= 0; at = texto.indexOf(v.literal, at)) {
            const QString nome = v.nome + QLatin1Char('_') + QString::number(vez++);
            texto.replace(at, v.literal.size(), QLatin1Char(':') + nome);
            at += nome.size() + 1;
            comando.parametros.append({nome, v.texto});
        }
        if (vez == 0)
            throw Db::DbError(Texto::tr("O comando não traz o valor %1 como um texto entre aspas.").arg(v.nome));
    }
    if (texto.contains(kMarca))
        throw Db::DbError(Texto::tr("O comando traz um valor que não é um texto entre aspas."));
    comando.texto = texto;
    return comando;
}

}  // namespace

ComandoVinculado ComandoLogDiaVinculado(const TParConsulta& par, const QStringList& modulos,
                                        const QStringList& processos, const QStringList& configuracoes,
                                        bool firebird)
{
    QList<Valor> valores;
    TParConsulta comMarcas = par;
    comMarcas.Modulos = ListaLiterais(marcadores(modulos, QStringLiteral("modulo"), valores));
    comMarcas.Processos = ListaLiterais(marcadores(processos, QStringLiteral("processo"), valores));
    comMarcas.Configuracoes = ListaLiterais(marcadores(configuracoes, QStringLiteral("configuracao"), valores));
    return vincula(ComandoLogDia(comMarcas, firebird), valores);
}

ComandoVinculado ComandoPesquisaVinculado(const TFiltroPesquisa& filtro, const QString& tipoConexao)
{
    QList<Valor> valores;
    TFiltroPesquisa comMarcas = filtro;
    comMarcas.ModulosHost.clear();
    comMarcas.ProcessosHost.clear();
    comMarcas.Modulos = marcadores(filtro.Modulos, QStringLiteral("modulo"), valores);
    comMarcas.Processos = marcadores(filtro.Processos, QStringLiteral("processo"), valores);
    comMarcas.Configuracoes = marcadores(filtro.Configuracoes, QStringLiteral("configuracao"), valores);
    // The message is a parameter of the statement already (":mensagem", AtribuiParametros).
    return vincula(ComandoPesquisa(comMarcas, tipoConexao), valores);
}

ComandoVinculado ComandoProcessosVinculado(const QStringList& modulos)
{
    QList<Valor> valores;
    return vincula(ComandoProcessosDoLog(ListaLiterais(marcadores(modulos, QStringLiteral("modulo"), valores))), valores);
}

ComandoVinculado ComandoConfiguracoesVinculado(const QStringList& modulos, const QStringList& processos)
{
    QList<Valor> valores;
    const QString listaModulos = ListaLiterais(marcadores(modulos, QStringLiteral("modulo"), valores));
    const QString listaProcessos = ListaLiterais(marcadores(processos, QStringLiteral("processo"), valores));
    return vincula(ComandoConfiguracoesDoLog(listaModulos, listaProcessos), valores);
}

}  // namespace Sentinela

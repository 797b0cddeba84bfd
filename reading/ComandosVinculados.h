#pragma once
// The live monitor's and the search's statements with every value that a reader typed or chose
// (the names of the module, process and configuration lists, the message's pattern) a bound
// parameter instead of a literal in the text: for readers whose values come from outside the
// machine (the web reader), where no text from a request ever becomes part of a statement.
//
// The statements are the monitor's (ComandoLogDia) and the search's (ComandoPesquisa) own,
// tables, conditions, order and record limit alike: each is built with a marker in the place
// of every value, and each marker's literal is then replaced by a parameter of its own. A
// marker holds a character no constant part of the statements has; a builder that no
// longer writes a value as one literal leaves a marker behind, and the function throws instead
// of running a statement it does not know.
//
// Plain functions of their arguments; any thread.

#include "ConsultaLog.h"
#include "ConsultaMonitor.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Sentinela {

struct ComandoVinculado {
    QString texto;
    QList<QPair<QString, QString>> parametros;  // name (without ':') and the text bound to it
};

// The refresh statement of the monitor for these lists (par's own lists are ignored); its date
// parameters are the monitor's (dataini, datafim and, in the complete form, dataini2 and
// datafim2). Throws Db::DbError as described above.
ComandoVinculado ComandoLogDiaVinculado(const TParConsulta& par, const QStringList& modulos,
                                        const QStringList& processos, const QStringList& configuracoes,
                                        bool firebird);

// The search statement of these filters for a kind of connection (Db::driverName); its date
// parameters (dataini, datafim) and the message's (mensagem) are bound by AtribuiParametros. The host's
// lists of the filter are not taken. Throws Db::DbError as described above.
ComandoVinculado ComandoPesquisaVinculado(const TFiltroPesquisa& filtro, const QString& tipoConexao);

// The monitor's list statements (ComandoProcessosDoLog, ComandoConfiguracoesDoLog) for these
// modules and processes.
ComandoVinculado ComandoProcessosVinculado(const QStringList& modulos);
ComandoVinculado ComandoConfiguracoesVinculado(const QStringList& modulos, const QStringList& processos);

}  // namespace Sentinela

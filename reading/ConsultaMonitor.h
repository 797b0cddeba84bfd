#pragma once
// What the live monitor asks of a log: the statement of one refresh (the runs of a time window
// ending now, in the summary or the complete form), the statements of its filter lists, and the
// run of the refresh statement into an in-memory dataset. The windows' data module
// (TdmSentinela) runs them on its datasets; any other reader can run them on its own.
//
// Every value of a filter list reaches the statement as an SQL string literal (the lists are
// read back literal by literal, SqlLists.h); the time window's ends are bound parameters.
//
// Thread: the statement builders are plain functions of their arguments; the functions that
// take datasets run on the thread that owns the datasets' connection. The caller owns every
// dataset passed in.

#include "ClientDataSet.h"
#include "DbAccess.h"
#include "SqlLists.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace Sentinela {

// The parameters of one monitor query.
struct TParConsulta {
    QString TipoLog;        // "C": complete form; anything else: summary form
    QString Modulos;        // body of an IN list of quoted module names, or empty
    QString Processos;      // the same for process descriptions
    QString Configuracoes;  // the same for configurations
    int32_t Minutos = 0;    // length of the time window ending now
    int32_t Ultimosreg = 0; // record limit; 0 or less: none
    bool Detalhado = false; // complete form: also occurrences marked as detailed
};

// The statement of one refresh for these parameters (Firebird: every column cast to the log
// tables' types). Throws Db::DbError when a list is not a list of string literals.
QString ComandoLogDia(const TParConsulta& par, bool firebird);

// The pieces of a refresh that reads only what is new (AtualizacaoMonitor.h), each narrowed by
// the filter lists of par and by one more condition on ILP (the runs) or ILO (the occurrences):
// - Processos: INICIO, PROCESSO, STATUS and DENTRO ('S' when the run belongs in the window and
//   passes the filter, else 'N') of the runs the condition names, whatever their module;
// - Resumo: the summary form's rows;
// - Ocorrencias: the complete form's occurrence rows (DETALHADO = 'N' only, unless par.Detalhado);
// - Encerramento: the complete form's closing rows of runs that are no longer running.
// Every piece has the bound parameters :dataini and :datafim, the window's ends; its columns
// are those of ComandoLogDia's rows of that kind, with the same types. No order.
enum class ParteMonitor { Processos, Resumo, Ocorrencias, Encerramento };
QString ComandoParteDoMonitor(ParteMonitor parte, const TParConsulta& par, bool firebird, const QString& condicao);

// The statements of the monitor's filter lists, from ITC_LOG_PROCESSO, each value once and in
// order: the modules; the processes of the modules given (of all when none); the configurations
// of the modules and processes given. The lists given are bodies of IN lists as in TParConsulta;
// Db::DbError when one is not a list of string literals.
QString ComandoModulosDoLog();
QString ComandoProcessosDoLog(const QString& modulos);
QString ComandoConfiguracoesDoLog(const QString& modulos, const QString& processos);

// The values of one field of a statement's rows, in order, run on a dataset (closed again
// afterwards). Errors of the database reach the caller as Db::DbError.
QStringList ValoresDoCampo(Db::SqlDataSet& sds, const QString& comando, const QString& campo);

// Runs the refresh statement on sds, its time window ending at the clock's time, and fills cds
// anew with its rows (at most par.Ultimosreg when that is above 0), texts of fixed-width columns
// without their padding, indexed "TOTIDX" and on its first row. A failure of the statement
// leaves cds as it was; errors of the database reach the caller as Db::DbError.
void PreencheLogDia(Db::SqlDataSet& sds, Db::ClientDataSet& cds, const TParConsulta& par, bool firebird,
                    const std::function<QDateTime()>& relogio);

}  // namespace Sentinela

#pragma once
// What a reader asks about one run, and about the runs of a period, beside the monitor's and the
// search's statements: the run itself, its occurrences in order (a page at a time), the whole
// text of a statement (its pieces joined in CONTADOR order) and a payload, the runs of a period,
// the last finished runs of a configuration and the times of a period's error occurrences. The
// web reader's pages and charts stand on these; every value is a bound parameter, and every
// statement goes through an index of the log tables (PROCESSO, (PROCESSO, SEQUENCIA), INICIO,
// EXECUCAO), except the runs of a configuration, which walk the runs from the newest down and
// stop at the count asked for.
//
// Thread: the thread that owns the connection; plain functions, the caller owns the connection.
// Every function throws Db::DbError with the database's reason.

#include "LogFollower.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace Sentinela::Consulta {

// One occurrence of a run's page, with what lies beside it.
struct OcorrenciaDaExecucao {
    Follow::Occurrence ocorrencia;
    int pecasSql = 0;       // pieces of its statement in ITC_LOG_SQL (0: none)
    bool temXml = false;    // a payload in ITC_LOG_XML
};

// The run of that number; none when the log has no such run.
std::optional<Follow::RunInfo> LeExecucao(const QSqlDatabase& db, qint64 processo);

// The run's occurrences with a sequence above `depois`, in sequence order, at most `quantas`
// (1 or more); `*haMais` says whether more follow.
QList<OcorrenciaDaExecucao> LeOcorrencias(const QSqlDatabase& db, qint64 processo, qint64 depois, int quantas,
                                          bool* haMais = nullptr);

// The whole statement of an SQL occurrence, its pieces joined in order; none when it has none.
std::optional<QString> TextoSql(const QSqlDatabase& db, qint64 processo, qint64 sequencia);
// The payload of an XML occurrence as text (the bytes read as UTF-8, the encoding the library
// writes on this system); none when it has none.
std::optional<QString> TextoXml(const QSqlDatabase& db, qint64 processo, qint64 sequencia);

// The runs that started from `inicio` to `fim` (both included), in number order, at most
// `quantas`; `*haMais` says whether there were more.
QList<Follow::RunInfo> ExecucoesDoPeriodo(const QSqlDatabase& db, const QDateTime& inicio, const QDateTime& fim,
                                          int quantas, bool* haMais = nullptr);

// The last `quantas` finished runs of a configuration (and of a module, when given), the newest
// first.
QList<Follow::RunInfo> UltimasExecucoes(const QSqlDatabase& db, const QString& configuracao, const QString& modulo,
                                        int quantas);

// The numbers of the runs still running (FIM null), at most `quantas`, up to the run `ate`.
// FIM has no index: this reads the whole runs table, once (when a reader starts following).
QList<qint64> ExecucoesEmAndamento(const QSqlDatabase& db, qint64 ate, int quantas);

// The times of the error occurrences (kind E) written from `inicio` to `fim`, at most `quantas`;
// `*haMais` says whether there were more.
QList<QDateTime> ErrosDoPeriodo(const QSqlDatabase& db, const QDateTime& inicio, const QDateTime& fim, int quantas,
                                bool* haMais = nullptr);

}  // namespace Sentinela::Consulta

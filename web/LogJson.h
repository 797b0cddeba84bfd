#pragma once
// The answers of the web reader's API, read from the log: the live monitor's rows, the filter
// lists, a run, its occurrences, the texts of an occurrence, the search (as JSON and as CSV) and
// the data of the charts. Each runs its statements through the readers' room (ConsultaMonitor,
// ConsultaLog, ConsultaExecucao), with every value a request brings bound as a parameter
// (ComandosVinculados), and gives the answer whole.
//
// Date-times are the wall clock the log holds, "AAAA-MM-DDTHH:MM:SS", without a zone; codes
// come as stored beside the words the windows show for them; texts as the log holds them (the
// page shows every one as text).
//
// Thread: the thread that owns the connection. Errors of the database reach the caller as
// Db::DbError; a request for a run the log does not have gives an empty object.

#include "LogFollower.h"
#include "RequestParams.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QSqlDatabase>

namespace Sentinela::Web {

// The bound on the rows of one search answer when the request names no limit.
constexpr int kSearchRowsBound = 5000;
// The bound on the runs of a day's charts, and on its error occurrences.
constexpr int kDayRunsBound = 20000;

// A date-time as the API writes it; null when invalid.
QJsonValue wallClock(const QDateTime& moment);
// A run (as the follower and the run's page read it).
QJsonObject runJson(const Follow::RunInfo& run);
// An occurrence; the run's module, configuration and description come along when run is given.
QJsonObject occurrenceJson(const Follow::Occurrence& occurrence, const Follow::RunInfo* run = nullptr);

// The monitor's rows for the request, in the monitor's order (the newest run first, within a
// run the last occurrence first and a finished run's closing row before them), at most the
// request's records; `now` ends the time window.
QJsonObject monitorJson(const QSqlDatabase& db, const MonitorRequest& request, const QDateTime& now);
// The modules of the log, the processes of the modules given, the configurations of both.
QJsonObject listsJson(const QSqlDatabase& db, const ListsRequest& request);
// The run, or an empty object when there is none.
QJsonObject runPageJson(const QSqlDatabase& db, qint64 run);
// A page of the run's occurrences; an empty object when there is no such run.
QJsonObject occurrencesJson(const QSqlDatabase& db, qint64 run, const OccurrencesRequest& request);
// The whole statement and the payload of one occurrence ("sql", "xml": texts or null); an
// empty object when the run has no such occurrence.
QJsonObject occurrenceTextJson(const QSqlDatabase& db, qint64 run, qint64 sequence);
// The search: its rows, the newest run first, at most the request's limit (kSearchRowsBound
// when it names none), each with the first characters of its statement or payload.
QJsonObject searchJson(const QSqlDatabase& db, const SearchRequest& request);
// The same rows as a CSV file, as the search window's "Exportar CSV" writes its grid.
QByteArray searchCsv(const QSqlDatabase& db, const SearchRequest& request);
// A day's charts: its runs (by number), and per hour the runs started, those of them that
// ended in error and the error occurrences written.
QJsonObject dayJson(const QSqlDatabase& db, const QDate& day);
// The durations of a configuration's last finished runs, oldest first, with their median and
// quartiles.
QJsonObject durationsJson(const QSqlDatabase& db, const DurationsRequest& request);

}  // namespace Sentinela::Web

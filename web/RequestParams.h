#pragma once
// What the web server reads of a request itself: the query string (decoded here, not by Qt, so
// that every byte of it is checked: the percent escapes, UTF-8, the sizes), a run's number in a
// path, and the filters of the monitor, the search and the charts built from them. Anything
// else is a BadRequest whose message (Portuguese, one line) the server sends back with status
// 400.
//
// No value read here ever becomes part of a statement's text: the lists become SQL string
// literals through the readers' own list functions (ListaLiterais), numbers are checked integers
// and dates are bound parameters.
//
// Plain values and functions of their arguments; any thread.

#include "ConsultaLog.h"
#include "ConsultaMonitor.h"
#include "Error.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace Sentinela::Web {

// A request the server will not answer as asked; the message says why.
class BadRequest : public Error {
public:
    using Error::Error;
};

// The bounds of what one query string may hold.
constexpr qsizetype kMostQueryBytes = 16 * 1024;
constexpr int kMostParameters = 256;
constexpr qsizetype kMostValueChars = 4000;

class QueryParams {
public:
    // Decodes "a=1&b=x%20y&b=z" ('+' is a blank). Throws BadRequest for a query string longer
    // than kMostQueryBytes, more than kMostParameters parameters, a name that is not made of
    // the letters a-z, digits, '_' or '-', a broken percent escape, a text that is not UTF-8, a
    // control character (a tab aside) or a value longer than kMostValueChars characters.
    static QueryParams parse(QByteArrayView query);

    // Throws BadRequest naming the first parameter that is not among these.
    void allowOnly(std::initializer_list<const char*> names) const;

    bool has(const char* name) const;
    // The value of a parameter given once; BadRequest when it was given more than once.
    QString value(const char* name, const QString& fallback = {}) const;
    // Every value of a repeatable parameter, in order; empty values left out.
    QStringList values(const char* name) const;
    // A whole number from minimum to maximum; the fallback when absent or empty.
    int integer(const char* name, int fallback, int minimum, int maximum) const;
    qint64 integer64(const char* name, qint64 fallback, qint64 minimum, qint64 maximum) const;
    // 1/0, sim/nao, true/false; the fallback when absent.
    bool flag(const char* name, bool fallback) const;
    // "AAAA-MM-DD", "AAAA-MM-DDTHH:MM[:SS]" or with a blank for the T, as a wall-clock time; a
    // date alone is the start of that day, or its last second when endOfDay is set. Invalid
    // when absent.
    QDateTime dateTime(const char* name, bool endOfDay = false) const;
    QDate date(const char* name, const QDate& fallback) const;

    const QList<QPair<QString, QString>>& items() const noexcept { return m_items; }

private:
    QList<QPair<QString, QString>> m_items;
};

// A run's or an occurrence's number in a path segment: decimal digits only, 1 to 2147483647.
qint64 numberInPath(QStringView segment, const QString& what);

// The live monitor's query: the form, the time window, the record limit, the detail setting
// and the three filter lists.
struct MonitorRequest {
    bool complete = false;
    int minutes = 60;       // 1 to 1440
    int records = 100;      // 0: no limit
    bool detailed = false;
    QStringList modules;
    QStringList processes;
    QStringList configurations;

    // The monitor's parameters, the lists as bodies of IN lists of literals.
    TParConsulta parameters() const;
};
// form=summary|complete, minutes, records, detail, module, process, configuration.
MonitorRequest monitorRequest(const QueryParams& params);

// The search window's filters and its record limit.
struct SearchRequest {
    TFiltroPesquisa filter;
    int limit = 0;  // the newest occurrences kept; 0: the server's bound
    QChar separator = QLatin1Char(',');
    bool allColumns = false;
};
// from, to, module, process, configuration, kind (E, N, S, X, or Erro, Normal, SQL, XML; lists
// with commas), detail=normal|detailed|both, message, limit; for the CSV also separator
// (comma, semicolon, tab) and columns=all.
SearchRequest searchRequest(const QueryParams& params, bool csv);

// The filter lists of the monitor and the search: the processes of the modules given, the
// configurations of the modules and processes given.
struct ListsRequest {
    QStringList modules;
    QStringList processes;
};
ListsRequest listsRequest(const QueryParams& params);

// A page of a run's occurrences: after a sequence, at most `count` (1 to 5000, 1000 unless asked).
struct OccurrencesRequest {
    qint64 after = 0;
    int count = 1000;
};
OccurrencesRequest occurrencesRequest(const QueryParams& params);

// The charts of a day (today unless date=AAAA-MM-DD).
QDate dayRequest(const QueryParams& params, const QDate& today);

// The durations of a configuration's last runs: configuration (required), module, count (2 to
// 500, 50 unless asked).
struct DurationsRequest {
    QString configuration;
    QString module;
    int count = 50;
};
DurationsRequest durationsRequest(const QueryParams& params);

}  // namespace Sentinela::Web

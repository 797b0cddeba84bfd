// Purging half of an SQLite log of 10,000,000 occurrences (200,000 runs; the 100,000 older
// runs go, with 5,000,000 occurrences, 200,000 SQL pieces and 200,000 XML payloads), each
// iteration on a fresh copy of the cached log (the copy is not timed).
//
//   purge/LogPurge                the purge as `sentinela purge --no-pause` runs it: batches of
//                                 5,000 occurrences, each its own transaction, on Qt's driver
//   purge/LogPurge/yielding       the same with the pause after each batch that lets hosts
//                                 write to the file (the default of `sentinela purge`)
//   purge/raw                     the floor: the same look-ups, batches and deletes with
//                                 sqlite3_* directly
//   purge/raw/one-transaction     what SQLite needs at least: the four deletes of every old run
//                                 in a single transaction (which would lock hosts out for all
//                                 of it)
//
// The ratios at the end divide each by the floor.

#include "BigLogs.h"
#include "RatioReporter.h"

#include "LogPurge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using SentinelaBench::check;

constexpr int kMillions = 10;
constexpr int kBatchRows = 5000;

const QString& cachedLog()
{
    static const QString path = SentinelaBench::bigLog(kMillions);
    return path;
}

QDateTime limit()
{
    return SentinelaBench::startOf(SentinelaBench::runsOf(kMillions) / 2 + 1);
}

QString workCopy()
{
    static QTemporaryDir dir(SentinelaBench::cacheFolder() + QStringLiteral("/purge-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("work.db"));
    SentinelaBench::copyLog(cachedLog(), path);
    return path;
}

void report(benchmark::State& state, qint64 rows, double seconds)
{
    state.SetIterationTime(seconds);
    state.counters["rows"] = double(rows);
    state.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

void logPurge(benchmark::State& state, bool yielding)
{
    for (auto _ : state) {
        const QString path = workCopy();
        qint64 rows = 0;
        double seconds = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("purge"));
            db.setDatabaseName(path);
            db.open();
            Sentinela::Retention::PurgeOptions options;
            options.limit = limit();
            options.batchRows = kBatchRows;
            options.yieldToWriters = yielding;
            QElapsedTimer clock;
            clock.start();
            const Sentinela::Retention::PurgeTotals totals = Sentinela::Retention::LogPurge(db, options).run();
            seconds = clock.nsecsElapsed() / 1e9;
            rows = totals.rows();
            if (totals.occurrences != qint64(kMillions) * 500000)
                state.SkipWithError("the purge did not delete half of the occurrences");
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("purge"));
        report(state, rows, seconds);
    }
}

// --- The floor ------------------------------------------------------------------------------

std::string numberList(const std::vector<long long>& numbers)
{
    std::string text;
    for (const long long n : numbers) {
        if (!text.empty())
            text += ',';
        text += std::to_string(n);
    }
    return text;
}

long long scalar(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), db, "prepare");
    long long value = -1;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

long long execute(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), db, "prepare");
    check(sqlite3_step(statement), db, "delete");
    sqlite3_finalize(statement);
    return sqlite3_changes(db);
}

// The same walk as LogPurge: 500 candidate runs per look-up in number order, their occurrences
// counted, batches of at most 5,000 run and occurrence rows, four deletes per batch.
qint64 rawPurge(sqlite3* db)
{
    const std::string limitText = SentinelaBench::isoText(limit()).toStdString();
    const long long anchor = scalar(db, "select max(PROCESSO) from ITC_LOG_PROCESSO");
    sqlite3_stmt* candidates = nullptr;
    check(sqlite3_prepare_v2(db,
                             "select PROCESSO from ITC_LOG_PROCESSO where PROCESSO > ? and PROCESSO < ? and INICIO < ? "
                             "and FIM is not null order by PROCESSO limit 500",
                             -1, &candidates, nullptr),
          db, "prepare candidates");
    long long after = -2147483648LL;
    qint64 rows = 0;
    const auto deleteBatch = [&](const std::vector<long long>& runs) {
        const std::string list = numberList(runs);
        check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
        for (const char* table : {"ITC_LOG_SQL", "ITC_LOG_XML", "ITC_LOG_OCORRENCIA"})
            rows += execute(db, std::string("delete from ") + table + " where PROCESSO in (" + list + ")");
        rows += execute(db, "delete from ITC_LOG_PROCESSO where PROCESSO in (" + list + ") and FIM is not null");
        check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    };
    for (;;) {
        sqlite3_bind_int64(candidates, 1, after);
        sqlite3_bind_int64(candidates, 2, anchor);
        sqlite3_bind_text(candidates, 3, limitText.c_str(), -1, SQLITE_STATIC);
        std::vector<long long> runs;
        while (sqlite3_step(candidates) == SQLITE_ROW)
            runs.push_back(sqlite3_column_int64(candidates, 0));
        sqlite3_reset(candidates);
        if (runs.empty())
            break;
        after = runs.back();
        std::vector<long long> counts(runs.size(), 0);
        {
            sqlite3_stmt* count = nullptr;
            const std::string sql = "select PROCESSO, count(*) from ITC_LOG_OCORRENCIA where PROCESSO in (" +
                                    numberList(runs) + ") group by PROCESSO";
            check(sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr), db, "prepare count");
            std::size_t i = 0;
            while (sqlite3_step(count) == SQLITE_ROW) {
                const long long run = sqlite3_column_int64(count, 0);
                while (i < runs.size() && runs[i] < run)
                    ++i;
                if (i < runs.size() && runs[i] == run)
                    counts[i] = sqlite3_column_int64(count, 1);
            }
            sqlite3_finalize(count);
        }
        std::vector<long long> batch;
        long long size = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const long long rowsOfRun = 1 + counts[i];
            if (size + rowsOfRun > kBatchRows && !batch.empty()) {
                deleteBatch(batch);
                batch.clear();
                size = 0;
            }
            batch.push_back(runs[i]);
            size += rowsOfRun;
        }
        if (!batch.empty())
            deleteBatch(batch);
    }
    sqlite3_finalize(candidates);
    return rows;
}

qint64 rawOneTransaction(sqlite3* db)
{
    const std::string old = "(select PROCESSO from ITC_LOG_PROCESSO where INICIO < '" +
                            SentinelaBench::isoText(limit()).toStdString() +
                            "' and FIM is not null and PROCESSO < (select max(PROCESSO) from ITC_LOG_PROCESSO))";
    qint64 rows = 0;
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (const char* table : {"ITC_LOG_SQL", "ITC_LOG_XML", "ITC_LOG_OCORRENCIA"})
        rows += execute(db, std::string("delete from ") + table + " where PROCESSO in " + old);
    rows += execute(db, "delete from ITC_LOG_PROCESSO where PROCESSO in " + old);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    return rows;
}

void raw(benchmark::State& state, qint64 (*purge)(sqlite3*))
{
    for (auto _ : state) {
        const QString path = workCopy();
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        QElapsedTimer clock;
        clock.start();
        const qint64 rows = purge(db);
        const double seconds = clock.nsecsElapsed() / 1e9;
        sqlite3_close(db);
        report(state, rows, seconds);
    }
}

BENCHMARK_CAPTURE(logPurge, plain, false)->Name("purge/LogPurge")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(logPurge, yielding, true)
    ->Name("purge/LogPurge/yielding")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(raw, batches, rawPurge)->Name("purge/raw")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(raw, one, rawOneTransaction)
    ->Name("purge/raw/one-transaction")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    cachedLog();
    SentinelaBench::RatioReporter reporter({
        {"purge/LogPurge", "purge/raw"},
        {"purge/LogPurge/yielding", "purge/raw"},
        {"purge/raw/one-transaction", "purge/raw"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

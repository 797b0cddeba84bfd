// One poll of `sentinela tail` on SQLite logs of 1,000,000 and 10,000,000 occurrences with 20
// runs still running, after a host wrote 10 new occurrences into them (the writing is not
// timed): the cost of a poll must not grow with the log.
//
//   tail/poll/<millions>   LogFollower::poll on Qt's driver: new runs, the running runs' ends,
//                          their new occurrences
//   tail/raw/<millions>    the floor: the same three statements with sqlite3_* directly,
//                          prepared once, every row and column read
//
// The ratios at the end divide the poll by the floor at each size, and the 10 million poll by
// the 1 million poll.

#include "BigLogs.h"
#include "RatioReporter.h"

#include "LogFollower.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using SentinelaBench::check;

constexpr int kNewRows = 10;

// A working copy of the cached log, with a host connection that appends rows to its running
// runs, the way a host does.
class WorkLog {
public:
    explicit WorkLog(int millions) : m_dir(SentinelaBench::cacheFolder() + QStringLiteral("/tail-XXXXXX"))
    {
        m_path = m_dir.filePath(QStringLiteral("work.db"));
        SentinelaBench::copyLog(SentinelaBench::bigLog(millions), m_path);
        check(sqlite3_open(m_path.toUtf8().constData(), &m_host), m_host, "open");
        check(sqlite3_prepare_v2(m_host,
                                 "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                 "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, 'N', 'S', 'N')",
                                 -1, &m_insert, nullptr),
              m_host, "prepare");
        const int runs = SentinelaBench::runsOf(millions);
        for (int p = runs - SentinelaBench::kOpenRuns + 1; p <= runs; ++p)
            m_nextSequence[p] = SentinelaBench::kOccurrencesPerRun + 1;
    }
    ~WorkLog()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_host);
    }

    const QString& path() const { return m_path; }
    const std::map<int, int>& nextSequence() const { return m_nextSequence; }

    // Ten occurrences, spread over the running runs, each in its own transaction.
    void hostWrites()
    {
        const std::string now = SentinelaBench::isoText(QDateTime::currentDateTime()).toStdString();
        for (int i = 0; i < kNewRows; ++i) {
            auto it = m_nextSequence.begin();
            std::advance(it, m_turn++ % m_nextSequence.size());
            sqlite3_bind_int(m_insert, 1, it->first);
            sqlite3_bind_int(m_insert, 2, it->second++);
            sqlite3_bind_text(m_insert, 3, now.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 4, "Pedido importado pelo host", -1, SQLITE_STATIC);
            check(sqlite3_step(m_insert), m_host, "insert");
            sqlite3_reset(m_insert);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_host = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    std::map<int, int> m_nextSequence;  // run -> next sequence
    std::size_t m_turn = 0;
};

WorkLog& workLog(int millions)
{
    static std::map<int, std::unique_ptr<WorkLog>> logs;
    auto& log = logs[millions];
    if (!log)
        log = std::make_unique<WorkLog>(millions);
    return *log;
}

void poll(benchmark::State& state)
{
    const int millions = int(state.range(0));
    WorkLog& log = workLog(millions);
    const QString name = QStringLiteral("tail-%1").arg(millions);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(log.path());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
        Sentinela::Follow::LogFollower follower(db, Sentinela::Follow::FollowOptions());
        follower.start();
        follower.poll();
        for (auto _ : state) {
            log.hostWrites();
            QElapsedTimer clock;
            clock.start();
            const Sentinela::Follow::FollowUpdate update = follower.poll();
            state.SetIterationTime(clock.nsecsElapsed() / 1e9);
            if (update.occurrences.size() != kNewRows) {
                state.SkipWithError("the poll did not find the new rows");
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The floor: the poll's three statements, prepared once.
void raw(benchmark::State& state)
{
    const int millions = int(state.range(0));
    WorkLog& log = workLog(millions);
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(log.path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    std::map<long long, long long> highest;  // running run -> highest sequence seen
    for (const auto& [run, next] : log.nextSequence())
        highest[run] = next - 1;
    long long highestRun = SentinelaBench::runsOf(millions);
    std::string runList;
    for (const auto& [run, sequence] : highest)
        runList += (runList.empty() ? "" : ",") + std::to_string(run);
    const std::string columns = "select PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, FIM, STATUS from ITC_LOG_PROCESSO";
    sqlite3_stmt* newRuns = nullptr;
    sqlite3_stmt* ends = nullptr;
    sqlite3_stmt* occurrences = nullptr;
    check(sqlite3_prepare_v2(db, (columns + " where PROCESSO > ? order by PROCESSO").c_str(), -1, &newRuns, nullptr), db,
          "prepare runs");
    check(sqlite3_prepare_v2(db,
                             ("select PROCESSO, FIM, STATUS from ITC_LOG_PROCESSO where PROCESSO in (" + runList +
                              ") and FIM is not null order by PROCESSO")
                                 .c_str(),
                             -1, &ends, nullptr),
          db, "prepare ends");
    std::string sql = "select PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO from "
                      "ITC_LOG_OCORRENCIA where ";
    constexpr int kTerms = 32;  // the follower's statement size for 20 runs
    for (int i = 0; i < kTerms; ++i)
        sql += std::string(i ? " or " : "") + "(PROCESSO = ? and SEQUENCIA > ? and SEQUENCIA <= ?)";
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &occurrences, nullptr), db, "prepare occurrences");
    const auto readAll = [](sqlite3_stmt* statement, int columnCount, const auto& onRow) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columnCount; ++c)
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                else
                    benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
            onRow(statement);
        }
        sqlite3_reset(statement);
    };
    for (auto _ : state) {
        log.hostWrites();
        QElapsedTimer clock;
        clock.start();
        sqlite3_bind_int64(newRuns, 1, highestRun);
        readAll(newRuns, 7, [&](sqlite3_stmt* s) { highestRun = std::max(highestRun, sqlite3_column_int64(s, 0)); });
        readAll(ends, 3, [](sqlite3_stmt*) {});
        int term = 0;
        for (const auto& [run, sequence] : highest) {
            sqlite3_bind_int64(occurrences, 3 * term + 1, run);
            sqlite3_bind_int64(occurrences, 3 * term + 2, sequence);
            sqlite3_bind_int64(occurrences, 3 * term + 3, 2147483647);
            ++term;
        }
        for (; term < kTerms; ++term) {
            sqlite3_bind_int64(occurrences, 3 * term + 1, 0);
            sqlite3_bind_int64(occurrences, 3 * term + 2, 1);
            sqlite3_bind_int64(occurrences, 3 * term + 3, 0);
        }
        int found = 0;
        readAll(occurrences, 7, [&](sqlite3_stmt* s) {
            long long& seen = highest[sqlite3_column_int64(s, 0)];
            seen = std::max<long long>(seen, sqlite3_column_int64(s, 1));
            ++found;
        });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (found != kNewRows) {
            state.SkipWithError("the raw poll did not find the new rows");
            break;
        }
    }
    for (sqlite3_stmt* statement : {newRuns, ends, occurrences})
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

BENCHMARK(poll)->Name("tail/poll")->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(raw)->Name("tail/raw")->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    workLog(1);
    workLog(10);
    SentinelaBench::RatioReporter reporter({
        {"tail/poll/1/manual_time", "tail/raw/1/manual_time"},
        {"tail/poll/10/manual_time", "tail/raw/10/manual_time"},
        {"tail/poll/10/manual_time", "tail/poll/1/manual_time"},
        {"tail/raw/10/manual_time", "tail/raw/1/manual_time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

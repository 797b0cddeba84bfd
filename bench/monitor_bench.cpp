// BuscaLogDia on an SQLite log of 1,000,000 occurrences in 100,000 runs, of which the last
// 60 minutes hold 1,000 runs with 10,000 occurrences, against the same statement run and read
// row by row through SQLite's C API in the same process.
//
//   monitor/BuscaLogDia/<form>/<limit>  the data module: statement, copy into cdsLogFinal
//                                      (limit 0: the whole result), descending index
//   monitor/raw/<form>                 sqlite3_prepare + bind + step + read every column
//   monitor/refresh/<form>             the whole refresh the monitor's grid sees: BuscaLogDia,
//                                      then a QTableView over cdsLogFinal laid out and painted
//                                      (offscreen)
//   monitor/tick/<form>                a tick after 10 rows were written (complete form: 10
//                                      occurrences of a running run; summary form: 10 new
//                                      runs): AtualizaLogDia, which reads what is new and
//                                      applies it to cdsLogFinal in place (the writes are not
//                                      timed)
//   monitor/rawNew/complete            the floor of that tick: the 10 new occurrences read
//                                      through sqlite3 with the monitor's columns
//
// The ratios at the end divide the first by the second.

#include "BenchSqlite.h"
#include "RatioReporter.h"

#include "LogTablesDdl.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QDateTime>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using SentinelaBench::check;
using SentinelaBench::createLogForFilling;
using SentinelaBench::isoText;

constexpr int kRuns = 100000;
constexpr int kPerRun = 10;
constexpr qint64 kRunSpacingMs = 3600;  // 1,000 runs an hour

const QDateTime kBase(QDate(2024, 3, 1), QTime(0, 0));
// Half a spacing after the start of the last run: the 60-minute window holds exactly 1,000 runs.
const QDateTime kNow = kBase.addMSecs(kRuns * kRunSpacingMs + kRunSpacingMs / 2);

// The log file, built once per process with SQLite's C API.
class LogFile {
public:
    LogFile()
    {
        m_path = m_dir.filePath(QStringLiteral("monitor-bench.db"));
        sqlite3* db = createLogForFilling(m_path);
        sqlite3_stmt* run = nullptr;
        sqlite3_stmt* occ = nullptr;
        check(sqlite3_prepare_v2(db, "insert into ITC_LOG_PROCESSO values (?, ?, ?, ?, ?, ?, ?)", -1, &run, nullptr),
              db, "prepare run");
        check(sqlite3_prepare_v2(db,
                                 "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                 "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, ?, 'S', ?)",
                                 -1, &occ, nullptr),
              db, "prepare occurrence");
        const char* modules[] = {"Integrador", "Faturamento", "Estoque", "Financeiro"};
        const std::string message(120, 'x');
        for (int p = 1; p <= kRuns; ++p) {
            const QDateTime start = kBase.addMSecs(qint64(p) * kRunSpacingMs);
            const std::string startText = isoText(start).toStdString();
            const std::string endText = isoText(start.addMSecs(kPerRun)).toStdString();
            const bool open = p > kRuns - 10;
            sqlite3_bind_int(run, 1, p);
            sqlite3_bind_text(run, 2, modules[p % 4], -1, SQLITE_STATIC);
            sqlite3_bind_text(run, 3, "Padrão", -1, SQLITE_STATIC);
            sqlite3_bind_text(run, 4, "Importação de pedidos", -1, SQLITE_STATIC);
            sqlite3_bind_text(run, 5, startText.c_str(), -1, SQLITE_TRANSIENT);
            if (open)
                sqlite3_bind_null(run, 6);
            else
                sqlite3_bind_text(run, 6, endText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(run, 7, open ? "A" : (p % 50 == 0 ? "E" : "C"), -1, SQLITE_STATIC);
            check(sqlite3_step(run), db, "insert run");
            sqlite3_reset(run);
            for (int s = 1; s <= kPerRun; ++s) {
                const std::string when = isoText(start.addMSecs(s)).toStdString();
                sqlite3_bind_int(occ, 1, p);
                sqlite3_bind_int(occ, 2, s);
                sqlite3_bind_text(occ, 3, when.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(occ, 4, message.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(occ, 5, s % 5 == 0 ? "S" : "N", -1, SQLITE_STATIC);
                sqlite3_bind_text(occ, 6, "N", -1, SQLITE_STATIC);
                check(sqlite3_step(occ), db, "insert occurrence");
                sqlite3_reset(occ);
            }
        }
        sqlite3_finalize(run);
        sqlite3_finalize(occ);
        check(sqlite3_exec(db, "commit; analyze", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close(db);
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

LogFile& logFile()
{
    static LogFile file;
    return file;
}

Sentinela::TParConsulta params(bool complete, int limit)
{
    Sentinela::TParConsulta par;
    par.TipoLog = complete ? QStringLiteral("C") : QStringLiteral("R");
    par.Minutos = 60;
    par.Ultimosreg = limit;
    par.Detalhado = true;
    return par;
}

void buscaLogDia(benchmark::State& state, bool complete)
{
    const int limit = int(state.range(0));
    Sentinela::TdmSentinela dm;
    dm.setRelogio([] { return kNow; });
    dm.ConexaoDB().setTipo(QStringLiteral("SQLite"));
    dm.ConexaoDB().setDataBase(logFile().path());
    dm.AbreBanco();
    const Sentinela::TParConsulta par = params(complete, limit);
    for (auto _ : state) {
        dm.BuscaLogDia(par);
        benchmark::DoNotOptimize(dm.cdsLogFinal().recordCount());
    }
    state.counters["rows"] = dm.cdsLogFinal().recordCount();
    state.SetItemsProcessed(state.iterations() * dm.cdsLogFinal().recordCount());
}

void refresh(benchmark::State& state, bool complete)
{
    Sentinela::TdmSentinela dm;
    dm.setRelogio([] { return kNow; });
    dm.ConexaoDB().setTipo(QStringLiteral("SQLite"));
    dm.ConexaoDB().setDataBase(logFile().path());
    dm.AbreBanco();
    QTableView view;
    view.resize(1280, 600);
    view.setModel(&dm.cdsLogFinal());
    view.show();
    QApplication::processEvents();
    const Sentinela::TParConsulta par = params(complete, 0);
    for (auto _ : state) {
        dm.BuscaLogDia(par);
        QApplication::processEvents();
        view.viewport()->repaint();
    }
    state.counters["rows"] = dm.cdsLogFinal().recordCount();
}

void raw(benchmark::State& state, bool complete)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(logFile().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    const std::string text = Sentinela::TdmSentinela::ComandoLogDia(params(complete, 0), false).toStdString();
    const std::string start = isoText(kNow.addSecs(-3600)).toStdString();
    const std::string end = isoText(kNow).toStdString();
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr), db, "prepare");
        for (const char* name : {":dataini", ":dataini2"})
            if (const int i = sqlite3_bind_parameter_index(stmt, name))
                sqlite3_bind_text(stmt, i, start.c_str(), -1, SQLITE_STATIC);
        for (const char* name : {":datafim", ":datafim2"})
            if (const int i = sqlite3_bind_parameter_index(stmt, name))
                sqlite3_bind_text(stmt, i, end.c_str(), -1, SQLITE_STATIC);
        const int columns = sqlite3_column_count(stmt);
        rows = 0;
        std::size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    bytes += std::size_t(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    bytes += std::size_t(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    bytes += std::size_t(sqlite3_column_bytes(stmt, c));
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The floor of the access layer: the same statement through SqlDataSet on the data module's
// connection, every value read and dropped.
void accessLayer(benchmark::State& state, bool complete)
{
    Sentinela::TdmSentinela dm;
    dm.ConexaoDB().setTipo(QStringLiteral("SQLite"));
    dm.ConexaoDB().setDataBase(logFile().path());
    dm.AbreBanco();
    const QString text = Sentinela::TdmSentinela::ComandoLogDia(params(complete, 0), false);
    Sentinela::Db::SqlDataSet& sds = dm.sdsLog();
    qint64 rows = 0;
    for (auto _ : state) {
        sds.setCommandText(text);
        for (const char* name : {"dataini", "dataini2"})
            sds.setParamDateTime(QLatin1String(name), kNow.addSecs(-3600));
        for (const char* name : {"datafim", "datafim2"})
            sds.setParamDateTime(QLatin1String(name), kNow);
        sds.open();
        const int columns = int(sds.fields().size());
        rows = 0;
        for (; !sds.eof(); sds.next(), ++rows)
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sds.query().value(c));
        sds.close();
    }
    state.counters["rows"] = double(rows);
}

// Writes through sqlite3 on their own connection, as a host would.
class Writer {
public:
    Writer()
    {
        check(sqlite3_open_v2(logFile().path().toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), m_db,
              "open");
        check(sqlite3_prepare_v2(m_db,
                                 "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                 "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, 'nova', 'N', 'S', 'N')",
                                 -1, &m_occ, nullptr),
              m_db, "prepare");
        check(sqlite3_prepare_v2(m_db,
                                 "insert into ITC_LOG_PROCESSO values (?, 'Integrador', 'Padrão', 'Nova', ?, ?, 'C')", -1,
                                 &m_run, nullptr),
              m_db, "prepare");
    }
    ~Writer()
    {
        sqlite3_finalize(m_occ);
        sqlite3_finalize(m_run);
        sqlite3_close(m_db);
    }
    void occurrences(int run, int count)
    {
        const std::string when = isoText(kNow.addSecs(-1)).toStdString();
        sqlite3_exec(m_db, "begin", nullptr, nullptr, nullptr);
        for (int i = 0; i < count; ++i) {
            sqlite3_bind_int(m_occ, 1, run);
            sqlite3_bind_int(m_occ, 2, ++m_sequence);
            sqlite3_bind_text(m_occ, 3, when.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(m_occ), m_db, "insert occurrence");
            sqlite3_reset(m_occ);
        }
        sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr);
    }
    void runs(int count)
    {
        const std::string when = isoText(kNow.addSecs(-1)).toStdString();
        sqlite3_exec(m_db, "begin", nullptr, nullptr, nullptr);
        for (int i = 0; i < count; ++i) {
            sqlite3_bind_int(m_run, 1, ++m_runNumber);
            sqlite3_bind_text(m_run, 2, when.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m_run, 3, when.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(m_run), m_db, "insert run");
            sqlite3_reset(m_run);
        }
        sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr);
    }
    int sequence() const { return m_sequence; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_occ = nullptr;
    sqlite3_stmt* m_run = nullptr;
    // Across the runs of a benchmark (Google Benchmark calls it more than once).
    static inline int m_sequence = 1000;  // above the runs' own
    static inline int m_runNumber = kRuns + 1000000;
};

constexpr int kNewRows = 10;

void tick(benchmark::State& state, bool complete)
{
    Sentinela::TdmSentinela dm;
    dm.setRelogio([] { return kNow; });
    dm.ConexaoDB().setTipo(QStringLiteral("SQLite"));
    dm.ConexaoDB().setDataBase(logFile().path());
    dm.AbreBanco();
    const Sentinela::TParConsulta par = params(complete, 0);
    dm.AtualizaLogDia(par);  // the whole window, once
    Writer writer;
    qint64 read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (complete)
            writer.occurrences(kRuns, kNewRows);  // the newest run is still running
        else
            writer.runs(kNewRows);
        state.ResumeTiming();
        dm.AtualizaLogDia(par);
        read += dm.LinhasLidas();
    }
    state.counters["rows"] = dm.cdsLogFinal().recordCount();
    state.counters["read"] = double(read) / double(state.iterations());
}

void rawNew(benchmark::State& state)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(logFile().path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    // The monitor's occurrence columns, for the occurrences of one run above a sequence.
    const std::string text = Sentinela::ComandoParteDoMonitor(Sentinela::ParteMonitor::Ocorrencias, params(true, 0), false,
                                                              QStringLiteral("ILP.PROCESSO in (:p) and (ILO.PROCESSO = :p "
                                                                             "and ILO.SEQUENCIA > :s)"))
                                 .toStdString();
    const std::string start = isoText(kNow.addSecs(-3600)).toStdString();
    const std::string end = isoText(kNow).toStdString();
    Writer writer;
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int after = writer.sequence();
        writer.occurrences(kRuns - 1, kNewRows);
        state.ResumeTiming();
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr), db, "prepare");
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":dataini"), start.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":datafim"), end.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":p"), kRuns - 1);
        sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":s"), after);
        const int columns = sqlite3_column_count(stmt);
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    state.counters["read"] = double(rows);
}

}  // namespace

BENCHMARK_CAPTURE(accessLayer, complete, true)->Name("monitor/SqlDataSet/complete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(accessLayer, summary, false)->Name("monitor/SqlDataSet/summary")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw, complete, true)->Name("monitor/raw/complete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buscaLogDia, complete, true)
    ->Name("monitor/BuscaLogDia/complete")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw, summary, false)->Name("monitor/raw/summary")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refresh, complete, true)->Name("monitor/refresh/complete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refresh, summary, false)->Name("monitor/refresh/summary")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buscaLogDia, summary, false)
    ->Name("monitor/BuscaLogDia/summary")
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

// Last: they write to the log.
BENCHMARK(rawNew)->Name("monitor/rawNew/complete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tick, complete, true)->Name("monitor/tick/complete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tick, summary, false)->Name("monitor/tick/summary")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    logFile();
    SentinelaBench::RatioReporter reporter({
        {"monitor/BuscaLogDia/complete/0", "monitor/raw/complete"},
        {"monitor/BuscaLogDia/complete/1000", "monitor/raw/complete"},
        {"monitor/BuscaLogDia/summary/0", "monitor/raw/summary"},
        {"monitor/BuscaLogDia/summary/100", "monitor/raw/summary"},
        {"monitor/SqlDataSet/complete", "monitor/raw/complete"},
        {"monitor/SqlDataSet/summary", "monitor/raw/summary"},
        {"monitor/BuscaLogDia/complete/0", "monitor/SqlDataSet/complete"},
        {"monitor/BuscaLogDia/summary/0", "monitor/SqlDataSet/summary"},
        {"monitor/refresh/complete", "monitor/raw/complete"},
        {"monitor/refresh/summary", "monitor/raw/summary"},
        {"monitor/tick/complete", "monitor/rawNew/complete"},
        {"monitor/tick/complete", "monitor/BuscaLogDia/complete/0"},
        {"monitor/tick/summary", "monitor/BuscaLogDia/summary/0"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

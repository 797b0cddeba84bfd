// `sentinela export` of a whole log: the search written as CSV (reading/SearchExport), against
// its floor, the same statement stepped with sqlite3's own calls and every column written as
// sqlite3's shell writes CSV (quoted where needed), into the same kind of sink. Both read the
// logs of BigLogs.h (1 and 10 million occurrences, built once in the bench cache); each
// iteration exports the whole log. The peak resident memory of an iteration is given beside
// its time (`peak_MB`: Linux's high-water mark, reset before each iteration).
//
//   cmake -S . -B build/release -DSENTINELA_BENCHMARKS=ON && cmake --build build/release --target export_bench
//   ./build/release/bench/export_bench --benchmark_repetitions=3

#include "BigLogs.h"
#include "RatioReporter.h"

#include "ConsultaLog.h"
#include "DbAccess.h"
#include "SearchExport.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSqlDatabase>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

using namespace Sentinela;

// A sink that counts what it is given and keeps nothing (as /dev/null, without the system call).
class CountingSink : public QIODevice {
public:
    CountingSink() { open(QIODevice::WriteOnly); }
    qint64 bytes = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        bytes += length;
        return length;
    }
};

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

TFiltroPesquisa wholeLog()
{
    TFiltroPesquisa filtro;
    filtro.QtdRegistros = QString();  // no limit
    return filtro;
}

void library(benchmark::State& state)
{
    const QString path = SentinelaBench::bigLog(int(state.range(0)));
    double peak = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("export"));
        db.setDatabaseName(path);
        db.open();
        Db::setDriverName(db, QStringLiteral("SQLite"));
        for (auto _ : state) {
            CountingSink sink;
            resetPeak();
            const Csv::SearchWritten written = Csv::writeSearch(db, wholeLog(), Csv::SearchOptions{}, sink);
            peak = std::max(peak, peakMegabytes());
            state.counters["rows"] = double(written.written);
            benchmark::DoNotOptimize(sink.bytes);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("export"));
    state.counters["peak_MB"] = peak;
}

// The shell's CSV quoting: a value with a comma, quote, newline or leading/trailing blank is
// quoted, inner quotes doubled.
void appendCsv(std::string& out, const unsigned char* text, int length)
{
    bool quote = false;
    for (int i = 0; i < length && !quote; ++i)
        quote = text[i] == ',' || text[i] == '"' || text[i] == '\n' || text[i] == '\r';
    if (!quote) {
        out.append(reinterpret_cast<const char*>(text), size_t(length));
        return;
    }
    out += '"';
    for (int i = 0; i < length; ++i) {
        if (text[i] == '"')
            out += '"';
        out += char(text[i]);
    }
    out += '"';
}

void sqliteFloor(benchmark::State& state)
{
    const QString path = SentinelaBench::bigLog(int(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = ComandoPesquisa(wholeLog(), QStringLiteral("SQLite"), OrdemPesquisa::MaisNovoPrimeiro).toUtf8();
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
        std::string buffer;
        qint64 bytes = 0;
        qint64 rows = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (c)
                    buffer += ',';
                appendCsv(buffer, sqlite3_column_text(statement, c), sqlite3_column_bytes(statement, c));
            }
            buffer += "\r\n";
            ++rows;
            if (buffer.size() >= (1u << 20)) {
                bytes += qint64(buffer.size());
                buffer.clear();
            }
        }
        bytes += qint64(buffer.size());
        sqlite3_finalize(statement);
        peak = std::max(peak, peakMegabytes());
        state.counters["rows"] = double(rows);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
    state.counters["peak_MB"] = peak;
}

}  // namespace

BENCHMARK(library)->Name("export/library")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(sqliteFloor)->Name("export/sqlite3")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SentinelaBench::RatioReporter reporter({{"export/library/1", "export/sqlite3/1"}, {"export/library/10", "export/sqlite3/10"}}, {});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

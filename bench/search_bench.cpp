// The search of older runs on an SQLite log of 200,000 occurrences in 20,000 runs, with a period
// that holds 10,000 runs and so 100,000 result rows (one in ten with an SQL text, one in ten with
// an XML payload), against the same statement read through the data layer in the same process.
//
//   search/SqlDataSet   the baseline: Db::SqlDataSet over the search's statement with its two
//                       date parameters, every value of every row read and dropped
//   search/cdsAux       AbrePesquisa alone: the statement through the data module's dspAux into
//                       cdsAux, then cdsAux closed
//   search/grid         what "Pesquisar" does up to a filled grid, without the window: cdsAux
//                       opened by AbrePesquisa, the previous result detached and freed, CriaCdsLog,
//                       CopiaResultado (with the window's repaint callback), the new cdsLog
//                       attached to the grid's model TModeloGradeLog under a QTableView shown
//                       offscreen (the model reset the view sees), cdsAux closed
//   search/window       TfrmPesquisaLog::btnBuscaClick on the window shown offscreen: all of the
//                       above plus the window's own column layout, column fitting and detail panel
//
// The ratios at the end divide each by the baseline. After the timings the program measures,
// once, the heap the result keeps per row beyond the text of its cells (see measureMemory).
//
// Run with QT_QPA_PLATFORM=offscreen (set here when the environment does not say otherwise).

#include "BenchSqlite.h"
#include "RatioReporter.h"

#include "ConsultaLog.h"
#include "LogTablesDdl.h"
#include "PesquisaLog.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using SentinelaBench::check;
using SentinelaBench::createLogForFilling;
using SentinelaBench::isoText;

using Sentinela::Db::ClientDataSet;

constexpr int kRuns = 20000;
constexpr int kPerRun = 10;
constexpr int kFirstRunInPeriod = 5001;  // runs 5,001 to 15,000: 100,000 rows
constexpr int kLastRunInPeriod = 15000;
constexpr qint64 kRunSpacingSecs = 60;

const QDateTime kBase(QDate(2024, 3, 1), QTime(0, 0));

QDateTime runStart(int run)
{
    return kBase.addSecs(qint64(run) * kRunSpacingSecs);
}

// The log file, built once per process with SQLite's C API.
class LogFile {
public:
    LogFile()
    {
        m_path = m_dir.filePath(QStringLiteral("search-bench.db"));
        sqlite3* db = createLogForFilling(m_path);
        sqlite3_stmt* run = prepare(db, "insert into ITC_LOG_PROCESSO values (?, ?, ?, ?, ?, ?, ?)");
        sqlite3_stmt* occ = prepare(db, "insert into ITC_LOG_OCORRENCIA values (?, ?, ?, ?, ?, ?, ?)");
        sqlite3_stmt* sql = prepare(db, "insert into ITC_LOG_SQL values (?, ?, ?, ?, 'SQL', ?)");
        sqlite3_stmt* xml = prepare(db, "insert into ITC_LOG_XML values (?, ?, ?, 'XML', ?)");
        const char* modules[] = {"Integrador.dll", "Faturamento.dll", "Estoque.dll", "Financeiro.dll"};
        const char* processes[] = {"Importação de pedidos", "Emissão de notas", "Baixa de estoque",
                                   "Conciliação bancária"};
        const std::string sqlText =
            "select P.PEDIDO, P.CLIENTE, P.EMISSAO, I.PRODUTO, I.QUANTIDADE, I.VALOR from PEDIDOS P join ITENS I "
            "on I.PEDIDO = P.PEDIDO where P.SITUACAO = 'A' and P.EMISSAO >= :inicio order by P.PEDIDO, I.ITEM";
        std::string xmlPayload = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedido numero=\"0\"><cliente>Comércio "
                                 "Brenta Ltda</cliente>";
        for (int i = 0; i < 4; ++i)
            xmlPayload += "<item produto=\"PRD-00" + std::to_string(i) + "\" quantidade=\"3\" valor=\"19.90\"/>";
        xmlPayload += "</pedido>";
        for (int p = 1; p <= kRuns; ++p) {
            const QDateTime start = runStart(p);
            const std::string startText = isoText(start).toStdString();
            const std::string endText = isoText(start.addMSecs(kPerRun * 100 + 50)).toStdString();
            const std::string configuration = p % 3 == 0 ? "Filial " + std::to_string(p % 7) : "Padrão";
            sqlite3_bind_int(run, 1, p);
            sqlite3_bind_text(run, 2, modules[p % 4], -1, SQLITE_STATIC);
            sqlite3_bind_text(run, 3, configuration.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(run, 4, processes[p % 4], -1, SQLITE_STATIC);
            sqlite3_bind_text(run, 5, startText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(run, 6, endText.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(run, 7, p % 25 == 0 ? "E" : "C", -1, SQLITE_STATIC);
            step(run, db, "insert run");
            for (int s = 1; s <= kPerRun; ++s) {
                const std::string when = isoText(start.addMSecs(s * 100)).toStdString();
                const char* kind = s == 5 ? "S" : (s == 7 ? "X" : (s == kPerRun && p % 25 == 0 ? "E" : "N"));
                const std::string message =
                    s == 1 ? std::string("Início do processo")
                           : "Pedido " + std::to_string(p * 100 + s) + " importado para o cliente " +
                                 std::to_string(1000 + p % 977) + " com " + std::to_string(s) + " itens";
                sqlite3_bind_int(occ, 1, p);
                sqlite3_bind_int(occ, 2, s);
                sqlite3_bind_text(occ, 3, when.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(occ, 4, message.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(occ, 5, kind, -1, SQLITE_STATIC);
                sqlite3_bind_text(occ, 6, s % 2 ? "E" : "S", -1, SQLITE_STATIC);
                sqlite3_bind_text(occ, 7, s == 5 || s == 7 ? "S" : "N", -1, SQLITE_STATIC);
                step(occ, db, "insert occurrence");
                if (s == 5) {
                    // Two pieces; the search joins the first only.
                    for (int piece = 0; piece < 2; ++piece) {
                        sqlite3_bind_int(sql, 1, p);
                        sqlite3_bind_int(sql, 2, s);
                        sqlite3_bind_int(sql, 3, piece);
                        sqlite3_bind_text(sql, 4, when.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_text(sql, 5, sqlText.c_str(), -1, SQLITE_STATIC);
                        step(sql, db, "insert sql");
                    }
                } else if (s == 7) {
                    sqlite3_bind_int(xml, 1, p);
                    sqlite3_bind_int(xml, 2, s);
                    sqlite3_bind_text(xml, 3, when.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_blob(xml, 4, xmlPayload.data(), int(xmlPayload.size()), SQLITE_STATIC);
                    step(xml, db, "insert xml");
                }
            }
        }
        for (sqlite3_stmt* stmt : {run, occ, sql, xml})
            sqlite3_finalize(stmt);
        check(sqlite3_exec(db, "commit; analyze", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close(db);
    }
    const QString& path() const { return m_path; }

private:
    static sqlite3_stmt* prepare(sqlite3* db, const char* text)
    {
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, text, -1, &stmt, nullptr), db, text);
        return stmt;
    }
    static void step(sqlite3_stmt* stmt, sqlite3* db, const char* what)
    {
        check(sqlite3_step(stmt), db, what);
        sqlite3_reset(stmt);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

LogFile& logFile()
{
    static LogFile file;
    return file;
}

// The filters of the benchmark's search: the period of runs 5,001 to 15,000, nothing else.
Sentinela::TFiltroPesquisa filtro()
{
    Sentinela::TFiltroPesquisa f;
    f.DataIni = runStart(kFirstRunInPeriod);
    f.DataFim = runStart(kLastRunInPeriod);
    return f;
}

// A data module on the log file, as the monitor's configuration gives it.
std::unique_ptr<Sentinela::TdmSentinela> dataModule()
{
    auto dm = std::make_unique<Sentinela::TdmSentinela>();
    dm->setAviso([](const QString& aviso) { std::fprintf(stderr, "%s\n", qPrintable(aviso)); });
    dm->ConexaoDB().setTipo(QStringLiteral("SQLite"));
    dm->ConexaoDB().setDataBase(logFile().path());
    dm->AbreBanco();
    return dm;
}

// --- Baseline ----------------------------------------------------------------------------------

void sqlDataSet(benchmark::State& state)
{
    const auto dm = dataModule();
    const Sentinela::TFiltroPesquisa f = filtro();
    const QString text = Sentinela::ComandoPesquisa(f, dm->ConexaoDB().Tipo());
    Sentinela::Db::SqlDataSet& sds = dm->sdsLog();
    qint64 rows = 0;
    for (auto _ : state) {
        sds.setCommandText(text);
        sds.setParamDateTime(QStringLiteral("dataini"), f.DataIni);
        sds.setParamDateTime(QStringLiteral("datafim"), f.DataFim);
        sds.open();
        const int columns = int(sds.fields().size());
        rows = 0;
        for (; !sds.eof(); sds.next(), ++rows)
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sds.query().value(c));
        sds.close();
    }
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

// --- The search --------------------------------------------------------------------------------

void cdsAux(benchmark::State& state)
{
    const auto dm = dataModule();
    const Sentinela::TFiltroPesquisa f = filtro();
    qint64 rows = 0;
    for (auto _ : state) {
        Sentinela::AbrePesquisa(dm->cdsAux(), f, dm->ConexaoDB().Tipo());
        rows = dm->cdsAux().recordCount();
        dm->cdsAux().close();
    }
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The result grid without the rest of the window: the grid's model over cdsLog, in a table view.
struct Grid {
    Grid()
    {
        view.setModel(&model);
        view.resize(738, 400);
        view.show();
        QApplication::processEvents();
    }
    ~Grid() { model.setSourceModel(nullptr); }
    Sentinela::TModeloGradeLog model;
    QTableView view;
};

// The repaint callback the window gives CopiaResultado.
std::function<void()> windowCallback(QElapsedTimer& clock)
{
    return [&clock] {
        if (clock.elapsed() >= 100) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            clock.restart();
        }
    };
}

// "Pesquisar" up to a filled grid, in the window's order of steps. The previous result is freed
// inside the search, as the window does when the next search finds rows.
void searchIntoGrid(Sentinela::TdmSentinela& dm, Grid& grid, std::unique_ptr<ClientDataSet>& cdsLog,
                    const Sentinela::TFiltroPesquisa& f, const std::function<void()>& aCadaBloco)
{
    ClientDataSet& aux = dm.cdsAux();
    Sentinela::AbrePesquisa(aux, f, dm.ConexaoDB().Tipo());
    grid.model.setSourceModel(nullptr);
    cdsLog.reset();
    cdsLog = Sentinela::CriaCdsLog(aux);
    const QString aviso = Sentinela::CopiaResultado(aux, *cdsLog, aCadaBloco);
    if (!aviso.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(aviso));
        std::exit(1);
    }
    grid.model.setSourceModel(cdsLog.get());
    aux.close();
}

void grid(benchmark::State& state)
{
    const auto dm = dataModule();
    const Sentinela::TFiltroPesquisa f = filtro();
    Grid grade;
    std::unique_ptr<ClientDataSet> cdsLog;
    QElapsedTimer clock;
    const std::function<void()> callback = windowCallback(clock);
    for (auto _ : state) {
        clock.start();
        searchIntoGrid(*dm, grade, cdsLog, f, callback);
        benchmark::DoNotOptimize(grade.view.model()->rowCount());
    }
    const int rows = cdsLog ? cdsLog->recordCount() : 0;
    if (grade.view.model()->rowCount() != rows)
        state.SkipWithError("the grid does not show the result");
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
    grade.model.setSourceModel(nullptr);
    cdsLog.reset();
}

void window(benchmark::State& state)
{
    const auto dm = dataModule();
    Sentinela::setDmSentinela(dm.get());
    {
        Sentinela::TfrmPesquisaLog form;
        QString message;
        form.SetMensageiro([&message](QMessageBox::Icon, const QString& text) { message = text; });
        form.show();
        QApplication::processEvents();
        form.cxdtdtDtaIni->SetValor(runStart(kFirstRunInPeriod));
        form.cxdtdtDtaFim->SetValor(runStart(kLastRunInPeriod));
        for (auto _ : state)
            form.btnBuscaClick();
        const int rows = form.cdsLog() ? form.cdsLog()->recordCount() : 0;
        if (!message.isEmpty())
            state.SkipWithError(qPrintable(message));
        state.counters["rows"] = rows;
        state.SetItemsProcessed(state.iterations() * rows);
    }
    Sentinela::setDmSentinela(nullptr);
}

// --- Memory ------------------------------------------------------------------------------------

// Bytes of the heap in use: small chunks plus the chunks glibc maps on their own.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

// The text the result holds: every text cell's characters (as QString holds them, two bytes
// each) and every byte cell's bytes; numbers and date-times count nothing.
struct TextBytes {
    std::size_t utf16 = 0;
    std::size_t utf8 = 0;
};

TextBytes textBytes(const ClientDataSet& cds)
{
    TextBytes total;
    for (int row = 0; row < cds.recordCount(); ++row)
        for (int field = 0; field < cds.fieldCount(); ++field) {
            const QVariant value = cds.value(row, field);
            if (value.typeId() == QMetaType::QString) {
                const QString text = value.toString();
                total.utf16 += std::size_t(text.size()) * sizeof(QChar);
                total.utf8 += std::size_t(text.toUtf8().size());
            } else if (value.typeId() == QMetaType::QByteArray) {
                total.utf16 += std::size_t(value.toByteArray().size());
                total.utf8 += std::size_t(value.toByteArray().size());
            }
        }
    return total;
}

// One search into a grid that held nothing before, with the heap measured before it, at every
// callback of the copy (the peak, while cdsAux and cdsLog both hold the rows) and after it (what
// the result keeps: cdsLog, cdsAux being closed). The result's text is taken off what it keeps.
void measureMemory()
{
    const auto dm = dataModule();
    const Sentinela::TFiltroPesquisa f = filtro();
    Grid grade;
    // One search first, so that the statement cache, the driver and the view have their own
    // allocations in place before the measured one.
    {
        std::unique_ptr<ClientDataSet> warmUp;
        searchIntoGrid(*dm, grade, warmUp, f, {});
        grade.model.setSourceModel(nullptr);
    }
    std::unique_ptr<ClientDataSet> cdsLog;
    malloc_trim(0);
    const std::size_t heapBefore = heapInUse();
    const std::size_t rssBefore = residentBytes();
    std::size_t heapPeak = heapBefore;
    searchIntoGrid(*dm, grade, cdsLog, f, [&heapPeak] { heapPeak = std::max(heapPeak, heapInUse()); });
    const std::size_t heapAfter = heapInUse();
    const std::size_t rssAfter = residentBytes();

    const double rows = cdsLog->recordCount();
    const TextBytes text = textBytes(*cdsLog);
    const double kept = double(heapAfter) - double(heapBefore);
    std::printf("\nMemory of one search of %.0f rows (glibc heap in use, mallinfo2 uordblks + hblkhd):\n", rows);
    std::printf("  kept by the result (cdsLog + grid)      %10.1f MiB  %7.0f B/row\n", kept / 1048576, kept / rows);
    std::printf("  the rows' text, UTF-16 as held          %10.1f MiB  %7.0f B/row\n", double(text.utf16) / 1048576,
                double(text.utf16) / rows);
    std::printf("  the rows' text, UTF-8                   %10.1f MiB  %7.0f B/row\n", double(text.utf8) / 1048576,
                double(text.utf8) / rows);
    std::printf("  kept beyond the UTF-16 text             %10.1f MiB  %7.0f B/row  (target < 1024)\n",
                (kept - double(text.utf16)) / 1048576, (kept - double(text.utf16)) / rows);
    std::printf("  kept beyond the UTF-8 text              %10.1f MiB  %7.0f B/row\n",
                (kept - double(text.utf8)) / 1048576, (kept - double(text.utf8)) / rows);
    std::printf("  peak during the copy (cdsAux + cdsLog)  %10.1f MiB  %7.0f B/row\n",
                (double(heapPeak) - double(heapBefore)) / 1048576, (double(heapPeak) - double(heapBefore)) / rows);
    std::printf("  resident set growth (/proc/self/statm)  %10.1f MiB  %7.0f B/row\n",
                (double(rssAfter) - double(rssBefore)) / 1048576, (double(rssAfter) - double(rssBefore)) / rows);
    grade.model.setSourceModel(nullptr);
}

}  // namespace

BENCHMARK(sqlDataSet)->Name("search/SqlDataSet")->Unit(benchmark::kMillisecond);
BENCHMARK(cdsAux)->Name("search/cdsAux")->Unit(benchmark::kMillisecond);
BENCHMARK(grid)->Name("search/grid")->Unit(benchmark::kMillisecond);
BENCHMARK(window)->Name("search/window")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool memoryOnly = argc > 1 && std::string(argv[1]) == "--memory_only";
    logFile();
    if (!memoryOnly) {
        SentinelaBench::RatioReporter reporter({
            {"search/cdsAux", "search/SqlDataSet"},
            {"search/grid", "search/SqlDataSet"},
            {"search/window", "search/SqlDataSet"},
        });
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    measureMemory();
    benchmark::Shutdown();
    return 0;
}

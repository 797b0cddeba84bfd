// The search of older runs and its printed report, on SQLite logs built once per process.
//
// Search: a log of 1,000,000 occurrences in 100,000 runs (one in ten with a two-piece SQL text,
// one in ten with an XML payload), searched whole (a period that holds every run). Searches
// repeat, as a user repeats them in the window: each one replaces the previous result, whose
// freeing is part of the next search.
//
//   search/raw          the floor: the same statement text prepared once with SQLite's C API,
//                       the two date parameters bound as the Qt driver binds them, every row
//                       stepped and its cells kept as strings (QString, as the grid shows
//                       them; COMANDO the SQL text, else the XML payload), in a vector that the
//                       next search empties and fills again
//   search/grid         what "Pesquisar" does up to a filled grid, without the window:
//                       AbrePesquisa (the previous result detached and freed once the statement
//                       has rows, before they are read), CriaCdsLog,
//                       CopiaResultado (with the window's repaint callback), the new cdsLog
//                       under the grid's model in a QTableView shown offscreen, cdsAux closed
//   search/window       TfrmPesquisaLog::btnBuscaClick on the window shown offscreen: all of
//                       the above plus the window's column layout, fitting and detail panel
//
// Report: a log of 200,000 occurrences in 25,000 runs, searched whole.
//
//   report/grid         the search of those rows into the grid (as search/grid): the baseline
//   report/prepare+compose  "Imprimir" up to the preview's first page: Prepara (the print and
//                       detail datasets, each run's rows) and the composition of every page
//   report/pdf          "Documento PDF" of the composed report: every page painted into a PDF
//                       file (one iteration; the file is what docs/ shows read back)
//
// The ratios at the end divide each by its floor. After the timings the program measures,
// once, the heap the search result keeps against the heap the floor's strings keep, and the
// heap the composed report keeps (see measureMemory).
//
// Run with QT_QPA_PLATFORM=offscreen (set here when the environment does not say otherwise).

#include "BenchSqlite.h"
#include "RatioReporter.h"

#include "ConsultaLog.h"
#include "LogTablesDdl.h"
#include "PesquisaLog.h"
#include "RelatorioLog.h"
#include "udmSentinela.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using SentinelaBench::check;
using SentinelaBench::createLogForFilling;
using SentinelaBench::isoText;

using Sentinela::Db::ClientDataSet;

constexpr qint64 kRunSpacingSecs = 60;

const QDateTime kBase(QDate(2024, 3, 1), QTime(0, 0));

QDateTime runStart(int run)
{
    return kBase.addSecs(qint64(run) * kRunSpacingSecs);
}

// The log file, built once per process with SQLite's C API.
class LogFile {
public:
    LogFile(int runs, int perRun) : m_runs(runs)
    {
        const int kRuns = runs;
        const int kPerRun = perRun;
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
    int runs() const { return m_runs; }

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
    int m_runs = 0;
};

// 1,000,000 rows for the search, 200,000 in 25,000 runs for the report.
LogFile& searchLog()
{
    static LogFile file(100000, 10);
    return file;
}
LogFile& reportLog()
{
    static LogFile file(25000, 8);
    return file;
}

// The filters of the benchmark's searches: a period that holds every run of the log.
Sentinela::TFiltroPesquisa filtro(const LogFile& log)
{
    Sentinela::TFiltroPesquisa f;
    f.DataIni = runStart(1);
    f.DataFim = runStart(log.runs());
    return f;
}

// A data module on a log file, as the monitor's configuration gives it.
std::unique_ptr<Sentinela::TdmSentinela> dataModule(const LogFile& log)
{
    auto dm = std::make_unique<Sentinela::TdmSentinela>();
    dm->setAviso([](const QString& aviso) { std::fprintf(stderr, "%s\n", qPrintable(aviso)); });
    dm->ConexaoDB().setTipo(QStringLiteral("SQLite"));
    dm->ConexaoDB().setDataBase(log.path());
    dm->AbreBanco();
    return dm;
}

// --- Floor -------------------------------------------------------------------------------------

// The rows of a search as strings, as the floor keeps them.
struct RawResult {
    std::vector<QString> cells;  // row after row, kCellsPerRow each
    static constexpr int kCellsPerRow = 14;
    std::size_t rows() const { return cells.size() / kCellsPerRow; }
};

QString rawText(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(stmt, column));
    default:
        return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

// One search through SQLite's C API: the statement prepared once (as the data layer's statement
// cache does), bound, stepped, its first 13 columns and COMANDO kept as strings.
// The message condition of a search, for the floor's variants: none; the database's upper() on
// both sides (the condition before case and accents were folded, which SQLite's upper() does
// only for a to z); the folded condition the search now uses (SENTINELA_DOBRA); and, for a word
// that is in no message, statement or payload (every row's texts read to the end, no row
// found), the folded condition on the messages alone and with "procurar também nos comandos
// SQL e XML" (EmTextos: each SQL piece joined with the one before it, and the XML payload).
enum class Mensagem { Nenhuma, Upper, Dobrada, AusenteSoMensagens, AusenteEmTextos };

class RawSearch {
public:
    explicit RawSearch(const LogFile& log, Mensagem mensagem = Mensagem::Nenhuma)
    {
        Sentinela::TFiltroPesquisa f = filtro(log);
        if (mensagem != Mensagem::Nenhuma)
            f.Mensagem = QStringLiteral("o");  // in every message: the same rows as without it
        if (mensagem == Mensagem::AusenteSoMensagens || mensagem == Mensagem::AusenteEmTextos)
            f.Mensagem = QStringLiteral("PED-4711");  // in no text of the log
        f.EmTextos = mensagem == Mensagem::AusenteEmTextos;
        if (mensagem != Mensagem::Nenhuma && mensagem != Mensagem::Upper) {
            // The library's function lives on a connection the Qt driver opened.
            m_qt = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                             QStringLiteral("raw-dobrada-%1").arg(int(mensagem)));
            m_qt.setDatabaseName(log.path());
            if (!m_qt.open())
                std::exit(1);
            Sentinela::PreparaConexao(m_qt);
            m_db = *static_cast<sqlite3* const*>(m_qt.driver()->handle().constData());
        } else {
            check(sqlite3_open_v2(log.path().toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr), m_db, "open");
        }
        // The upper() variant: the statement of a kind the search does not fold for (no limit
        // either way).
        QString text = Sentinela::ComandoPesquisa(f, mensagem == Mensagem::Upper ? QString() : QStringLiteral("SQLite"));
        text.replace(QLatin1String(":dataini"), QLatin1String("?1"))
            .replace(QLatin1String(":datafim"), QLatin1String("?2"))
            .replace(QLatin1String(":mensagemsql"), QLatin1String("?3"))
            .replace(QLatin1String(":mensagemxml"), QLatin1String("?3"))
            .replace(QLatin1String(":mensagem"), QLatin1String("?3"));
        const QByteArray sql = text.toUtf8();
        check(sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_stmt, nullptr), m_db, "prepare");
        m_from = isoText(f.DataIni).toUtf8();
        m_to = isoText(f.DataFim).toUtf8();
        m_pattern = Sentinela::PadraoMensagem(f, mensagem == Mensagem::Upper ? Sentinela::TipoBanco::Desconhecido
                                                                           : Sentinela::TipoBanco::SQLite)
                        .toUtf8();
    }
    ~RawSearch()
    {
        sqlite3_finalize(m_stmt);
        if (!m_qt.isValid())
            sqlite3_close(m_db);
    }
    void run(RawResult& result)
    {
        result.cells.clear();  // the previous result goes, as the window's does
        sqlite3_reset(m_stmt);
        sqlite3_bind_text(m_stmt, 1, m_from.constData(), int(m_from.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 2, m_to.constData(), int(m_to.size()), SQLITE_STATIC);
        if (!m_pattern.isEmpty())
            sqlite3_bind_text(m_stmt, 3, m_pattern.constData(), int(m_pattern.size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            for (int c = 0; c < 13; ++c)
                result.cells.push_back(rawText(m_stmt, c));
            QString comando = rawText(m_stmt, 14);  // SQL
            if (comando.isEmpty())
                comando = rawText(m_stmt, 13);  // XML
            result.cells.push_back(std::move(comando));
        }
        check(rc, m_db, "step");
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QByteArray m_from;
    QByteArray m_to;
    QByteArray m_pattern;
    QSqlDatabase m_qt;
};

void raw(benchmark::State& state, Mensagem mensagem)
{
    RawSearch search(searchLog(), mensagem);
    RawResult result;
    search.run(result);  // warm: the page cache, the vector's room, the heap
    for (auto _ : state) {
        search.run(result);
        benchmark::DoNotOptimize(result.cells.data());
    }
    state.counters["rows"] = double(result.rows());
    state.SetItemsProcessed(state.iterations() * qint64(result.rows()));
}

// --- The search --------------------------------------------------------------------------------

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
    // As the window: the previous result goes once the statement has rows, before they are read.
    const auto freePrevious = [&grid, &cdsLog] {
        grid.model.setSourceModel(nullptr);
        cdsLog.reset();
    };
    dm.dspAux().setOnFirstRow(freePrevious);
    Sentinela::AbrePesquisa(aux, f, dm.ConexaoDB().Tipo());
    dm.dspAux().setOnFirstRow({});
    freePrevious();
    cdsLog = Sentinela::CriaCdsLog(aux);
    const QString aviso = Sentinela::CopiaResultado(aux, *cdsLog, aCadaBloco);
    if (!aviso.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(aviso));
        std::exit(1);
    }
    grid.model.setSourceModel(cdsLog.get());
    aux.close();
}

void grid(benchmark::State& state, LogFile& (*log)())
{
    const auto dm = dataModule(log());
    const Sentinela::TFiltroPesquisa f = filtro(log());
    Grid grade;
    std::unique_ptr<ClientDataSet> cdsLog;
    QElapsedTimer clock;
    const std::function<void()> callback = windowCallback(clock);
    clock.start();
    searchIntoGrid(*dm, grade, cdsLog, f, callback);  // warm: the statement cache and the heap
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
    const auto dm = dataModule(searchLog());
    Sentinela::setDmSentinela(dm.get());
    {
        Sentinela::TfrmPesquisaLog form;
        QString message;
        form.SetMensageiro([&message](QMessageBox::Icon, const QString& text) { message = text; });
        form.show();
        QApplication::processEvents();
        form.cxdtdtDtaIni->SetValor(runStart(1));
        form.cxdtdtDtaFim->SetValor(runStart(searchLog().runs()));
        form.btnBuscaClick();  // warm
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

// --- The report --------------------------------------------------------------------------------

// The 200,000-row search result, as the window holds it when "Imprimir" is pressed.
std::unique_ptr<ClientDataSet> reportResult()
{
    const auto dm = dataModule(reportLog());
    Grid grade;
    std::unique_ptr<ClientDataSet> cdsLog;
    searchIntoGrid(*dm, grade, cdsLog, filtro(reportLog()), {});
    grade.model.setSourceModel(nullptr);
    return cdsLog;
}

void report(benchmark::State& state)
{
    const std::unique_ptr<ClientDataSet> cdsLog = reportResult();
    Sentinela::TRelatorioLog relatorio;
    relatorio.Prepara(*cdsLog);
    qsizetype pages = relatorio.Paginas().size();  // warm
    for (auto _ : state) {
        relatorio.Prepara(*cdsLog);
        pages = relatorio.Paginas().size();
    }
    state.counters["rows"] = cdsLog->recordCount();
    state.counters["pages"] = double(pages);
}

void pdf(benchmark::State& state)
{
    const std::unique_ptr<ClientDataSet> cdsLog = reportResult();
    Sentinela::TRelatorioLog relatorio;
    relatorio.Prepara(*cdsLog);
    relatorio.Paginas();
    const QString file = qEnvironmentVariableIsEmpty("SENTINELA_BENCH_PDF")
                             ? QDir::temp().filePath(QStringLiteral("search-bench-report.pdf"))
                             : qEnvironmentVariable("SENTINELA_BENCH_PDF");
    for (auto _ : state)
        if (!relatorio.SalvaPdf(file))
            state.SkipWithError("the PDF file cannot be written");
    state.counters["pages"] = double(relatorio.Paginas().size());
    state.counters["MiB"] = double(QFileInfo(file).size()) / 1048576;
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

// The heap kept by one search of 1,000,000 rows, in the steady state of repeated searches: the
// heap in use after a search with the previous result freed, less the heap in use with no
// result at all. The same for the floor's strings. Also the peak during the search (both
// cdsAux and cdsLog alive), and what the composed report of 200,000 rows keeps.
void measureMemory()
{
    const auto row = [](const char* what, double bytes, double rows, const char* note = "") {
        std::printf("  %-44s %10.1f MiB  %7.0f B/row  %s\n", what, bytes / 1048576, bytes / rows, note);
    };
    double floorKept = 0, floorRows = 1;
    {
        RawSearch search(searchLog());
        RawResult result;
        search.run(result);
        result = RawResult();
        malloc_trim(0);
        const std::size_t before = heapInUse();
        search.run(result);
        floorKept = double(heapInUse()) - double(before);
        floorRows = double(result.rows());
    }
    malloc_trim(0);

    const auto dm = dataModule(searchLog());
    const Sentinela::TFiltroPesquisa f = filtro(searchLog());
    Grid grade;
    std::unique_ptr<ClientDataSet> cdsLog;
    searchIntoGrid(*dm, grade, cdsLog, f, {});  // warm: statement cache, driver, view
    grade.model.setSourceModel(nullptr);
    cdsLog.reset();
    malloc_trim(0);
    const std::size_t heapBefore = heapInUse();
    const std::size_t rssBefore = residentBytes();
    std::size_t heapPeak = heapBefore;
    searchIntoGrid(*dm, grade, cdsLog, f, [&heapPeak] { heapPeak = std::max(heapPeak, heapInUse()); });
    searchIntoGrid(*dm, grade, cdsLog, f, [&heapPeak] { heapPeak = std::max(heapPeak, heapInUse()); });
    const std::size_t heapAfter = heapInUse();
    const std::size_t rssAfter = residentBytes();

    const double rows = cdsLog->recordCount();
    const TextBytes text = textBytes(*cdsLog);
    const double kept = double(heapAfter) - double(heapBefore);
    std::printf("\nMemory of a search of %.0f rows, the second of two in a row (glibc heap in use, mallinfo2 "
                "uordblks + hblkhd):\n",
                rows);
    row("kept by the result (cdsLog + grid)", kept, rows);
    row("kept by the floor's strings", floorKept, floorRows);
    std::printf("  %-44s %10.2f  (target <= 1.2)\n", "result / floor", kept / floorKept);
    row("the result's text, UTF-16 as held", double(text.utf16), rows, "(shared texts counted each time)");
    row("peak during the search (cdsAux + cdsLog)", double(heapPeak) - double(heapBefore), rows);
    row("resident set growth (/proc/self/statm)", double(rssAfter) - double(rssBefore), rows);
    grade.model.setSourceModel(nullptr);
    cdsLog.reset();

    // The report of 200,000 rows, prepared and composed, beside its search result.
    const std::unique_ptr<ClientDataSet> resultado = reportResult();
    malloc_trim(0);
    const std::size_t beforeReport = heapInUse();
    std::size_t pages = 0;
    {
        Sentinela::TRelatorioLog relatorio;
        relatorio.Prepara(*resultado);
        pages = std::size_t(relatorio.Paginas().size());
        const double reportKept = double(heapInUse()) - double(beforeReport);
        std::printf("\nMemory of the report of %d rows (%zu pages), beside its search result:\n",
                    resultado->recordCount(), pages);
        row("kept by the prepared and composed report", reportKept, resultado->recordCount());
    }
}

}  // namespace

BENCHMARK_CAPTURE(raw, plain, Mensagem::Nenhuma)->Name("search/raw")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(raw, upper, Mensagem::Upper)->Name("search/raw+message-upper")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(raw, folded, Mensagem::Dobrada)
    ->Name("search/raw+message-folded")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(raw, absent, Mensagem::AusenteSoMensagens)
    ->Name("search/raw+message-absent")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(raw, intexts, Mensagem::AusenteEmTextos)
    ->Name("search/raw+in-texts-absent")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(grid, search, &searchLog)->Name("search/grid")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(window)->Name("search/window")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(grid, report, &reportLog)->Name("report/grid")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(report)->Name("report/prepare+compose")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(pdf)->Name("report/pdf")->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool memoryOnly = argc > 1 && std::string(argv[1]) == "--memory_only";
    const bool timingsOnly = argc > 1 && std::string(argv[1]) == "--timings_only";
    searchLog();
    reportLog();
    if (!memoryOnly) {
        SentinelaBench::RatioReporter reporter({
            {"search/grid", "search/raw"},
            {"search/raw+message-upper", "search/raw"},
            {"search/raw+message-folded", "search/raw"},
            {"search/raw+message-absent", "search/raw"},
            {"search/raw+in-texts-absent", "search/raw"},
            {"search/raw+in-texts-absent", "search/raw+message-absent"},
            {"search/window", "search/raw"},
            {"report/prepare+compose", "report/grid"},
            {"report/pdf", "report/grid"},
        });
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    if (!timingsOnly)
        measureMemory();
    benchmark::Shutdown();
    return 0;
}

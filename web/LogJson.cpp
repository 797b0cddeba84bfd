/*
 * Reads the log and turns its rows into JSON objects or CSV text. Each database reader builds a
 * statement or calls one of the Consulta readers, collects the rows, and passes their cells
 * through small converters, so that nulls, numbers, texts and date-times take one form across the
 * answers. The search has a single reader behind both its JSON and its CSV. There is no shared
 * state beyond constants: the connection comes in with each call, and a result is built in memory
 * before it is returned.
 */
#include "LogJson.h"

#include "ComandosVinculados.h"
#include "ConsultaExecucao.h"
#include "ConsultaLog.h"
#include "ConsultaMonitor.h"
#include "CsvExport.h"
#include "DbAccess.h"
#include "TailLines.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace Sentinela::Web {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // The context name given here is the key under which translation files hold these texts;
    // renaming it leaves them in Portuguese until the files follow.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Web::LogJson)
};

}  // namespace

namespace {

// How much of a search row's statement or payload its answer carries.
constexpr int kCommandPreviewChars = 400;

// A code other than E or S gives an empty text, so the JSON still carries directionText as a
// string, not as null.
QString directionText(const QString& code)
{
    if (code == QLatin1String("E"))
        return Texto::tr("Entrada");
    if (code == QLatin1String("S"))
        return Texto::tr("Saída");
    return {};
}

// Null stays JSON null, which keeps a missing value apart from an empty text. Byte arrays are
// decoded as UTF-8 and returned as they are; other types go through Db::withoutPadding and are
// written as text, numbers included.
QJsonValue textOrNull(const QVariant& value)
{
    if (value.isNull())
        return QJsonValue::Null;
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return Db::withoutPadding(value).toString();
}

// Gives null for a cell that is null or does not read as an exact integer, rather than a rounded
// number. The result travels as a double, which holds whole numbers exactly up to 2^53.
QJsonValue numberOrNull(const QVariant& value)
{
    qint64 number = 0;
    if (value.isNull() || !Db::exactInteger(value, &number))
        return QJsonValue::Null;
    return double(number);
}

// Goes through wallClock so that a cell read here is written in the same form as the dates of a
// RunInfo.
QJsonValue wallClockOf(const QVariant& value)
{
    return wallClock(LeDataHora(value).toDateTime());
}

// The positions of named columns in a statement's fields, in any case; -1 for one missing.
class Columns {
public:
    explicit Columns(const QList<Db::FieldDef>& fields) : m_fields(fields) {}
    // Scans the list on each call and returns the first match, so callers look positions up once,
    // after open() and before reading rows, and keep the integers.
    int operator()(const char* name) const
    {
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

private:
    // A copy of the list, so that lookups do not depend on the dataset's own one.
    QList<Db::FieldDef> m_fields;
};

// Takes the -1 that Columns gives for a missing column, and an index past the row's end, and
// answers a null variant for both. A statement that lacks a column therefore yields JSON null in
// that place instead of a read outside the array.
QVariant at(const QVariant* values, int count, int index)
{
    return index >= 0 && index < count ? values[index] : QVariant();
}

// Parameters are set by name after the statement's text is in place and before open(), since the
// values must be there when it runs.
void bindAll(Db::SqlDataSet& sds, const ComandoVinculado& comando)
{
    for (const auto& [name, text] : comando.parametros)
        sds.setParamText(name, text);
}

// Runs the statement and gathers one column as text, in the order the statement gives and with
// duplicates kept; any sorting or uniqueness has to come from the statement itself.
QStringList valuesOf(const QSqlDatabase& db, const ComandoVinculado& comando, const char* field)
{
    Db::SqlDataSet sds(db);
    sds.setCommandText(comando.texto);
    bindAll(sds, comando);
    sds.open();
    QStringList values;
    for (; !sds.eof(); sds.next())
        values << sds.fieldAsText(QLatin1String(field));
    sds.close();
    return values;
}

QJsonArray array(const QStringList& texts)
{
    QJsonArray values;
    for (const QString& text : texts)
        values.append(text);
    return values;
}

// Whole seconds, negative when the end comes before the start. QDateTime::secsTo gives 0 when
// either side is invalid, so callers check both first; otherwise an unknown duration would pass
// for an instant run.
qint64 seconds(const Follow::RunInfo& run)
{
    return run.start.secsTo(run.end);
}

// A quantile of sorted values, between the two nearest ones.
double quantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return 0;
    // The position is a fraction of the way along the indexes. For 10, 20, 40, 80 and q = 0.25 it
    // is 0.75, so the result lies three quarters of the way from 10 to 20: 17.5.
    const double position = q * double(sorted.size() - 1);
    const auto below = std::size_t(position);
    // Held to the last index: with q = 1, or with a single value, below is already the last one
    // and below + 1 would lie past the end.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - double(below));
}

// The search's rows as the search window shows them: newest run first, at most the limit.
struct SearchRow {
    QVariantList cells;  // in the order of kSearchFields
    QString command;     // the first characters of the statement or payload
    qsizetype commandLength = 0;
};
// The order is a contract with searchJson, which reads the cells by literal position (0 is
// PROCESSO, 12 is DETALHADO). Insert or move a name and those numbers must change with it;
// searchCsv finds its cells by name and follows by itself.
const char* const kSearchFields[] = {"PROCESSO", "MODULO", "CONFIGURACAO", "DESCRICAO", "INICIO", "FIM", "STATUS",
                                     "SEQUENCIA", "EXECUCAO", "MENSAGEM", "TIPO", "ENTRADA_SAIDA", "DETALHADO"};
constexpr int kSearchFieldCount = int(std::size(kSearchFields));

// Zero or a negative limit counts as none named and gives kSearchRowsBound. The statement, the cut
// after reading and the "limit" of the answer all take their number from here, so they agree.
int searchLimit(const SearchRequest& request)
{
    return request.limit > 0 ? request.limit : kSearchRowsBound;
}

// Shared by searchJson and searchCsv. withCommand tells whether the statement or payload text is
// converted and kept; without it, command stays empty and commandLength 0.
std::vector<SearchRow> readSearch(const QSqlDatabase& db, const SearchRequest& request, bool withCommand)
{
    // A copy, because the request is const and the row limit has to be written into the filter, as
    // text, before the statement is built from it.
    TFiltroPesquisa filtro = request.filter;
    filtro.QtdRegistros = QString::number(searchLimit(request));
    const ComandoVinculado comando = ComandoPesquisaVinculado(filtro, Db::driverName(db));
    PreparaConexao(db);
    Db::SqlDataSet sds(db);
    sds.setCommandText(comando.texto);
    bindAll(sds, comando);
    AtribuiParametros(sds, filtro, TipoBancoDe(Db::driverName(db)));
    sds.open();
    const Columns column(sds.fields());
    int index[kSearchFieldCount];
    for (int i = 0; i < kSearchFieldCount; ++i)
        index[i] = column(kSearchFields[i]);
    // These two are looked up apart from kSearchFields because they feed the command preview and
    // are not cells of the row.
    const int sql = column("SQL");
    const int xml = column("XML");
    std::vector<SearchRow> rows;
    sds.readRows([&](const QVariant* values, int count) {
        SearchRow row;
        row.cells.reserve(kSearchFieldCount);
        for (int i = 0; i < kSearchFieldCount; ++i)
            row.cells << at(values, count, index[i]);
        if (withCommand) {
            // The statement's first piece, else the payload (as the search's COMANDO).
            QVariant text = at(values, count, sql);
            if (text.isNull() || text.toString().isEmpty())
                text = at(values, count, xml);
            const QString whole =
                text.typeId() == QMetaType::QByteArray ? QString::fromUtf8(text.toByteArray()) : text.toString();
            // The length is taken before the cut, so a reader can tell a partial preview: a text
            // of 1000 characters gives a length of 1000 and a command of 400.
            row.commandLength = whole.size();
            row.command = whole.left(kCommandPreviewChars);
        }
        rows.push_back(std::move(row));
        return true;
    });
    sds.close();
    // The statement gives the oldest first; only the newest are kept on a kind of database
    // whose statement has no limit.
    std::reverse(rows.begin(), rows.end());
    // Cutting after the reversal drops rows from the oldest end: with a limit of 2, rows 1, 2, 3
    // become 3, 2, 1 and then 3, 2. Cutting first would keep 1 and 2.
    const auto limit = std::size_t(searchLimit(request));
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

}  // namespace

QJsonValue wallClock(const QDateTime& moment)
{
    // An invalid date-time keeps the date and time it was given (a time that a daylight saving
    // change skipped, which the log may hold all the same).
    if (!moment.date().isValid() || !moment.time().isValid())
        return QJsonValue::Null;
    // Date and time are formatted apart because QDateTime::toString gives an empty text for an
    // invalid date-time, which would lose the case above. Milliseconds are dropped, not rounded:
    // 08:15:30.900 ends in 08:15:30.
    return moment.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
           moment.time().toString(QStringLiteral("HH:mm:ss"));
}

QJsonObject runJson(const Follow::RunInfo& run)
{
    QJsonObject o;
    o.insert(QStringLiteral("run"), double(run.run));
    o.insert(QStringLiteral("module"), run.module);
    o.insert(QStringLiteral("configuration"), run.configuration);
    o.insert(QStringLiteral("description"), run.description);
    o.insert(QStringLiteral("start"), wallClock(run.start));
    o.insert(QStringLiteral("end"), wallClock(run.end));
    o.insert(QStringLiteral("status"), run.status);
    o.insert(QStringLiteral("statusText"), Follow::statusText(run.status));
    // Without two valid ends the key is left out altogether, so a reader must test for its
    // presence; a 0 here means a run that took less than a second.
    if (run.start.isValid() && run.end.isValid())
        o.insert(QStringLiteral("seconds"), double(seconds(run)));
    return o;
}

// Pass run when occurrences of several runs are mixed and each must say where it comes from;
// occurrencesJson leaves it out because its answer carries the run once.
QJsonObject occurrenceJson(const Follow::Occurrence& occurrence, const Follow::RunInfo* run)
{
    QJsonObject o;
    o.insert(QStringLiteral("run"), double(occurrence.run));
    o.insert(QStringLiteral("sequence"), double(occurrence.sequence));
    o.insert(QStringLiteral("time"), wallClock(occurrence.time));
    o.insert(QStringLiteral("message"), occurrence.message);
    o.insert(QStringLiteral("kind"), occurrence.kind);
    o.insert(QStringLiteral("kindText"), Follow::kindText(occurrence.kind));
    o.insert(QStringLiteral("direction"), occurrence.direction);
    o.insert(QStringLiteral("directionText"), directionText(occurrence.direction));
    o.insert(QStringLiteral("detail"), occurrence.detail);
    if (run) {
        o.insert(QStringLiteral("module"), run->module);
        o.insert(QStringLiteral("configuration"), run->configuration);
        o.insert(QStringLiteral("description"), run->description);
    }
    return o;
}

// Builds one of two row shapes. The complete form has a row for each occurrence or closing record,
// with "closing" telling them apart; the summary form has a row per run with its start, end and
// status. "form" in the answer tells the reader which one it got.
QJsonObject monitorJson(const QSqlDatabase& db, const MonitorRequest& request, const QDateTime& now)
{
    const bool firebird = Db::driverName(db) == QLatin1String("Firebird");
    const TParConsulta par = request.parameters();
    const ComandoVinculado comando =
        ComandoLogDiaVinculado(par, request.modules, request.processes, request.configurations, firebird);
    // Widened to qint64 before the multiplication, so a large number of minutes does not overflow
    // an int. With now at 10:00 and 90 minutes, the window starts at 08:30.
    const QDateTime inicio = now.addSecs(-qint64(request.minutes) * 60);

    Db::SqlDataSet sds(db);
    sds.setCommandText(comando.texto);
    bindAll(sds, comando);
    sds.setParamDateTime(QStringLiteral("dataini"), inicio);
    sds.setParamDateTime(QStringLiteral("datafim"), now);
    // The complete form's statement takes the window a second time under names of its own; both
    // pairs must hold the same moments, or its parts would cover different periods.
    if (request.complete) {
        sds.setParamDateTime(QStringLiteral("dataini2"), inicio);
        sds.setParamDateTime(QStringLiteral("datafim2"), now);
    }
    sds.open();
    const Columns column(sds.fields());
    QJsonArray rows;
    if (request.complete) {
        const int time = column("EXECUCAO"), module = column("MODULO"), closing = column("ULTIMO_REGISTRO"),
                  configuration = column("CONFIGURACAO"), description = column("DESCRICAO_PROCESSO"),
                  message = column("DESCRICAO_OCORRENCIA"), kind = column("TIPO"), direction = column("ENTRADA_SAIDA"),
                  detail = column("DETALHADO"), run = column("PROCESSO"), sequence = column("SEQUENCIA");
        sds.readRows([&](const QVariant* v, int n) {
            // Keeps a surplus row out if the callback is entered with the list already full. With
            // records at zero or below there is no bound.
            if (request.records > 0 && rows.size() >= request.records)
                return false;
            QJsonObject o;
            o.insert(QStringLiteral("time"), wallClockOf(at(v, n, time)));
            o.insert(QStringLiteral("module"), textOrNull(at(v, n, module)));
            // A null cell becomes an empty string here and so gives false; only a stored S marks a
            // closing row.
            o.insert(QStringLiteral("closing"), textOrNull(at(v, n, closing)).toString() == QLatin1String("S"));
            o.insert(QStringLiteral("configuration"), textOrNull(at(v, n, configuration)));
            o.insert(QStringLiteral("description"), textOrNull(at(v, n, description)));
            o.insert(QStringLiteral("message"), textOrNull(at(v, n, message)));
            // Written as the statement gives it, without Follow::kindText, unlike in
            // occurrenceJson; the same holds for the direction.
            o.insert(QStringLiteral("kindText"), textOrNull(at(v, n, kind)));
            o.insert(QStringLiteral("directionText"), textOrNull(at(v, n, direction)));
            o.insert(QStringLiteral("detail"), textOrNull(at(v, n, detail)));
            o.insert(QStringLiteral("run"), numberOrNull(at(v, n, run)));
            o.insert(QStringLiteral("sequence"), numberOrNull(at(v, n, sequence)));
            rows.append(o);
            // Returns false with the last wanted row, not one row later: with records at 50, the
            // fiftieth append already does it.
            return request.records <= 0 || rows.size() < request.records;
        });
    } else {
        const int start = column("INICIO"), end = column("FIM"), module = column("MODULO"),
                  description = column("DESCRICAO"), configuration = column("CONFIGURACAO"), run = column("PROCESSO"),
                  status = column("STATUS");
        sds.readRows([&](const QVariant* v, int n) {
            if (request.records > 0 && rows.size() >= request.records)
                return false;
            QJsonObject o;
            o.insert(QStringLiteral("run"), numberOrNull(at(v, n, run)));
            o.insert(QStringLiteral("module"), textOrNull(at(v, n, module)));
            o.insert(QStringLiteral("configuration"), textOrNull(at(v, n, configuration)));
            o.insert(QStringLiteral("description"), textOrNull(at(v, n, description)));
            o.insert(QStringLiteral("start"), wallClockOf(at(v, n, start)));
            o.insert(QStringLiteral("end"), wallClockOf(at(v, n, end)));
            // The statement's own text goes out directly; this form carries no status code beside
            // it, as runJson does.
            o.insert(QStringLiteral("statusText"), textOrNull(at(v, n, status)));
            rows.append(o);
            return request.records <= 0 || rows.size() < request.records;
        });
    }
    sds.close();
    QJsonObject answer;
    // The same moment that closed the window, so the page can place the rows against the time used
    // for the query and not against its own clock.
    answer.insert(QStringLiteral("now"), wallClock(now));
    answer.insert(QStringLiteral("form"), request.complete ? QStringLiteral("complete") : QStringLiteral("summary"));
    answer.insert(QStringLiteral("minutes"), request.minutes);
    answer.insert(QStringLiteral("records"), request.records);
    answer.insert(QStringLiteral("rows"), rows);
    return answer;
}

// The lists narrow in steps: modules come whole, processes follow the chosen modules, and
// configurations follow both. Each list runs a statement of its own.
QJsonObject listsJson(const QSqlDatabase& db, const ListsRequest& request)
{
    QJsonObject answer;
    answer.insert(QStringLiteral("modules"), array(valuesOf(db, {ComandoModulosDoLog(), {}}, "MODULO")));
    answer.insert(QStringLiteral("processes"),
                  array(valuesOf(db, ComandoProcessosVinculado(request.modules), "DESCRICAO")));
    answer.insert(QStringLiteral("configurations"),
                  array(valuesOf(db, ComandoConfiguracoesVinculado(request.modules, request.processes), "CONFIGURACAO")));
    return answer;
}

QJsonObject runPageJson(const QSqlDatabase& db, qint64 run)
{
    const std::optional<Follow::RunInfo> info = Consulta::LeExecucao(db, run);
    return info ? runJson(*info) : QJsonObject();
}

// Reads the run first, so that an unknown run (empty object) differs from a known run with an
// empty page (run present, empty list).
QJsonObject occurrencesJson(const QSqlDatabase& db, qint64 run, const OccurrencesRequest& request)
{
    const std::optional<Follow::RunInfo> info = Consulta::LeExecucao(db, run);
    if (!info)
        return {};
    bool more = false;
    const QList<Consulta::OcorrenciaDaExecucao> page =
        Consulta::LeOcorrencias(db, run, request.after, request.count, &more);
    QJsonArray occurrences;
    for (const Consulta::OcorrenciaDaExecucao& item : page) {
        QJsonObject o = occurrenceJson(item.ocorrencia);
        o.insert(QStringLiteral("sqlPieces"), item.pecasSql);
        o.insert(QStringLiteral("hasXml"), item.temXml);
        occurrences.append(o);
    }
    QJsonObject answer;
    answer.insert(QStringLiteral("run"), runJson(*info));
    answer.insert(QStringLiteral("occurrences"), occurrences);
    answer.insert(QStringLiteral("more"), more);
    // The sequence to send as "after" for the next page. An empty page has none, and the key is
    // left out.
    if (!page.isEmpty())
        answer.insert(QStringLiteral("last"), double(page.last().ocorrencia.sequence));
    return answer;
}

QJsonObject occurrenceTextJson(const QSqlDatabase& db, qint64 run, qint64 sequence)
{
    const std::optional<QString> sql = Consulta::TextoSql(db, run, sequence);
    const std::optional<QString> xml = Consulta::TextoXml(db, run, sequence);
    // An occurrence may exist with neither text, so only when both are missing is the occurrence
    // itself looked for: for sequence 7, the first one after 6. If that turns out to be 9, then 7
    // does not exist and the answer is empty. value(0) copes with an empty list, where first()
    // would not.
    if (!sql && !xml && Consulta::LeOcorrencias(db, run, sequence - 1, 1).value(0).ocorrencia.sequence != sequence)
        return {};
    QJsonObject answer;
    answer.insert(QStringLiteral("run"), double(run));
    answer.insert(QStringLiteral("sequence"), double(sequence));
    answer.insert(QStringLiteral("sql"), sql ? QJsonValue(*sql) : QJsonValue(QJsonValue::Null));
    answer.insert(QStringLiteral("xml"), xml ? QJsonValue(*xml) : QJsonValue(QJsonValue::Null));
    return answer;
}

QJsonObject searchJson(const QSqlDatabase& db, const SearchRequest& request)
{
    const std::vector<SearchRow> found = readSearch(db, request, true);
    QJsonArray rows;
    for (const SearchRow& row : found) {
        const QVariantList& c = row.cells;
        QJsonObject o;
        o.insert(QStringLiteral("run"), numberOrNull(c.at(0)));
        o.insert(QStringLiteral("module"), textOrNull(c.at(1)));
        o.insert(QStringLiteral("configuration"), textOrNull(c.at(2)));
        o.insert(QStringLiteral("description"), textOrNull(c.at(3)));
        o.insert(QStringLiteral("start"), wallClockOf(c.at(4)));
        o.insert(QStringLiteral("end"), wallClockOf(c.at(5)));
        // Kept as text because it serves twice: as the stored code and as the key for its words. A
        // null status thus goes out as an empty string, not as null.
        const QString status = textOrNull(c.at(6)).toString();
        o.insert(QStringLiteral("status"), status);
        o.insert(QStringLiteral("statusText"), Follow::statusText(status));
        o.insert(QStringLiteral("sequence"), numberOrNull(c.at(7)));
        o.insert(QStringLiteral("time"), wallClockOf(c.at(8)));
        o.insert(QStringLiteral("message"), textOrNull(c.at(9)));
        o.insert(QStringLiteral("kindText"), textOrNull(c.at(10)));
        o.insert(QStringLiteral("directionText"), textOrNull(c.at(11)));
        o.insert(QStringLiteral("detail"), textOrNull(c.at(12)));
        o.insert(QStringLiteral("command"), row.command);
        o.insert(QStringLiteral("commandLength"), double(row.commandLength));
        rows.append(o);
    }
    QJsonObject answer;
    answer.insert(QStringLiteral("limit"), searchLimit(request));
    answer.insert(QStringLiteral("rows"), rows);
    return answer;
}

QByteArray searchCsv(const QSqlDatabase& db, const SearchRequest& request)
{
    // The file has no preview column, so the command texts are not built.
    const std::vector<SearchRow> found = readSearch(db, request, false);
    Csv::Options options;
    options.separator = request.separator;
    // The grid's columns, in its order, under its captions; date-times as the grid shows them.
    QList<int> cells;
    QStringList captions;
    for (const ColunaResultado& coluna : ColunasResultado()) {
        if (!coluna.visivel && !request.allColumns)
            continue;
        // A grid column whose field is not in kSearchFields gets neither caption nor cell. Both
        // lists grow together, so the nth caption always names the nth cell of each record.
        for (int i = 0; i < kSearchFieldCount; ++i)
            if (qstrcmp(kSearchFields[i], coluna.campo) == 0) {
                cells << i;
                captions << QString::fromUtf8(coluna.titulo);
            }
    }
    // The mark and the caption record are written before any row, so a search that finds nothing
    // still gives a file with its headings.
    QByteArray csv = Csv::byteOrderMark() + Csv::record(captions, options);
    QStringList texts;
    for (const SearchRow& row : found) {
        texts.clear();
        for (const int cell : std::as_const(cells)) {
            const QVariant& value = row.cells.at(cell);
            const char* name = kSearchFields[cell];
            // Date-times are told by field name and not by the value's type, so they go through
            // LeDataHora whatever type the cell came in.
            const bool dateTime = qstrcmp(name, "EXECUCAO") == 0 || qstrcmp(name, "INICIO") == 0 || qstrcmp(name, "FIM") == 0;
            QString text;
            if (dateTime)
                text = Db::displayText(LeDataHora(value));
            else if (value.typeId() == QMetaType::QByteArray)
                text = RetiraBrancos(QString::fromUtf8(value.toByteArray()));
            else if (value.typeId() == QMetaType::QString)
                text = RetiraBrancos(value.toString());
            else
                text = Db::displayText(value);
            texts << text;
        }
        csv += Csv::record(texts, options);
    }
    return csv;
}

QJsonObject dayJson(const QSqlDatabase& db, const QDate& day)
{
    // The day runs from 00:00:00.000 to 23:59:59.999, both given to the queries as its limits.
    const QDateTime inicio(day, QTime(0, 0));
    const QDateTime fim(day, QTime(23, 59, 59, 999));
    bool moreRuns = false;
    bool moreErrors = false;
    const QList<Follow::RunInfo> runs = Consulta::ExecucoesDoPeriodo(db, inicio, fim, kDayRunsBound, &moreRuns);
    const QList<QDateTime> errors = Consulta::ErrosDoPeriodo(db, inicio, fim, kDayRunsBound, &moreErrors);
    // Runs count under the hour they started, errors under the hour of their own moment. A run
    // started at 09:50 that writes an error at 10:05 adds to runs at 9 and to errors at 10.
    int started[24] = {}, failed[24] = {}, errorsPerHour[24] = {};
    QJsonArray runList;
    for (const Follow::RunInfo& run : runs) {
        runList.append(runJson(run));
        // Tests the time alone, not the whole date-time, for the reason given in wallClock. A run
        // without a usable start time stays in the run list but enters no hour, so the hourly
        // counts may add up to less than the list.
        const int hour = run.start.time().isValid() ? run.start.time().hour() : -1;
        if (hour < 0)
            continue;
        ++started[hour];
        // This E is the run status for error; the E in directionText is a different code.
        if (run.status == QLatin1String("E"))
            ++failed[hour];
    }
    for (const QDateTime& moment : errors)
        if (moment.time().isValid())
            ++errorsPerHour[moment.time().hour()];
    QJsonArray hours;
    // All 24 hours go out, zeros included, so the index in the array equals the hour.
    for (int h = 0; h < 24; ++h) {
        QJsonObject o;
        o.insert(QStringLiteral("hour"), h);
        o.insert(QStringLiteral("runs"), started[h]);
        o.insert(QStringLiteral("errorRuns"), failed[h]);
        o.insert(QStringLiteral("errors"), errorsPerHour[h]);
        hours.append(o);
    }
    QJsonObject answer;
    answer.insert(QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd")));
    answer.insert(QStringLiteral("runs"), runList);
    // One flag for two separate bounds: either query being cut sets it, and the hourly counts then
    // cover only the rows read.
    answer.insert(QStringLiteral("truncated"), moreRuns || moreErrors);
    answer.insert(QStringLiteral("hours"), hours);
    return answer;
}

QJsonObject durationsJson(const QSqlDatabase& db, const DurationsRequest& request)
{
    QList<Follow::RunInfo> runs = Consulta::UltimasExecucoes(db, request.configuration, request.module, request.count);
    // Reversed so that the list goes out oldest first, ready to be drawn from left to right.
    std::reverse(runs.begin(), runs.end());
    QJsonArray list;
    std::vector<double> values;
    for (const Follow::RunInfo& run : std::as_const(runs)) {
        // The same test runJson applies before writing "seconds", so each listed run has that key
        // and the list matches the values one for one. The answer may therefore hold fewer runs
        // than were asked for.
        if (!run.start.isValid() || !run.end.isValid())
            continue;
        list.append(runJson(run));
        values.push_back(double(seconds(run)));
    }
    // quantile needs ascending values. Only this separate vector is sorted, so the list keeps its
    // order in time.
    std::sort(values.begin(), values.end());
    QJsonObject answer;
    answer.insert(QStringLiteral("configuration"), request.configuration);
    answer.insert(QStringLiteral("module"), request.module);
    answer.insert(QStringLiteral("runs"), list);
    // With no values the three keys are absent, as a 0 would read as a real duration. For 10, 20,
    // 40, 80 the median is 30, q1 17.5 and q3 50.
    if (!values.empty()) {
        answer.insert(QStringLiteral("median"), quantile(values, 0.5));
        answer.insert(QStringLiteral("q1"), quantile(values, 0.25));
        answer.insert(QStringLiteral("q3"), quantile(values, 0.75));
    }
    return answer;
}

}  // namespace Sentinela::Web

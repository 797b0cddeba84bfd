/*
 * Turns a raw query string into checked, typed request structures. QueryParams::parse() splits,
 * unescapes and validates the text into an ordered list of name and value pairs, and the typed
 * getters read that list, throwing BadRequest for a value they cannot accept. Each request builder
 * at the end first calls allowOnly() with its own names, then fills its structure through the
 * getters. Defaults and ranges are given in the builders, so a new parameter needs both its name
 * in the allowed list and a getter call.
 */
#include "RequestParams.h"

#include "SqlLists.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace Sentinela::Web {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Web::RequestParams)
};

}  // namespace

namespace {

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character, which
// the caller must test before combining digits.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of one name or value with its escapes undone ('+' a blank).
QByteArray unescape(QByteArrayView part)
{
    QByteArray bytes;
    // Unescaping never lengthens the text, so the input's size is enough room.
    bytes.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the part: "%4" has size 2 and fails at i = 0 (0 + 2 >=
            // 2), while "%41" has size 3 and passes.
            if (i + 2 >= part.size())
                throw BadRequest(Texto::tr("escape '%' incompleto na consulta"));
            const int h = hexDigit(part[i + 1]);
            const int l = hexDigit(part[i + 2]);
            if (h < 0 || l < 0)
                throw BadRequest(Texto::tr("escape '%' inválido na consulta: %%1%2")
                                     .arg(QChar::fromLatin1(part[i + 1]), QChar::fromLatin1(part[i + 2])));
            // For "%41" this is 4 * 16 + 1 = 65, the letter A. The index then skips the two
            // digits, and the loop's own increment skips the percent sign.
            bytes += char(h * 16 + l);
            i += 2;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// UTF-8 bytes as text; BadRequest for anything else, and for control characters.
QString textOf(const QByteArray& bytes, const QString& what)
{
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a next call that will not come.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString performs the conversion, so hasError() has to be asked after this
    // line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw BadRequest(Texto::tr("%1 não está em UTF-8").arg(what));
    for (const QChar c : std::as_const(text))
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7f)
            throw BadRequest(Texto::tr("%1 tem um caractere de controle").arg(what));
    return text;
}

bool validName(const QString& name)
{
    // Names have 1 to 40 characters, and capitals are refused rather than folded. Since a name has
    // passed this test before it is stored, later messages can quote it as it stands.
    if (name.isEmpty() || name.size() > 40)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-'))
            return false;
    }
    return true;
}

QString quotedName(const char* name)
{
    return QStringLiteral("'%1'").arg(QLatin1String(name));
}

// Digits only, with an optional leading minus; false when it is not a whole number in range.
bool wholeNumber(QStringView text, qint64 minimum, qint64 maximum, qint64* out)
{
    // The length limit counts the minus sign and leading zeros too.
    if (text.isEmpty() || text.size() > 19)
        return false;
    qsizetype i = 0;
    const bool negative = text[0] == QLatin1Char('-');
    if (negative && text.size() == 1)
        return false;
    if (negative)
        i = 1;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Tested after each digit, so the next step multiplies at most 999999999999999 by ten and
        // cannot overflow a qint64. A caller's maximum above that value is therefore not
        // reachable.
        if (value > 999999999999999LL)
            return false;
    }
    if (negative)
        value = -value;
    if (value < minimum || value > maximum)
        return false;
    *out = value;
    return true;
}

// Flattens repeated and comma-separated values into one list, in order: "E, N" and "S" give E, N,
// S. Blank pieces are dropped, so "E,,N" is accepted.
QStringList splitCodes(const QStringList& values)
{
    QStringList parts;
    for (const QString& value : values)
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                parts << part.trimmed();
    return parts;
}

}  // namespace

QueryParams QueryParams::parse(QByteArrayView query)
{
    // Measured on the raw text, before any decoding work is done.
    if (query.size() > kMostQueryBytes)
        throw BadRequest(Texto::tr("a consulta tem mais de %1 bytes").arg(kMostQueryBytes));
    QueryParams params;
    qsizetype begin = 0;
    // begin may equal the size after a trailing '&': "a=1&" comes round with begin = 4, finds an
    // empty last part and stops. An empty query does not enter the loop.
    while (begin <= query.size() && !query.isEmpty()) {
        qsizetype end = query.indexOf('&', begin);
        if (end < 0)
            end = query.size();
        const QByteArrayView part = query.sliced(begin, end - begin);
        begin = end + 1;
        // Empty parts, as in "a=1&&b=2", are skipped before the count is tested and so do not use
        // up the allowance.
        if (part.isEmpty()) {
            if (end == query.size())
                break;
            continue;
        }
        // Tested before appending, so 256 parameters fit and the 257th is refused.
        if (params.m_items.size() >= kMostParameters)
            throw BadRequest(Texto::tr("a consulta tem mais de %1 parâmetros").arg(kMostParameters));
        // Split at the first '=' and before unescaping: "a=b=c" has the value "b=c", and an
        // escaped %26 or %3D stays part of the text instead of acting as a separator. A part
        // without '=' is a name with an empty value.
        const qsizetype equals = part.indexOf('=');
        const QByteArrayView rawName = equals < 0 ? part : part.first(equals);
        const QByteArrayView rawValue = equals < 0 ? QByteArrayView() : part.sliced(equals + 1);
        const QString name = textOf(unescape(rawName), Texto::tr("o nome de um parâmetro"));
        if (!validName(name))
            throw BadRequest(Texto::tr("nome de parâmetro inválido na consulta"));
        const QString value = textOf(unescape(rawValue), Texto::tr("o valor de '%1'").arg(name));
        // Counts UTF-16 units of the decoded text, so an escape such as %20 counts as one.
        if (value.size() > kMostValueChars)
            throw BadRequest(
                Texto::tr("o valor de '%1' tem mais de %2 caracteres").arg(name).arg(kMostValueChars));
        params.m_items.append({name, value});
        if (end == query.size())
            break;
    }
    return params;
}

// Refusing unknown names makes a mistyped filter an error; ignored, it would quietly widen the
// result.
void QueryParams::allowOnly(std::initializer_list<const char*> names) const
{
    for (const auto& [name, value] : m_items) {
        bool known = false;
        for (const char* allowed : names)
            known = known || name == QLatin1String(allowed);
        if (!known)
            throw BadRequest(Texto::tr("parâmetro desconhecido: '%1'").arg(name));
    }
}

// True also for a parameter given with an empty value, which flag() relies on to tell empty from
// absent.
bool QueryParams::has(const char* name) const
{
    for (const auto& item : m_items)
        if (item.first == QLatin1String(name))
            return true;
    return false;
}

QString QueryParams::value(const char* name, const QString& fallback) const
{
    const QString* found = nullptr;
    // Runs through the whole list even after a match, as that is how a second occurrence is
    // noticed.
    for (const auto& item : m_items) {
        if (item.first != QLatin1String(name))
            continue;
        if (found)
            throw BadRequest(Texto::tr("o parâmetro %1 foi dado mais de uma vez").arg(quotedName(name)));
        found = &item.second;
    }
    // The fallback stands in for an absent parameter only: "form=" yields an empty string, not the
    // default.
    return found ? *found : fallback;
}

QStringList QueryParams::values(const char* name) const
{
    QStringList all;
    for (const auto& item : m_items)
        if (item.first == QLatin1String(name) && !item.second.isEmpty())
            all << item.second;
    return all;
}

// Reads through value(), so a repeated parameter is refused here too. The fallback is returned
// without a range check; callers must pass one that suits them.
qint64 QueryParams::integer64(const char* name, qint64 fallback, qint64 minimum, qint64 maximum) const
{
    const QString text = value(name).trimmed();
    if (text.isEmpty())
        return fallback;
    qint64 number = 0;
    if (!wholeNumber(text, minimum, maximum, &number))
        throw BadRequest(Texto::tr("o parâmetro %1 espera um número inteiro de %2 a %3, não '%4'")
                             .arg(quotedName(name))
                             .arg(minimum)
                             .arg(maximum)
                             .arg(text.left(40)));
    return number;
}

int QueryParams::integer(const char* name, int fallback, int minimum, int maximum) const
{
    // The cast loses nothing, since the fallback and both limits are ints and the result is either
    // the fallback or within the limits.
    return int(integer64(name, fallback, minimum, maximum));
}

// Unlike the number getters, a parameter that is present but empty is refused, not replaced by the
// fallback. Case does not matter: "SIM" counts as true.
bool QueryParams::flag(const char* name, bool fallback) const
{
    if (!has(name))
        return fallback;
    const QString text = value(name).trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("sim") || text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("nao") || text == QLatin1String("não") ||
        text == QLatin1String("false"))
        return false;
    throw BadRequest(Texto::tr("o parâmetro %1 espera 1 ou 0, não '%2'").arg(quotedName(name), text.left(40)));
}

QDateTime QueryParams::dateTime(const char* name, bool endOfDay) const
{
    const QString text = value(name).trimmed();
    if (text.isEmpty())
        return {};
    // Builds the exception without throwing it, so both places that reject the text share one
    // message.
    const auto wrong = [&] {
        return BadRequest(Texto::tr("o parâmetro %1 espera AAAA-MM-DD ou AAAA-MM-DDTHH:MM[:SS], não '%2'")
                              .arg(quotedName(name), text.left(40)));
    };
    // Ten characters can only be a date alone. With endOfDay, 2024-03-05 becomes 2024-03-05
    // 23:59:59, so an upper limit includes that day.
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            throw wrong();
        return endOfDay ? QDateTime(day, QTime(23, 59, 59)) : QDateTime(day, QTime(0, 0));
    }
    // Only the character between date and time is replaced, so one pattern serves both spellings:
    // "2024-03-05 14:30" is read as "2024-03-05T14:30".
    QString normal = text;
    if (normal.size() > 10 && normal.at(10) == QLatin1Char(' '))
        normal[10] = QLatin1Char('T');
    // Stays invalid when the length is neither 16 nor 19, and the test below then rejects the
    // text.
    QDateTime moment;
    if (normal.size() == 16)
        moment = QDateTime::fromString(normal, QStringLiteral("yyyy-MM-ddTHH:mm"));
    else if (normal.size() == 19)
        moment = QDateTime::fromString(normal, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // The wall clock the log holds: a time that a daylight saving change skipped is still a
    // time the log may hold, so the date and time are kept whatever the zone says.
    if (!moment.date().isValid() || !moment.time().isValid())
        throw wrong();
    return QDateTime(moment.date(), moment.time());
}

QDate QueryParams::date(const char* name, const QDate& fallback) const
{
    const QString text = value(name).trimmed();
    if (text.isEmpty())
        return fallback;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // An impossible day such as 2024-02-30 is refused, not moved to the next valid one.
    if (!day.isValid() || text.size() != 10)
        throw BadRequest(Texto::tr("o parâmetro %1 espera uma data AAAA-MM-DD, não '%2'")
                             .arg(quotedName(name), text.left(40)));
    return day;
}

qint64 numberInPath(QStringView segment, const QString& what)
{
    qint64 number = 0;
    // The segment is not trimmed, so a blank around the digits is an error. Leading zeros are
    // accepted: "007" gives 7.
    if (segment.startsWith(QLatin1Char('-')) || !wholeNumber(segment, 1, 2147483647, &number)) {
        // The segment as the reason shows it: on one line, whatever it held.
        QString shown = segment.left(40).toString();
        for (QChar& c : shown)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = QLatin1Char('?');
        throw BadRequest(Texto::tr("%1 inválido no caminho: '%2'").arg(what, shown));
    }
    return number;
}

// Maps the checked request onto the monitor query's own structure: "C" selects the complete form
// and "R" the summary. The three lists pass through ListaLiterais, which must stay so because they
// hold free text from the request.
TParConsulta MonitorRequest::parameters() const
{
    TParConsulta par;
    par.TipoLog = complete ? QStringLiteral("C") : QStringLiteral("R");
    par.Modulos = ListaLiterais(modules);
    par.Processos = ListaLiterais(processes);
    par.Configuracoes = ListaLiterais(configurations);
    par.Minutos = minutes;
    par.Ultimosreg = records;
    par.Detalhado = detailed;
    return par;
}

MonitorRequest monitorRequest(const QueryParams& params)
{
    // Comes first, so an unknown name is reported before any problem with a value.
    params.allowOnly({"form", "minutes", "records", "detail", "module", "process", "configuration"});
    MonitorRequest request;
    const QString form = params.value("form", QStringLiteral("summary"));
    if (form == QLatin1String("complete"))
        request.complete = true;
    else if (form != QLatin1String("summary"))
        throw BadRequest(Texto::tr("o parâmetro 'form' espera summary ou complete, não '%1'").arg(form.left(40)));
    // The window is 1 to 1440 minutes, that is up to 24 hours; a value outside is refused, not
    // clamped.
    request.minutes = params.integer("minutes", 60, 1, 1440);
    request.records = params.integer("records", 100, 0, 100000);
    request.detailed = params.flag("detail", false);
    request.modules = params.values("module");
    request.processes = params.values("process");
    request.configurations = params.values("configuration");
    return request;
}

// The csv argument widens the accepted names: separator and columns are unknown parameters, and so
// errors, for a search that is not CSV.
SearchRequest searchRequest(const QueryParams& params, bool csv)
{
    if (csv)
        params.allowOnly({"from", "to", "module", "process", "configuration", "kind", "detail", "message", "limit",
                          "separator", "columns"});
    else
        params.allowOnly({"from", "to", "module", "process", "configuration", "kind", "detail", "message", "limit"});
    SearchRequest request;
    // A reference into the request, so what is set through it is returned with it.
    TFiltroPesquisa& filtro = request.filter;
    filtro.Modulos = params.values("module");
    filtro.Processos = params.values("process");
    filtro.Configuracoes = params.values("configuration");
    filtro.DataIni = params.dateTime("from");
    // With dates alone both ends are inclusive: from and to both 2024-03-05 cover 00:00:00 to
    // 23:59:59 of that day.
    filtro.DataFim = params.dateTime("to", true);
    const QString detail = params.value("detail", QStringLiteral("both"));
    // The word becomes the filter's code: 0 normal, 1 detailed, 2 both, the last also when the
    // parameter is absent.
    if (detail == QLatin1String("normal"))
        filtro.TipoLog = 0;
    else if (detail == QLatin1String("detailed"))
        filtro.TipoLog = 1;
    else if (detail == QLatin1String("both"))
        filtro.TipoLog = 2;
    else
        throw BadRequest(Texto::tr("o parâmetro 'detail' espera normal, detailed ou both, não '%1'").arg(detail.left(40)));
    // Kinds add up, so "kind=E,sql" and "kind=E&kind=SQL" set the same two flags. With no kind
    // given the flags keep the filter's own defaults.
    for (const QString& part : splitCodes(params.values("kind"))) {
        const QString word = part.toUpper();
        if (word == QLatin1String("E") || word == QLatin1String("ERRO"))
            filtro.Erro = true;
        else if (word == QLatin1String("N") || word == QLatin1String("NORMAL"))
            filtro.Normal = true;
        else if (word == QLatin1String("S") || word == QLatin1String("SQL"))
            filtro.Sql = true;
        else if (word == QLatin1String("X") || word == QLatin1String("XML"))
            filtro.Xml = true;
        else
            throw BadRequest(Texto::tr("o parâmetro 'kind' espera E (Erro), N (Normal), S (SQL) ou X (XML), não '%1'")
                                 .arg(part.left(40)));
    }
    filtro.Mensagem = params.value("message");
    request.limit = params.integer("limit", 0, 0, 100000);
    if (csv) {
        const QString separator = params.value("separator", QStringLiteral("comma"));
        // Comma and semicolon are accepted by word or as the character itself, the tab by word
        // only.
        if (separator == QLatin1String("comma") || separator == QLatin1String(","))
            request.separator = QLatin1Char(',');
        else if (separator == QLatin1String("semicolon") || separator == QLatin1String(";"))
            request.separator = QLatin1Char(';');
        else if (separator == QLatin1String("tab"))
            request.separator = QLatin1Char('\t');
        else
            throw BadRequest(Texto::tr("o parâmetro 'separator' espera comma, semicolon ou tab, não '%1'")
                                 .arg(separator.left(40)));
        const QString columns = params.value("columns", QStringLiteral("shown"));
        if (columns != QLatin1String("shown") && columns != QLatin1String("all"))
            throw BadRequest(Texto::tr("o parâmetro 'columns' espera shown ou all, não '%1'").arg(columns.left(40)));
        request.allColumns = columns == QLatin1String("all");
    }
    return request;
}

ListsRequest listsRequest(const QueryParams& params)
{
    params.allowOnly({"module", "process"});
    // Fills the members by position, so the order here must follow their order in ListsRequest.
    return {params.values("module"), params.values("process")};
}

OccurrencesRequest occurrencesRequest(const QueryParams& params)
{
    params.allowOnly({"after", "count"});
    OccurrencesRequest request;
    // The upper limit is the one numberInPath() uses. Zero, the default, is below the lowest
    // number that function accepts.
    request.after = params.integer64("after", 0, 0, 2147483647);
    request.count = params.integer("count", 1000, 1, 5000);
    return request;
}

// The caller supplies today, so this function does not read the clock and gives the same answer
// for the same arguments.
QDate dayRequest(const QueryParams& params, const QDate& today)
{
    params.allowOnly({"date"});
    return params.date("date", today);
}

DurationsRequest durationsRequest(const QueryParams& params)
{
    params.allowOnly({"configuration", "module", "count"});
    DurationsRequest request;
    request.configuration = params.value("configuration");
    // Catches both an absent parameter and an empty one, as value() gives an empty string for
    // either.
    if (request.configuration.isEmpty())
        throw BadRequest(Texto::tr("falta o parâmetro 'configuration'"));
    request.module = params.value("module");
    request.count = params.integer("count", 50, 2, 500);
    return request;
}

}  // namespace Sentinela::Web

// The web reader's request parameters under hostile query strings: every input is the query
// string of a request (and, after a first line, a path segment), read as the server reads it
// (web/RequestParams.h). Whatever it holds, reading it either gives the request or throws
// BadRequest, never anything else; and a request that is read holds only what its bounds allow,
// and turns into statements whose texts hold none of its values: every value a parameter of its
// own, bound to exactly the value given.
//
//   QUERY [\n PATH SEGMENT]

#include "ComandosVinculados.h"
#include "DbAccess.h"
#include "RequestParams.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Sentinela;
using namespace Sentinela::Web;

namespace {

[[noreturn]] void fault(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "FALHA: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

template <typename F>
void readOrRefuse(F&& read)
{
    try {
        read();
    } catch (const BadRequest& refused) {
        if (refused.message().isEmpty() || refused.message().contains(QLatin1Char('\n')))
            fault("a refusal without a one-line reason");
    } catch (const std::exception& other) {
        fault("an exception other than BadRequest", QString::fromUtf8(other.what()));
    }
}

// Every value of the lists and the message is bound to a parameter, with its text as given, and
// none becomes part of the statement.
void checkBound(const ComandoVinculado& comando, const QStringList& values, const QString& pattern = {})
{
    QStringList bound;
    for (const auto& [name, text] : comando.parametros) {
        if (!comando.texto.contains(QLatin1Char(':') + name))
            fault("a parameter the statement does not name", name);
        bound << text;
    }
    for (const QString& value : values)
        if (!bound.contains(value))
            fault("a value that is not bound", value);
    if (!pattern.isEmpty() && !bound.contains(pattern))
        fault("the message's pattern not bound", pattern);
    if (comando.texto.contains(QChar(0xE000)))
        fault("a marker left in the statement");
}

void checkMonitor(const QueryParams& params)
{
    const MonitorRequest request = monitorRequest(params);
    if (request.minutes < 1 || request.minutes > 1440 || request.records < 0 || request.records > 100000)
        fault("a monitor request beyond its bounds");
    for (const bool firebird : {false, true}) {
        const ComandoVinculado comando = ComandoLogDiaVinculado(request.parameters(), request.modules, request.processes,
                                                                request.configurations, firebird);
        checkBound(comando, request.modules + request.processes + request.configurations);
    }
}

void checkSearch(const QueryParams& params, bool csv)
{
    const SearchRequest request = searchRequest(params, csv);
    if (request.limit < 0 || request.limit > 100000)
        fault("a search limit beyond its bounds");
    if (request.filter.DataIni.isValid() != params.has("from") && !params.value("from").trimmed().isEmpty())
        fault("a start date lost");
    const TFiltroPesquisa& f = request.filter;
    const bool hasMessage = !RetiraBrancos(f.Mensagem).isEmpty();
    for (const char* kind : {"SQLite", "Firebird", "PostgreSQL"}) {
        const ComandoVinculado comando = ComandoPesquisaVinculado(f, QLatin1String(kind));
        checkBound(comando, f.Modulos + f.Processos + f.Configuracoes);
        // The message is a parameter of the statement itself, its pattern bound by
        // AtribuiParametros.
        if (hasMessage && (!comando.texto.contains(QLatin1String(":mensagem")) ||
                           PadraoMensagem(f, TipoBancoDe(QLatin1String(kind))).isEmpty()))
            fault("the message's pattern not bound", f.Mensagem);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray query = newline < 0 ? input : input.left(newline);
    const QByteArray segment = newline < 0 ? QByteArray() : input.mid(newline + 1);

    readOrRefuse([&] {
        const qint64 number = numberInPath(QString::fromUtf8(segment), QStringLiteral("número"));
        if (number < 1 || number > 2147483647)
            fault("a number in a path beyond its bounds");
    });

    QueryParams params;
    bool parsed = false;
    readOrRefuse([&] {
        params = QueryParams::parse(query);
        parsed = true;
    });
    if (!parsed)
        return 0;
    if (params.items().size() > kMostParameters)
        fault("more parameters than the bound");
    for (const auto& [name, value] : params.items()) {
        if (value.size() > kMostValueChars)
            fault("a value longer than the bound");
        for (const QChar c : value)
            if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7f)
                fault("a control character taken", name);
    }
    // What was read, written again, reads the same.
    QByteArray again;
    for (const auto& [name, value] : params.items())
        again += (again.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    readOrRefuse([&] {
        if (QueryParams::parse(again).items() != params.items())
            fault("the parameters written again read otherwise", QString::fromUtf8(again));
    });

    readOrRefuse([&] { checkMonitor(params); });
    readOrRefuse([&] { checkSearch(params, false); });
    readOrRefuse([&] { checkSearch(params, true); });
    readOrRefuse([&] { listsRequest(params); });
    readOrRefuse([&] {
        const OccurrencesRequest page = occurrencesRequest(params);
        if (page.count < 1 || page.count > 5000 || page.after < 0)
            fault("an occurrences page beyond its bounds");
    });
    readOrRefuse([&] { dayRequest(params, QDate(2026, 12, 30)); });
    readOrRefuse([&] {
        const DurationsRequest durations = durationsRequest(params);
        if (durations.configuration.isEmpty() || durations.count < 2 || durations.count > 500)
            fault("a durations request beyond its bounds");
    });
    readOrRefuse([&] {
        for (const char* name : {"from", "to", "date"}) {
            const QDateTime moment = params.dateTime(name);
            if (moment.isValid() && (moment.date().year() < 1 || moment.date().year() > 9999))
                fault("a date beyond the calendar");
        }
    });
    return 0;
}

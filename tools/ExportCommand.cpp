// sentinela export LOG - the search window's result as a CSV file, from the command line.

#include "Commands.h"
#include "LogChecks.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "ConsultaLog.h"
#include "DbAccess.h"
#include "SearchExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // Gives the struct a static tr() without making it a QObject. The texts are looked up under
    // the context Sentinela::Cli, so renaming it here would leave the translations of this unit
    // unfound.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// A date, with an optional time, as the wall clock the log holds: any date and time, also one
// the local zone skips at a daylight saving change, tagged as UTC so that no zone moves or
// drops it. A date alone is its first second, or with endOfDay its last.
QDateTime wallClockValue(const QString& text, const QString& option, bool endOfDay = false)
{
    // Trimmed first, so that a space found below can only be the one between date and time, never
    // a leading one.
    const QString trimmed = text.trimmed();
    QString datePart = trimmed;
    QString timePart;
    const qsizetype split = trimmed.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    // A blank or T at position 0 is not a separator: the text stays whole, matches no date form
    // and ends in dateTimeValue.
    if (split > 0) {
        datePart = trimmed.left(split);
        timePart = trimmed.mid(split + 1).trimmed();
    }
    // Tried in this order, the first form that gives a real calendar date wins: 2024-05-01 and
    // 01/05/2024 are both the first of May.
    for (const char* dateForm : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate date = QDate::fromString(datePart, QLatin1String(dateForm));
        if (!date.isValid())
            continue;
        // Both conditions count: "2024-05-01T" has an empty time but also a separator, so it is
        // not taken as a date alone and goes on to dateTimeValue. A true date alone with endOfDay
        // becomes 23:59:59.999.
        if (timePart.isEmpty() && split < 0)
            return QDateTime(date, endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0), Qt::UTC);
        // endOfDay plays no part once a time is given: "2024-05-01 14:30" is 14:30:00.000 for --to
        // as well as for --from.
        for (const char* timeForm : {"HH:mm:ss", "HH:mm"}) {
            const QTime time = QTime::fromString(timePart, QLatin1String(timeForm));
            if (time.isValid())
                return QDateTime(date, time, Qt::UTC);
        }
    }
    // The command line's own message for a date it cannot read.
    return dateTimeValue(text, option, endOfDay);
}

// Turns the command line into the search filter, throwing UsageError at the first value it cannot
// read. It touches no database, so exportLog can call it before opening anything.
TFiltroPesquisa filterOf(const ParsedArguments& args)
{
    TFiltroPesquisa filtro;
    filtro.Modulos = args.values(QStringLiteral("module"));
    filtro.Processos = args.values(QStringLiteral("process"));
    filtro.Configuracoes = args.values(QStringLiteral("configuration"));
    // Without the option the field is left as TFiltroPesquisa constructs it; wallClockValue is not
    // called with an empty text.
    if (args.has(QStringLiteral("from")))
        filtro.DataIni = wallClockValue(args.value(QStringLiteral("from")), QStringLiteral("from"));
    if (args.has(QStringLiteral("to")))
        filtro.DataFim = wallClockValue(args.value(QStringLiteral("to")), QStringLiteral("to"), true);
    // An absent --detail takes the same path as an explicit "both" and ends as TipoLog 2. The
    // comparison is exact, so "Normal" with a capital is refused, unlike the words of --kind.
    const QString detail = args.value(QStringLiteral("detail"), QStringLiteral("both"));
    if (detail == QLatin1String("normal"))
        filtro.TipoLog = 0;
    else if (detail == QLatin1String("detailed"))
        filtro.TipoLog = 1;
    else if (detail == QLatin1String("both"))
        filtro.TipoLog = 2;
    else
        throw UsageError(Texto::tr("a opção --detail espera normal, detailed ou both, não '%1'").arg(detail));
    // Kinds add up over repeated options and over commas: "--kind E,S" and "--kind E --kind S"
    // both set Erro and Sql. Without --kind no flag is touched.
    for (const QString& value : args.values(QStringLiteral("kind"))) {
        // Empty parts are skipped, so "E,,S" passes; a part made only of blanks is not empty here
        // and is refused once trimmed.
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString word = part.trimmed().toUpper();
            if (word == QLatin1String("E") || word == QLatin1String("ERRO"))
                filtro.Erro = true;
            else if (word == QLatin1String("N") || word == QLatin1String("NORMAL"))
                filtro.Normal = true;
            else if (word == QLatin1String("S") || word == QLatin1String("SQL"))
                filtro.Sql = true;
            else if (word == QLatin1String("X") || word == QLatin1String("XML"))
                filtro.Xml = true;
            else
                throw UsageError(Texto::tr("a opção --kind espera E (Erro), N (Normal), S (SQL) ou X (XML), "
                                           "não '%1'")
                                     .arg(part));
        }
    }
    // Literal and EmTextos only say how Mensagem is to be matched; they are filled in even when no
    // --message was given.
    filtro.Mensagem = args.value(QStringLiteral("message"));
    filtro.Literal = args.has(QStringLiteral("literal"));
    filtro.EmTextos = args.has(QStringLiteral("in-texts"));
    return filtro;
}

// Checks the whole command line first, then opens the log, then the output, and only then
// searches. Keep that order: a wrong option is reported without a connection, and a log that
// cannot be opened leaves no output file begun.
int exportLog(const ParsedArguments& args)
{
    const TFiltroPesquisa filtro = filterOf(args);
    Csv::SearchOptions options;
    options.limit = positiveInteger(args, QStringLiteral("limit"), 0);
    // Only the four accepted spellings get past this check, which also refuses an empty value, so
    // front() below has a character to return. Without the option, the default of
    // Csv::SearchOptions stands.
    if (args.has(QStringLiteral("separator"))) {
        const QString separator = args.value(QStringLiteral("separator"));
        if (separator != QLatin1String(",") && separator != QLatin1String(";") && separator != QLatin1String("\t") &&
            separator != QLatin1String("tab"))
            throw UsageError(Texto::tr("a opção --separator espera ',', ';' ou tab, não '%1'").arg(separator));
        options.csv.separator = separator == QLatin1String("tab") ? QLatin1Char('\t') : separator.front();
    }
    options.allColumns = args.has(QStringLiteral("all-columns"));
    const QString outputPath = args.value(QStringLiteral("output"));
    const LogLocation location = parseLogLocation(args.positional.at(0));

    // The connection must outlive writeSearch, which reads through it; read-only access is enough,
    // since an export changes nothing in the log.
    const std::unique_ptr<LogConnection> opened = openLog(location, LogConnection::Access::ReadOnly);
    LogConnection& connection = *opened;
    requireLog(connection);

    // Just one of the two devices is opened, and device points at it without owning it. Both are
    // declared out here so that they outlive the branch that opens them.
    std::unique_ptr<QSaveFile> file;
    QFile standardOutput;
    QIODevice* device = nullptr;
    if (outputPath.isEmpty() || outputPath == QLatin1String("-")) {
        if (!standardOutput.open(stdout, QIODevice::WriteOnly))
            throw Db::DbError(Texto::tr("não foi possível escrever na saída padrão"));
        device = &standardOutput;
    } else {
        // QSaveFile writes to a temporary file and replaces the target only on commit(). If
        // writeSearch throws, the destructor discards the temporary and an existing file keeps its
        // old content.
        file = std::make_unique<QSaveFile>(outputPath);
        if (!file->open(QIODevice::WriteOnly))
            throw Db::DbError(Texto::tr("não foi possível criar o arquivo %1: %2").arg(outputPath, file->errorString()));
        device = file.get();
    }
    const Csv::SearchWritten done = Csv::writeSearch(connection.db(), filtro, options, *device);
    // Without commit() nothing would appear under outputPath. Write errors met along the way also
    // surface here, as commit() then returns false.
    if (file && !file->commit())
        throw Db::DbError(Texto::tr("não foi possível gravar o arquivo %1: %2").arg(outputPath, file->errorString()));
    // Flushes what is buffered; a QFile opened on stdout does not close the stream itself. When
    // the export went to a file this one was never opened, and the call does nothing.
    standardOutput.close();
    // An empty result is no failure: the status stays 0 and the notice goes to the standard error,
    // away from the CSV. The count of lines is printed only when a file took the CSV, as on the
    // standard output it would end up among the data.
    if (done.found == 0)
        err(Texto::tr("Nenhum registro encontrado para os filtros utilizados.\n"));
    else if (file)
        out(done.written == 1 ? Texto::tr("1 linha exportada para %1\n").arg(outputPath)
                              : Texto::tr("%1 linhas exportadas para %2\n").arg(number(done.written), outputPath));
    return 0;
}

}  // namespace

// Pairs the syntax with exportLog. The option names here are the very strings that filterOf and
// exportLog look up, so a rename has to be made in both places.
Command exportCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("export");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = Texto::tr("exporta a pesquisa do LOG em CSV, com os filtros da janela de pesquisa");
    syntax.description = Texto::tr(
        "As linhas e colunas que a grade da janela \"Pesquisa em Logs\" mostraria com os mesmos filtros: uma linha "
        "por ocorrência, a execução mais recente primeiro, as colunas da grade com seus títulos e textos como a "
        "grade os mostra (datas dd/MM/aaaa HH:mm:ss). O arquivo segue a RFC 4180, em UTF-8 com marca de ordem de "
        "bytes, para as planilhas lerem os acentos; células que uma planilha tomaria por fórmula (=, +, -, @) levam "
        "um apóstrofo na frente. Sem --output, o CSV vai para a saída padrão.\n"
        "O período vale para o início da execução; uma data sem hora em --to vale até o fim do dia.\n\n") +
        logNamingHelp();
    // The fourth member is true for the options that filterOf reads with values(), which may be
    // repeated. An empty second member marks a switch, read with has() alone.
    syntax.options = {
        {QStringLiteral("output"), Texto::tr("ARQUIVO"), Texto::tr("o arquivo CSV (substituído só quando completo)"),
         false, QStringLiteral("o")},
        {QStringLiteral("from"), Texto::tr("DATA"), Texto::tr("execuções iniciadas desde DATA (AAAA-MM-DD ou DD/MM/AAAA, hora opcional)")},
        {QStringLiteral("to"), Texto::tr("DATA"), Texto::tr("execuções iniciadas até DATA")},
        {QStringLiteral("module"), Texto::tr("MÓDULO"), Texto::tr("só este módulo"), true},
        {QStringLiteral("process"), Texto::tr("PROCESSO"), Texto::tr("só este processo (a descrição da execução)"), true},
        {QStringLiteral("configuration"), Texto::tr("CONFIGURAÇÃO"), Texto::tr("só esta configuração"), true},
        {QStringLiteral("kind"), Texto::tr("TIPO"),
         Texto::tr("só ocorrências deste tipo: E (Erro), N (Normal), S (SQL), X (XML); aceita E,S"), true},
        {QStringLiteral("detail"), Texto::tr("QUAIS"),
         Texto::tr("normal (Log Normal), detailed (Log Detalhado) ou both (Ambos, o padrão)")},
        {QStringLiteral("message"), Texto::tr("TEXTO"),
         Texto::tr("só mensagens que contêm TEXTO (sem distinguir maiúsculas nem acentos; % e _ são curingas)")},
        {QStringLiteral("literal"), QString(), Texto::tr("--message é o texto exato: % e _ valem como caracteres")},
        {QStringLiteral("in-texts"), QString(), Texto::tr("--message também nos comandos SQL (inteiros) e nos XML")},
        {QStringLiteral("limit"), QStringLiteral("N"), Texto::tr("só as N ocorrências mais recentes")},
        {QStringLiteral("all-columns"), QString(), Texto::tr("também as colunas que a grade esconde (Configuração, Tipo)")},
        {QStringLiteral("separator"), Texto::tr("SEP"),
         Texto::tr("separador dos campos: ',' (o padrão), ';' (planilhas em português) ou tab")},
    };
    // Exactly one LOG, since exportLog reads positional.at(0) without checking the size.
    syntax.minPositional = syntax.maxPositional = 1;
    // hostProgram and needsWidgets keep their default of false, so the command runs in the
    // terminal program itself.
    return {syntax, exportLog};
}

}  // namespace Sentinela::Cli

// sentinela purge LOG --older-than DAYS | --before DATE - retention of the log.

#include "Commands.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "DbAccess.h"
#include "LogPurge.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <csignal>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

std::atomic<Retention::LogPurge*> g_runningPurge{nullptr};

extern "C" void stopPurge(int)
{
    if (Retention::LogPurge* purge = g_runningPurge.load())
        purge->requestStop();
}

// Ctrl-C (and a TERM) ends the purge after the batch in progress; restored on destruction.
class StopOnSignal {
public:
    explicit StopOnSignal(Retention::LogPurge& purge)
    {
        g_runningPurge.store(&purge);
        struct sigaction action {};
        action.sa_handler = stopPurge;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;  // a second Ctrl-C does not wait for the batch
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~StopOnSignal()
    {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
        g_runningPurge.store(nullptr);
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

QString plural(qint64 n, const QString& one, const QString& many)
{
    return number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

QString breakdown(const Retention::PurgeTotals& t)
{
    return Texto::tr("%1: %2, %3 e %4 (%5)")
        .arg(plural(t.runs, Texto::tr("execução"), Texto::tr("execuções")), plural(t.occurrences, Texto::tr("ocorrência"), Texto::tr("ocorrências")),
             plural(t.sqlPieces, Texto::tr("parte de SQL"), Texto::tr("partes de SQL")), plural(t.xmlPayloads, QStringLiteral("XML"), QStringLiteral("XML")),
             plural(t.rows(), Texto::tr("linha"), Texto::tr("linhas")));
}

int purge(const ParsedArguments& args)
{
    const bool byDays = args.has(QStringLiteral("older-than"));
    const bool byDate = args.has(QStringLiteral("before"));
    if (byDays == byDate)
        throw UsageError(Texto::tr("diga o limite com --older-than DIAS ou --before DATA (uma das duas)"));
    QDateTime limit;
    if (byDays)
        limit = QDateTime::currentDateTime().addDays(-positiveInteger(args, QStringLiteral("older-than"), 0, 36500));
    else
        limit = dateTimeValue(args.value(QStringLiteral("before")), QStringLiteral("before"));
    Retention::PurgeOptions options;
    options.limit = limit;
    options.batchRows = positiveInteger(args, QStringLiteral("batch"), options.batchRows, 1000000);
    options.dryRun = args.has(QStringLiteral("dry-run"));
    options.yieldToWriters = !args.has(QStringLiteral("no-pause"));
    const bool quiet = args.has(QStringLiteral("quiet"));
    const bool verbose = args.has(QStringLiteral("verbose"));
    const LogLocation location = parseLogLocation(args.positional.at(0));

    LogConnection connection(location, options.dryRun ? LogConnection::Access::ReadOnly
                                                      : LogConnection::Access::ReadWrite);
    connection.requireLogTables();
    const QString limitText = limit.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));

    Retention::LogPurge logPurge(connection.db(), options);
    StopOnSignal stopOnSignal(logPurge);
    ProgressLine progress;
    QElapsedTimer clock;
    clock.start();
    const auto rateOf = [&](qint64 rows) {
        const double seconds = std::max<qint64>(1, clock.elapsed()) / 1000.0;
        return rate(double(rows) / seconds);
    };
    qint64 lastRows = 0;
    const Retention::PurgeTotals totals = logPurge.run([&](const Retention::PurgeTotals& t) {
        if (verbose)
            out(Texto::tr("%1 lote %2: %3\n")
                    .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")), number(t.batches),
                         plural(t.rows() - lastRows, Texto::tr("linha"), Texto::tr("linhas"))));
        lastRows = t.rows();
        progress.show(Texto::tr("%1 %2, %3 (%4 linhas/s)")
                          .arg(options.dryRun ? Texto::tr("Contadas") : Texto::tr("Removidas"),
                               plural(t.runs, Texto::tr("execução"), Texto::tr("execuções")), plural(t.rows(), Texto::tr("linha"), Texto::tr("linhas")),
                               rateOf(t.rows())));
    });
    progress.finish();
    const double seconds = clock.elapsed() / 1000.0;
    if (options.dryRun) {
        if (!quiet)
            out(Texto::tr("Seriam removidas %1, de execuções concluídas iniciadas antes de %2.\n")
                    .arg(breakdown(totals), limitText));
        return 0;
    }
    if (logPurge.stopped()) {
        err(Texto::tr("Interrompido: removidas %1 em %2 s; o resto fica para a próxima vez.\n")
                .arg(breakdown(totals), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(seconds, 'f', 1)));
        return 130;
    }
    if (!quiet)
        out(Texto::tr("Removidas %1 em %2 s (%3 linhas/s), de execuções concluídas iniciadas antes de %4.\n")
                .arg(breakdown(totals), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(seconds, 'f', 1),
                     rateOf(totals.rows()), limitText));
    return 0;
}

}  // namespace

Command purgeCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("purge");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = Texto::tr("apaga execuções concluídas antigas, com suas ocorrências, SQL e XML");
    syntax.description = Texto::tr(
        "Apaga as execuções concluídas (com FIM) que começaram antes do limite, com suas ocorrências, as partes "
        "de seus comandos SQL e seus XML. Execuções em andamento nunca são tocadas, por mais antigas que sejam; "
        "a execução de número mais alto também fica, porque a próxima execução é numerada a partir dela.\n"
        "O trabalho vai em lotes curtos, cada um sua transação, e os hosts continuam gravando no mesmo log "
        "enquanto ele roda (num SQLite, que aceita um só gravador por vez, cada lote é seguido de uma pausa do "
        "mesmo tamanho, para os hosts gravarem). Num terminal, uma linha mostra o progresso (execuções e linhas apagadas, ritmo); "
        "fora dele, só o resumo final. Ctrl-C para depois do lote em andamento (saída 130; um segundo Ctrl-C "
        "não espera, e o banco desfaz o lote); rodar de novo termina o trabalho.\n\n") + logNamingHelp();
    syntax.options = {
        {QStringLiteral("older-than"), Texto::tr("DIAS"),
         Texto::tr("limite: execuções que começaram há mais de DIAS dias")},
        {QStringLiteral("before"), Texto::tr("DATA"),
         Texto::tr("limite: execuções que começaram antes de DATA (AAAA-MM-DD, ou DD/MM/AAAA; hora HH:MM opcional)")},
        {QStringLiteral("dry-run"), QString(), Texto::tr("só conta o que seria apagado")},
        {QStringLiteral("batch"), Texto::tr("LINHAS"),
         Texto::tr("ocorrências por transação, no máximo (padrão 5000)")},
        {QStringLiteral("no-pause"), QString(),
         Texto::tr("num log SQLite, não pausa entre os lotes para os hosts gravarem (mais rápido quando "
                   "ninguém grava no arquivo)")},
        {QStringLiteral("verbose"), QString(), Texto::tr("uma linha por lote, com a hora em que terminou")},
        {QStringLiteral("quiet"), QString(), Texto::tr("sem o resumo final")},
    };
    syntax.minPositional = syntax.maxPositional = 1;
    return {syntax, purge};
}

}  // namespace Sentinela::Cli

// sentinela journal show ARQUIVO | show --log LOG | flush LOG | path LOG - the local journal of a
// log: the records the hosts could not write to it yet, and writing them.

#include "Commands.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "ONDFuncoes.h"
#include "Spool.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTime>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // The context under which tr() looks up the texts, the same one the other commands name; it
    // needs no QObject.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// The Qt SQL driver name for a kind of log. It is one of the inputs of the identity from which
// journalPathOf makes the file name, so it has to agree with what the hosts use, or another
// journal would be looked for. SQLite is the default case.
QString driverOf(const LogLocation& location)
{
    switch (location.kind) {
    case LogDatabaseKind::Firebird:
        return QStringLiteral("QIBASE");
    case LogDatabaseKind::PostgreSQL:
        return QStringLiteral("QPSQL");
    default:
        return QStringLiteral("QSQLITE");
    }
}

// The folder the hosts' journals are in: --folder, else the folder SENTINELA_JOURNAL names,
// else the current one (the journal is beside the host program by default, and this command
// is not the host).
QString journalFolder(const ParsedArguments& args)
{
    // An explicit --folder wins over the environment. A blank one is an error rather than the
    // current folder, and a relative one is made absolute, so the messages show a full path.
    if (args.has(QStringLiteral("folder"))) {
        const QString folder = args.value(QStringLiteral("folder"));
        if (folder.trimmed().isEmpty())
            throw UsageError(Texto::tr("a opção --folder espera uma pasta"));
        return QFileInfo(folder).absoluteFilePath();
    }
    // A setting that means "beside the program" names no folder of use here, because the program
    // running is not the host; it falls through to the current folder, as does a journal that is
    // turned off.
    const Spool::Settings fromEnvironment = Spool::settingsFromText(qEnvironmentVariable("SENTINELA_JOURNAL"));
    if (fromEnvironment.enabled && !fromEnvironment.besideProgram)
        return fromEnvironment.folder;
    return QDir::currentPath();
}

// Works out where a log's journal is, without opening the log or asking whether the file exists.
// show --log, path and flush all go through here, so they agree on the file for the same LOG and
// --folder.
QString journalPathOf(const QString& log, const ParsedArguments& args)
{
    const LogLocation location = parseLogLocation(log);
    const QString identity = Spool::databaseIdentity(driverOf(location), location.host, location.port, location.database);
    // cleanPath drops the doubled slash that a folder ending in one would leave.
    return QDir::toNativeSeparators(QDir::cleanPath(journalFolder(args) + QLatin1Char('/') +
                                                    Spool::journalFileName(identity)));
}

// Formats the local day and the milliseconds within it directly, with no QDateTime, so no time
// zone is applied a second time. For example, day 1 with 3661001 ms gives 02/01/1970 01:01:01.001.
QString timeText(const Db::LocalTime& time)
{
    const Db::LocalTime::Day day = time.localDay();
    const QDate date = QDate(1970, 1, 1).addDays(day.days);
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
           QTime::fromMSecsSinceStartOfDay(int(day.msecs)).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// The start of a text on one line: control characters (newlines, NUL) as spaces.
QString lineStart(const QString& text, qsizetype width = 60)
{
    // Stops at width, so a long SQL text is not walked to its end. A text of exactly 60 characters
    // comes back whole; one of 61 gives its first 60 and the ellipsis.
    QString line;
    for (qsizetype i = 0; i < text.size() && line.size() < width; ++i) {
        const QChar c = text.at(i);
        line += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QLatin1Char(' ') : c;
    }
    if (line.size() >= width && text.size() > width)
        line += QStringLiteral("…");
    return line;
}

// The readable part of a record, whichever kind it is; lineStart then cuts it down to one short
// line.
QString textOf(const Spool::Entry& entry)
{
    return std::visit(
        [](const auto& e) -> QString {
            using T = std::decay_t<decltype(e)>;
            // Each kind has its own fields, so the choice is made at compile time. The last branch
            // takes whatever is left and needs a status member: a new kind without one will not
            // compile until it gets its own branch. A statement shows only its first piece, and an
            // XML is cut to 200 bytes before decoding, as little of it is displayed.
            if constexpr (std::is_same_v<T, Spool::Registration>)
                return e.modulo + QStringLiteral(" - ") + e.descricao;
            else if constexpr (std::is_same_v<T, Spool::Occurrence>)
                return QStringLiteral("[%1] ").arg(e.tipo) + e.descricao;
            else if constexpr (std::is_same_v<T, Spool::StatementRecord>)
                return e.descricao + QStringLiteral(": ") + (e.pieces.isEmpty() ? QString() : e.pieces.first());
            else if constexpr (std::is_same_v<T, Spool::PayloadRecord>)
                return e.descricao + QStringLiteral(": ") + QString::fromLocal8Bit(e.xml.left(200));
            else
                return Texto::tr("status %1").arg(e.status);
        },
        entry);
}

// Lists a journal without writing to it. log is empty when the user named the file itself, and
// that decides what a missing file means.
int show(const QString& path, const QString& log, bool all)
{
    // For a log, no journal file simply means nothing is waiting, and that is a success. For a
    // file the user named, the check below makes it an error; that check also refuses a folder.
    if (!log.isEmpty() && !QFileInfo::exists(path)) {
        out(Texto::tr("Nenhum registro pendente para %1 (o diário seria %2).\n").arg(log, path));
        return 0;
    }
    if (!QFileInfo(path).isFile())
        throw Error(Texto::tr("o diário não existe: %1").arg(path));
    QStringList lines;
    qint64 pending = 0;
    qint64 written = 0;
    qint64 damaged = 0;
    // The callback runs for each record as readJournal meets it, counting and building lines in
    // one pass. Nothing is printed until the reading is over, because the totals go above the
    // list.
    const Spool::Listing listing = Spool::readJournal(path, [&](const Spool::ListedEntry& listed) {
        if (listed.consumed)
            ++written;
        else
            ++pending;
        // Damage is counted on top of the other two: a damaged record not yet written adds to both
        // pending and damaged.
        if (!listed.entry)
            ++damaged;
        // Comes after the counting on purpose, so the totals include the written records that are
        // hidden without --all.
        if (listed.consumed && !all)
            return;
        QString line = QString::number(listed.offset).rightJustified(10) + QStringLiteral("  ");
        // A damaged record has no entry, so there is no run, sequence or time to show; its reason
        // takes the place of those columns.
        if (!listed.entry) {
            line += Texto::tr("danificado").leftJustified(12) + QStringLiteral("  ") + listed.reason;
        } else {
            const Spool::Entry& e = *listed.entry;
            // The widths 12, 10 and 6 are repeated in the header below, where the time takes 23,
            // the length of dd/MM/yyyy HH:mm:ss.zzz. Change them together or the columns drift
            // apart.
            line += Spool::kindName(e).leftJustified(12) + QStringLiteral("  ") +
                    QString::number(Spool::runOf(e)).rightJustified(10) + QStringLiteral("  ") +
                    QString::number(Spool::sequenceOf(e)).rightJustified(6) + QStringLiteral("  ") +
                    timeText(Spool::timeOf(e)) + QStringLiteral("  ") + lineStart(textOf(e));
        }
        if (listed.consumed)
            line += Texto::tr("  (já gravado)");
        lines << line;
    });
    QString text = Texto::tr("Diário %1: %2 pendente(s), %3 já gravado(s), %4 bytes.\n")
                       .arg(path, number(pending), number(written), number(listing.fileSize));
    if (damaged > 0)
        text += Texto::tr("%1 registro(s) danificado(s), que não podem ser gravados.\n").arg(number(damaged));
    if (listing.unreadableBytes > 0)
        text += Texto::tr("%1 bytes ilegíveis (um registro interrompido no fim, ou bytes danificados), "
                          "ignorados.\n")
                    .arg(number(listing.unreadableBytes));
    // Each pair is the run's number in the journal and the one it got in the log. They are sorted
    // as text, which makes the order steady but puts 10 before 9.
    if (!listing.settledRuns.isEmpty()) {
        QStringList runs;
        for (auto it = listing.settledRuns.cbegin(); it != listing.settledRuns.cend(); ++it)
            runs << QStringLiteral("%1 → %2").arg(it.key()).arg(it.value());
        runs.sort();
        text += Texto::tr("Processos já gravados com seu número: %1.\n").arg(runs.join(QStringLiteral(", ")));
    }
    // The header appears only when there are lines to head. The lines are joined on after arg()
    // has done its work, so a %1 inside a record's text is not taken for a placeholder.
    if (!lines.isEmpty())
        text += QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                    .arg(Texto::tr("POSIÇÃO").rightJustified(10), Texto::tr("TIPO").leftJustified(12),
                         Texto::tr("PROCESSO").rightJustified(10), QStringLiteral("SEQ").rightJustified(6),
                         Texto::tr("DATA/HORA").leftJustified(23), Texto::tr("TEXTO")) +
                lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    out(text);
    return 0;
}

// How many records a flush still has to write; a missing file counts as 0. Damaged records are
// left out, unlike in show's total, because they cannot be written and would keep flush from
// seeing an empty journal.
qint64 pendingIn(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 0;
    qint64 pending = 0;
    Spool::readJournal(path, [&](const Spool::ListedEntry& listed) { pending += !listed.consumed && listed.entry; });
    return pending;
}

// Writes what the journal of a log holds into the log, as the hosts' next calls would, and
// says how many records went in. Hosts may append and replay meanwhile: the journal is theirs
// too, and a replay of theirs running now is waited for.
int flush(const QString& log, const ParsedArguments& args)
{
    const QString path = journalPathOf(log, args);
    // Read before any connection is made, so a log with nothing waiting is answered even when its
    // server is down.
    const qint64 before = pendingIn(path);
    if (before == 0) {
        out(Texto::tr("Nenhum registro pendente para %1 (o diário seria %2).\n").arg(log, path));
        return 0;
    }
    // Points the journal code at the folder that path was built from. It has to come before
    // writeJournal, which is given only the connection and no path.
    Spool::configure(true, journalFolder(args));
    LogConnection connection(parseLogLocation(log), LogConnection::Access::ReadWrite);
    // Missing tables are reported here at once, instead of showing up as a journal that makes no
    // progress.
    connection.requireLogTables();
    QElapsedTimer idle;  // time since a flush last made progress
    idle.start();
    // The lowest count seen so far, against which progress is measured.
    qint64 left = before;
    // Repeats until writeJournal reports that it is done. A false result alone is no failure, as a
    // host may be replaying the same journal; only a lack of progress ends the loop.
    while (!writeJournal(connection.db(), 1000)) {
        const qint64 now = pendingIn(path);
        // Only a new low counts as progress. With left at 50, a count of 40 lowers it and restarts
        // the clock; a rise to 45 through a host's appends does neither. After more than 15
        // seconds without a new low the command gives up.
        if (now < left) {
            left = now;
            idle.restart();
        } else if (idle.elapsed() > 15000) {
            throw Error(Texto::tr("o log %1 não aceitou os registros do diário %2 (%3 pendente(s)); o motivo "
                                       "está no arquivo de rastreamento")
                            .arg(log, path, number(now)));
        }
    }
    out(Texto::tr("%1 registro(s) do diário %2 gravado(s) em %3; o diário foi removido.\n")
            .arg(number(before), path, log));
    return 0;
}

// Picks the subcommand and checks which arguments go with it, since the parser's limits are the
// same for all three. The sizes compared here include the subcommand itself, so 2 means one
// argument after it.
int journal(const ParsedArguments& args)
{
    // value(0) gives an empty string when there is no argument, which the last throw turns into
    // its own message.
    const QString subcommand = args.positional.value(0);
    const bool hasLog = args.has(QStringLiteral("log"));
    if (subcommand == QLatin1String("show")) {
        // Equal means wrong: both true is a file together with --log, both false is neither of
        // them.
        if (hasLog == (args.positional.size() == 2))
            throw UsageError(Texto::tr("show espera um ARQUIVO ou --log LOG (um dos dois)"));
        if (hasLog)
            return show(journalPathOf(args.value(QStringLiteral("log")), args), args.value(QStringLiteral("log")),
                        args.has(QStringLiteral("all")));
        // The empty log tells show that a file was named, so a missing one is an error.
        return show(QDir::toNativeSeparators(QFileInfo(args.positional.at(1)).absoluteFilePath()), QString(),
                    args.has(QStringLiteral("all")));
    }
    if (subcommand == QLatin1String("path")) {
        if (args.positional.size() != 2 || hasLog)
            throw UsageError(Texto::tr("path espera o LOG: sentinela journal path LOG"));
        // Prints the bare path and a newline, with no words around it, so a script can take the
        // output as it is.
        out(journalPathOf(args.positional.at(1), args) + QLatin1Char('\n'));
        return 0;
    }
    if (subcommand == QLatin1String("flush")) {
        if (args.positional.size() != 2 || hasLog)
            throw UsageError(Texto::tr("flush espera o LOG: sentinela journal flush LOG"));
        return flush(args.positional.at(1), args);
    }
    throw UsageError(subcommand.isEmpty()
                         ? Texto::tr("falta o subcomando (show, flush ou path)")
                         : Texto::tr("subcomando desconhecido: %1 (use show, flush ou path)").arg(subcommand));
}

}  // namespace

// Describes the three subcommands as one command, whose options are shared by them all; journal()
// sorts out which combinations make sense.
Command journalCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("journal");
    syntax.arguments = Texto::tr("show ARQUIVO | show --log LOG | flush LOG | path LOG");
    syntax.summary = Texto::tr("mostra o diário local de um log: o que os hosts ainda não conseguiram gravar nele");
    // This text spells out the columns that show prints and the order in which journalFolder looks
    // for the folder, so a change to either belongs here too.
    syntax.description = Texto::tr(
        "Quando o log não pode ser gravado (servidor fora do ar ou travado, disco cheio, SQLite ocupado além da "
        "espera), um host com o diário local ligado guarda os registros num arquivo ao lado do programa, "
        "Sentinela_<tipo>_<16 dígitos>.journal, um por banco de log, e os grava no log, na ordem, quando ele volta. "
        "O diário fica desligado até que a variável de ambiente SENTINELA_JOURNAL o ligue (1, on ou sim: ao lado "
        "do programa; uma pasta: nessa pasta) ou que o host o ligue pela interface da biblioteca.\n"
        "\n"
        "  sentinela journal show ARQUIVO        lista os registros pendentes de um diário\n"
        "  sentinela journal show --log LOG      o mesmo, do diário de um log\n"
        "  sentinela journal flush LOG           grava no log o que o diário dele guarda, e o remove\n"
        "  sentinela journal path LOG            o caminho do diário de um log (exista ou não)\n"
        "\n"
        "Uma linha por registro: a posição no arquivo, o tipo (processo, ocorrência, sql, xml, encerramento), o "
        "processo, a sequência, a data e hora em que o host fez a chamada e o começo do texto. Os já gravados no "
        "log só aparecem com --all. O diário de um log fica na pasta de --folder; sem ela, na pasta que "
        "SENTINELA_JOURNAL nomeia, senão na pasta atual (rode o comando na pasta do programa host). show e path só "
        "leem o diário; flush grava os registros no log, na ordem, uma vez cada, como as próximas chamadas dos "
        "hosts fariam, e pode rodar enquanto hosts gravam no diário.\n\n") + logNamingHelp();
    // --all is read by show alone. --folder matters wherever the journal is found from a log, and
    // is not consulted when show is given a file.
    syntax.options = {
        {QStringLiteral("log"), QStringLiteral("LOG"), Texto::tr("o log cujo diário mostrar (em vez de um ARQUIVO)")},
        {QStringLiteral("folder"), Texto::tr("PASTA"),
         Texto::tr("a pasta dos diários (padrão: a de SENTINELA_JOURNAL, senão a atual)")},
        {QStringLiteral("all"), QString(), Texto::tr("mostra também os registros já gravados no log")},
    };
    // One for the subcommand and at most one more, a file or a log; the exact need of each is
    // checked in journal().
    syntax.minPositional = 1;
    syntax.maxPositional = 2;
    return {syntax, journal};
}

}  // namespace Sentinela::Cli

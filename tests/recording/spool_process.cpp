// A host process of its own for the journal tests that need several processes on one journal:
//
//   sentinela_test_spool append <journal> <tag> <count> [<pause µs>]
//       prints "ready", waits for a line on its input, then appends <count> occurrences whose
//       description is "<tag>:<i>" (every 25th with a 300 KB description, so that appends of
//       several processes span many pages each), pausing up to <pause µs> after each, and
//       prints "done".
//   sentinela_test_spool replay <journal> [<pause ms> [<hold at>]]
//       replays the journal, printing for each entry it is handed "<run> <sequencia> <text>"
//       (the description; a registration's: its module) and settling a registration's run as
//       1000 + its provisional number; it sleeps <pause ms> after each line, as a database
//       write would take, and at the <hold at>-th entry (from 1) until it is killed. Prints
//       "end <written> <empty>".
//   sentinela_test_spool settings [on|off <folder>]
//       prints the journal settings in force ("on|off <folder>"), after configure() when asked.
//
// Exit status 0 when everything it was asked to do worked; 1 with the error on stderr.

#include "Spool.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using namespace Sentinela;

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int append(const QString& path, const QString& tag, int count, int pauseUs)
{
    Spool::Journal journal = Spool::Journal::atPath(path);
    say(QStringLiteral("ready"));
    std::string go;
    std::getline(std::cin, go);
    const QString big(300 * 1024, QLatin1Char('x'));
    for (int i = 0; i < count; ++i) {
        Spool::Occurrence occurrence;
        occurrence.run = 7;
        occurrence.sequencia = i + 1;
        occurrence.execucao = {1700000000000 + i, -10800};
        occurrence.descricao = QStringLiteral("%1:%2").arg(tag).arg(i);
        occurrence.tipo = QStringLiteral("N");
        occurrence.detalhado = i % 25 == 0 ? big : QString();
        journal.append(occurrence);
        if (pauseUs > 0)
            QThread::usleep((i * 7919) % pauseUs);
    }
    say(QStringLiteral("done"));
    return 0;
}

int replay(const QString& path, int pauseMs, int holdAt)
{
    Spool::Journal journal = Spool::Journal::atPath(path);
    int handed = 0;
    const Spool::ReplayResult result = journal.replay(
        [&](const Spool::Entry& entry) {
            QString text;
            if (const auto* r = std::get_if<Spool::Registration>(&entry)) {
                text = r->modulo;
                journal.settleRun(r->provisionalRun, 1000 + r->provisionalRun);
            } else if (const auto* o = std::get_if<Spool::Occurrence>(&entry)) {
                text = o->descricao;
            } else if (const auto* c = std::get_if<Spool::Closing>(&entry)) {
                text = c->status;
            }
            say(QStringLiteral("%1 %2 %3").arg(Spool::runOf(entry)).arg(Spool::sequenceOf(entry)).arg(text));
            if (pauseMs > 0)
                QThread::msleep(pauseMs);
            if (++handed == holdAt)
                for (;;)
                    QThread::sleep(60);
            return true;
        },
        QDeadlineTimer::Forever);
    say(QStringLiteral("end %1 %2").arg(result.written).arg(result.empty ? 1 : 0));
    if (!result.error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
    return result.error.isEmpty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        const QString mode = args.value(0);
        if (mode == QLatin1String("append") && (args.size() == 4 || args.size() == 5))
            return append(args.at(1), args.at(2), args.at(3).toInt(), args.value(4).toInt());
        if (mode == QLatin1String("replay") && args.size() >= 2 && args.size() <= 4)
            return replay(args.at(1), args.value(2).toInt(), args.value(3).toInt());
        if (mode == QLatin1String("settings")) {
            if (args.size() == 3)
                Spool::configure(args.at(1) == QLatin1String("on"), args.at(2));
            const Spool::Settings s = Spool::settings();
            say(QStringLiteral("%1 %2").arg(s.enabled ? QStringLiteral("on") : QStringLiteral("off"), s.folder));
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(errorMessage(error)));
        return 1;
    }
    std::fprintf(stderr, "uso: sentinela_test_spool append|replay|settings ...\n");
    return 1;
}

/*
 * Formats the occurrences, starts and ends of runs as single lines of text, with two spaces
 * between columns. Module, description, configuration and message go through printable first;
 * colour is wrapped around the finished line last, since printable would blank the escape
 * character that begins a colour code.
 */
#include "TailLines.h"

#include "PalavrasDoLog.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::TailLines)
};

}  // namespace

namespace Sentinela::Follow {

namespace {

const char kRed[] = "\x1b[31m";
const char kReset[] = "\x1b[0m";

QString timeText(const QDateTime& t)
{
    // The placeholder is 19 characters wide, like a real date-time, so the columns after it stay
    // aligned.
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QStringLiteral("--/--/---- --:--:--");
}

QString colored(const QString& line, bool red)
{
    return red ? QLatin1String(kRed) + line + QLatin1String(kReset) : line;
}

QString durationText(qint64 seconds)
{
    // An end earlier than its start counts as zero instead of printing negative parts.
    seconds = std::max<qint64>(0, seconds);
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    // Hours are not padded, minutes and seconds are: 93784 s is 1 day and 7384 s, shown as "1d
    // 2:03:04".
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(rest / 3600)
                       .arg((rest / 60) % 60, 2, 10, QLatin1Char('0'))
                       .arg(rest % 60, 2, 10, QLatin1Char('0'));
    if (days > 0)
        text = QStringLiteral("%1d ").arg(days) + text;
    return text;
}

// "início" or "fim", as wide as the wider of the two, so that the runs' columns line up.
QString startOrEnd(bool start)
{
    const QString inicio = Texto::tr("início");
    const QString fim = Texto::tr("fim");
    // The width is measured on the translated words, so the padding follows the language in use.
    return (start ? inicio : fim).leftJustified(std::max(inicio.size(), fim.size()));
}

QString runPart(const RunInfo& run)
{
    QString text = printable(run.module) + QStringLiteral("  ") + QString::number(run.run) + QStringLiteral("  ") +
                   printable(run.description);
    if (!run.configuration.isEmpty())
        text += QStringLiteral("  ") + printable(run.configuration);
    return text;
}

}  // namespace

QString kindText(const QString& code)
{
    return palavraDoTipo(code);
}

QString statusText(const QString& code)
{
    return palavraDoStatus(code);
}

QString printable(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // Control characters and the Unicode line and paragraph separators each become one space,
        // so the length is kept, a message with line breaks stays on one line, and an escape
        // sequence in the log cannot act on the terminal.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return result;
}

QString occurrenceLine(const RunInfo* run, const Occurrence& o, bool color)
{
    // Without a run the module column is empty; the run number still comes from the occurrence.
    // The kind is padded to 6 characters but never cut.
    const QString line = timeText(o.time) + QStringLiteral("  ") + printable(run ? run->module : QString()) +
                         QStringLiteral("  ") + QString::number(o.run) + QStringLiteral("  ") +
                         QString::number(o.sequence) + QStringLiteral("  ") + kindText(o.kind).leftJustified(6) +
                         QStringLiteral("  ") + printable(o.message);
    return colored(line, color && o.kind == QLatin1String("E"));
}

// The colour flag is ignored: a start line is always plain.
QString startLine(const RunInfo& run, bool)
{
    return timeText(run.start) + QStringLiteral("  ") + startOrEnd(true) + QStringLiteral("  ") + runPart(run);
}

QString endLine(const RunInfo& run, bool color)
{
    QString line = timeText(run.end) + QStringLiteral("  ") + startOrEnd(false) + QStringLiteral("  ") + runPart(run) +
                   QStringLiteral("  ");
    const QString status = statusText(run.status);
    // An empty status word drops its column together with the separator.
    if (!status.isEmpty())
        line += status + QStringLiteral("  ");
    line += Texto::tr("duração") + QLatin1Char(' ') + durationText(run.start.secsTo(run.end));
    return colored(line, color && run.status == QLatin1String("E"));
}

}  // namespace Sentinela::Follow

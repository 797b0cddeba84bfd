#include "TailLines.h"

#include <algorithm>

namespace Sentinela::Follow {

namespace {

const char kRed[] = "\x1b[31m";
const char kReset[] = "\x1b[0m";

QString timeText(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QStringLiteral("--/--/---- --:--:--");
}

QString colored(const QString& line, bool red)
{
    return red ? QLatin1String(kRed) + line + QLatin1String(kReset) : line;
}

QString durationText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(rest / 3600)
                       .arg((rest / 60) % 60, 2, 10, QLatin1Char('0'))
                       .arg(rest % 60, 2, 10, QLatin1Char('0'));
    if (days > 0)
        text = QStringLiteral("%1d ").arg(days) + text;
    return text;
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
    if (code == QLatin1String("E"))
        return QStringLiteral("Erro");
    if (code == QLatin1String("N"))
        return QStringLiteral("Normal");
    if (code == QLatin1String("S"))
        return QStringLiteral("SQL");
    if (code == QLatin1String("X"))
        return QStringLiteral("XML");
    return {};
}

QString statusText(const QString& code)
{
    if (code == QLatin1String("A"))
        return QStringLiteral("Andamento");
    if (code == QLatin1String("C"))
        return QStringLiteral("Concluído");
    if (code == QLatin1String("E"))
        return QStringLiteral("Erro");
    return {};
}

QString printable(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return result;
}

QString occurrenceLine(const RunInfo* run, const Occurrence& o, bool color)
{
    const QString line = timeText(o.time) + QStringLiteral("  ") + printable(run ? run->module : QString()) +
                         QStringLiteral("  ") + QString::number(o.run) + QStringLiteral("  ") +
                         QString::number(o.sequence) + QStringLiteral("  ") + kindText(o.kind).leftJustified(6) +
                         QStringLiteral("  ") + printable(o.message);
    return colored(line, color && o.kind == QLatin1String("E"));
}

QString startLine(const RunInfo& run, bool)
{
    return timeText(run.start) + QStringLiteral("  início  ") + runPart(run);
}

QString endLine(const RunInfo& run, bool color)
{
    QString line = timeText(run.end) + QStringLiteral("  fim     ") + runPart(run) + QStringLiteral("  ");
    const QString status = statusText(run.status);
    if (!status.isEmpty())
        line += status + QStringLiteral("  ");
    line += QStringLiteral("duração ") + durationText(run.start.secsTo(run.end));
    return colored(line, color && run.status == QLatin1String("E"));
}

}  // namespace Sentinela::Follow

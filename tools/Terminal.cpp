#include "Terminal.h"

#include <QLocale>

#include <algorithm>

#include <unistd.h>

namespace Sentinela::Cli {

namespace {
const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
}  // namespace

bool isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

ProgressLine::ProgressLine(std::FILE* stream) : m_stream(stream), m_active(isTerminal(stream)) {}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::show(const QString& text)
{
    if (!m_active)
        return;
    // Blanks over the rest of a longer line shown before.
    const qsizetype padding = std::max<qsizetype>(0, m_shown - text.size());
    write(m_stream, QLatin1Char('\r') + text + QString(padding, QLatin1Char(' ')));
    m_shown = text.size();
}

void ProgressLine::finish()
{
    if (m_active && m_shown > 0)
        write(m_stream, QStringLiteral("\n"));
    m_shown = 0;
}

QString number(qint64 value)
{
    return brazil().toString(value);
}

QString rate(double perSecond)
{
    if (perSecond < 100)
        return brazil().toString(perSecond, 'f', 1);
    return brazil().toString(qint64(perSecond + 0.5));
}

QString duration(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600)
                              .arg((rest / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    if (days == 0)
        return clock;
    return QStringLiteral("%1 %2 %3").arg(days).arg(days == 1 ? QStringLiteral("dia") : QStringLiteral("dias"), clock);
}

}  // namespace Sentinela::Cli

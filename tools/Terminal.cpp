/*
 * Writes the command's text as UTF-8 to a stream and formats its figures for a reader. Every piece
 * of a progress line goes through write(), which flushes at once, so a line without a newline
 * still shows. The progress line asks once, when built, whether its stream is a terminal, and
 * keeps the length last shown so that the next text can cover it. The formatters pick their
 * separators on each call from the current language.
 */
#include "Terminal.h"

#include "Idioma.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

#include <unistd.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    // Gives the free functions here a tr() without a QObject, under one fixed context.
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// Numbers as the language of the texts writes them: 1.234,5 in Portuguese, 1,234.5 in English.
const QLocale& numbers()
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return idiomaAtual() == Idioma::Ingles ? english : brazil;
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
    // Counts the text without its blanks: 20 characters and then 12 write 8 blanks and leave 12
    // here.
    m_shown = text.size();
}

void ProgressLine::finish()
{
    // With nothing shown there is no line to end, so a second call, or the destructor after
    // finish(), writes nothing.
    if (m_active && m_shown > 0)
        write(m_stream, QStringLiteral("\n"));
    m_shown = 0;
}

QString number(qint64 value)
{
    return numbers().toString(value);
}

QString rate(double perSecond)
{
    if (perSecond < 100)
        return numbers().toString(perSecond, 'f', 1);
    return numbers().toString(qint64(perSecond + 0.5));
}

QString duration(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 days = seconds / 86400;
    // 93784 seconds leave 1 day and 7384 seconds, which read 2:03:04.
    const qint64 rest = seconds % 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600)
                              .arg((rest / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    if (days == 0)
        return clock;
    return (days == 1 ? Texto::tr("%1 dia %2") : Texto::tr("%1 dias %2")).arg(QString::number(days), clock);
}

}  // namespace Sentinela::Cli

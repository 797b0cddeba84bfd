#pragma once
// What the command writes to its standard output and error: UTF-8 text, colours and a progress
// line only where a person reads it (a terminal), plain lines where a program or a file does.
// Main thread only.

#include <QString>

#include <cstdio>

namespace Sentinela::Cli {

// Whether the stream is a terminal.
bool isTerminal(std::FILE* stream);

// Writes UTF-8 text as it is (no newline added) and flushes.
void write(std::FILE* stream, const QString& text);
inline void out(const QString& text) { write(stdout, text); }
inline void err(const QString& text) { write(stderr, text); }

// A line that rewrites itself on a terminal (carriage return, then the new text); nothing at
// all when the stream is not a terminal. finish() ends the line.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* stream = stderr);
    ~ProgressLine();
    bool active() const noexcept { return m_active; }
    void show(const QString& text);
    void finish();

private:
    std::FILE* m_stream;
    bool m_active;
    qsizetype m_shown = 0;
};

// Whole numbers as the language of the texts writes them (Idioma.h): 1.234.567 (Portuguese),
// 1,234,567 (English).
QString number(qint64 value);
// A rate per second with one decimal digit when small: "12.345", "3,5" (English: "12,345", "3.5").
QString rate(double perSecond);
// A duration as H:MM:SS (or D dias H:MM:SS).
QString duration(qint64 seconds);

}  // namespace Sentinela::Cli

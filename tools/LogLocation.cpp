#include "LogLocation.h"

#include "CommandLine.h"
#include "DbAccess.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// Reads a line from the terminal with the echo off; empty when there is no terminal.
QString askPassword(const QString& prompt)
{
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return {};
    const int fd = fileno(tty);
    termios saved{};
    const bool canHide = tcgetattr(fd, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    std::fputs(prompt.toLocal8Bit().constData(), tty);
    std::fflush(tty);
    std::string line;
    for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty))
        line.push_back(char(c));
    if (canHide)
        tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputc('\n', tty);
    std::fclose(tty);
    return QString::fromLocal8Bit(line.c_str());
}

LogLocation withPassword(LogLocation location)
{
    if (location.kind != LogDatabaseKind::SQLite)
        location.password = resolvePassword(location);
    return location;
}

}  // namespace

LogLocation parseLogLocation(const QString& text)
{
    try {
        return Sentinela::parseLogName(text);
    } catch (const LogNameError& error) {
        throw UsageError(error.message());
    }
}

QString resolvePassword(const LogLocation& location)
{
    if (location.kind == LogDatabaseKind::SQLite)
        return {};
    if (location.passwordInName)
        return location.password;
    if (const auto fromEnvironment = passwordFromEnvironment())
        return *fromEnvironment;
    if (isatty(STDIN_FILENO))
        return askPassword(Texto::tr("Senha de %1 em %2: ").arg(location.user, location.host));
    return {};
}

LogConnection::LogConnection(const LogLocation& location, Access access)
    : Sentinela::LogConnection(withPassword(location), access, QStringLiteral("sentinela-cli-"))
{
}

}  // namespace Sentinela::Cli

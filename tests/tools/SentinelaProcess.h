#pragma once
// Running the built `sentinela` command as a user does, and naming the test databases the way
// its command line names a log. The password of a server log always travels in SENTINELA_SENHA,
// never in the name.

#include "TestDatabases.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ToolsTest {

struct Result {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
    QByteArray rawOut;  // as written (QString::fromUtf8 drops a byte order mark)
};

// The kinds every command is tested on.
inline QStringList kinds()
{
    return {QStringLiteral("sqlite"), QStringLiteral("firebird"), QStringLiteral("postgresql")};
}

// The environment of a command run on a log of the given kind: the server's password in
// SENTINELA_SENHA (nothing for SQLite).
inline QProcessEnvironment environmentFor(const QString& kind)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SENTINELA_SENHA"));
    env.remove(QStringLiteral("SENTINELA_USUARIO"));
    if (kind == QLatin1String("firebird"))
        env.insert(QStringLiteral("SENTINELA_SENHA"), Sentinela::Test::FirebirdServer::password());
    else if (kind == QLatin1String("postgresql"))
        env.insert(QStringLiteral("SENTINELA_SENHA"), Sentinela::Test::PostgresServer::password());
    return env;
}

// The log name of a database: an SQLite file, a Firebird database file on the test server, a
// PostgreSQL database of the test server.
inline QString logName(const QString& kind, const QString& database)
{
    using namespace Sentinela::Test;
    if (kind == QLatin1String("firebird"))
        return QStringLiteral("firebird://%1@%2:%3/%4")
            .arg(FirebirdServer::user(), FirebirdServer::host())
            .arg(FirebirdServer::port())
            .arg(database);
    if (kind == QLatin1String("postgresql"))
        return QStringLiteral("postgresql://%1@%2:%3/%4")
            .arg(PostgresServer::user(), PostgresServer::host())
            .arg(PostgresServer::port())
            .arg(database);
    return QStringLiteral("sqlite:") + database;
}

inline Result runSentinela(const QStringList& arguments, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                           int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(SENTINELA_COMMAND), arguments);
    Result result;
    if (!process.waitForStarted(30000))
        return result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(10000);
        result.crashed = true;
    }
    result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.rawOut = process.readAllStandardOutput();
    result.out = QString::fromUtf8(result.rawOut);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}  // namespace ToolsTest

#include "LogLocation.h"

#include "CommandLine.h"
#include "ConnectDeadline.h"
#include "DbAccess.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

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

const char kPasswordVariable[] = "SENTINELA_SENHA";
// How long a connect may wait for the server's answer.
constexpr int kConnectSeconds = 10;
constexpr int kFirebirdPort = 3050;
const char kUserVariable[] = "SENTINELA_USUARIO";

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

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("sentinela-cli-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

QString LogLocation::kindName() const
{
    switch (kind) {
    case LogDatabaseKind::Firebird:
        return QStringLiteral("Firebird");
    case LogDatabaseKind::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    default:
        return QStringLiteral("SQLite");
    }
}

QString LogLocation::describe() const
{
    if (kind == LogDatabaseKind::SQLite)
        return QStringLiteral("sqlite:") + database;
    QString text = kind == LogDatabaseKind::Firebird ? QStringLiteral("firebird://") : QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    text += host;
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    return text + QLatin1Char('/') + database;
}

LogLocation parseLogLocation(const QString& text)
{
    LogLocation location;
    if (text.trimmed().isEmpty())
        throw UsageError(Texto::tr("o nome do log está vazio"));
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive) && schemeEnd < 0) {
        location.database = text.mid(7);
        if (location.database.isEmpty())
            throw UsageError(Texto::tr("falta o arquivo do log SQLite depois de 'sqlite:'"));
        return location;
    }
    if (schemeEnd < 0) {
        location.database = text;  // a bare path names an SQLite file
        return location;
    }
    const QString scheme = text.left(schemeEnd).toLower();
    if (scheme == QLatin1String("firebird"))
        location.kind = LogDatabaseKind::Firebird;
    else if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres"))
        location.kind = LogDatabaseKind::PostgreSQL;
    else if (scheme == QLatin1String("sqlite"))
        throw UsageError(Texto::tr("um log SQLite se escreve sqlite:CAMINHO, não '%1'").arg(text));
    else
        throw UsageError(Texto::tr("tipo de banco desconhecido: '%1' (use sqlite:, firebird:// ou postgresql://)")
                             .arg(text.left(schemeEnd)));

    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw UsageError(Texto::tr("nome de log inválido: '%1' (esperado %2://[usuário[:senha]@]servidor[:porta]/banco)")
                             .arg(text, scheme));
    location.host = url.host();
    location.port = url.port(0);
    if (url.port() == 0)
        throw UsageError(Texto::tr("porta inválida em '%1'").arg(text));
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.passwordInName = !url.password().isNull() && !url.password().isEmpty();
    // The path after the server: "/alias" or "//absolute/path" (Firebird), "/name" (PostgreSQL).
    const QString path = url.path(QUrl::FullyDecoded);
    location.database = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    if (location.database.isEmpty())
        throw UsageError(location.kind == LogDatabaseKind::Firebird
                             ? Texto::tr("falta o banco depois do servidor em '%1' (um caminho absoluto leva "
                                         "duas barras: firebird://servidor:3050//var/log.fdb)")
                                   .arg(text)
                             : Texto::tr("falta o nome do banco depois do servidor em '%1'").arg(text));
    if (location.user.isEmpty())
        location.user = qEnvironmentVariable(kUserVariable);
    if (location.user.isEmpty())
        location.user = location.kind == LogDatabaseKind::Firebird ? QStringLiteral("SYSDBA") : QStringLiteral("postgres");
    return location;
}

QString resolvePassword(const LogLocation& location)
{
    if (location.kind == LogDatabaseKind::SQLite)
        return {};
    if (location.passwordInName)
        return location.password;
    if (qEnvironmentVariableIsSet(kPasswordVariable))
        return qEnvironmentVariable(kPasswordVariable);
    if (isatty(STDIN_FILENO))
        return askPassword(Texto::tr("Senha de %1 em %2: ").arg(location.user, location.host));
    return {};
}

LogConnection::LogConnection(const LogLocation& location, Access access)
    : m_location(location), m_access(access), m_connectionName(uniqueConnectionName())
{
    if (m_location.kind != LogDatabaseKind::SQLite)
        m_location.password = resolvePassword(m_location);
    open();
}

LogConnection::~LogConnection()
{
    close();
}

void LogConnection::close()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void LogConnection::open()
{
    // A server's log: the driver, where the server is, who connects, and the driver's options.
    const auto onServer = [this](const QString& driver, const QString& options) {
        m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
        m_db.setHostName(m_location.host);
        if (m_location.port > 0)
            m_db.setPort(m_location.port);
        m_db.setDatabaseName(m_location.database);
        m_db.setUserName(m_location.user);
        m_db.setPassword(m_location.password);
        m_db.setConnectOptions(options);
    };
    switch (m_location.kind) {
    case LogDatabaseKind::Firebird:
        onServer(QStringLiteral("QIBASE"), QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        break;
    case LogDatabaseKind::PostgreSQL:
        onServer(QStringLiteral("QPSQL"), QStringLiteral("connect_timeout=%1").arg(kConnectSeconds));
        break;
    default: {
        const QFileInfo file(m_location.database);
        if (m_access != Access::CreateIfMissing && !file.exists())
            throw Db::DbError(Texto::tr("o arquivo do log não existe: %1").arg(m_location.database));
        if (file.isDir())
            throw Db::DbError(Texto::tr("o log é uma pasta, não um arquivo SQLite: %1").arg(m_location.database));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setDatabaseName(m_location.database);
        // Hosts write to the same file: wait for their short transactions instead of failing.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");
        if (m_access == Access::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        m_db.setConnectOptions(options);
        break;
    }
    }
    bool opened = false;
    bool timedOut = false;
    if (m_location.kind == LogDatabaseKind::Firebird) {
        // The Firebird client would wait three minutes for a server that does not answer;
        // PostgreSQL's connect_timeout above gives up after the same time as this.
        ConnectDeadline deadline(m_location.host, m_location.port > 0 ? m_location.port : kFirebirdPort,
                                 std::chrono::seconds(kConnectSeconds));
        opened = m_db.open();
        timedOut = deadline.finish();
    } else {
        opened = m_db.open();
    }
    if (timedOut) {
        m_db.close();
        throw Db::DbError(Texto::tr("não foi possível abrir o log %1: o servidor não respondeu em %2 s")
                              .arg(m_location.describe())
                              .arg(kConnectSeconds));
    }
    if (!opened)
        throw Db::DbError(Texto::tr("não foi possível abrir o log %1: %2")
                              .arg(m_location.describe(), m_db.lastError().text().trimmed()));
}

void LogConnection::reopen()
{
    close();
    m_connectionName = uniqueConnectionName();
    open();
}

bool LogConnection::hasLogTables()
{
    const QStringList tables = m_db.tables(QSql::Tables);
    for (const char* name : {"ITC_LOG_PROCESSO", "ITC_LOG_OCORRENCIA", "ITC_LOG_SQL", "ITC_LOG_XML"})
        if (!tables.contains(QLatin1String(name), Qt::CaseInsensitive))
            return false;
    return true;
}

void LogConnection::requireLogTables()
{
    if (!hasLogTables())
        throw Db::DbError(Texto::tr("%1 não tem as tabelas do log (crie-as com: sentinela apply %1)")
                              .arg(m_location.describe()));
}

void ensureLogTables(LogConnection& connection)
{
    if (connection.hasLogTables())
        return;
    for (const QString& statement : logTablesDdl(connection.location().kind)) {
        QSqlQuery query(connection.db());
        if (!query.exec(statement))
            throw Db::DbError(QStringLiteral("%1: %2").arg(statement, query.lastError().text().trimmed()));
    }
}

}  // namespace Sentinela::Cli

#include "LogName.h"

#include "ConnectDeadline.h"
#include "DbAccess.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language). They
// are the command line's (the context where their English is kept): a log is named the same way
// there and in SentinelaAbreConexao.
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela {

namespace {

const char kPasswordVariable[] = "SENTINELA_SENHA";
// How long a connect may wait for the server's answer.
constexpr int kConnectSeconds = 10;
constexpr int kFirebirdPort = 3050;
const char kUserVariable[] = "SENTINELA_USUARIO";

QString uniqueConnectionName(const QString& prefix)
{
    static QAtomicInt counter;
    return prefix + QString::number(counter.fetchAndAddRelaxed(1));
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

LogLocation parseLogName(const QString& text)
{
    LogLocation location;
    if (text.trimmed().isEmpty())
        throw LogNameError(Texto::tr("o nome do log está vazio"));
    const qsizetype schemeEnd = text.indexOf(QLatin1String("://"));
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive) && schemeEnd < 0) {
        location.database = text.mid(7);
        if (location.database.isEmpty())
            throw LogNameError(Texto::tr("falta o arquivo do log SQLite depois de 'sqlite:'"));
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
        throw LogNameError(Texto::tr("um log SQLite se escreve sqlite:CAMINHO, não '%1'").arg(text));
    else
        throw LogNameError(Texto::tr("tipo de banco desconhecido: '%1' (use sqlite:, firebird:// ou postgresql://)")
                             .arg(text.left(schemeEnd)));

    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw LogNameError(Texto::tr("nome de log inválido: '%1' (esperado %2://[usuário[:senha]@]servidor[:porta]/banco)")
                             .arg(text, scheme));
    location.host = url.host();
    location.port = url.port(0);
    if (url.port() == 0)
        throw LogNameError(Texto::tr("porta inválida em '%1'").arg(text));
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.passwordInName = !url.password().isNull() && !url.password().isEmpty();
    // The path after the server: "/alias" or "//absolute/path" (Firebird), "/name" (PostgreSQL).
    const QString path = url.path(QUrl::FullyDecoded);
    location.database = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    if (location.database.isEmpty())
        throw LogNameError(location.kind == LogDatabaseKind::Firebird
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

std::optional<QString> passwordFromEnvironment()
{
    if (qEnvironmentVariableIsSet(kPasswordVariable))
        return qEnvironmentVariable(kPasswordVariable);
    return std::nullopt;
}

LogConnection::LogConnection(const LogLocation& location, Access access, const QString& namePrefix, int sqliteBusyMs)
    : m_location(location),
      m_access(access),
      m_prefix(namePrefix),
      m_sqliteBusyMs(sqliteBusyMs),
      m_connectionName(uniqueConnectionName(namePrefix))
{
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
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_sqliteBusyMs);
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
    m_connectionName = uniqueConnectionName(m_prefix);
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

}  // namespace Sentinela

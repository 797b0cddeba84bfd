#include "TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace Sentinela::Test {

namespace {
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}
}  // namespace

bool createLogTables(QSqlDatabase& db, LogDatabaseKind kind)
{
    for (const QString& statement : logTablesDdl(kind)) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            qWarning() << "DDL failed:" << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

QSqlDatabase openSqlite(const QString& path, const QString& connectionName, bool withLogTables)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    if (!db.open())
        qWarning() << "SQLite open failed:" << db.lastError().text();
    else if (withLogTables)
        createLogTables(db, LogDatabaseKind::SQLite);
    return db;
}

bool FirebirdServer::available()
{
    return !env("SENTINELA_FB_PORT").isEmpty() && !env("SENTINELA_FB_PASSWORD").isEmpty();
}

QString FirebirdServer::host()
{
    const QString h = env("SENTINELA_FB_HOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
}

int FirebirdServer::port()
{
    return env("SENTINELA_FB_PORT").toInt();
}

QString FirebirdServer::user()
{
    const QString u = env("SENTINELA_FB_USER");
    return u.isEmpty() ? QStringLiteral("SYSDBA") : u;
}

QString FirebirdServer::password()
{
    return env("SENTINELA_FB_PASSWORD");
}

QString FirebirdServer::createDatabase(const QString& fileName)
{
    const QString path = QDir(env("SENTINELA_FB_DATA")).filePath(fileName);
    const QString target = QStringLiteral("%1/%2:%3").arg(host()).arg(port()).arg(path);
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
    if (!isql.waitForStarted(10000))
        return {};
    isql.write(QStringLiteral("create database '%1' user '%2' password '%3' default character set UTF8;\ncommit;\n")
                   .arg(target, user(), password())
                   .toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(30000);
    const QByteArray errors = isql.readAllStandardError();
    if (!errors.trimmed().isEmpty())
        qWarning() << "isql-fb:" << errors;
    return path;
}

QSqlDatabase FirebirdServer::open(const QString& path, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setHostName(host());
    db.setPort(port());
    db.setDatabaseName(path);
    db.setUserName(user());
    db.setPassword(password());
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        qWarning() << "Firebird open failed:" << db.lastError().text();
    return db;
}

QSqlDatabase FirebirdServer::freshLog(const QString& fileName, const QString& connectionName)
{
    const QString unique = QStringLiteral("%1-%2.fdb").arg(fileName, QUuid::createUuid().toString(QUuid::Id128).left(8));
    const QString path = createDatabase(unique);
    QSqlDatabase db = open(path, connectionName);
    if (db.isOpen())
        createLogTables(db, LogDatabaseKind::Firebird);
    return db;
}

bool PostgresServer::available()
{
    return !env("SENTINELA_PG_PORT").isEmpty() && !env("SENTINELA_PG_PASSWORD").isEmpty();
}

QString PostgresServer::host()
{
    const QString h = env("SENTINELA_PG_HOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
}

int PostgresServer::port()
{
    return env("SENTINELA_PG_PORT").toInt();
}

QString PostgresServer::user()
{
    const QString u = env("SENTINELA_PG_USER");
    return u.isEmpty() ? QStringLiteral("postgres") : u;
}

QString PostgresServer::password()
{
    return env("SENTINELA_PG_PASSWORD");
}

QString PostgresServer::createDatabase(const QString& name)
{
    const QString admin = QStringLiteral("sentinela-pg-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = open(QStringLiteral("postgres"), admin);
        QSqlQuery query(db);
        // Names are the tests' own: lower case letters, digits and underscores.
        if (!query.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name)))
            qWarning() << "CREATE DATABASE failed:" << query.lastError().text();
    }
    dropConnection(admin);
    return name;
}

QSqlDatabase PostgresServer::open(const QString& database, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(host());
    db.setPort(port());
    db.setDatabaseName(database);
    db.setUserName(user());
    db.setPassword(password());
    if (!db.open())
        qWarning() << "PostgreSQL open failed:" << db.lastError().text();
    return db;
}

QSqlDatabase PostgresServer::freshLog(const QString& name, const QString& connectionName)
{
    QString unique = name.toLower() + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    for (QChar& c : unique)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    createDatabase(unique);
    QSqlDatabase db = open(unique, connectionName);
    if (db.isOpen())
        createLogTables(db, LogDatabaseKind::PostgreSQL);
    return db;
}

void dropConnection(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

}  // namespace Sentinela::Test

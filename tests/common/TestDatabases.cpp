#include "TestDatabases.h"

#include "CreatedDatabases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <unistd.h>

namespace Sentinela::Test {

namespace {
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QString sourceScript(const char* name)
{
    return QStringLiteral(SENTINELA_SOURCE_DIR "/scripts/") + QLatin1String(name);
}
}  // namespace

bool createLogTables(QSqlDatabase& db, LogDatabaseKind kind, LogKeys keys)
{
    for (QString statement : logTablesDdl(kind)) {
        if (keys == LogKeys::None)
            statement.replace(QStringLiteral("CREATE UNIQUE "), QStringLiteral("CREATE "));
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

namespace {

// The shared test servers' databases do not wait for the disk at each commit (as the PostgreSQL
// test server runs with fsync off): tests that run side by side on a small machine would
// otherwise measure the disk. (A Firebird server that keeps its writes in its own cache loses
// what it committed when it is killed, so the private servers that tests kill keep theirs.)
// The password goes through the environment, not the command line.
void withoutForcedWrites(const QString& target, const QString& user, const QString& password)
{
    QProcess gfix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    gfix.setProcessEnvironment(environment);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), target});
    if (!gfix.waitForFinished(30000) || gfix.exitCode() != 0)
        qWarning() << "gfix -write async:" << gfix.readAllStandardError() << gfix.readAllStandardOutput();
}

}  // namespace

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
    const bool finished = isql.waitForFinished(30000);
    const QByteArray errors = isql.readAllStandardError();
    if (!errors.trimmed().isEmpty())
        qWarning() << "isql-fb:" << errors;
    // Only a database this program made is its to drop: one that was there already (a name
    // another program uses) stays.
    if (finished && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0 && errors.trimmed().isEmpty()) {
        CreatedDatabases::addFirebird({host().toStdString(), port(), user().toStdString(), password().toStdString()},
                                      path.toStdString());
        withoutForcedWrites(target, user(), password());
    }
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

QString PostgresServer::address()
{
    return host() + QLatin1Char(':') + QString::number(port());
}

QString PostgresServer::createDatabase(const QString& name)
{
    const QString admin = QStringLiteral("sentinela-pg-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = open(QStringLiteral("postgres"), admin);
        QSqlQuery query(db);
        // Names are the tests' own: lower case letters, digits and underscores.
        if (query.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name)))
            dropAtExit(name);
        else
            qWarning() << "CREATE DATABASE failed:" << query.lastError().text();
    }
    dropConnection(admin);
    return name;
}

void PostgresServer::dropAtExit(const QString& name)
{
    CreatedDatabases::addPostgres({host().toStdString(), port(), user().toStdString(), password().toStdString()},
                                  name.toStdString());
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

PrivateServer::PrivateServer(Kind kind) : m_kind(kind)
{
    if (geteuid() != 0) {
        m_failure = QStringLiteral("a private server needs root");
        return;
    }
    m_root = QStringLiteral("/tmp/sentinela-%1-%2")
                 .arg(kind == Kind::Firebird ? QStringLiteral("fb") : QStringLiteral("pg"),
                      QUuid::createUuid().toString(QUuid::Id128).left(12));
    if (!script(QStringLiteral("start")) && m_failure.isEmpty())
        m_failure = QStringLiteral("the server did not start");
}

PrivateServer::~PrivateServer()
{
    if (!m_root.isEmpty()) {
        script(QStringLiteral("stop"));
        QDir(m_root).removeRecursively();
    }
}

bool PrivateServer::script(const QString& action)
{
    QProcess process;
    process.start(QStringLiteral("bash"),
                  {sourceScript(m_kind == Kind::Firebird ? "firebird-test-server.sh" : "postgresql-test-server.sh"),
                   action, m_root});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        m_failure = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString assignment = line.startsWith(QStringLiteral("export ")) ? line.mid(7) : line;
        m_env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    }
    return true;
}

int PrivateServer::port() const
{
    return m_env.value(m_kind == Kind::Firebird ? QStringLiteral("SENTINELA_FB_PORT") : QStringLiteral("SENTINELA_PG_PORT"))
        .toInt();
}

QString PrivateServer::password() const
{
    return m_env.value(m_kind == Kind::Firebird ? QStringLiteral("SENTINELA_FB_PASSWORD")
                                                : QStringLiteral("SENTINELA_PG_PASSWORD"));
}

QProcessEnvironment PrivateServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = m_env.begin(); it != m_env.end(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

QString PrivateServer::createLog(const QString& name)
{
    const QString admin = QStringLiteral("sentinela-private-") + QUuid::createUuid().toString(QUuid::Id128);
    QString database;
    if (m_kind == Kind::Firebird) {
        database = m_env.value(QStringLiteral("SENTINELA_FB_DATA")) + u'/' + name + QStringLiteral(".fdb");
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q")});
        if (!isql.waitForStarted(10000))
            return {};
        isql.write(QStringLiteral("create database '127.0.0.1/%1:%2' user 'SYSDBA' password '%3' default character set "
                                  "UTF8;\ncommit;\n")
                       .arg(port())
                       .arg(database, password())
                       .toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(30000);
        // (With its forced writes: a server these tests kill must not lose what it committed.)
    } else {
        database = name.toLower();
        {
            QSqlDatabase db = open(QStringLiteral("postgres"), admin);
            QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(database));
        }
        dropConnection(admin);
    }
    {
        QSqlDatabase db = open(database, admin);
        if (!db.isOpen() ||
            !createLogTables(db, m_kind == Kind::Firebird ? LogDatabaseKind::Firebird : LogDatabaseKind::PostgreSQL))
            database.clear();
    }
    dropConnection(admin);
    return database;
}

QSqlDatabase PrivateServer::open(const QString& database, const QString& connectionName) const
{
    QSqlDatabase db =
        QSqlDatabase::addDatabase(m_kind == Kind::Firebird ? QStringLiteral("QIBASE") : QStringLiteral("QPSQL"),
                                  connectionName);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port());
    db.setDatabaseName(database);
    db.setUserName(m_kind == Kind::Firebird ? QStringLiteral("SYSDBA") : QStringLiteral("postgres"));
    db.setPassword(password());
    if (m_kind == Kind::Firebird)
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        qWarning() << "private server: open failed:" << db.lastError().text();
    return db;
}

bool PrivateServer::kill()
{
    return script(QStringLiteral("kill"));
}

bool PrivateServer::restart()
{
    return script(QStringLiteral("restart"));
}

qint64 PrivateServer::processServing(QSqlDatabase& connection) const
{
    if (m_kind == Kind::PostgreSQL) {
        QSqlQuery query(connection);
        return query.exec(QStringLiteral("select pg_backend_pid()")) && query.next() ? query.value(0).toLongLong() : 0;
    }
    QFile pid(m_root + QStringLiteral("/server.pid"));
    return pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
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

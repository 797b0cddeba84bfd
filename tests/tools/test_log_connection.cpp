// The connection every reader and writer of a log opens (Sentinela::LogConnection), as the
// library and the command line get it: what it says when it cannot open, what it checks before
// it creates an SQLite file, and what it says of a database that is not a whole log.

#include "DbAccess.h"
#include "LogName.h"
#include "TestDatabases.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;
using Sentinela::Test::FirebirdServer;
using Sentinela::Test::PostgresServer;

// Opens log locations through LogConnection and judges the words of the Db::DbError that comes
// back. Data rows name a kind and a fixture; the test turns them into a LogLocation, opens it and
// looks for one wanted and one unwanted fragment in the message. Opening refusals come from the
// constructor, while an incomplete log is opened first and refused by requireLogTables. SQLite
// fixtures live in one temporary folder, server fixtures in databases named after the process. The
// socket test changes the process environment, so it must put it back before its closing checks.
// The access mode is declared a metatype so that it can be a column of a data table.
Q_DECLARE_METATYPE(Sentinela::LogConnection::Access)

namespace {

// Whatever is not "firebird" becomes PostgreSQL, so callers must deal with "sqlite" before they
// come here.
LogLocation serverLocation(const QString& kind, const QString& database)
{
    LogLocation location;
    if (kind == QLatin1String("firebird")) {
        location.kind = LogDatabaseKind::Firebird;
        location.host = FirebirdServer::host();
        location.port = FirebirdServer::port();
        location.user = FirebirdServer::user();
        location.password = FirebirdServer::password();
    } else {
        location.kind = LogDatabaseKind::PostgreSQL;
        location.host = PostgresServer::host();
        location.port = PostgresServer::port();
        location.user = PostgresServer::user();
        location.password = PostgresServer::password();
    }
    location.database = database;
    return location;
}

// A database name of this run's own (tests of other programs use the same server at once).
QString ownName(const char* stem)
{
    // With process id 4321 the stem "refusal" gives "refusal_4321". The same stem gives the same
    // name throughout a run, so each use that creates a database of its own needs its own stem.
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
}

// The message of the DbError that opening throws; empty when it opened.
QString openingFailure(const LogLocation& location, LogConnection::Access access)
{
    // Only DbError is turned into text; another exception leaves the function and is not mistaken
    // for a refusal. A connection that does open is destroyed on return, so it holds nothing open
    // for the next row.
    try {
        LogConnection connection(location, access, QStringLiteral("test-log-connection-"));
        return {};
    } catch (const Db::DbError& error) {
        return error.message();
    }
}

}  // namespace

// Qt Test runs the slots and their rows on one object, so the temporary folder and the PostgreSQL
// database made by one row are still there for the next.
class TestLogConnection : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_refusals;  // the server database the refusal rows open, made once

    // Gives the rows that need an existing database something real to be refused from. The
    // Firebird branch creates one at each call, which suffices while a single row reaches it.
    QString refusalsDatabase(const QString& kind)
    {
        if (kind == QLatin1String("firebird"))
            return FirebirdServer::createDatabase(ownName("refusal") + QStringLiteral(".fdb"));
        // Four PostgreSQL rows come here and would ask for the same name. The first creates the
        // database and the others reuse it, which works because none of them is expected to get in
        // and change it.
        if (m_refusals.isEmpty())
            m_refusals = PostgresServer::createDatabase(ownName("refusal"));
        return m_refusals;
    }

    // The text matters: SQLite takes an empty file for an empty database, so the file needs
    // content that is not an SQLite header. Opening for writing truncates, so a repeated name
    // starts afresh.
    QString textFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile text(path);
        if (text.open(QIODevice::WriteOnly))
            text.write("uma linha de texto, não um banco\n");
        return path;
    }

private slots:
    void openingRefusalsSayWhatToDo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Sentinela::LogConnection::Access>("access");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("notThis");  // the driver's English
        using Access = LogConnection::Access;
        // The two rows without a password open the same location. The first wants one variable
        // named when reading, the second another when writing, so both names must reach the user.
        QTest::newRow("postgresql, no password") << "postgresql" << "no password" << Access::ReadOnly << "SENTINELA_SENHA"
                                                 << "fe_sendauth";
        QTest::newRow("postgresql, the test script's variable is not read")
            << "postgresql" << "no password" << Access::ReadWrite << "SENTINELA_PG_PASSWORD" << "no password supplied";
        QTest::newRow("postgresql, wrong password") << "postgresql" << "wrong password" << Access::ReadWrite
                                                    << "recusou a senha" << "password authentication failed";
        QTest::newRow("postgresql, no such database") << "postgresql" << "no such database" << Access::ReadOnly
                                                      << "não existe no servidor" << "does not exist";
        QTest::newRow("postgresql, nobody listens") << "postgresql" << "nobody listens" << Access::ReadOnly
                                                    << "conexão recusada" << "Connection refused";
        QTest::newRow("firebird, wrong password") << "firebird" << "wrong password" << Access::ReadWrite
                                                  << "recusou o usuário ou a senha" << "Firebird login";
        QTest::newRow("firebird, no such file") << "firebird" << "no such database" << Access::ReadOnly
                                                << "não abriu o arquivo" << "I/O error";
        // SQLite makes a missing file but not a missing folder, and its own message does not tell
        // the two apart. This row wants the folder named.
        QTest::newRow("sqlite created in a missing folder") << "sqlite" << "missing folder" << Access::CreateIfMissing
                                                            << "a pasta" << "unable to open database file";
        QTest::newRow("sqlite created onto a file that is no database")
            << "sqlite" << "text file" << Access::CreateIfMissing << "não é um banco SQLite" << "file is not a database";
    }

    // Whoever opens a log (a host through the library, any command) is told what went wrong in
    // the words of the texts, with what to do where there is something to do; never Qt's driver
    // suffix, never a file made where a log could not be.
    void openingRefusalsSayWhatToDo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(Sentinela::LogConnection::Access, access);
        QFETCH(QString, says);
        QFETCH(QString, notThis);
        // This stands before the location is built, because refusalsDatabase already talks to the
        // server.
        SENTINELA_REQUIRE_SERVER(kind);
        LogLocation location;
        if (kind == QLatin1String("sqlite")) {
            location.database = fixture == QLatin1String("missing folder") ? m_dir.filePath(QStringLiteral("nodir/log.db"))
                                                                            : textFile(QStringLiteral("text.txt"));
        } else if (fixture == QLatin1String("no such database")) {
            // These names must stay absent from the server: no test may create them, or the row
            // would open instead of being refused.
            location = serverLocation(kind, kind == QLatin1String("firebird") ? QStringLiteral("/nenhuma/pasta/log.fdb")
                                                                              : QStringLiteral("nenhum_banco_assim"));
        } else {
            location = serverLocation(kind, refusalsDatabase(kind));
            // Each fixture spoils one field of a location that otherwise works, so the refusal can
            // have only that cause.
            if (fixture == QLatin1String("no password"))
                location.password.clear();
            else if (fixture == QLatin1String("wrong password"))
                location.password = QStringLiteral("not-the-password");
            else if (fixture == QLatin1String("nobody listens"))
                location.port = 1;  // loopback, where nothing listens
        }
        const QString message = openingFailure(location, access);
        // Checked first because an empty message is how openingFailure reports success; the next
        // check would fail too, but without saying why.
        QVERIFY2(!message.isEmpty(), "opened");
        QVERIFY2(message.contains(says), qPrintable(message));
        QVERIFY2(!message.contains(notThis, Qt::CaseInsensitive), qPrintable(message));
        // Fragments that Qt's SQL layer and drivers add around a server's message. They are looked
        // for in every row, beside the row's own unwanted text.
        QVERIFY2(!message.contains(QLatin1String("QPSQL")) && !message.contains(QLatin1String("QIBASE"))
                     && !message.contains(QLatin1String("Unable to connect")) && !message.contains(QLatin1String("Error opening database")),
                 qPrintable(message));
        // libpq ends its messages with a line break and may use several lines, so driver text
        // passed on as it came would show here.
        QVERIFY(!message.contains(QLatin1Char('\n')));
        // The refusal must come without making the folder first; the folder itself is looked for,
        // since a leftover could exist without the file.
        if (fixture == QLatin1String("missing folder"))
            QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("nodir"))));
    }

    void incompleteLogsAreNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("notThis");  // advice that fails in turn
        QTest::newRow("sqlite file that is no database") << "sqlite" << "text file" << "não é um banco SQLite"
                                                         << "sentinela apply";
        QTest::newRow("sqlite with some of the tables") << "sqlite" << "some tables" << "parte das tabelas"
                                                        << "sentinela apply";
        QTest::newRow("postgresql with some of the tables") << "postgresql" << "some tables" << "parte das tabelas"
                                                            << "sentinela apply";
        // The reverse of the rows above: with no tables at all, creating them is the right advice,
        // and speaking of a part of them would be wrong.
        QTest::newRow("sqlite without tables") << "sqlite" << "no tables" << "sentinela apply" << "parte das tabelas";
    }

    // What requireLogTables says of a database that is not a whole log tells the user what to do.
    void incompleteLogsAreNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, says);
        QFETCH(QString, notThis);
        SENTINELA_REQUIRE_SERVER(kind);
        LogLocation location;
        // The SQLite file is named after the fixture, so the table made for "some tables" is not
        // found by "no tables". The server branch creates a PostgreSQL database whatever the kind,
        // so a Firebird row would need a branch of its own.
        if (kind == QLatin1String("sqlite"))
            location.database = fixture == QLatin1String("text file") ? textFile(QStringLiteral("other.txt"))
                                                                      : m_dir.filePath(fixture + QStringLiteral(".db"));
        else
            location = serverLocation(kind, PostgresServer::createDatabase(ownName("partial")));
        // A file that is there is opened as it is; a missing one is made, as apply makes it.
        LogConnection connection(location, fixture == QLatin1String("text file") ? LogConnection::Access::ReadWrite
                                                                                 : LogConnection::Access::CreateIfMissing,
                                 QStringLiteral("test-incomplete-"));
        // One table of the log, with a single column, is enough to make it partial. It is made
        // through the connection under test, which must then see it.
        if (fixture == QLatin1String("some tables")) {
            QSqlQuery query(connection.db());
            QVERIFY2(query.exec(QStringLiteral("CREATE TABLE ITC_LOG_PROCESSO (ID INTEGER)")), qPrintable(query.lastError().text()));
        }
        // The connection is opened outside this block, so a refusal to open is not taken for the
        // answer of requireLogTables. The text file thus has to open for reading and writing and
        // be refused only here.
        try {
            connection.requireLogTables();
            QFAIL("accepted");
        } catch (const Db::DbError& error) {
            QVERIFY2(error.message().contains(says), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(notThis), qPrintable(error.message()));
        }
    }

    // postgresql:///banco reaches the server through its local socket, where libpq looks for it.
    void localSocketOpens()
    {
        SENTINELA_REQUIRE_POSTGRES();
        QString socketFolder;
        {
            // The server itself is asked where its sockets are, over TCP. The scope ends this
            // connection before the environment changes.
            LogConnection overTcp(serverLocation(QStringLiteral("postgresql"), QStringLiteral("postgres")),
                                  LogConnection::Access::ReadOnly, QStringLiteral("test-socket-tcp-"));
            QSqlQuery query(overTcp.db());
            QVERIFY(query.exec(QStringLiteral("SHOW unix_socket_directories")) && query.next());
            // The setting can list several folders separated by commas: "/var/run/postgresql,
            // /tmp" gives "/var/run/postgresql". One is enough.
            socketFolder = query.value(0).toString().section(QLatin1Char(','), 0, 0).trimmed();
        }
        // An empty setting means no local socket. A folder that does not exist here belongs to a
        // server with another file system, such as one in a container.
        if (socketFolder.isEmpty() || !QFileInfo::exists(socketFolder))
            QSKIP("the test server listens on no local socket");
        const QString database = PostgresServer::createDatabase(ownName("socket"));
        // libpq falls back on PGHOST when the location has no host, and a value starting with a
        // slash is a socket folder. PGPORT is needed as well, since the port is part of the socket
        // file's name.
        qputenv("PGHOST", socketFolder.toLocal8Bit());
        qputenv("PGPORT", QByteArray::number(PostgresServer::port()));
        LogLocation location = parseLogName(QStringLiteral("postgresql://%1@/%2").arg(PostgresServer::user(), database));
        location.password = PostgresServer::password();
        // The outcome is carried out of the try block in these two variables, because a failing
        // check returns at once and would skip the clearing of the environment below.
        QString failure;
        bool overSocket = false;
        try {
            LogConnection connection(location, LogConnection::Access::ReadOnly, QStringLiteral("test-socket-"));
            QVERIFY(connection.location().host.isEmpty());
            QSqlQuery query(connection.db());
            // inet_server_addr() is null only for a connection through a Unix socket, so this
            // proves the route and not merely that something opened. The database name proves that
            // the rest of the location was kept.
            overSocket = query.exec(QStringLiteral("SELECT inet_server_addr() IS NULL, current_database()")) && query.next()
                         && query.value(0).toBool() && query.value(1).toString() == database;
        } catch (const Db::DbError& error) {
            failure = error.message();
        }
        qunsetenv("PGHOST");
        qunsetenv("PGPORT");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(overSocket);
    }
};

// A core application is enough for the SQL drivers; nothing here draws.
QTEST_GUILESS_MAIN(TestLogConnection)
#include "test_log_connection.moc"

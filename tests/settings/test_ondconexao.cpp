// TBD and its SQL connection: the settings of each kind, opening real databases (SQLite files,
// the Firebird and PostgreSQL test servers), PostgreSQL's host and port, values that reach the
// server as typed, failures that must end quickly with the driver's own reason, and the
// release of the Qt connections behind replaced objects.

#include "DbAccess.h"
#include "ONDConexao.h"
#include "TestDatabases.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace Sentinela;

namespace {

struct Settings {
    QString driverName, connectionName, getDriverFunc, libraryName, vendorLib;
    QStringList params;
};

Settings settingsOf(const TSQLConnection& c)
{
    return {c.DriverName(), c.ConnectionName(), c.GetDriverFunc(), c.LibraryName(), c.VendorLib(), c.Params()};
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Restores the driver layer's settings when a test changed them.
struct DriverSetupGuard {
    DriverSetup saved = driverSetup();
    ~DriverSetupGuard() { setDriverSetup(saved); }
};

}  // namespace

Q_DECLARE_METATYPE(Settings)

class TestOndConexao : public QObject {
    Q_OBJECT

private slots:
    void builders_data();
    void builders();
    void kindChosenFromTipo_data();
    void kindChosenFromTipo();
    void unknownTipoAfterCreateFailsWithoutBuilding();
    void unknownTipoReopensPreviousConnection();
    void sqliteOpensAndReportsDialect();
    void secondAbrirBuildsNewConnectionAndReleasesOld();
    void destroyingReleasesQtConnection();
    void fecharNeverOpened();
    void failedLanguageSettingEndsOpening();
    void opensOnRealServer_data();
    void opensOnRealServer();
    void wrongPasswordKeepsServerReason_data();
    void wrongPasswordKeepsServerReason();
    void postgresqlHostAndPort_data();
    void postgresqlHostAndPort();
    void postgresqlValuesReachServerAsTyped();
    void failsWithinTimeout_data();
    void failsWithinTimeout();

private:
    QTemporaryDir m_dir;
};

void TestOndConexao::builders_data()
{
    QTest::addColumn<Settings>("actual");
    QTest::addColumn<Settings>("expected");

    QTest::newRow("SQL Server") << settingsOf(*ConexaoSQLServer("srv,1433", "Base", "sa", "pw"))
                                << Settings{"DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer",
                                            "dbexpsda40.dll", "sqloledb.dll",
                                            {"EnableBCD=False", "BlobSize=-1", "HostName=srv,1433", "DataBase=Base",
                                             "User_Name=sa", "Password=pw", "FetchAll=False", "ErrorResourceFile=",
                                             "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited",
                                             "OS Authentication=False"}};
    QTest::newRow("SQL Server, empty host")
        << settingsOf(*ConexaoSQLServer("", "B", "u", "p"))
        << Settings{"DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer", "dbexpsda40.dll", "sqloledb.dll",
                    {"EnableBCD=False", "BlobSize=-1", "HostName=", "DataBase=B", "User_Name=u", "Password=p",
                     "FetchAll=False", "ErrorResourceFile=", "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited",
                     "OS Authentication=False"}};
    QTest::newRow("Firebird") << settingsOf(*ConexaoFirebird("h/3050:/d/x.fdb", "SYSDBA", "pw"))
                              << Settings{"Firebird", "FBConnection", "getSQLDriverINTERBASE", "dbxfb.dll",
                                          "fbclient.dll",
                                          {"EnableBCD=False", "BlobSize=-1", "CommitRetain=False", "LocaleCode=0000",
                                           "RoleName=RoleName", "IsolationLevel=ReadCommited", "WaitOnLocks=True",
                                           "SQLDialect=3", "VendorLib=fbclient.dll", "DataBase=h/3050:/d/x.fdb",
                                           "User_Name=SYSDBA", "Password=pw"}};
    QTest::newRow("Informix") << settingsOf(*ConexaoInformix("ol_srv", "base", "informix", "pw"))
                              << Settings{"Informix", "InformixConnection", "getSQLDriverINFORMIX", "dbxinf30.dll",
                                          "isqlt09a.dll",
                                          {"DriverName=Informix", "HostName=ol_srv", "DataBase=base",
                                           "User_Name=informix", "Password=pw", "BlobSize=-1", "ErrorResourceFile=",
                                           "LocaleCode=0000", "Informix TransIsolation=DirtyRead",
                                           "Trim Char=False"}};
    QTest::newRow("Informix, empty host")
        << settingsOf(*ConexaoInformix("", "b", "u", "p"))
        << Settings{"Informix", "InformixConnection", "getSQLDriverINFORMIX", "dbxinf30.dll", "isqlt09a.dll",
                    {"DriverName=Informix", "HostName=", "DataBase=b", "User_Name=u", "Password=p", "BlobSize=-1",
                     "ErrorResourceFile=", "LocaleCode=0000", "Informix TransIsolation=DirtyRead", "Trim Char=False"}};
    QTest::newRow("Oracle") << settingsOf(*ConexaoOracle("ORCL", "scott", "tiger"))
                            << Settings{"DevartOracle", "Devart Oracle", "getSQLDriverORA", "dbexpoda40.dll", "oci.dll",
                                        {"EnableBCD=False", "BlobSize=-1", "Oracle TransIsolation=ReadCommited",
                                         "DataBase=ORCL", "User_Name=scott", "Password=tiger", "FetchAll=False"}};
    QTest::newRow("SQLite") << settingsOf(*ConexaoSQLite("/tmp/log.db"))
                            << Settings{"SQLite", "SQLiteConnection", "getSQLDriverSQLite", "dbxsqlite.dll",
                                        "sqlite3.dll", {"BlobSize=-1", "DataBase=/tmp/log.db"}};
    QTest::newRow("PostgreSQL") << settingsOf(*ConexaoPostgreSQL("srv:5433", "log_ondara", "ondara", "pw"))
                                << Settings{"PostgreSQL", "PostgreSQLConnection", "getSQLDriverPostgreSQL",
                                            "dbexppgsql40.dll", "libpq.dll",
                                            {"BlobSize=-1", "HostName=srv:5433", "DataBase=log_ondara",
                                             "User_Name=ondara", "Password=pw"}};
    QTest::newRow("PostgreSQL, empty host")
        << settingsOf(*ConexaoPostgreSQL("", "log", "u", "p"))
        << Settings{"PostgreSQL", "PostgreSQLConnection", "getSQLDriverPostgreSQL", "dbexppgsql40.dll", "libpq.dll",
                    {"BlobSize=-1", "HostName=", "DataBase=log", "User_Name=u", "Password=p"}};
}

void TestOndConexao::builders()
{
    QFETCH(Settings, actual);
    QFETCH(Settings, expected);
    QCOMPARE(actual.driverName, expected.driverName);
    QCOMPARE(actual.connectionName, expected.connectionName);
    QCOMPARE(actual.getDriverFunc, expected.getDriverFunc);
    QCOMPARE(actual.libraryName, expected.libraryName);
    QCOMPARE(actual.vendorLib, expected.vendorLib);
    QCOMPARE(actual.params, expected.params);
    const auto built = ConexaoOracle("x", "y", "z");
    QVERIFY(!built->LoginPrompt());
    QVERIFY(!built->LoadParamsOnConnect());
    QVERIFY(!built->Connected());
}

void TestOndConexao::kindChosenFromTipo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("driverName");  // empty: nothing built, the unconfigured object stays

    QTest::newRow("SQL Server") << "SQL Server" << "DevartSQLServer";
    QTest::newRow("sql server") << "sql server" << "DevartSQLServer";
    QTest::newRow("sQL sERVER") << "sQL sERVER" << "DevartSQLServer";
    QTest::newRow("SQLServer (no space)") << "SQLServer" << "";
    QTest::newRow("Oracle") << "Oracle" << "DevartOracle";
    QTest::newRow("firebird") << "firebird" << "Firebird";
    QTest::newRow("Informix") << "Informix" << "Informix";
    QTest::newRow("SQLite") << "SQLite" << "SQLite";
    QTest::newRow("PostgreSQL") << "PostgreSQL" << "PostgreSQL";
    QTest::newRow("postgreSQL") << "postgreSQL" << "PostgreSQL";
    QTest::newRow("Postgre SQL (a space)") << "Postgre SQL" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("Ínformix (non-ASCII letter)") << QString::fromUtf8("ínformix") << "";
}

void TestOndConexao::kindChosenFromTipo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, driverName);
    DriverSetupGuard guard;
    DriverSetup quick = guard.saved;
    quick.loginTimeoutSeconds = 2;
    setDriverSetup(quick);

    TBD bd;
    bd.setTipo(tipo);
    bd.setHost(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    bd.setDataBase(m_dir.filePath(QStringLiteral("kind.db")));
    bd.setUserName(QStringLiteral("u"));
    bd.setPasswd(QStringLiteral("p"));
    bd.Abrir();
    QCOMPARE(bd.Conexao().DriverName(), driverName);
    // The connection was built from the object's own values.
    if (driverName == QLatin1String("DevartSQLServer") || driverName == QLatin1String("Informix") ||
        driverName == QLatin1String("PostgreSQL"))
        QCOMPARE(bd.Conexao().paramValue("HostName"), bd.Host());
    if (!driverName.isEmpty())
        QCOMPARE(bd.Conexao().paramValue("DataBase"), bd.DataBase());
    if (!driverName.isEmpty() && driverName != QLatin1String("SQLite")) {
        QCOMPARE(bd.Conexao().paramValue("User_Name"), QStringLiteral("u"));
        QCOMPARE(bd.Conexao().paramValue("Password"), QStringLiteral("p"));
    }
    QCOMPARE(bd.Conectado(), driverName == QLatin1String("SQLite"));
}

void TestOndConexao::unknownTipoAfterCreateFailsWithoutBuilding()
{
    TBD bd;
    bd.setTipo(QStringLiteral("Postgres"));
    QVERIFY(!bd.Abrir());
    QVERIFY(!bd.Conectado());
    QVERIFY(bd.Conexao().DriverName().isEmpty());
    QVERIFY(bd.Conexao().Params().isEmpty());
    QVERIFY(!bd.MensagemErro().isEmpty());
}

void TestOndConexao::unknownTipoReopensPreviousConnection()
{
    const QString first = m_dir.filePath(QStringLiteral("first.db"));
    const QString second = m_dir.filePath(QStringLiteral("second.db"));
    TBD bd;
    bd.setTipo(QStringLiteral("SQLite"));
    bd.setDataBase(first);
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
    const QString qtName = bd.Conexao().qtConnectionName();

    bd.setTipo(QStringLiteral("Access"));
    bd.setDataBase(second);
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
    QCOMPARE(bd.Conexao().qtConnectionName(), qtName);
    QCOMPARE(bd.Conexao().paramValue("DataBase"), first);
    QCOMPARE(bd.database().databaseName(), first);
    QVERIFY(!QFile::exists(second));
}

void TestOndConexao::sqliteOpensAndReportsDialect()
{
    TBD bd;
    bd.setTipo(QStringLiteral("sqlite"));
    bd.setDataBase(m_dir.filePath(QStringLiteral("dialect.db")));
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
    QVERIFY(bd.Conectado());
    QVERIFY(bd.Conexao().Connected());
    QCOMPARE(Db::driverName(bd.database()), QStringLiteral("SQLite"));
    Db::SqlDataSet ds(bd.database());
    ds.setCommandText(QStringLiteral("select 41 + 1 as N"));
    ds.open();
    QCOMPARE(ds.fieldAsInteger(QStringLiteral("N")), 42);
    ds.close();
    QVERIFY(!bd.Fechar());
    QVERIFY(!bd.Conectado());
    QVERIFY(!bd.Conexao().Connected());
}

void TestOndConexao::secondAbrirBuildsNewConnectionAndReleasesOld()
{
    TBD bd;
    bd.setTipo(QStringLiteral("SQLite"));
    bd.setDataBase(m_dir.filePath(QStringLiteral("twice.db")));
    QVERIFY(bd.Abrir());
    const QString firstName = bd.Conexao().qtConnectionName();
    QVERIFY(bd.Abrir());
    QVERIFY(bd.Conectado());
    QVERIFY(bd.Conexao().qtConnectionName() != firstName);
    QVERIFY(!QSqlDatabase::contains(firstName));
    QVERIFY(QSqlDatabase::contains(bd.Conexao().qtConnectionName()));
}

void TestOndConexao::destroyingReleasesQtConnection()
{
    QString name;
    {
        TBD bd;
        bd.setTipo(QStringLiteral("SQLite"));
        bd.setDataBase(m_dir.filePath(QStringLiteral("destroy.db")));
        QVERIFY(bd.Abrir());
        name = bd.Conexao().qtConnectionName();
        QVERIFY(QSqlDatabase::contains(name));
    }
    QVERIFY(!QSqlDatabase::contains(name));
}

void TestOndConexao::fecharNeverOpened()
{
    TBD bd;
    QVERIFY(!bd.Fechar());
    QVERIFY(!bd.Conectado());
    QVERIFY(bd.MensagemErro().isEmpty());
}

// The SQL Server kind sends "SET LANGUAGE 'Brazilian'" after connecting. Behind an SQLite ODBC
// driver the statement is a syntax error: the opening must fail with that reason although the
// connection itself opened.
void TestOndConexao::failedLanguageSettingEndsOpening()
{
    DriverSetupGuard guard;
    DriverSetup sqliteBehind = guard.saved;
    sqliteBehind.sqlServerOdbcDriver = QStringLiteral("SQLite3");
    setDriverSetup(sqliteBehind);

    TBD bd;
    bd.setTipo(QStringLiteral("SQL Server"));
    bd.setDataBase(m_dir.filePath(QStringLiteral("language.db")));
    QVERIFY(!bd.Abrir());
    QVERIFY(!bd.Conectado());
    QVERIFY(bd.Conexao().Connected());
    QVERIFY2(bd.MensagemErro().contains(QLatin1String("syntax error"), Qt::CaseInsensitive), qPrintable(bd.MensagemErro()));
    QCOMPARE(Db::driverName(bd.database()), QStringLiteral("DevartSQLServer"));

    const QString firstName = bd.Conexao().qtConnectionName();
    QVERIFY(!bd.Abrir());
    QVERIFY(bd.Conexao().qtConnectionName() != firstName);

    // Other kinds run nothing after connecting: the same ODBC database opens as SQLite kind.
    bd.setTipo(QStringLiteral("SQLite"));
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
}

namespace {

// The settings of a database on one of the test servers, as a user types them.
struct ServerSettings {
    QString tipo, host, dataBase, user, password;
    QString probe;  // a statement that reads one text T
};

ServerSettings serverSettings(const QString& kind, const QString& name)
{
    if (kind == QLatin1String("firebird")) {
        const QString path = Test::FirebirdServer::createDatabase(name + QStringLiteral(".fdb"));
        return {QStringLiteral("Firebird"), QString(),
                QStringLiteral("%1/%2:%3").arg(Test::FirebirdServer::host()).arg(Test::FirebirdServer::port()).arg(path),
                Test::FirebirdServer::user(), Test::FirebirdServer::password(),
                QStringLiteral("select cast('ação' as varchar(10)) as T from rdb$database")};
    }
    const QString unique = QString(name).replace(u'-', u'_') + QLatin1Char('_') +
                           QUuid::createUuid().toString(QUuid::Id128).left(12);
    return {QStringLiteral("PostgreSQL"), Test::PostgresServer::address(), Test::PostgresServer::createDatabase(unique),
            Test::PostgresServer::user(), Test::PostgresServer::password(),
            QStringLiteral("select cast('ação' as varchar(10)) as T")};
}

void apply(TBD& bd, const ServerSettings& s)
{
    bd.setTipo(s.tipo);
    bd.setHost(s.host);
    bd.setDataBase(s.dataBase);
    bd.setUserName(s.user);
    bd.setPasswd(s.password);
}

}  // namespace

void TestOndConexao::opensOnRealServer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("host");  // replaces the server's address when set ("%1": its port)
    QTest::addColumn<QString>("dialect");
    QTest::newRow("Firebird") << "firebird" << "" << "Firebird";
    QTest::newRow("PostgreSQL") << "postgresql" << "" << "PostgreSQL";
    QTest::newRow("PostgreSQL, by name and port") << "postgresql" << "localhost:%1" << "PostgreSQL";
    QTest::newRow("PostgreSQL, blanks around") << "postgresql" << " 127.0.0.1 : %1 " << "PostgreSQL";
}

void TestOndConexao::opensOnRealServer()
{
    QFETCH(QString, kind);
    QFETCH(QString, host);
    QFETCH(QString, dialect);
    SENTINELA_REQUIRE_SERVER(kind);
    const ServerSettings settings = serverSettings(kind, QStringLiteral("tbd-open"));
    TBD bd;
    apply(bd, settings);
    if (!host.isEmpty())
        bd.setHost(host.arg(Test::PostgresServer::port()));
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
    QVERIFY(bd.Conectado());
    QCOMPARE(Db::driverName(bd.database()), dialect);
    {
        Db::SqlDataSet ds(bd.database());
        ds.setCommandText(settings.probe);
        ds.open();
        QCOMPARE(ds.fieldAsText(QStringLiteral("T")), QString::fromUtf8("ação"));
    }
    QVERIFY(!bd.Fechar());
    QVERIFY(!bd.Conexao().Connected());
}

void TestOndConexao::wrongPasswordKeepsServerReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("Firebird") << "firebird";
    QTest::newRow("PostgreSQL") << "postgresql";
}

void TestOndConexao::wrongPasswordKeepsServerReason()
{
    QFETCH(QString, kind);
    SENTINELA_REQUIRE_SERVER(kind);
    const ServerSettings settings = serverSettings(kind, QStringLiteral("tbd-password"));
    TBD bd;
    apply(bd, settings);
    bd.setPasswd(QStringLiteral("wrong-") + settings.password);
    QVERIFY(!bd.Abrir());
    QVERIFY(!bd.Conectado());
    const QString reason = bd.MensagemErro();
    QVERIFY2(reason.contains(QLatin1String("password"), Qt::CaseInsensitive), qPrintable(reason));

    // A later success leaves the reason of the failure in place.
    bd.setPasswd(settings.password);
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
    QCOMPARE(bd.MensagemErro(), reason);
}

// PostgreSQL's Host: a name or address, with ":port" after it ("[address]:port" for an IPv6
// address); the port must be a number from 1 to 65535, and a wrong one is refused before any
// connection is tried. The connections are tried on loopback ports nobody listens on.
void TestOndConexao::postgresqlHostAndPort_data()
{
    QTest::addColumn<QString>("host");  // "%1": a closed port
    QTest::addColumn<QString>("qtHost");
    QTest::addColumn<bool>("withPort");  // false: no port given, libpq's default
    QTest::addColumn<bool>("refused");   // the port is wrong: nothing is tried

    QTest::newRow("address and port") << "127.0.0.1:%1" << "127.0.0.1" << true << false;
    QTest::newRow("name and port") << "localhost:%1" << "localhost" << true << false;
    QTest::newRow("blanks around") << "  127.0.0.1 :%1 " << "127.0.0.1" << true << false;
    QTest::newRow("address alone") << "127.0.0.1" << "127.0.0.1" << false << false;
    QTest::newRow("IPv6 with port") << "[::1]:%1" << "::1" << true << false;
    QTest::newRow("IPv6 alone") << "::1" << "::1" << false << false;
    QTest::newRow("IPv6 in brackets") << "[::1]" << "::1" << false << false;
    QTest::newRow("empty: the local socket") << "" << "" << false << false;
    QTest::newRow("colon without port") << "127.0.0.1:" << "" << false << true;
    QTest::newRow("letters") << "127.0.0.1:abc" << "" << false << true;
    QTest::newRow("sign") << "127.0.0.1:+5432" << "" << false << true;
    QTest::newRow("zero") << "127.0.0.1:0" << "" << false << true;
    QTest::newRow("beyond 65535") << "127.0.0.1:70000" << "" << false << true;
    QTest::newRow("slash instead of colon") << "127.0.0.1/5432:" << "" << false << true;
    QTest::newRow("IPv6, unclosed bracket") << "[::1:%1" << "" << false << true;
    QTest::newRow("IPv6, text after bracket") << "[::1]x" << "" << false << true;
}

void TestOndConexao::postgresqlHostAndPort()
{
    QFETCH(QString, host);
    QFETCH(QString, qtHost);
    QFETCH(bool, withPort);
    QFETCH(bool, refused);
    DriverSetupGuard guard;
    DriverSetup quick = guard.saved;
    quick.loginTimeoutSeconds = 2;
    setDriverSetup(quick);
    const quint16 port = closedPort();

    TBD bd;
    bd.setTipo(QStringLiteral("PostgreSQL"));
    bd.setHost(host.contains(QLatin1String("%1")) ? host.arg(port) : host);
    bd.setDataBase(QStringLiteral("log"));
    bd.setUserName(QStringLiteral("u"));
    bd.setPasswd(QStringLiteral("p"));
    QElapsedTimer clock;
    clock.start();
    const bool opened = bd.Abrir();
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!bd.Conectado() || opened);
    if (refused) {
        QVERIFY(!opened);
        QVERIFY2(bd.MensagemErro().startsWith(QStringLiteral("Porta inválida em \"%1\"").arg(bd.Host())),
                 qPrintable(bd.MensagemErro()));
        QVERIFY(!bd.database().isValid());  // no driver was even loaded
        return;
    }
    QVERIFY2(!bd.MensagemErro().startsWith(QStringLiteral("Porta inválida")), qPrintable(bd.MensagemErro()));
    QCOMPARE(bd.database().hostName(), qtHost);
    QCOMPARE(bd.database().port(), withPort ? int(port) : -1);
    QCOMPARE(bd.database().databaseName(), QStringLiteral("log"));
}

// What the user types goes to libpq as values: quotes, backslashes, blanks and "key=value"
// texts in the user, the password and the database name neither end a value nor add settings.
void TestOndConexao::postgresqlValuesReachServerAsTyped()
{
    SENTINELA_REQUIRE_POSTGRES();
    const QString suffix = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString user = QStringLiteral("usuário d'Ávila \\ host=192.0.2.1 ") + suffix;
    const QString password = QStringLiteral("s3nh@ 'com' \\ aspas host=192.0.2.1 port=1 dbname=postgres");
    const QString dataBase = QStringLiteral("log d'água = \\teste ") + suffix;
    const QString admin = QStringLiteral("tbd-as-typed-admin");
    const auto identifier = [](QString name) { return QLatin1Char('"') + name.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    {
        QSqlDatabase db = Test::PostgresServer::open(QStringLiteral("postgres"), admin);
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("create role %1 login password %2").arg(identifier(user), Db::quoted(password))),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("create database %1 owner %2").arg(identifier(dataBase), identifier(user))),
                 qPrintable(q.lastError().text()));
        Test::PostgresServer::dropAtExit(dataBase);  // should a check below fail
    }
    {
        TBD bd;
        bd.setTipo(QStringLiteral("PostgreSQL"));
        bd.setHost(Test::PostgresServer::address());
        bd.setDataBase(dataBase);
        bd.setUserName(user);
        bd.setPasswd(password);
        QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
        Db::SqlDataSet ds(bd.database());
        ds.setCommandText(QStringLiteral("select current_user as U, current_database() as D, inet_server_port() as P"));
        ds.open();
        QCOMPARE(ds.fieldAsText(QStringLiteral("U")), user);
        QCOMPARE(ds.fieldAsText(QStringLiteral("D")), dataBase);
        QCOMPARE(ds.fieldAsInteger(QStringLiteral("P")), Test::PostgresServer::port());
    }
    {
        QSqlDatabase db = QSqlDatabase::database(admin);
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("drop database %1").arg(identifier(dataBase))), qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("drop role %1").arg(identifier(user))), qPrintable(q.lastError().text()));
    }
    Test::dropConnection(admin);
}

// No connection attempt hangs: a closed port fails at once, a port that accepts and never
// answers within the login timeout.
void TestOndConexao::failsWithinTimeout_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("silentListener");
    QTest::addColumn<QStringList>("reasons");  // the failure's reason holds one of these
    const QStringList sqlServer{"Unable to connect", "timeout"};
    QTest::newRow("SQL Server, closed port") << "SQL Server" << false << sqlServer;
    // A server that takes the connection and never answers is said to be silent.
    const QStringList mudo{"O servidor não respondeu"};
    QTest::newRow("SQL Server, port that accepts and never answers") << "SQL Server" << true << mudo;
    QTest::newRow("PostgreSQL, closed port") << "PostgreSQL" << false << QStringList{"Connection refused"};
    QTest::newRow("PostgreSQL, port that accepts and never answers") << "PostgreSQL" << true << mudo;
}

void TestOndConexao::failsWithinTimeout()
{
    QFETCH(QString, tipo);
    QFETCH(bool, silentListener);
    QFETCH(QStringList, reasons);
    DriverSetupGuard guard;
    DriverSetup quick = guard.saved;
    quick.sqlServerOdbcDriver = QStringLiteral("FreeTDS");
    quick.loginTimeoutSeconds = 2;
    setDriverSetup(quick);

    QTcpServer listener;
    quint16 port = 0;
    if (silentListener) {
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        port = listener.serverPort();
    } else {
        port = closedPort();
    }

    const bool sqlServer = tipo == QLatin1String("SQL Server");
    TBD bd;
    bd.setTipo(tipo);
    bd.setHost(QStringLiteral("127.0.0.1") + QLatin1Char(sqlServer ? ',' : ':') + QString::number(port));
    bd.setDataBase(QStringLiteral("Log"));
    bd.setUserName(QStringLiteral("sa"));
    bd.setPasswd(QStringLiteral("x"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!bd.Abrir());
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!bd.Conectado());
    const bool explained = std::any_of(reasons.cbegin(), reasons.cend(), [&bd](const QString& reason) {
        return bd.MensagemErro().contains(reason, Qt::CaseInsensitive);
    });
    QVERIFY2(explained, qPrintable(bd.MensagemErro()));
}

QTEST_GUILESS_MAIN(TestOndConexao)
#include "test_ondconexao.moc"

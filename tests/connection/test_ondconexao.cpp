// TBD and its SQL connection: the settings of each kind, opening real databases (SQLite files,
// the Firebird test server), failures that must end quickly with the driver's own reason, and
// the release of the Qt connections behind replaced objects.

#include "DbAccess.h"
#include "ONDConexao.h"
#include "TestDatabases.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;

namespace {

// Checks how a TBD turns its Tipo, host, database and login into a connection object, and how that
// object behaves when it is opened, fails, is reopened or is released. The builder functions are
// first compared as plain settings, with no database involved; the later tests go through Abrir
// and then look at Conectado, MensagemErro and the parameters of Conexao(). The tests share one
// temporary folder for their SQLite files, and those that change the shared driver setup put it
// back through a guard. The tests on a real Firebird server are skipped when there is none.
struct Settings {
    QString driverName, connectionName, getDriverFunc, libraryName, vendorLib;
    QStringList params;
};

// Copies the values out, so a data row can keep them after the connection object built for that
// row is gone.
Settings settingsOf(const TSQLConnection& c)
{
    return {c.DriverName(), c.ConnectionName(), c.GetDriverFunc(), c.LibraryName(), c.VendorLib(), c.Params()};
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port, which is free again after close(). If listening
    // fails, port 1 stands in.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Restores the driver layer's settings when a test changed them.
struct DriverSetupGuard {
    // The setup is saved when the guard is constructed, so the guard must be declared before
    // setDriverSetup is called. The destructor also runs when a failed QVERIFY or QCOMPARE returns
    // early from the test.
    DriverSetup saved = driverSetup();
    ~DriverSetupGuard() { setDriverSetup(saved); }
};

}  // namespace

// QTest::addColumn and QFETCH carry values as meta types, so Settings has to be declared as one,
// and this macro must stand outside any namespace.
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
    void firebirdOpensOnRealServer();
    void firebirdWrongPasswordKeepsServerReason();
    void sqlServerFailsWithinTimeout_data();
    void sqlServerFailsWithinTimeout();

private:
    // Shared by the tests of this class, so each test uses a file name of its own; the folder is
    // removed with the object.
    QTemporaryDir m_dir;
};

void TestOndConexao::builders_data()
{
    QTest::addColumn<Settings>("actual");
    QTest::addColumn<Settings>("expected");

    // The host goes into HostName as given, with the port after a comma: "srv,1433" becomes
    // "HostName=srv,1433".
    QTest::newRow("SQL Server") << settingsOf(*ConexaoSQLServer("srv,1433", "Base", "sa", "pw"))
                                << Settings{"DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer",
                                            "dbexpsda40.dll", "sqloledb.dll",
                                            {"EnableBCD=False", "BlobSize=-1", "HostName=srv,1433", "DataBase=Base",
                                             "User_Name=sa", "Password=pw", "FetchAll=False", "ErrorResourceFile=",
                                             "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited",
                                             "OS Authentication=False"}};
    // An empty host still leaves its entry in the list, as "HostName=", in the same position.
    QTest::newRow("SQL Server, empty host")
        << settingsOf(*ConexaoSQLServer("", "B", "u", "p"))
        << Settings{"DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer", "dbexpsda40.dll", "sqloledb.dll",
                    {"EnableBCD=False", "BlobSize=-1", "HostName=", "DataBase=B", "User_Name=u", "Password=p",
                     "FetchAll=False", "ErrorResourceFile=", "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited",
                     "OS Authentication=False"}};
    // The Firebird builder takes no separate host: server, port and path travel together in
    // DataBase, and the list has no HostName entry.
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
    // A file needs no login, so the list holds just BlobSize and DataBase.
    QTest::newRow("SQLite") << settingsOf(*ConexaoSQLite("/tmp/log.db"))
                            << Settings{"SQLite", "SQLiteConnection", "getSQLDriverSQLite", "dbxsqlite.dll",
                                        "sqlite3.dll", {"BlobSize=-1", "DataBase=/tmp/log.db"}};
}

void TestOndConexao::builders()
{
    QFETCH(Settings, actual);
    QFETCH(Settings, expected);
    // Comparing field by field makes a failure show which setting differs, and Settings needs no
    // comparison operator.
    QCOMPARE(actual.driverName, expected.driverName);
    QCOMPARE(actual.connectionName, expected.connectionName);
    QCOMPARE(actual.getDriverFunc, expected.getDriverFunc);
    QCOMPARE(actual.libraryName, expected.libraryName);
    QCOMPARE(actual.vendorLib, expected.vendorLib);
    // The lists are compared in order, so moving a parameter in a builder fails here even when its
    // value is unchanged.
    QCOMPARE(actual.params, expected.params);
    const auto built = ConexaoOracle("x", "y", "z");
    QVERIFY(!built->LoginPrompt());
    QVERIFY(!built->LoadParamsOnConnect());
    QVERIFY(!built->Connected());
}

// A kind is recognised whatever the case of its ASCII letters, but otherwise the text must match:
// "sQL sERVER" is accepted, while "SQLServer" without the space builds nothing.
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
    QTest::newRow("empty") << "" << "";
    // The accented first letter makes this a different word from "Informix", so no connection may
    // be built.
    QTest::newRow("Ínformix (non-ASCII letter)") << QString::fromUtf8("ínformix") << "";
}

void TestOndConexao::kindChosenFromTipo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, driverName);
    DriverSetupGuard guard;
    DriverSetup quick = guard.saved;
    // Rows for server kinds may try to reach a server that isn't there; the two-second login
    // timeout keeps those attempts short.
    quick.loginTimeoutSeconds = 2;
    setDriverSetup(quick);

    TBD bd;
    bd.setTipo(tipo);
    bd.setHost(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    bd.setDataBase(m_dir.filePath(QStringLiteral("kind.db")));
    bd.setUserName(QStringLiteral("u"));
    bd.setPasswd(QStringLiteral("p"));
    // The result is ignored because the server kinds can't connect here. The connection object
    // stays in place after a failed opening, so its settings can still be checked.
    bd.Abrir();
    QCOMPARE(bd.Conexao().DriverName(), driverName);
    // The connection was built from the object's own values.
    if (driverName == QLatin1String("DevartSQLServer") || driverName == QLatin1String("Informix"))
        QCOMPARE(bd.Conexao().paramValue("HostName"), bd.Host());
    if (!driverName.isEmpty())
        QCOMPARE(bd.Conexao().paramValue("DataBase"), bd.DataBase());
    // The SQLite connection has no User_Name or Password entry, so that kind is left out of these
    // two checks.
    if (!driverName.isEmpty() && driverName != QLatin1String("SQLite")) {
        QCOMPARE(bd.Conexao().paramValue("User_Name"), QStringLiteral("u"));
        QCOMPARE(bd.Conexao().paramValue("Password"), QStringLiteral("p"));
    }
    // SQLite is the one kind in the rows that can open, since it creates its file in the temporary
    // folder.
    QCOMPARE(bd.Conectado(), driverName == QLatin1String("SQLite"));
}

// A new TBD has no earlier connection to fall back on, so an unrecognised Tipo must make Abrir
// fail with a message while the connection object stays without driver name and parameters.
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

// With an unrecognised Tipo, Abrir builds nothing and opens the connection built last. The new
// database setting has no effect, because settings reach the connection when it is built: DataBase
// still holds first.db.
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
    // SQLite creates a missing file when it opens and uses it, so the absence of second.db
    // supports that the new path wasn't opened.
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
    // The data set is closed before the connection it reads from.
    ds.close();
    // Fechar returns false here although the connection does close, as the next two checks show,
    // so its result must not be read as a success flag.
    QVERIFY(!bd.Fechar());
    QVERIFY(!bd.Conectado());
    QVERIFY(!bd.Conexao().Connected());
}

// Each Abrir with a recognised Tipo builds a new connection under a new Qt name, even when one is
// already open. The former name must leave Qt's registry, or repeated openings would pile up
// connections there.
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
        // The name is copied out because bd no longer exists when the registry is checked after
        // the block.
        name = bd.Conexao().qtConnectionName();
        QVERIFY(QSqlDatabase::contains(name));
    }
    QVERIFY(!QSqlDatabase::contains(name));
}

// Closing a TBD that was never opened must be harmless: it returns false and records no error
// message.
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
    // Sends the SQL Server kind through the SQLite ODBC driver, so the connection opens on a local
    // file and the failure comes from the language statement alone.
    sqliteBehind.sqlServerOdbcDriver = QStringLiteral("SQLite3");
    setDriverSetup(sqliteBehind);

    TBD bd;
    bd.setTipo(QStringLiteral("SQL Server"));
    bd.setDataBase(m_dir.filePath(QStringLiteral("language.db")));
    QVERIFY(!bd.Abrir());
    QVERIFY(!bd.Conectado());
    // The two states differ on purpose: Conexao().Connected() tells that the link is up, while
    // Conectado() tells whether the whole opening succeeded, including the statement sent
    // afterwards.
    QVERIFY(bd.Conexao().Connected());
    QVERIFY2(bd.MensagemErro().contains(QLatin1String("syntax error"), Qt::CaseInsensitive), qPrintable(bd.MensagemErro()));
    // The reported name follows the kind chosen by Tipo, not the ODBC driver that really serves
    // the connection.
    QCOMPARE(Db::driverName(bd.database()), QStringLiteral("DevartSQLServer"));

    const QString firstName = bd.Conexao().qtConnectionName();
    QVERIFY(!bd.Abrir());
    // A failed opening is no reason to reuse its connection: the next Abrir builds another,
    // although the first link was still up.
    QVERIFY(bd.Conexao().qtConnectionName() != firstName);

    // Other kinds run nothing after connecting: the same ODBC database opens as SQLite kind.
    bd.setTipo(QStringLiteral("SQLite"));
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
}

void TestOndConexao::firebirdOpensOnRealServer()
{
    SENTINELA_REQUIRE_FIREBIRD();
    const QString path = Test::FirebirdServer::createDatabase(QStringLiteral("tbd-open.fdb"));
    QVERIFY(!path.isEmpty());
    TBD bd;
    bd.setTipo(QStringLiteral("Firebird"));
    // Puts the address together as host/port:path, the form the builder passes on unchanged, as in
    // "h/3050:/d/x.fdb".
    bd.setDataBase(QStringLiteral("%1/%2:%3").arg(Test::FirebirdServer::host()).arg(Test::FirebirdServer::port()).arg(path));
    bd.setUserName(Test::FirebirdServer::user());
    bd.setPasswd(Test::FirebirdServer::password());
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
    QVERIFY(bd.Conectado());
    QCOMPARE(Db::driverName(bd.database()), QStringLiteral("Firebird"));
    {
        // Reads accented text back to check the character set in both directions, from the one-row
        // table rdb$database. The block ends the data set before Fechar is called.
        Db::SqlDataSet ds(bd.database());
        ds.setCommandText(QStringLiteral("select cast('ação' as varchar(10)) as T from rdb$database"));
        ds.open();
        QCOMPARE(ds.fieldAsText(QStringLiteral("T")), QString::fromUtf8("ação"));
    }
    QVERIFY(!bd.Fechar());
    QVERIFY(!bd.Conexao().Connected());
}

void TestOndConexao::firebirdWrongPasswordKeepsServerReason()
{
    SENTINELA_REQUIRE_FIREBIRD();
    const QString path = Test::FirebirdServer::createDatabase(QStringLiteral("tbd-password.fdb"));
    TBD bd;
    bd.setTipo(QStringLiteral("Firebird"));
    bd.setDataBase(QStringLiteral("%1/%2:%3").arg(Test::FirebirdServer::host()).arg(Test::FirebirdServer::port()).arg(path));
    bd.setUserName(Test::FirebirdServer::user());
    // The prefix makes the password differ from the real one, whatever the server was given.
    bd.setPasswd(QStringLiteral("wrong-") + Test::FirebirdServer::password());
    QVERIFY(!bd.Abrir());
    QVERIFY(!bd.Conectado());
    const QString reason = bd.MensagemErro();
    QVERIFY2(reason.contains(QLatin1String("password"), Qt::CaseInsensitive), qPrintable(reason));

    // A later success leaves the reason of the failure in place.
    bd.setPasswd(Test::FirebirdServer::password());
    QVERIFY2(bd.Abrir(), qPrintable(bd.MensagemErro()));
    // Abrir doesn't clear the message on success, so a non-empty MensagemErro doesn't mean the
    // last opening failed; the result of Abrir or Conectado() tells that.
    QCOMPARE(bd.MensagemErro(), reason);
}

// The two rows fail in different ways: a closed port refuses at once, while a silent one leaves
// the client waiting until the login timeout ends it.
void TestOndConexao::sqlServerFailsWithinTimeout_data()
{
    QTest::addColumn<bool>("silentListener");
    QTest::newRow("closed port") << false;
    QTest::newRow("port that accepts and never answers") << true;
}

void TestOndConexao::sqlServerFailsWithinTimeout()
{
    QFETCH(bool, silentListener);
    DriverSetupGuard guard;
    DriverSetup quick = guard.saved;
    quick.sqlServerOdbcDriver = QStringLiteral("FreeTDS");
    quick.loginTimeoutSeconds = 2;
    setDriverSetup(quick);

    QTcpServer listener;
    quint16 port = 0;
    if (silentListener) {
        // Listening is enough for the system to complete incoming connections. The test doesn't
        // read from or answer them, so the client gets a link but no login reply.
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        port = listener.serverPort();
    } else {
        port = closedPort();
    }

    TBD bd;
    bd.setTipo(QStringLiteral("SQL Server"));
    // SQL Server addresses separate the port with a comma, unlike the colon used in
    // kindChosenFromTipo.
    bd.setHost(QStringLiteral("127.0.0.1,%1").arg(port));
    bd.setDataBase(QStringLiteral("Log"));
    bd.setUserName(QStringLiteral("sa"));
    bd.setPasswd(QStringLiteral("x"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!bd.Abrir());
    // Ten seconds leaves ample room above the two-second login timeout on a slow machine, yet
    // still catches an opening that ignores the timeout.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!bd.Conectado());
    // Either wording is accepted, since the driver's reason may name the failed connection or the
    // timeout.
    QVERIFY2(bd.MensagemErro().contains(QLatin1String("Unable to connect"), Qt::CaseInsensitive)
                 || bd.MensagemErro().contains(QLatin1String("timeout"), Qt::CaseInsensitive),
             qPrintable(bd.MensagemErro()));
}

QTEST_GUILESS_MAIN(TestOndConexao)
#include "test_ondconexao.moc"

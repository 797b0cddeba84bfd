#pragma once
// The library's own database connection (TBD) and the SQL connection object behind it.
//
// TSQLConnection holds a connection's settings exactly as they are configured - driver name,
// connection name, driver entry function, driver library, client library and the ordered list
// of "Key=Value" parameter texts - and, when opened, translates them for a real Qt SQL driver
// chosen from the driver name:
//   "Firebird"        -> QIBASE (DataBase may be "host:path" or "host/port:path")
//   "DevartSQLServer" -> QODBC with the FreeTDS (or Microsoft) ODBC driver, DSN-less
//   "Informix"        -> QODBC with the Informix ODBC driver
//   "DevartOracle"    -> QOCI where installed, else QODBC with an Oracle ODBC driver
//   "SQLite"          -> QSQLITE (DataBase is the file path)
//   "PostgreSQL"      -> QPSQL (HostName is "host" or "host:port", "[IPv6 address]:port" for
//                        an IPv6 address with a port; no port: 5432; an empty HostName is the
//                        server on this machine's local socket; DataBase is the database's name)
// Parameter texts no driver understands are kept in the settings and ignored by the driver.
//
// TBD knows the database kinds, builds the connection of the kind in Tipo, opens it and keeps
// the reason of a failed opening in MensagemErro.
//
// Threads: a TBD and its connection belong to the thread that opened them (the windows' thread
// for the monitor and the search); the connection is Qt's and follows its one-thread rule. TBD
// owns its TSQLConnection and removes the Qt connection when it goes.

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Sentinela {

// Settings of the driver layer that depend on what is installed on the machine.
struct DriverSetup {
    QString sqlServerOdbcDriver;  // empty: Microsoft's "ODBC Driver 18/17 for SQL Server" when installed, else "FreeTDS"
    QString informixOdbcDriver = QStringLiteral("IBM INFORMIX ODBC DRIVER");
    QString oracleOdbcDriver = QStringLiteral("Oracle ODBC Driver");  // used only when QOCI is missing
    int loginTimeoutSeconds = 15;  // no connection attempt waits longer than this (PostgreSQL: 2 at least)
};
DriverSetup driverSetup();
void setDriverSetup(const DriverSetup& setup);

// A SQL connection: its settings, and the Qt connection that stands behind them once opened.
// Each object registers its own, unique Qt connection name and removes it when destroyed.
// Copies of database() held elsewhere must be gone before the object is destroyed; Qt
// disables copies that outlive it.
class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    const QString& DriverName() const noexcept { return m_driverName; }
    void setDriverName(const QString& value) { m_driverName = value; }
    const QString& ConnectionName() const noexcept { return m_connectionName; }
    void setConnectionName(const QString& value) { m_connectionName = value; }
    const QString& GetDriverFunc() const noexcept { return m_getDriverFunc; }
    void setGetDriverFunc(const QString& value) { m_getDriverFunc = value; }
    const QString& LibraryName() const noexcept { return m_libraryName; }
    void setLibraryName(const QString& value) { m_libraryName = value; }
    const QString& VendorLib() const noexcept { return m_vendorLib; }
    void setVendorLib(const QString& value) { m_vendorLib = value; }
    bool LoginPrompt() const noexcept { return m_loginPrompt; }
    void setLoginPrompt(bool value) { m_loginPrompt = value; }
    bool LoadParamsOnConnect() const noexcept { return m_loadParamsOnConnect; }
    void setLoadParamsOnConnect(bool value) { m_loadParamsOnConnect = value; }

    // The parameter texts, "Key=Value", in the order they were added.
    const QStringList& Params() const noexcept { return m_params; }
    QStringList& Params() noexcept { return m_params; }
    // The value of the first parameter with this key (keys compare without regard to case).
    QString paramValue(const QString& key) const;

    // Runs after every successful connect; an exception it throws leaves Open() (the
    // connection itself then stays open).
    void setAfterConnect(std::function<void()> handler) { m_afterConnect = std::move(handler); }

    // Opens the connection with the current settings. Throws Db::DbError with the driver's
    // own reason; an unconfigured connection fails with a message of its own.
    void Open();
    // The same, waiting for the server at most until the deadline (Db::openBounded): a server
    // that does not answer fails with "O servidor não respondeu em N s ...". An SQLite file is
    // opened read-only when somenteLeitura, and so is neither created nor written.
    void Open(QDeadlineTimer deadline, bool somenteLeitura = false);
    // Closes the connection when open; never throws.
    void Close() noexcept;
    bool Connected() const;

    // The Qt connection behind the settings (invalid before the first Open()). Its driver name,
    // as Db::driverName() reports it, is DriverName().
    QSqlDatabase database() const;
    // The unique Qt connection name this object registers.
    const QString& qtConnectionName() const noexcept { return m_qtConnectionName; }

private:
    void release() noexcept;

    QString m_driverName;
    QString m_connectionName;
    QString m_getDriverFunc;
    QString m_libraryName;
    QString m_vendorLib;
    QStringList m_params;
    bool m_loginPrompt = false;
    bool m_loadParamsOnConnect = false;
    std::function<void()> m_afterConnect;
    const QString m_qtConnectionName;
    QString m_qtDriver;  // the Qt driver registered under m_qtConnectionName, empty when none
};

// Builders of a new, unopened connection of each kind.
std::unique_ptr<TSQLConnection> ConexaoSQLServer(const QString& host, const QString& database, const QString& user,
                                                 const QString& password);
std::unique_ptr<TSQLConnection> ConexaoFirebird(const QString& database, const QString& user, const QString& password);
std::unique_ptr<TSQLConnection> ConexaoInformix(const QString& host, const QString& database, const QString& user,
                                                const QString& password);
std::unique_ptr<TSQLConnection> ConexaoOracle(const QString& database, const QString& user, const QString& password);
// host: "host", "host:port" or "[IPv6 address]:port" (see above); database: the database's name.
std::unique_ptr<TSQLConnection> ConexaoPostgreSQL(const QString& host, const QString& database, const QString& user,
                                                  const QString& password);
// The embedded default: DataBase is the path of an SQLite file.
std::unique_ptr<TSQLConnection> ConexaoSQLite(const QString& database);
// The builder of the kind tipo names (as TBD::Tipo, compared in capitals); null for no known kind.
std::unique_ptr<TSQLConnection> ConexaoDoTipo(const QString& tipo, const QString& host, const QString& database,
                                              const QString& user, const QString& password);

// The library's own database connection.
class TBD {
public:
    TBD();   // Conectado false, an unconfigured connection in Conexao
    ~TBD();  // releases the connection
    TBD(const TBD&) = delete;
    TBD& operator=(const TBD&) = delete;

    TSQLConnection& Conexao() noexcept { return *FConexao; }
    const TSQLConnection& Conexao() const noexcept { return *FConexao; }
    void setConexao(std::unique_ptr<TSQLConnection> connection);  // null: a new unconfigured one

    bool Conectado() const noexcept { return FConectado; }
    const QString& MensagemErro() const noexcept { return FMensagemErro; }

    const QString& DataBase() const noexcept { return FDataBase; }
    void setDataBase(const QString& value) { FDataBase = value; }
    const QString& Host() const noexcept { return FHost; }
    void setHost(const QString& value) { FHost = value; }
    const QString& Passwd() const noexcept { return FPasswd; }
    void setPasswd(const QString& value) { FPasswd = value; }
    const QString& UserName() const noexcept { return FUserName; }
    void setUserName(const QString& value) { FUserName = value; }
    // "Oracle", "SQL Server", "Firebird", "Informix", "SQLite" or "PostgreSQL" (compared in
    // capitals).
    const QString& Tipo() const noexcept { return FTipo; }
    void setTipo(const QString& value) { FTipo = value; }

    // Builds the connection of the kind in Tipo (a Tipo of no known kind keeps the connection
    // already there) and opens it, waiting for the server at most DriverSetup's login time.
    // False on failure, with the reason in MensagemErro.
    bool Abrir() noexcept;
    // Closes the connection; returns Conectado afterwards (false once closed).
    bool Fechar();

    // The open Qt connection of Conexao, for datasets bound to this connection.
    QSqlDatabase database() const { return FConexao->database(); }

private:
    void DefineIdioma();

    std::unique_ptr<TSQLConnection> FConexao;
    bool FConectado = false;
    QString FMensagemErro;
    QString FDataBase;
    QString FHost;
    QString FPasswd;
    QString FUserName;
    QString FTipo;
};

}  // namespace Sentinela

#include "ONDConexao.h"

#include "Textos.h"
#include "DbAccess.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <tuple>

#include <sql.h>
#include <sqlext.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::ONDConexao)
};

}  // namespace

namespace Sentinela {

namespace {

QMutex setupMutex;
DriverSetup& currentSetup()
{
    static DriverSetup setup;
    return setup;
}

QString uniqueQtConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("Sentinela.TBD.%1.%2")
        .arg(counter.fetchAndAddRelaxed(1) + 1)
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// A value of an ODBC connection string: braced when it could end or change the attribute.
QString odbcValue(const QString& value)
{
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
                          || value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('='))
                          || value != value.trimmed();
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

void appendOdbc(QString& connectionString, const char* key, const QString& value)
{
    connectionString += QLatin1String(key) + QLatin1Char('=') + odbcValue(value) + QLatin1Char(';');
}

// "host,port" or "host:port" -> host and port; anything else is the host alone.
std::pair<QString, QString> splitHostPort(const QString& hostName)
{
    const qsizetype at = std::max(hostName.lastIndexOf(QLatin1Char(',')), hostName.lastIndexOf(QLatin1Char(':')));
    if (at > 0) {
        bool numeric = false;
        const QString port = hostName.mid(at + 1).trimmed();
        port.toUShort(&numeric);
        if (numeric)
            return {hostName.left(at).trimmed(), port};
    }
    return {hostName.trimmed(), QString()};
}

// PostgreSQL's host: "host", "host:port" or "[IPv6 address]:port"; an unbracketed text with
// more than one colon is an IPv6 address alone. Port -1: libpq's default. A port that is not
// a number from 1 to 65535 is refused before anything is tried.
std::pair<QString, int> postgresHostPort(const QString& hostName)
{
    const QString text = hostName.trimmed();
    const auto invalidPort = [&hostName] {
        return Db::DbError(Texto::tr("Porta inválida em \"%1\": informe o servidor do PostgreSQL como \"servidor\" ou "
                                     "\"servidor:porta\", com a porta de 1 a 65535")
                               .arg(hostName));
    };
    const auto portOf = [&](const QString& portText) {
        const QString digits = portText.trimmed();
        const bool onlyDigits = !digits.isEmpty() && digits.size() <= 5 &&
                                std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const int port = onlyDigits ? digits.toInt() : 0;
        if (port < 1 || port > 65535)
            throw invalidPort();
        return port;
    };
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw invalidPort();
        const QString address = text.mid(1, close - 1).trimmed();
        const QString rest = text.mid(close + 1).trimmed();
        if (rest.isEmpty())
            return {address, -1};
        if (!rest.startsWith(QLatin1Char(':')))
            throw invalidPort();
        return {address, portOf(rest.mid(1))};
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0 || text.indexOf(QLatin1Char(':'), colon + 1) >= 0)
        return {text, -1};
    return {text.left(colon).trimmed(), portOf(text.mid(colon + 1))};
}

QStringList installedOdbcDrivers()
{
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR description[512];
    SQLCHAR attributes[2048];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, description, sizeof description, &descriptionLength, attributes,
                                    sizeof attributes, &attributesLength))) {
        names << QString::fromLocal8Bit(reinterpret_cast<const char*>(description));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

QString sqlServerOdbcDriver(const DriverSetup& setup)
{
    if (!setup.sqlServerOdbcDriver.isEmpty())
        return setup.sqlServerOdbcDriver;
    static const QString chosen = [] {
        const QStringList installed = installedOdbcDrivers();
        for (const char* name : {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server"}) {
            if (installed.contains(QLatin1String(name), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        }
        return QStringLiteral("FreeTDS");
    }();
    return chosen;
}

QString loginTimeoutOptions(const DriverSetup& setup)
{
    const int seconds = std::max(1, setup.loginTimeoutSeconds);
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(seconds);
}

// What a Qt driver needs to open the connection the settings describe.
struct QtConnectionSetup {
    QString qtDriver;
    QString hostName;
    int port = -1;
    QString databaseName;
    QString userName;
    QString password;
    QString connectOptions;
    SQLULEN odbcIsolation = 0;  // 0: leave the driver's default
};

SQLULEN odbcIsolationOf(const QString& level)
{
    const QString upper = MaiusculasAscii(level.trimmed());
    if (upper == QLatin1String("READCOMMITED") || upper == QLatin1String("READCOMMITTED"))
        return SQL_TXN_READ_COMMITTED;
    if (upper == QLatin1String("DIRTYREAD") || upper == QLatin1String("READUNCOMMITTED"))
        return SQL_TXN_READ_UNCOMMITTED;
    if (upper == QLatin1String("REPEATABLEREAD"))
        return SQL_TXN_REPEATABLE_READ;
    return 0;
}

}  // namespace

DriverSetup driverSetup()
{
    QMutexLocker lock(&setupMutex);
    return currentSetup();
}

void setDriverSetup(const DriverSetup& setup)
{
    QMutexLocker lock(&setupMutex);
    currentSetup() = setup;
}

// --- TSQLConnection ------------------------------------------------------------------------

TSQLConnection::TSQLConnection()
    : m_qtConnectionName(uniqueQtConnectionName())
{
}

TSQLConnection::~TSQLConnection()
{
    release();
}

QString TSQLConnection::paramValue(const QString& key) const
{
    for (const QString& param : m_params) {
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? param : param.left(eq);
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : param.mid(eq + 1);
    }
    return {};
}

void TSQLConnection::release() noexcept
{
    if (m_qtDriver.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_qtConnectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_qtConnectionName);
    m_qtDriver.clear();
}

void TSQLConnection::Open()
{
    Open(QDeadlineTimer(QDeadlineTimer::Forever));
}

void TSQLConnection::Open(QDeadlineTimer deadline, bool somenteLeitura)
{
    const DriverSetup setup = driverSetup();
    QtConnectionSetup qt;
    qt.userName = paramValue(QStringLiteral("User_Name"));
    qt.password = paramValue(QStringLiteral("Password"));
    const QString database = paramValue(QStringLiteral("DataBase"));
    const QString kind = MaiusculasAscii(m_driverName);

    if (kind == QLatin1String("FIREBIRD")) {
        // fbclient reads "host:path" and "host/port:path" itself; a plain path is local.
        qt.qtDriver = QStringLiteral("QIBASE");
        qt.databaseName = database;
        qt.connectOptions = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
    } else if (kind == QLatin1String("DEVARTSQLSERVER")) {
        const QString odbcDriver = sqlServerOdbcDriver(setup);
        const bool freeTds = odbcDriver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive);
        const auto [host, port] = splitHostPort(paramValue(QStringLiteral("HostName")));
        QString dsn;
        appendOdbc(dsn, "DRIVER", odbcDriver);
        if (freeTds) {
            appendOdbc(dsn, "SERVER", host);
            if (!port.isEmpty())
                appendOdbc(dsn, "PORT", port);
        } else {
            appendOdbc(dsn, "SERVER", port.isEmpty() ? host : host + QLatin1Char(',') + port);
        }
        appendOdbc(dsn, "DATABASE", database);
        appendOdbc(dsn, "UID", qt.userName);
        appendOdbc(dsn, "PWD", qt.password);
        if (freeTds)
            appendOdbc(dsn, "TDS_Version", QStringLiteral("7.4"));
        qt.qtDriver = QStringLiteral("QODBC");
        qt.databaseName = dsn;
        qt.connectOptions = loginTimeoutOptions(setup);
        qt.odbcIsolation = odbcIsolationOf(paramValue(QStringLiteral("MSSQL TransIsolation")));
    } else if (kind == QLatin1String("INFORMIX")) {
        QString dsn;
        appendOdbc(dsn, "DRIVER", setup.informixOdbcDriver);
        appendOdbc(dsn, "SERVER", paramValue(QStringLiteral("HostName")));
        appendOdbc(dsn, "DATABASE", database);
        appendOdbc(dsn, "UID", qt.userName);
        appendOdbc(dsn, "PWD", qt.password);
        qt.qtDriver = QStringLiteral("QODBC");
        qt.databaseName = dsn;
        qt.connectOptions = loginTimeoutOptions(setup);
        qt.odbcIsolation = odbcIsolationOf(paramValue(QStringLiteral("Informix TransIsolation")));
    } else if (kind == QLatin1String("DEVARTORACLE")) {
        if (QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
            qt.qtDriver = QStringLiteral("QOCI");
            qt.databaseName = database;
        } else {
            QString dsn;
            appendOdbc(dsn, "DRIVER", setup.oracleOdbcDriver);
            appendOdbc(dsn, "DBQ", database);
            appendOdbc(dsn, "UID", qt.userName);
            appendOdbc(dsn, "PWD", qt.password);
            qt.qtDriver = QStringLiteral("QODBC");
            qt.databaseName = dsn;
            qt.connectOptions = loginTimeoutOptions(setup);
            qt.odbcIsolation = odbcIsolationOf(paramValue(QStringLiteral("Oracle TransIsolation")));
        }
    } else if (kind == QLatin1String("SQLITE")) {
        qt.qtDriver = QStringLiteral("QSQLITE");
        qt.databaseName = database;
        if (somenteLeitura)
            qt.connectOptions = QStringLiteral("QSQLITE_OPEN_READONLY");
    } else if (kind == QLatin1String("POSTGRESQL")) {
        // The driver quotes every value it puts into libpq's connection string.
        std::tie(qt.hostName, qt.port) = postgresHostPort(paramValue(QStringLiteral("HostName")));
        qt.qtDriver = QStringLiteral("QPSQL");
        qt.databaseName = database;
        // libpq's own limit on the whole connection, the server's answers included (a port
        // that accepts and never answers); it takes 2 seconds at least.
        qt.connectOptions = QStringLiteral("connect_timeout=%1").arg(std::max(2, setup.loginTimeoutSeconds));
    } else if (m_driverName.isEmpty()) {
        throw Db::DbError(Texto::tr("Conexão sem driver definido: escolha o tipo de banco de dados"));
    } else {
        throw Db::DbError(Texto::tr("Driver de banco de dados desconhecido: %1").arg(m_driverName));
    }

    if (!QSqlDatabase::isDriverAvailable(qt.qtDriver))
        throw Db::DbError(Texto::tr("Driver %1 do Qt não está instalado (necessário para %2)")
                              .arg(qt.qtDriver, m_driverName));
    if (m_qtDriver != qt.qtDriver) {
        release();
        QSqlDatabase::addDatabase(qt.qtDriver, m_qtConnectionName);
        m_qtDriver = qt.qtDriver;
    }

    QSqlDatabase db = QSqlDatabase::database(m_qtConnectionName, false);
    db.close();
    db.setHostName(qt.hostName);
    db.setPort(qt.port);
    db.setDatabaseName(qt.databaseName);
    db.setUserName(qt.userName);
    db.setPassword(qt.password);
    db.setConnectOptions(qt.connectOptions);
    if (!deadline.isForever()) {
        Db::openBounded(db, deadline);
    } else if (!db.open()) {
        const QString reason = db.lastError().text().trimmed();
        throw Db::DbError(reason.isEmpty() ? Texto::tr("Não foi possível abrir a conexão") : reason);
    }
    Db::setDriverName(db, m_driverName);
    if (qt.odbcIsolation != 0) {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "SQLHANDLE") == 0) {
            SQLHANDLE hdbc = *static_cast<const SQLHANDLE*>(handle.constData());
            SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(qt.odbcIsolation), 0);
        }
    }
    if (m_afterConnect)
        m_afterConnect();
}

void TSQLConnection::Close() noexcept
{
    if (m_qtDriver.isEmpty())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_qtConnectionName, false);
    if (db.isValid())
        db.close();
}

bool TSQLConnection::Connected() const
{
    if (m_qtDriver.isEmpty())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_qtConnectionName, false);
    return db.isValid() && db.isOpen();
}

QSqlDatabase TSQLConnection::database() const
{
    if (m_qtDriver.isEmpty())
        return {};
    return QSqlDatabase::database(m_qtConnectionName, false);
}

// --- Builders ------------------------------------------------------------------------------

namespace {
std::unique_ptr<TSQLConnection> newConnection()
{
    auto connection = std::make_unique<TSQLConnection>();
    connection->setLoginPrompt(false);
    connection->setLoadParamsOnConnect(false);
    return connection;
}
}  // namespace

std::unique_ptr<TSQLConnection> ConexaoSQLServer(const QString& host, const QString& database, const QString& user,
                                                 const QString& password)
{
    auto c = newConnection();
    c->setDriverName(QStringLiteral("DevartSQLServer"));
    c->setConnectionName(QStringLiteral("Devart SQL Server"));
    c->setGetDriverFunc(QStringLiteral("getSQLDriverSQLServer"));
    c->setLibraryName(QStringLiteral("dbexpsda40.dll"));
    c->setVendorLib(QStringLiteral("sqloledb.dll"));
    c->Params().clear();
    c->Params() << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1")
                << QStringLiteral("HostName=") + host << QStringLiteral("DataBase=") + database
                << QStringLiteral("User_Name=") + user << QStringLiteral("Password=") + password
                << QStringLiteral("FetchAll=False") << QStringLiteral("ErrorResourceFile=")
                << QStringLiteral("LocaleCode=0000") << QStringLiteral("MSSQL TransIsolation=ReadCommited")
                << QStringLiteral("OS Authentication=False");
    return c;
}

std::unique_ptr<TSQLConnection> ConexaoFirebird(const QString& database, const QString& user, const QString& password)
{
    auto c = newConnection();
    c->setDriverName(QStringLiteral("Firebird"));
    c->setConnectionName(QStringLiteral("FBConnection"));
    c->setGetDriverFunc(QStringLiteral("getSQLDriverINTERBASE"));
    c->setLibraryName(QStringLiteral("dbxfb.dll"));
    c->setVendorLib(QStringLiteral("fbclient.dll"));
    c->Params().clear();
    c->Params() << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1")
                << QStringLiteral("CommitRetain=False") << QStringLiteral("LocaleCode=0000")
                << QStringLiteral("RoleName=RoleName") << QStringLiteral("IsolationLevel=ReadCommited")
                << QStringLiteral("WaitOnLocks=True") << QStringLiteral("SQLDialect=3")
                << QStringLiteral("VendorLib=fbclient.dll") << QStringLiteral("DataBase=") + database
                << QStringLiteral("User_Name=") + user << QStringLiteral("Password=") + password;
    return c;
}

std::unique_ptr<TSQLConnection> ConexaoInformix(const QString& host, const QString& database, const QString& user,
                                                const QString& password)
{
    auto c = newConnection();
    c->setDriverName(QStringLiteral("Informix"));
    c->setGetDriverFunc(QStringLiteral("getSQLDriverINFORMIX"));
    c->setConnectionName(QStringLiteral("InformixConnection"));
    c->setLibraryName(QStringLiteral("dbxinf30.dll"));
    c->setVendorLib(QStringLiteral("isqlt09a.dll"));
    c->Params().clear();
    c->Params() << QStringLiteral("DriverName=Informix") << QStringLiteral("HostName=") + host
                << QStringLiteral("DataBase=") + database << QStringLiteral("User_Name=") + user
                << QStringLiteral("Password=") + password << QStringLiteral("BlobSize=-1")
                << QStringLiteral("ErrorResourceFile=") << QStringLiteral("LocaleCode=0000")
                << QStringLiteral("Informix TransIsolation=DirtyRead") << QStringLiteral("Trim Char=False");
    return c;
}

std::unique_ptr<TSQLConnection> ConexaoOracle(const QString& database, const QString& user, const QString& password)
{
    auto c = newConnection();
    c->setDriverName(QStringLiteral("DevartOracle"));
    c->setConnectionName(QStringLiteral("Devart Oracle"));
    c->setGetDriverFunc(QStringLiteral("getSQLDriverORA"));
    c->setLibraryName(QStringLiteral("dbexpoda40.dll"));
    c->setVendorLib(QStringLiteral("oci.dll"));
    c->Params().clear();
    c->Params() << QStringLiteral("EnableBCD=False") << QStringLiteral("BlobSize=-1")
                << QStringLiteral("Oracle TransIsolation=ReadCommited") << QStringLiteral("DataBase=") + database
                << QStringLiteral("User_Name=") + user << QStringLiteral("Password=") + password
                << QStringLiteral("FetchAll=False");
    return c;
}

std::unique_ptr<TSQLConnection> ConexaoPostgreSQL(const QString& host, const QString& database, const QString& user,
                                                  const QString& password)
{
    auto c = newConnection();
    c->setDriverName(QStringLiteral("PostgreSQL"));
    c->setConnectionName(QStringLiteral("PostgreSQLConnection"));
    c->setGetDriverFunc(QStringLiteral("getSQLDriverPostgreSQL"));
    c->setLibraryName(QStringLiteral("dbexppgsql40.dll"));
    c->setVendorLib(QStringLiteral("libpq.dll"));
    c->Params().clear();
    c->Params() << QStringLiteral("BlobSize=-1") << QStringLiteral("HostName=") + host
                << QStringLiteral("DataBase=") + database << QStringLiteral("User_Name=") + user
                << QStringLiteral("Password=") + password;
    return c;
}

std::unique_ptr<TSQLConnection> ConexaoSQLite(const QString& database)
{
    auto c = newConnection();
    c->setDriverName(QStringLiteral("SQLite"));
    c->setConnectionName(QStringLiteral("SQLiteConnection"));
    c->setGetDriverFunc(QStringLiteral("getSQLDriverSQLite"));
    c->setLibraryName(QStringLiteral("dbxsqlite.dll"));
    c->setVendorLib(QStringLiteral("sqlite3.dll"));
    c->Params().clear();
    c->Params() << QStringLiteral("BlobSize=-1") << QStringLiteral("DataBase=") + database;
    return c;
}

std::unique_ptr<TSQLConnection> ConexaoDoTipo(const QString& tipo, const QString& host, const QString& database,
                                              const QString& user, const QString& password)
{
    const QString kind = MaiusculasAscii(tipo);
    if (kind == QLatin1String("ORACLE"))
        return ConexaoOracle(database, user, password);
    if (kind == QLatin1String("SQL SERVER"))
        return ConexaoSQLServer(host, database, user, password);
    if (kind == QLatin1String("FIREBIRD"))
        return ConexaoFirebird(database, user, password);
    if (kind == QLatin1String("INFORMIX"))
        return ConexaoInformix(host, database, user, password);
    if (kind == QLatin1String("SQLITE"))
        return ConexaoSQLite(database);
    if (kind == QLatin1String("POSTGRESQL"))
        return ConexaoPostgreSQL(host, database, user, password);
    return nullptr;
}

// --- TBD -----------------------------------------------------------------------------------

TBD::TBD()
    : FConexao(std::make_unique<TSQLConnection>())
{
    FConexao->setLoginPrompt(false);
    FConexao->setLoadParamsOnConnect(false);
}

TBD::~TBD()
{
    FConexao.reset();
    FConectado = false;
}

void TBD::setConexao(std::unique_ptr<TSQLConnection> connection)
{
    FConexao = connection ? std::move(connection) : std::make_unique<TSQLConnection>();
}

bool TBD::Abrir() noexcept
{
    bool result = false;
    try {
        if (FConectado)
            Fechar();
        if (auto conexao = ConexaoDoTipo(FTipo, FHost, FDataBase, FUserName, FPasswd))
            FConexao = std::move(conexao);
        FConexao->setAfterConnect([this] { DefineIdioma(); });
        // No server keeps the opening waiting past the login time (Firebird's client alone
        // would wait 180 s for a server that does not answer).
        FConexao->Open(QDeadlineTimer(qint64(std::max(1, driverSetup().loginTimeoutSeconds)) * 1000));
        result = true;
    } catch (const std::exception& error) {
        FMensagemErro = errorMessage(error);
    } catch (...) {
        FMensagemErro = Texto::tr("Erro desconhecido ao abrir a conexão");
    }
    FConectado = result;
    return result;
}

bool TBD::Fechar()
{
    FConexao->Close();
    FConectado = false;
    FConectado = FConexao->Connected();
    return FConectado;
}

void TBD::DefineIdioma()
{
    if (MaiusculasAscii(FTipo) != QLatin1String("SQL SERVER"))
        return;
    Db::SqlDataSet language(FConexao->database());
    language.setCommandText(QStringLiteral("SET LANGUAGE 'Brazilian'"));
    language.execute();
}

}  // namespace Sentinela

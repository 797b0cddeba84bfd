#include "DbAccess.h"

#include "FirebirdNative.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Db::DbAccess)
};

}  // namespace

namespace Sentinela::Db {

namespace {

const char* const kDriverNameProperty = "sentinelaDriverName";

// Qt's drivers keep their last error in a protected member; a using-declaration makes it
// reachable through a pointer to member, without touching the driver's class.
struct DriverErrorAccess : QSqlDriver {
    using QSqlDriver::setLastError;
};

template <typename Handle>
Handle handleOf(const QVariant& v, const char* typeName)
{
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<const Handle*>(v.constData());
}

// Qt's ODBC driver hands out its connection handle as a QVariant of SQLHANDLE, which the
// meta-type system knows as "void*".
SQLHANDLE odbcHandle(const QSqlDriver* driver)
{
    const QVariant v = driver->handle();
    if (SQLHANDLE h = handleOf<SQLHANDLE>(v, "SQLHANDLE"))
        return h;
    return handleOf<SQLHANDLE>(v, "void*");
}

sqlite3* sqliteHandle(const QSqlDriver* driver)
{
    return driver ? handleOf<sqlite3*>(driver->handle(), "sqlite3*") : nullptr;
}

// Qt's PostgreSQL driver hands out its PGconn under the name of the struct behind the typedef.
PGconn* postgresHandle(const QSqlDriver* driver)
{
    if (!driver)
        return nullptr;
    const QVariant v = driver->handle();
    if (PGconn* c = handleOf<PGconn*>(v, "pg_conn*"))
        return c;
    return handleOf<PGconn*>(v, "PGconn*");
}

// --- Statement cache ---------------------------------------------------------------------
//
// Recording prepares the same few statements on every call. On SQLite, where preparing costs
// as much as running a small insert, the prepared queries are kept per thread and connection
// (a connection is used from one thread only) and reused while the statement text repeats.
// An entry is trusted only while its statement still belongs to the connection's current
// sqlite3 handle: closing the connection finalises the statements, and the cache notices.
class StatementCache {
public:
    static constexpr std::size_t kEntriesPerConnection = 32;

    // The cache of the connection, when its driver is one whose statements are cached.
    struct Connection;
    Connection* connectionOf(const QSqlDatabase& db)
    {
        QSqlDriver* driver = db.driver();
        if (m_last && m_last->driverAddress == driver && !m_last->driver.isNull()) {
            // Same connection as the previous statement: only check it was not reopened.
            if (sqliteHandle(driver) == m_last->handle)
                return m_last;
        }
        return find(driver);
    }

    // A prepared query for the text, or null when none is cached (or it is busy, as in the
    // nested call of a failure path).
    QSqlQuery* take(Connection& connection, const QString& text)
    {
        for (auto it = connection.entries.begin(); it != connection.entries.end(); ++it) {
            if (it->text != text)
                continue;
            if (it->busy)
                return nullptr;
            if (!statementAlive(*it->query, connection.handle)) {
                connection.entries.erase(it);
                return nullptr;
            }
            if (it != connection.entries.begin())
                connection.entries.splice(connection.entries.begin(), connection.entries, it);
            it->busy = true;
            return it->query.get();
        }
        return nullptr;
    }

    // Hands a freshly prepared query to the cache; the caller uses it until giveBack.
    QSqlQuery* adopt(Connection& connection, const QString& text, std::unique_ptr<QSqlQuery> query)
    {
        connection.entries.push_front(Entry{text, std::move(query), true});
        QSqlQuery* adopted = connection.entries.front().query.get();
        while (connection.entries.size() > kEntriesPerConnection && !connection.entries.back().busy)
            connection.entries.pop_back();
        return adopted;
    }

    // Forgets the statements of a driver (the busy ones stay until their dataset gives them back).
    void release(const QSqlDriver* driver)
    {
        auto it = m_connections.find(driver);
        if (it == m_connections.end())
            return;
        dropUnbusy(it->second);
        if (m_last == &it->second)
            m_last = nullptr;
        if (it->second.entries.empty())
            m_connections.erase(it);
    }

    static void giveBack(Connection& connection, const QSqlQuery* query)
    {
        for (auto& entry : connection.entries)
            if (entry.query.get() == query) {
                entry.busy = false;
                return;
            }
    }

    struct Entry {
        QString text;
        std::unique_ptr<QSqlQuery> query;
        bool busy = false;
    };
    struct Connection {
        const QSqlDriver* driverAddress = nullptr;
        QPointer<QSqlDriver> driver;
        sqlite3* handle = nullptr;
        std::list<Entry> entries;
    };

private:
    static bool statementAlive(const QSqlQuery& query, sqlite3* handle)
    {
        const QSqlResult* result = query.result();
        if (!result)
            return false;
        sqlite3_stmt* stmt = handleOf<sqlite3_stmt*>(result->handle(), "sqlite3_stmt*");
        return stmt && sqlite3_db_handle(stmt) == handle;
    }

    Connection* find(QSqlDriver* driver)
    {
        m_last = nullptr;
        sqlite3* handle = sqliteHandle(driver);
        if (!handle)
            return nullptr;
        purgeDeadDrivers();
        auto it = m_connections.find(driver);
        if (it != m_connections.end() && it->second.handle != handle) {
            // Closed and opened again: the old statements are finalised.
            dropUnbusy(it->second);
            it->second.handle = handle;
        }
        if (it == m_connections.end())
            it = m_connections.emplace(driver, Connection{driver, QPointer<QSqlDriver>(driver), handle, {}}).first;
        m_last = &it->second;
        return m_last;
    }

    static void dropUnbusy(Connection& connection)
    {
        connection.entries.remove_if([](const Entry& e) { return !e.busy; });
    }

    void purgeDeadDrivers()
    {
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (it->second.driver.isNull()) {
                dropUnbusy(it->second);
                if (it->second.entries.empty()) {
                    it = m_connections.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }

    // Connection records stay where they are in an unordered_map, so m_last stays valid
    // until the map erases it (only in purgeDeadDrivers, which resets m_last first).
    std::unordered_map<const QSqlDriver*, Connection> m_connections;
    Connection* m_last = nullptr;
};

StatementCache& statementCache()
{
    thread_local StatementCache cache;
    return cache;
}

QString odbcDbmsName(const QSqlDriver* driver)
{
    SQLHANDLE hdbc = odbcHandle(driver);
    if (!hdbc)
        return {};
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, sizeof(name), &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

}  // namespace

// --- Transaction state, exactly as each driver knows it --------------------------------------

TransactionState transactionState(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    const QString qtDriver = db.driverName();
    if (qtDriver == QLatin1String("QSQLITE")) {
        if (sqlite3* handle = sqliteHandle(driver))
            return sqlite3_get_autocommit(handle) ? TransactionState::None : TransactionState::Active;
        return TransactionState::Unknown;
    }
    if (qtDriver == QLatin1String("QODBC")) {
        SQLHANDLE hdbc = odbcHandle(driver);
        SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
        if (hdbc && SQL_SUCCEEDED(SQLGetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr)))
            return autocommit == SQL_AUTOCOMMIT_OFF ? TransactionState::Active : TransactionState::None;
        return TransactionState::Unknown;
    }
    if (qtDriver == QLatin1String("QPSQL")) {
        const PGconn* connection = postgresHandle(driver);
        if (!connection)
            return TransactionState::Unknown;
        return PQtransactionStatus(connection) == PQTRANS_IDLE ? TransactionState::None : TransactionState::Active;
    }
    return TransactionState::Unknown;
}

QSqlError takeDriverError(const QSqlDatabase& db)
{
    QSqlDriver* driver = db.driver();
    if (!driver)
        return {};
    const QSqlError kept = driver->lastError();
    void (QSqlDriver::*set)(const QSqlError&) = &DriverErrorAccess::setLastError;
    (driver->*set)(QSqlError());
    return kept;
}

void restoreDriverError(const QSqlDatabase& db, const QSqlError& error)
{
    if (QSqlDriver* driver = db.driver()) {
        void (QSqlDriver::*set)(const QSqlError&) = &DriverErrorAccess::setLastError;
        (driver->*set)(error);
    }
}

QString errorText(const QSqlError& error, const char* fallback)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? Texto::tr(fallback) : text;
}

DbError::DbError(const QString& message, Kind kind) : Error(message), m_kind(kind) {}

bool exactInteger(const QVariant& value, qint64* out)
{
    if (value.isNull()) {
        *out = 0;
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        *out = value.toLongLong();
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        *out = qint64(value.toULongLong());
        return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return false;
        *out = qint64(u);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // [-2^63, 2^63): every double in it converts exactly when it is whole.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::trunc(d))
            return false;
        *out = qint64(d);
        return true;
    }
    default:
        break;
    }
    bool ok = false;
    const qlonglong parsed = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    *out = parsed;
    return true;
}

QString quoted(const QString& text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('\'');
    for (const QChar c : text) {
        result += c;
        if (c == QLatin1Char('\''))
            result += c;
    }
    result += QLatin1Char('\'');
    return result;
}

void setDriverName(const QSqlDatabase& db, const QString& name)
{
    if (QSqlDriver* driver = db.driver())
        driver->setProperty(kDriverNameProperty, name);
}

QString driverName(const QSqlDatabase& db)
{
    const QSqlDriver* driver = db.driver();
    if (!driver)
        return {};
    const QVariant own = driver->property(kDriverNameProperty);
    if (own.isValid())
        return own.toString();
    const QString qtDriver = db.driverName();
    if (qtDriver == QLatin1String("QIBASE"))
        return QStringLiteral("Firebird");
    if (qtDriver == QLatin1String("QSQLITE"))
        return QStringLiteral("SQLite");
    if (qtDriver == QLatin1String("QPSQL"))
        return QStringLiteral("PostgreSQL");
    if (qtDriver == QLatin1String("QOCI"))
        return QStringLiteral("Oracle");
    if (qtDriver == QLatin1String("QODBC")) {
        const QString dbms = odbcDbmsName(driver);
        if (dbms.contains(QLatin1String("informix"), Qt::CaseInsensitive))
            return QStringLiteral("Informix");
        return dbms.isEmpty() ? qtDriver : dbms;
    }
    return qtDriver;
}

void ensureOpen(QSqlDatabase& db)
{
    if (!db.isValid())
        throw DbError(Texto::tr("Conexão inválida: driver de banco de dados não carregado"));
    if (!db.isOpen() && !db.open())
        throw DbError(errorText(db.lastError(),
                                QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível abrir a conexão")));
}

DbError serverSilent(qint64 waitedMs, bool opening)
{
    const QString time = waitedMs >= 1000 ? QStringLiteral("%1 s").arg((waitedMs + 500) / 1000)
                                          : Texto::tr("0,%1 s").arg(std::clamp<qint64>((waitedMs + 99) / 100, 1, 9));
    return DbError(opening ? Texto::tr("O servidor não respondeu em %1 ao abrir a conexão").arg(time)
                           : Texto::tr("O servidor não respondeu em %1; a conexão com ele foi encerrada").arg(time),
                   DbError::Kind::LinkLost);
}

namespace {

// The value of a "key=value" option in a driver's connect options (separated by ';'), or -1.
qint64 connectOption(const QString& options, QLatin1StringView key)
{
    for (const QString& option : options.split(u';', Qt::SkipEmptyParts)) {
        if (option.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 value = option.section(u'=', 1).trimmed().toLongLong(&ok);
        return ok ? value : -1;
    }
    return -1;
}

// Puts a time limit in seconds into the connect options, unless the host's own is shorter.
QString withTimeout(const QString& options, QLatin1StringView key, qint64 seconds)
{
    const qint64 own = connectOption(options, key);
    if (own > 0 && own <= seconds)
        return options;
    QString bounded = options.trimmed();
    if (!bounded.isEmpty() && !bounded.endsWith(u';'))
        bounded += u';';
    return bounded + key + u'=' + QString::number(seconds);  // the last one counts
}

}  // namespace

void openBounded(QSqlDatabase& db, QDeadlineTimer deadline)
{
    if (!db.isValid())
        throw DbError(Texto::tr("Conexão inválida: driver de banco de dados não carregado"));
    if (db.isOpen())
        return;
    const QString driver = db.driverName();
    QElapsedTimer waited;
    waited.start();
    // The drivers count in whole seconds: the time left, rounded up.
    const qint64 seconds = deadline.isForever() ? 0 : std::clamp<qint64>((deadline.remainingTime() + 999) / 1000, 1, 3600);
    const auto failed = [&](bool timedOut) {
        if (timedOut)
            return serverSilent(waited.elapsed(), true);
        return DbError(errorText(db.lastError(),
                                 QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível abrir a conexão")),
                       DbError::Kind::LinkLost);
    };

    if (seconds == 0 || (driver != QLatin1String("QIBASE") && driver != QLatin1String("QPSQL") &&
                         driver != QLatin1String("QODBC"))) {
        if (!db.open())
            throw failed(false);
        return;
    }
    if (driver == QLatin1String("QIBASE")) {
        // Qt's driver takes no connect timeout: the client would wait its ConnectionTimeout
        // (180 s unless its firebird.conf says otherwise) for a silent server.
        if (!Firebird::serverAnswers(db, deadline))
            throw failed(true);
        if (!db.open())
            throw failed(false);
        return;
    }
    // Qt's drivers hand their connect options to the client: libpq's conninfo (where the last
    // of a key counts; its least timeout is 2 s), ODBC's connection attributes.
    const bool postgres = driver == QLatin1String("QPSQL");
    const qint64 limit = postgres ? std::max<qint64>(seconds, 2) : seconds;
    const QString hostOptions = db.connectOptions();
    db.setConnectOptions(withTimeout(hostOptions, postgres ? QLatin1StringView("connect_timeout")
                                                           : QLatin1StringView("SQL_ATTR_LOGIN_TIMEOUT"),
                                     limit));
    const bool opened = db.open();
    db.setConnectOptions(hostOptions);
    if (!opened)
        throw failed(waited.elapsed() >= limit * 1000 - 100);
}

void releaseCachedStatements(const QSqlDatabase& db) noexcept
{
    if (const QSqlDriver* driver = db.driver())
        statementCache().release(driver);
}

bool beginTransactionUnlessActive(QSqlDatabase& db)
{
    ensureOpen(db);
    switch (transactionState(db)) {
    case TransactionState::Active:
        return false;
    case TransactionState::None:
        if (db.driverName() == QLatin1String("QODBC")) {
            // Read committed where the ODBC driver offers it; other drivers keep their default.
            if (SQLHANDLE hdbc = odbcHandle(db.driver()))
                SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION,
                                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_TXN_READ_COMMITTED)), 0);
        }
        if (!db.transaction())
            throw DbError(errorText(db.lastError(),
                                    QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível iniciar a transação")));
        return true;
    case TransactionState::Unknown:
        break;
    }
    // Firebird and the rest: the driver itself refuses a second transaction, without an error
    // text; a refusal with a reason is a real failure. The error the driver kept from an
    // earlier call (a failed connect, say) is no reason: it is put aside for the probe.
    const QSqlError kept = takeDriverError(db);
    if (db.transaction())
        return true;
    const QSqlError error = db.lastError();
    if (error.type() == QSqlError::NoError || error.text().trimmed().isEmpty()) {
        restoreDriverError(db, kept);
        return false;
    }
    throw DbError(errorText(error,
                            QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível iniciar a transação")));
}

void commitTransaction(QSqlDatabase& db)
{
    if (!db.commit())
        throw DbError(errorText(db.lastError(),
                                QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível confirmar a transação")));
}

void rollbackTransaction(QSqlDatabase& db)
{
    if (!db.rollback())
        throw DbError(errorText(db.lastError(),
                                QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível desfazer a transação")));
}

// --- SqlDataSet ----------------------------------------------------------------------------

// The query a dataset runs on: borrowed from the statement cache, or its own.
class SqlDataSet::Lease {
public:
    Lease(QSqlDatabase& db, const QString& text)
    {
        StatementCache& cache = statementCache();
        m_connection = cache.connectionOf(db);
        if (m_connection) {
            m_query = cache.take(*m_connection, text);
            if (!m_query)
                m_query = cache.adopt(*m_connection, text, prepared(db, text));
        } else {
            m_own = prepared(db, text);
            m_query = m_own.get();
        }
    }
    ~Lease()
    {
        m_query->finish();
        if (m_connection)
            StatementCache::giveBack(*m_connection, m_query);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    QSqlQuery& query() { return *m_query; }

private:
    static std::unique_ptr<QSqlQuery> prepared(QSqlDatabase& db, const QString& text)
    {
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!query->prepare(text))
            throw DbError(errorText(query->lastError(),
                                    QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Não foi possível preparar o comando")));
        return query;
    }

    std::unique_ptr<QSqlQuery> m_own;
    QSqlQuery* m_query = nullptr;
    StatementCache::Connection* m_connection = nullptr;
};

SqlDataSet::SqlDataSet(const QSqlDatabase& db) : m_db(db) {}

SqlDataSet::~SqlDataSet() = default;

void SqlDataSet::setCommandText(const QString& sql)
{
    close();
    m_lease.reset();
    m_commandText = sql;
}

// The statement is prepared when it is first needed: on the first parameter or when it runs.
QSqlQuery& SqlDataSet::prepared()
{
    if (!m_lease) {
        ensureOpen(m_db);
        m_lease = std::make_unique<Lease>(m_db, m_commandText);
    }
    return m_lease->query();
}

void SqlDataSet::bind(const QString& name, const QVariant& value, QSql::ParamType type)
{
    QString placeholder;
    placeholder.reserve(name.size() + 1);
    placeholder += QLatin1Char(':');
    placeholder += name;
    prepared().bindValue(placeholder, value, type);
}

namespace {

// A date-time as the wall clock it shows, "yyyy-MM-dd HH:mm:ss.zzz", or a null text when it has
// no date and time. A local time that a daylight saving change skipped is invalid, yet keeps
// the date and time it was given: those are what the log holds.
QVariant wallClockText(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    if (!date.isValid() || !time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QVariant(date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                    time.toString(QStringLiteral("HH:mm:ss.zzz")));
}

}  // namespace

void SqlDataSet::setParamDateTime(const QString& name, const QDateTime& value)
{
    // Qt's PostgreSQL driver sends a QDateTime as UTC, which a timestamp column takes in the
    // server's time zone; the log's columns hold the hosts' wall clock, so the wall clock goes
    // as text, and the server reads it as the column's type.
    if (m_db.driverName() == QLatin1String("QPSQL")) {
        bind(name, wallClockText(value), QSql::In);
        return;
    }
    bind(name, QVariant(value), QSql::In);
}

void SqlDataSet::setParamInteger(const QString& name, qint64 value)
{
    bind(name, QVariant(value), QSql::In);
}

void SqlDataSet::setParamText(const QString& name, const QString& value)
{
    // A null QString would be bound as NULL; the text parameter of an empty text is ''.
    bind(name, QVariant(value.isNull() ? QStringLiteral("") : value), QSql::In);
}

void SqlDataSet::setParamBlob(const QString& name, const QByteArray& value)
{
    bind(name, QVariant(value.isNull() ? QByteArray("") : value), QSql::In | QSql::Binary);
}

void SqlDataSet::run(bool returnsRows)
{
    close();
    m_rowsAffected = -1;
    ensureOpen(m_db);
    QSqlQuery& q = prepared();
    if (!q.exec()) {
        const QString message = errorText(q.lastError(),
                                          QT_TRANSLATE_NOOP("Sentinela::Db::DbAccess", "Falha ao executar o comando"));
        q.finish();
        throw DbError(message);
    }
    if (returnsRows) {
        m_active = true;
        m_record = q.record();
        m_eof = !q.next();
        m_empty = m_eof;
    } else {
        m_rowsAffected = q.numRowsAffected();
        q.finish();
    }
}

void SqlDataSet::execute()
{
    run(false);
}

void SqlDataSet::open()
{
    run(true);
}

void SqlDataSet::close()
{
    if (m_active && m_lease)
        m_lease->query().finish();
    m_active = false;
    m_empty = true;
    m_eof = true;
}

void SqlDataSet::next()
{
    if (!m_active || m_eof)
        return;
    m_eof = !m_lease->query().next();
}

void SqlDataSet::readRows(const RowSink& sink)
{
    if (!m_active || m_eof)
        return;
    QSqlQuery& q = m_lease->query();
    const int count = m_record.count();
    std::vector<QVariant> values(size_t(std::max(count, 1)));
    const auto fromDriver = [&] {
        for (int c = 0; c < count; ++c)
            values[size_t(c)] = q.value(c);
        return sink(values.data(), count);
    };

    // The current row comes from the driver as it stands.
    if (!fromDriver())
        return next();

    // SQLite: Qt's driver has stepped its statement to the row just read; the rest are read
    // from the statement directly, with the driver's own conversions, and the driver resets
    // the statement when the dataset is closed.
    const QSqlResult* result = q.result();
    sqlite3_stmt* stmt = result ? handleOf<sqlite3_stmt*>(result->handle(), "sqlite3_stmt*") : nullptr;
    if (!stmt || sqlite3_column_count(stmt) != count) {
        for (next(); !m_eof; next())
            if (!fromDriver())
                return next();
        return;
    }
    // A text equal to the one the same column held on the row before (a run's columns repeat on
    // each of its occurrences) is handed over as the same value, sharing its characters: no
    // string is built, and none is freed later.
    std::vector<std::string> previousText(size_t(std::max(count, 1)));
    std::vector<bool> previousIsText(size_t(std::max(count, 1)), false);
    for (int c = 0; c < count; ++c)
        if (values[size_t(c)].typeId() == QMetaType::QString && !values[size_t(c)].isNull()) {
            previousText[size_t(c)] = values[size_t(c)].toString().toStdString();
            previousIsText[size_t(c)] = true;
        }
    for (;;) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
        for (int c = 0; c < count; ++c) {
            QVariant& value = values[size_t(c)];
            const int type = sqlite3_column_type(stmt, c);
            if (type == SQLITE_TEXT) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                const int bytes = sqlite3_column_bytes(stmt, c);
                std::string& previous = previousText[size_t(c)];
                if (previousIsText[size_t(c)] && previous.size() == size_t(bytes) &&
                    std::memcmp(previous.data(), text, size_t(bytes)) == 0)
                    continue;
                previous.assign(text, size_t(bytes));
                previousIsText[size_t(c)] = true;
                value = QVariant(QString::fromUtf8(text, bytes));
                continue;
            }
            previousIsText[size_t(c)] = false;
            switch (type) {
            case SQLITE_INTEGER:
                value = QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                value = QVariant(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_NULL:
                value = QVariant(QMetaType::fromType<QString>());
                break;
            case SQLITE_BLOB:
                value = QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                            sqlite3_column_bytes(stmt, c)));
                break;
            default:
                value = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                   sqlite3_column_bytes(stmt, c)));
                break;
            }
        }
        if (!sink(values.data(), count)) {
            // The driver still believes it stands on its first row: the dataset ends here.
            m_eof = true;
            return;
        }
    }
    m_eof = true;
}

bool SqlDataSet::readRawRows(const RawRowSink& sink)
{
    if (!m_active || m_eof)
        return !m_eof;
    QSqlQuery& q = m_lease->query();
    const QSqlResult* result = q.result();
    sqlite3_stmt* stmt = result ? handleOf<sqlite3_stmt*>(result->handle(), "sqlite3_stmt*") : nullptr;
    const int count = m_record.count();
    if (!stmt || sqlite3_column_count(stmt) != count)
        return false;
    // Qt's driver has stepped its statement to the first row (the one the dataset stands on): it
    // is read from the statement like the rest.
    std::vector<RawCell> cells(size_t(std::max(count, 1)));
    for (bool first = true;; first = false) {
        if (!first) {
            const int step = sqlite3_step(stmt);
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
        }
        for (int c = 0; c < count; ++c) {
            RawCell& cell = cells[size_t(c)];
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                cell.kind = RawCell::Kind::Integer;
                cell.integer = sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                cell.kind = RawCell::Kind::Real;
                cell.real = sqlite3_column_double(stmt, c);
                break;
            case SQLITE_NULL:
                cell.kind = RawCell::Kind::Null;
                break;
            case SQLITE_BLOB:
                cell.kind = RawCell::Kind::Blob;
                cell.data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                cell.size = sqlite3_column_bytes(stmt, c);
                break;
            default:
                cell.kind = RawCell::Kind::Text;
                cell.data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                cell.size = sqlite3_column_bytes(stmt, c);
                break;
            }
        }
        if (!sink(cells.data(), count))
            break;
    }
    m_eof = true;
    return true;
}

QSqlQuery& SqlDataSet::query()
{
    if (!m_lease)
        throw DbError(Texto::tr("O comando não foi executado"));
    return m_lease->query();
}

int SqlDataSet::fieldIndex(const QString& name) const
{
    if (!m_active)
        return -1;
    return m_record.indexOf(name);
}

bool SqlDataSet::hasField(const QString& name) const
{
    return fieldIndex(name) >= 0;
}

QVariant SqlDataSet::fieldValue(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(Texto::tr("Campo '%1' não encontrado").arg(name));
    if (m_eof)
        return {};
    return m_lease->query().value(index);
}

bool SqlDataSet::isNull(const QString& name) const
{
    return fieldValue(name).isNull();
}

qint64 SqlDataSet::fieldAsInt64(const QString& name) const
{
    const QVariant v = fieldValue(name);
    qint64 value = 0;
    if (!exactInteger(v, &value))
        throw DbError(Texto::tr("'%1' não é um valor inteiro válido no campo %2").arg(v.toString(), name));
    return value;
}

int SqlDataSet::fieldAsInteger(const QString& name) const
{
    const qint64 value = fieldAsInt64(name);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw DbError(Texto::tr("O valor %1 do campo %2 não cabe num inteiro de 32 bits").arg(value).arg(name));
    return int(value);
}

QString SqlDataSet::fieldAsText(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (v.isNull())
        return QStringLiteral("");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QDateTime SqlDataSet::fieldAsDateTime(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return v.toDateTime();
}

QList<FieldDef> SqlDataSet::fields() const
{
    QList<FieldDef> result;
    if (!m_active)
        return result;
    for (int i = 0; i < m_record.count(); ++i) {
        const QSqlField field = m_record.field(i);
        result.append({field.name(), QMetaType::Type(field.metaType().id()), field.length()});
    }
    return result;
}

std::vector<bool> SqlDataSet::fixedWidthTextFields() const
{
    // The drivers report the database's own type code of a column.
    const QString driver = m_db.driverName();
    const auto fixed = [&driver](int type) {
        if (driver == QLatin1String("QIBASE"))
            return (type & ~1) == 452;  // SQL_TEXT, the nullable bit aside
        if (driver == QLatin1String("QPSQL"))
            return type == 1042;  // bpchar
        if (driver == QLatin1String("QODBC"))
            return type == SQL_CHAR || type == SQL_WCHAR;
        if (driver == QLatin1String("QOCI"))
            return type == 96;  // SQLT_AFC
        return false;  // SQLite keeps texts as they were written
    };
    std::vector<bool> result;
    if (!m_active)
        return result;
    result.reserve(std::size_t(m_record.count()));
    for (int i = 0; i < m_record.count(); ++i) {
        const QSqlField field = m_record.field(i);
        result.push_back(field.metaType().id() == QMetaType::QString && fixed(field.typeID()));
    }
    return result;
}

QVariant withoutPadding(QVariant value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return end == text.size() ? value : QVariant(text.left(end));
}

}  // namespace Sentinela::Db

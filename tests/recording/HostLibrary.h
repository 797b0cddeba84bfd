#pragma once
// What the test programs that behave like host programs share: the library loaded with dlopen
// and its exports resolved by name, the host's texts, and a log database of each kind.

#include "sentinela.h"

#include "HostLibraryLoader.h"
#include "TestDatabases.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace HostTest {

// The exports, resolved by name as a host resolves them.
struct Library {
    Sentinela::Test::HostLibraryLoader loader;
    void* handle = nullptr;
    decltype(&::IncluiProcesso) IncluiProcesso = nullptr;
    decltype(&::GravaXMLLog) GravaXMLLog = nullptr;
    decltype(&::EncerraProcesso) EncerraProcesso = nullptr;
    decltype(&::GravaExcecaoLog) GravaExcecaoLog = nullptr;
    decltype(&::GravaSQLLog) GravaSQLLog = nullptr;
    decltype(&::GravaOcorrenciaLog) GravaOcorrenciaLog = nullptr;
    decltype(&::SentinelaUltimoErro) SentinelaUltimoErro = nullptr;
    decltype(&::SentinelaAlocaTextoLongo) SentinelaAlocaTextoLongo = nullptr;
    decltype(&::SentinelaLiberaTextoLongo) SentinelaLiberaTextoLongo = nullptr;
    decltype(&::SentinelaLiberaConexao) SentinelaLiberaConexao = nullptr;
    decltype(&::SentinelaDiarioLocal) SentinelaDiarioLocal = nullptr;

    bool load()
    {
        if (!loader.open(SENTINELA_LIBRARY_PATH))
            return false;
        handle = loader.handle();
        const auto resolve = [this](auto& fn, const char* name) { return loader.resolve(fn, name); };
        return resolve(IncluiProcesso, "IncluiProcesso") && resolve(GravaXMLLog, "GravaXMLLog") &&
               resolve(EncerraProcesso, "EncerraProcesso") && resolve(GravaExcecaoLog, "GravaExcecaoLog") &&
               resolve(GravaSQLLog, "GravaSQLLog") && resolve(GravaOcorrenciaLog, "GravaOcorrenciaLog") &&
               resolve(SentinelaUltimoErro, "SentinelaUltimoErro") &&
               resolve(SentinelaAlocaTextoLongo, "SentinelaAlocaTextoLongo") &&
               resolve(SentinelaLiberaTextoLongo, "SentinelaLiberaTextoLongo") &&
               resolve(SentinelaDiarioLocal, "SentinelaDiarioLocal") &&
               (resolve(SentinelaLiberaConexao, "SentinelaLiberaConexao") || true);  // checked where used
    }
    QString lastError() const { return QString::fromUtf16(SentinelaUltimoErro()); }
};

inline Library& lib()
{
    static Library library;
    return library;
}

// A host's UTF-16 text that lives for the statement.
using Text = Sentinela::Test::HostText;

// A length-prefixed wide text made by the library, freed by it.
struct LongText {
    char16_t* value;
    explicit LongText(const QString& s)
        : value(lib().SentinelaAlocaTextoLongo(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size())))
    {
    }
    ~LongText() { lib().SentinelaLiberaTextoLongo(value); }
    LongText(const LongText&) = delete;
    LongText& operator=(const LongText&) = delete;
};

inline SentinelaConexao* handleOf(QSqlDatabase& db)
{
    return reinterpret_cast<SentinelaConexao*>(&db);
}

inline QVariant scalar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}

inline QString traceFileToday()
{
    return QCoreApplication::applicationDirPath() + u"/ONDServer_"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) +
           u"_1.log"_qs;
}

inline QStringList traceLines()
{
    QFile f(traceFileToday());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_qs);
    lines.removeAll(QString());
    return lines;
}

// A new log database of a kind ("sqlite" in WAL mode under folder, "firebird", "postgresql")
// with the log tables; returns what a host passes to open it (a file path or a database name).
inline QString createLog(const QString& kind, const QString& folder, const QString& name,
                         Sentinela::Test::LogKeys keys = Sentinela::Test::LogKeys::Shipped)
{
    using namespace Sentinela;
    const QString unique = name + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString admin = u"create-"_qs + unique;
    QString database;
    {
        QSqlDatabase db;
        LogDatabaseKind logKind = LogDatabaseKind::SQLite;
        if (kind == u"firebird"_qs) {
            database = Test::FirebirdServer::createDatabase(unique + u".fdb"_qs);
            db = Test::FirebirdServer::open(database, admin);
            logKind = LogDatabaseKind::Firebird;
        } else if (kind == u"postgresql"_qs) {
            database = Test::PostgresServer::createDatabase(unique.toLower());
            db = Test::PostgresServer::open(database, admin);
            logKind = LogDatabaseKind::PostgreSQL;
        } else {
            database = folder + u'/' + unique + u".db"_qs;
            db = Test::openSqlite(database, admin, false);
            QSqlQuery(db).exec(u"pragma journal_mode=WAL"_qs);
        }
        if (!db.isOpen() || !Test::createLogTables(db, logKind, keys))
            database.clear();
        db.close();
    }
    Test::dropConnection(admin);
    return database;
}

// Opens a log database that createLog made, under a connection name.
inline QSqlDatabase openLog(const QString& kind, const QString& database, const QString& connectionName)
{
    using namespace Sentinela;
    if (kind == u"firebird"_qs)
        return Test::FirebirdServer::open(database, connectionName);
    if (kind == u"postgresql"_qs)
        return Test::PostgresServer::open(database, connectionName);
    return Test::openSqlite(database, connectionName, false);
}

}  // namespace HostTest

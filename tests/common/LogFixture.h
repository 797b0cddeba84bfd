#pragma once
// Log databases for the search tests: an SQLite file and databases on the Firebird and
// PostgreSQL test servers, with helpers that write runs, occurrences, statement pieces and payloads directly
// (so that start times and kinds are exactly what a case needs).

#include "TestDatabases.h"

#include <QDateTime>
#include <QFile>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace SearchTest {

inline const QDate kDia(2024, 3, 5);

inline QDateTime as(int h, int m, int s = 0)
{
    return QDateTime(kDia, QTime(h, m, s));
}

// The wall clock of a date-time, as the search reads the log's values.
inline QString relogio(const QVariant& valor)
{
    return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
inline QString relogio(int h, int m, int s = 0)
{
    return as(h, m, s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

struct LogDb {
    QString connection;
    bool firebird = false;
    bool postgresql = false;

    QSqlDatabase db() const { return QSqlDatabase::database(connection); }

    bool exec(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q(db());
        if (!q.prepare(sql)) {
            qWarning() << q.lastError().text();
            return false;
        }
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        return true;
    }

    void clear() const
    {
        for (const char* table : {"ITC_LOG_OCORRENCIA", "ITC_LOG_PROCESSO", "ITC_LOG_SQL", "ITC_LOG_XML"})
            QVERIFY(exec(QStringLiteral("delete from %1").arg(QLatin1String(table))));
    }

    void run(int processo, const QString& modulo, const QString& descricao, const QDateTime& inicio,
             const QString& status = QStringLiteral("C"), const QString& configuracao = QStringLiteral("Padrão")) const
    {
        const QVariant fim = status == QLatin1String("A") ? QVariant(QMetaType(QMetaType::QDateTime))
                                                          : QVariant(inicio.addSecs(60));
        QVERIFY(exec(QStringLiteral("insert into ITC_LOG_PROCESSO values (?, ?, ?, ?, ?, ?, ?)"),
                     {processo, modulo, configuracao, descricao, inicio, fim, status}));
    }

    void occurrence(int processo, int sequencia, const QString& tipo, const QString& descricao,
                    const QString& detalhado = QStringLiteral("N"), const QString& es = QStringLiteral("S"),
                    const QDateTime& execucao = {}) const
    {
        QVERIFY(exec(QStringLiteral("insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                    "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, ?, ?, ?)"),
                     {processo, sequencia, execucao.isValid() ? execucao : as(10, 0, sequencia), descricao, tipo, es,
                      detalhado}));
    }

    // A run whose start (and end) is a text as another program may have left it: SQLite keeps
    // the text as it is, the servers convert it to a timestamp.
    void runWithTimeText(int processo, const QString& modulo, const QString& inicio) const
    {
        QVERIFY(exec(QStringLiteral("insert into ITC_LOG_PROCESSO values (?, ?, 'Padrão', 'Horário de verão', ?, ?, 'C')"),
                     {processo, modulo, inicio, inicio}));
    }
    void occurrenceWithTimeText(int processo, int sequencia, const QString& execucao, const QString& descricao) const
    {
        QVERIFY(exec(QStringLiteral("insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                    "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, 'N', 'S', 'N')"),
                     {processo, sequencia, execucao, descricao}));
    }

    void sqlPiece(int processo, int sequencia, int contador, const QString& texto) const
    {
        QVERIFY(exec(QStringLiteral("insert into ITC_LOG_SQL values (?, ?, ?, ?, ?, ?)"),
                     {processo, sequencia, contador, as(10, 0), QStringLiteral("SQL"), texto}));
    }

    void xml(int processo, int sequencia, const QString& texto) const
    {
        QVERIFY(exec(QStringLiteral("insert into ITC_LOG_XML values (?, ?, ?, ?, ?)"),
                     {processo, sequencia, as(10, 0), QStringLiteral("XML"), texto.toLocal8Bit()}));
    }
};

// The process's time zone for the lifetime of the object (Qt and the C library read TZ on
// every local-time conversion).
class TimeZone {
public:
    explicit TimeZone(const QByteArray& zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
    }
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;
    static bool installed(const char* zone) { return QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone)); }

private:
    bool m_had;
    QByteArray m_before;
};

// The three log databases of a test program: the SQLite file always, the servers' databases
// when the test script started the servers.
struct Backends {
    LogDb sqlite;
    LogDb firebird;
    LogDb postgresql;

    void open(const QString& sqliteFile, const QString& prefix)
    {
        using namespace Sentinela::Test;
        QVERIFY(openSqlite(sqliteFile, prefix + QStringLiteral("_sqlite")).isOpen());
        sqlite.connection = prefix + QStringLiteral("_sqlite");
        if (FirebirdServer::available()) {
            QVERIFY(FirebirdServer::freshLog(prefix + QStringLiteral(".fdb"), prefix + QStringLiteral("_fb")).isOpen());
            firebird.connection = prefix + QStringLiteral("_fb");
            firebird.firebird = true;
        }
        if (PostgresServer::available()) {
            QVERIFY(PostgresServer::freshLog(prefix, prefix + QStringLiteral("_pg")).isOpen());
            postgresql.connection = prefix + QStringLiteral("_pg");
            postgresql.postgresql = true;
        }
    }
    void close()
    {
        for (const LogDb* b : {&sqlite, &firebird, &postgresql})
            if (!b->connection.isEmpty())
                Sentinela::Test::dropConnection(b->connection);
    }
    // The database of a kind ("sqlite", "firebird", "postgresql"), or null when it is missing.
    const LogDb* get(const QString& kind) const
    {
        const LogDb& b = kind == QLatin1String("firebird") ? firebird : kind == QLatin1String("postgresql") ? postgresql : sqlite;
        return b.connection.isEmpty() ? nullptr : &b;
    }
    static QStringList kinds() { return {QStringLiteral("sqlite"), QStringLiteral("firebird"), QStringLiteral("postgresql")}; }
    static void addColumn()
    {
        QTest::addColumn<QString>("backend");
        for (const QString& kind : kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
};

// The texts of a list's items, in order.
inline QStringList itens(const QListWidget* lista)
{
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

}  // namespace SearchTest

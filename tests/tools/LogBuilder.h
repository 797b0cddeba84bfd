#pragma once
// Logs for the command line's tests, on each kind: a fresh database with the log tables (an
// SQLite file, a Firebird database on the test server, a PostgreSQL database on the test
// server) and helpers that write runs and their rows directly, so that start times, ends and
// kinds are exactly what a case needs.

#include "SentinelaProcess.h"
#include "TestDatabases.h"

#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace ToolsTest {

class LogBuilder {
public:
    // A fresh log of the kind ("sqlite", "firebird", "postgresql"); SQLite files go in folder.
    LogBuilder(const QString& kind, const QString& stem, const QString& folder)
        : m_kind(kind), m_connection(stem + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8))
    {
        using namespace Sentinela::Test;
        if (kind == QLatin1String("firebird")) {
            m_database = FirebirdServer::createDatabase(m_connection + QStringLiteral(".fdb"));
            QSqlDatabase db = FirebirdServer::open(m_database, m_connection);
            m_ok = db.isOpen() && createLogTables(db, Sentinela::LogDatabaseKind::Firebird);
        } else if (kind == QLatin1String("postgresql")) {
            QString name = m_connection.toLower();
            name.replace(QLatin1Char('-'), QLatin1Char('_'));
            m_database = PostgresServer::createDatabase(name);
            QSqlDatabase db = PostgresServer::open(m_database, m_connection);
            m_ok = db.isOpen() && createLogTables(db, Sentinela::LogDatabaseKind::PostgreSQL);
        } else {
            m_database = QDir(folder).filePath(m_connection + QStringLiteral(".db"));
            QSqlDatabase db = openSqlite(m_database, m_connection, true);
            m_ok = db.isOpen();
        }
    }
    ~LogBuilder() { Sentinela::Test::dropConnection(m_connection); }
    LogBuilder(const LogBuilder&) = delete;
    LogBuilder& operator=(const LogBuilder&) = delete;

    bool ok() const { return m_ok; }
    const QString& kind() const { return m_kind; }
    const QString& database() const { return m_database; }
    QString name() const { return logName(m_kind, m_database); }  // as the command line names it
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }
    const QString& connectionName() const { return m_connection; }
    // A second connection of its own to the same database (for another transaction).
    QSqlDatabase openAnother(const QString& connectionName) const
    {
        using namespace Sentinela::Test;
        if (m_kind == QLatin1String("firebird"))
            return FirebirdServer::open(m_database, connectionName);
        if (m_kind == QLatin1String("postgresql"))
            return PostgresServer::open(m_database, connectionName);
        return openSqlite(m_database, connectionName, false);
    }

    // The keys hosts' tables may carry: unique run numbers and unique sequences within a run,
    // in place of the plain indexes on the same columns.
    // Where the tables' own DDL already has them, the plain indexes are gone and the keys there.
    bool useUniqueKeys() const
    {
        for (const char* plain : {"IX_LOG_PROCESSO_PROCESSO", "IX_LOG_OCORRENCIA_SEQ"}) {
            QSqlQuery q(db());
            q.exec(QStringLiteral("drop index %1").arg(QLatin1String(plain)));
        }
        QSqlQuery q(db());
        const bool runs = q.exec(QStringLiteral("create unique index UQ_LOG_PROCESSO on ITC_LOG_PROCESSO (PROCESSO)"));
        const bool sequences =
            q.exec(QStringLiteral("create unique index UQ_LOG_OCORRENCIA on ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA)"));
        if (!runs || !sequences)
            qInfo() << "unique keys: the tables' DDL may have them already:" << q.lastError().text();
        return true;
    }

    bool exec(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q(db());
        if (values.isEmpty()) {  // PostgreSQL prepares no DDL
            if (!q.exec(sql))
                qWarning() << sql << q.lastError().text();
            return q.lastError().type() == QSqlError::NoError;
        }
        if (!q.prepare(sql)) {
            qWarning() << sql << q.lastError().text();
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

    // Many rows of one statement in one transaction (columns as lists of values).
    bool execBatch(const QString& sql, const QList<QVariantList>& columns) const
    {
        QSqlDatabase d = db();
        if (!d.transaction())
            return false;
        QSqlQuery q(d);
        if (!q.prepare(sql))
            return false;
        for (const QVariantList& column : columns)
            q.addBindValue(column);
        if (!q.execBatch()) {
            qWarning() << sql << q.lastError().text();
            d.rollback();
            return false;
        }
        return d.commit();
    }

    qint64 count(const QString& sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next()) {
            qWarning() << sql << q.lastError().text();
            return -1;
        }
        return q.value(0).toLongLong();
    }

    // Numbers of a one-column query, in its order.
    QList<qint64> numbers(const QString& sql) const
    {
        QList<qint64> result;
        QSqlQuery q(db());
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        while (q.next())
            result << q.value(0).toLongLong();
        return result;
    }

    // A run; open (FIM null) when status is "A" unless an end is given.
    bool run(qint64 processo, const QDateTime& inicio, const QString& status = QStringLiteral("C"),
             const QString& modulo = QStringLiteral("CENTRAL.EXE"), const QString& descricao = QStringLiteral("Importação"),
             const QString& configuracao = QStringLiteral("Padrão"), const QDateTime& fim = {}) const
    {
        QVariant end = fim.isValid() ? QVariant(fim)
                       : status == QLatin1String("A") ? QVariant(QMetaType(QMetaType::QDateTime))
                                                       : QVariant(inicio.addSecs(90));
        return exec(QStringLiteral("insert into ITC_LOG_PROCESSO values (?, ?, ?, ?, ?, ?, ?)"),
                    {processo, modulo, configuracao, descricao, inicio, end, status});
    }

    bool occurrence(qint64 processo, int sequencia, const QDateTime& execucao, const QString& tipo = QStringLiteral("N"),
                    const QString& descricao = QString(), const QString& detalhado = QStringLiteral("N")) const
    {
        return exec(QStringLiteral("insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                   "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, ?, ?, ?)"),
                    {processo, sequencia, execucao,
                     descricao.isNull() ? QStringLiteral("ocorrência %1.%2").arg(processo).arg(sequencia) : descricao,
                     tipo, QStringLiteral("S"), detalhado});
    }

    // Occurrences first..last of a run in one transaction, a second apart from start.
    bool occurrences(qint64 processo, int first, int last, const QDateTime& start) const
    {
        QVariantList runs, sequences, times, texts, kinds, directions, details;
        for (int s = first; s <= last; ++s) {
            runs << processo;
            sequences << s;
            times << start.addSecs(s - first);
            texts << QStringLiteral("ocorrência %1.%2").arg(processo).arg(s);
            kinds << QStringLiteral("N");
            directions << QStringLiteral("S");
            details << QStringLiteral("N");
        }
        return execBatch(QStringLiteral("insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, "
                                        "TIPO, ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, ?, ?, ?)"),
                         {runs, sequences, times, texts, kinds, directions, details});
    }

    bool sqlPiece(qint64 processo, int sequencia, int contador, const QString& texto) const
    {
        return exec(QStringLiteral("insert into ITC_LOG_SQL values (?, ?, ?, ?, ?, ?)"),
                    {processo, sequencia, contador, QDateTime::currentDateTime(), QStringLiteral("SQL"), texto});
    }

    bool xml(qint64 processo, int sequencia, const QString& texto) const
    {
        return exec(QStringLiteral("insert into ITC_LOG_XML values (?, ?, ?, ?, ?)"),
                    {processo, sequencia, QDateTime::currentDateTime(), QStringLiteral("XML"), texto.toUtf8()});
    }

private:
    QString m_kind;
    QString m_connection;
    QString m_database;
    bool m_ok = false;
};

}  // namespace ToolsTest

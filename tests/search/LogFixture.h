#pragma once
// Log databases for the search tests: an SQLite file and a Firebird database on the test
// server, with helpers that write runs, occurrences, statement pieces and payloads directly
// (so that start times and kinds are exactly what a case needs).

#include "TestDatabases.h"

#include <QDateTime>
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

struct LogDb {
    QString connection;
    bool firebird = false;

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

// The texts of a list's items, in order.
inline QStringList itens(const QListWidget* lista)
{
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

}  // namespace SearchTest

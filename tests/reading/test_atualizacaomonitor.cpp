// The monitor's refresh by what is new, on real logs: every statement of a tick reads through an
// index (SQLite's query plan; PostgreSQL's plan with sequential scans priced out, so that a
// statement no index serves still shows one).

#include "AtualizacaoMonitor.h"
#include "LogFixture.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;
using namespace SearchTest;

class TestAtualizacaoMonitor : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Backends m_logs;

    // A window of a few runs, one still running.
    static void history(const LogDb& log)
    {
        log.clear();
        for (int p = 1; p <= 6; ++p) {
            log.run(p, QStringLiteral("Financeiro"), QStringLiteral("Baixa"), as(9, p), p == 6 ? QStringLiteral("A") : QStringLiteral("C"));
            for (int s = 1; s <= 3; ++s)
                log.occurrence(p, s, QStringLiteral("N"), QStringLiteral("linha"), QStringLiteral("N"), QStringLiteral("S"),
                               as(9, p, s));
        }
    }

    // The statement with its parameters written as literals, for EXPLAIN.
    static QString literal(QString statement)
    {
        statement.replace(QStringLiteral(":dataini"), QStringLiteral("'2024-03-05 09:00:00'"));
        statement.replace(QStringLiteral(":datafim"), QStringLiteral("'2024-03-05 10:00:00'"));
        statement.replace(QStringLiteral(":ultimo"), QStringLiteral("6"));
        return statement;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_logs.open(m_dir.filePath(QStringLiteral("monitor.db")), QStringLiteral("atualizacao"));
    }
    void cleanupTestCase() { m_logs.close(); }

    void tickReadsThroughIndexes_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("form");
        for (const char* kind : {"sqlite", "postgresql"})
            for (const char* form : {"C", "R"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(kind), QLatin1String(form))))
                    << QString::fromLatin1(kind) << QString::fromLatin1(form);
    }
    void tickReadsThroughIndexes()
    {
        QFETCH(QString, backend);
        QFETCH(QString, form);
        const LogDb* log = m_logs.get(backend);
        if (!log)
            QSKIP("server not available");
        history(*log);
        TParConsulta par;
        par.TipoLog = form;
        par.Minutos = 60;
        par.Detalhado = true;
        AtualizacaoMonitor atualizacao(log->db(), false);
        atualizacao.atualiza(par, as(10, 0));
        log->occurrence(6, 4, QStringLiteral("N"), QStringLiteral("nova"), QStringLiteral("N"), QStringLiteral("S"), as(9, 59));
        log->run(7, QStringLiteral("Financeiro"), QStringLiteral("Baixa"), as(9, 59));
        log->occurrence(7, 1, QStringLiteral("N"), QStringLiteral("nova"), QStringLiteral("N"), QStringLiteral("S"), as(9, 59));
        const MudancasMonitor mudancas = atualizacao.atualiza(par, as(10, 0));
        QVERIFY(!mudancas.completa);
        QCOMPARE(mudancas.novas.size(), form == QLatin1String("C") ? 3 : 1);
        const QStringList statements = atualizacao.comandos();
        QVERIFY(statements.size() >= 2);
        for (const QString& statement : statements) {
            QSqlQuery plan(log->db());
            QStringList steps;
            if (backend == QLatin1String("sqlite")) {
                QVERIFY2(plan.exec(QStringLiteral("explain query plan ") + literal(statement)), qPrintable(plan.lastError().text()));
                while (plan.next())
                    steps << plan.value(3).toString();
                for (const QString& step : steps)
                    QVERIFY2(!step.startsWith(QLatin1String("SCAN")), qPrintable(step + QStringLiteral(" — ") + statement));
            } else {
                QVERIFY(plan.exec(QStringLiteral("set enable_seqscan = off")));
                QVERIFY2(plan.exec(QStringLiteral("explain ") + literal(statement)), qPrintable(plan.lastError().text()));
                while (plan.next())
                    steps << plan.value(0).toString();
                QSqlQuery(log->db()).exec(QStringLiteral("reset enable_seqscan"));
                QVERIFY2(!steps.join(QLatin1Char('\n')).contains(QLatin1String("Seq Scan")),
                         qPrintable(steps.join(QLatin1Char('\n')) + QStringLiteral("\n— ") + statement));
            }
            QVERIFY2(!steps.isEmpty(), qPrintable(statement));
        }
    }
};

QTEST_GUILESS_MAIN(TestAtualizacaoMonitor)
#include "test_atualizacaomonitor.moc"

// The monitor's refresh by what is new, on real logs: every statement of a tick reads through an
// index (SQLite's query plan; Firebird's plan, where NATURAL is a table read whole; PostgreSQL's
// plan with sequential scans priced out, so that a statement no index serves still shows one).

#include "AtualizacaoMonitor.h"
#include "LogFixture.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <ibase.h>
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
        statement.replace(QStringLiteral(":dataini2"), QStringLiteral(":dataini"));
        statement.replace(QStringLiteral(":datafim2"), QStringLiteral(":datafim"));
        statement.replace(QStringLiteral(":dataini"), QStringLiteral("'2024-03-05 09:00:00'"));
        statement.replace(QStringLiteral(":datafim"), QStringLiteral("'2024-03-05 10:00:00'"));
        statement.replace(QStringLiteral(":ultimo"), QStringLiteral("6"));
        return statement;
    }

    // Firebird's plan of a statement ("PLAN JOIN (ILP INDEX (...), ...)"; NATURAL where a table
    // is read whole), from the client library on the connection's own attachment.
    static QString firebirdPlan(const LogDb& log, const QString& statement)
    {
        const QVariant handle = log.db().driver()->handle();
        isc_db_handle db = handle.value<isc_db_handle>();
        if (!db)
            db = isc_db_handle(handle.toUInt());
        ISC_STATUS_ARRAY status{};
        isc_tr_handle tr = 0;
        isc_stmt_handle stmt = 0;
        QString plan;
        if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr) == 0 &&
            isc_dsql_allocate_statement(status, &db, &stmt) == 0) {
            const QByteArray text = statement.toUtf8();
            if (isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr) == 0) {
                const char items[] = {isc_info_sql_get_plan};
                char buffer[16384];
                if (isc_dsql_sql_info(status, &stmt, sizeof(items), items, sizeof(buffer), buffer) == 0 &&
                    buffer[0] == isc_info_sql_get_plan) {
                    const int length = int(isc_vax_integer(buffer + 1, 2));
                    plan = QString::fromUtf8(buffer + 3, length).trimmed();
                }
            } else {
                char message[512];
                const ISC_STATUS* vector = status;
                fb_interpret(message, sizeof(message), &vector);
                plan = QStringLiteral("<%1>").arg(QString::fromUtf8(message));
            }
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
        }
        if (tr)
            isc_rollback_transaction(status, &tr);
        return plan;
    }

    // How the database answers the statement, step by step; fails the test when a step reads a
    // whole table (PostgreSQL: with sequential scans priced out, a statement no index serves
    // still shows one).
    static QString plan(const LogDb& log, const QString& backend, const QString& statement)
    {
        QSqlQuery plan(log.db());
        QStringList steps;
        if (backend == QLatin1String("firebird")) {
            // The detector itself: a table read whole shows so.
            const QString whole = firebirdPlan(log, QStringLiteral("select DESCRICAO from ITC_LOG_OCORRENCIA"));
            if (!whole.contains(QLatin1String("NATURAL")))
                QTest::qFail(qPrintable(QStringLiteral("no plan read: ") + whole), __FILE__, __LINE__);
            const QString text = firebirdPlan(log, literal(statement));
            steps = text.split(QLatin1Char('\n'));
            if (text.isEmpty() || text.contains(QLatin1String("NATURAL")))
                QTest::qFail(qPrintable(text + QStringLiteral("\n— ") + statement), __FILE__, __LINE__);
        } else if (backend == QLatin1String("sqlite")) {
            if (!plan.exec(QStringLiteral("explain query plan ") + literal(statement)))
                QTest::qFail(qPrintable(plan.lastError().text()), __FILE__, __LINE__);
            while (plan.next())
                steps << plan.value(3).toString();
            for (const QString& step : steps)
                if (step.startsWith(QLatin1String("SCAN")))
                    QTest::qFail(qPrintable(step + QStringLiteral(" — ") + statement), __FILE__, __LINE__);
        } else {
            plan.exec(QStringLiteral("set enable_seqscan = off"));
            if (!plan.exec(QStringLiteral("explain ") + literal(statement)))
                QTest::qFail(qPrintable(plan.lastError().text()), __FILE__, __LINE__);
            while (plan.next())
                steps << plan.value(0).toString();
            QSqlQuery(log.db()).exec(QStringLiteral("reset enable_seqscan"));
            if (steps.join(QLatin1Char('\n')).contains(QLatin1String("Seq Scan")))
                QTest::qFail(qPrintable(steps.join(QLatin1Char('\n')) + QStringLiteral("\n— ") + statement), __FILE__,
                             __LINE__);
        }
        if (steps.isEmpty())
            QTest::qFail(qPrintable(QStringLiteral("no plan: ") + statement), __FILE__, __LINE__);
        return steps.join(QLatin1Char('\n'));
    }

    static QStringList rowsOf(const Db::ClientDataSet& cds)
    {
        QStringList rows;
        for (int r = 0; r < cds.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < cds.fieldCount(); ++c)
                cells << Db::displayText(cds.value(r, c));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_logs.open(m_dir.filePath(QStringLiteral("monitor.db")), QStringLiteral("atualizacao"));
    }
    void cleanupTestCase() { m_logs.close(); }

    // The whole read of the window (the first refresh, and after the filter changes): through
    // indexes too, and the closing row's last time of a run by the run's own rows, not by a
    // walk down the time index of every run's occurrences.
    void wholeReadThroughIndexes_data() { tickReadsThroughIndexes_data(); }
    void wholeReadThroughIndexes()
    {
        QFETCH(QString, backend);
        QFETCH(QString, form);
        const LogDb* log = m_logs.get(backend);
        if (!log)
            QSKIP("server not available");
        history(*log);
        if (backend == QLatin1String("postgresql")) {
            // A busy hour as the planner sees it: 2,000 runs of 50 occurrences, and the time
            // index that the newest occurrence of a run seems to be near the end of.
            QVERIFY(log->exec(QStringLiteral(
                "insert into ITC_LOG_PROCESSO select p, 'Financeiro', 'Padrão', 'Baixa', "
                "timestamp '2024-03-05 09:05:00' + p * interval '1 second', "
                "timestamp '2024-03-05 09:05:00' + p * interval '1 second', 'C' from generate_series(100, 2099) p")));
            QVERIFY(log->exec(QStringLiteral(
                "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO) "
                "select p, s, timestamp '2024-03-05 09:05:00' + p * interval '1 second' + s * interval '1 millisecond', "
                "'linha', 'N', 'S', 'N' from generate_series(100, 2099) p, generate_series(1, 50) s")));
            QSqlQuery analyze(log->db());
            QVERIFY2(analyze.exec(QStringLiteral("analyze ITC_LOG_PROCESSO")) &&
                         analyze.exec(QStringLiteral("analyze ITC_LOG_OCORRENCIA")),
                     qPrintable(analyze.lastError().text()));
        }
        TParConsulta par;
        par.TipoLog = form;
        par.Minutos = 60;
        par.Detalhado = true;
        AtualizacaoMonitor atualizacao(log->db(), backend == QLatin1String("firebird"));
        QVERIFY(atualizacao.atualiza(par, as(10, 0)).completa);
        const QStringList statements = atualizacao.comandos();
        QCOMPARE(statements.size(), 3);
        for (const QString& statement : statements) {
            const QString steps = plan(*log, backend, statement);
            QVERIFY2(!steps.contains(QLatin1String("IX_LOG_OCORRENCIA_EXECUCAO"), Qt::CaseInsensitive),
                     qPrintable(steps + QStringLiteral("\n— ") + statement));
        }
    }

    // As the window moves on, the runs that started before its start leave the rows shown,
    // without a read; what is left is what a whole read of the new window shows.
    void windowMovesOn_data() { tickReadsThroughIndexes_data(); }
    void windowMovesOn()
    {
        QFETCH(QString, backend);
        QFETCH(QString, form);
        const LogDb* log = m_logs.get(backend);
        if (!log)
            QSKIP("server not available");
        history(*log);
        const bool firebird = backend == QLatin1String("firebird");
        TParConsulta par;
        par.TipoLog = form;
        par.Minutos = 60;
        par.Detalhado = true;
        AtualizacaoMonitor atualizacao(log->db(), firebird);
        Db::ClientDataSet shown;
        AplicaMudancas(shown, atualizacao.atualiza(par, as(10, 0)));
        const int before = shown.recordCount();
        QCOMPARE(before, form == QLatin1String("C") ? 6 * 3 + 5 : 6);

        // 9:02:30 to 10:02:30: the runs of 9:01 and 9:02 are gone.
        MudancasMonitor mudancas = atualizacao.atualiza(par, as(10, 2, 30));
        QVERIFY(!mudancas.completa);
        QCOMPARE(mudancas.removidas.size(), form == QLatin1String("C") ? 2 * 4 : 2);
        AplicaMudancas(shown, std::move(mudancas));

        AtualizacaoMonitor whole(log->db(), firebird);
        Db::ClientDataSet expected;
        AplicaMudancas(expected, whole.atualiza(par, as(10, 2, 30)));
        QCOMPARE(rowsOf(shown), rowsOf(expected));
        QCOMPARE(shown.recordCount(), before - (form == QLatin1String("C") ? 8 : 2));
    }

    void tickReadsThroughIndexes_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("form");
        for (const char* kind : {"sqlite", "firebird", "postgresql"})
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
        AtualizacaoMonitor atualizacao(log->db(), backend == QLatin1String("firebird"));
        atualizacao.atualiza(par, as(10, 0));
        log->occurrence(6, 4, QStringLiteral("N"), QStringLiteral("nova"), QStringLiteral("N"), QStringLiteral("S"), as(9, 59));
        log->run(7, QStringLiteral("Financeiro"), QStringLiteral("Baixa"), as(9, 59));
        log->occurrence(7, 1, QStringLiteral("N"), QStringLiteral("nova"), QStringLiteral("N"), QStringLiteral("S"), as(9, 59));
        const MudancasMonitor mudancas = atualizacao.atualiza(par, as(10, 0));
        QVERIFY(!mudancas.completa);
        QCOMPARE(mudancas.novas.size(), form == QLatin1String("C") ? 3 : 1);
        const QStringList statements = atualizacao.comandos();
        QVERIFY(statements.size() >= 2);
        for (const QString& statement : statements)
            plan(*log, backend, statement);
    }
};

QTEST_GUILESS_MAIN(TestAtualizacaoMonitor)
#include "test_atualizacaomonitor.moc"

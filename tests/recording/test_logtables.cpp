// The shipped log tables on every database kind the tests reach: their keys refuse a second
// run with the same number and a second occurrence with the same number in one run, and leave
// everything else as the readers and the older logs know it.

#include "LogTablesDdl.h"
#include "TestDatabases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;

class TestLogTables : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QSqlDatabase openLog(const QString& kind, const QString& name)
    {
        if (kind == u"firebird"_qs)
            return Test::FirebirdServer::freshLog(u"tabelas"_qs, name);
        if (kind == u"postgresql"_qs)
            return Test::PostgresServer::freshLog(u"tabelas"_qs, name);
        return Test::openSqlite(m_dir.filePath(name + u".db"_qs), name);
    }

    static bool exec(QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        return q.exec(sql);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void keysRefuseDuplicates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << u"sqlite"_qs;
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }
    void keysRefuseDuplicates()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"chaves-"_qs + kind;
        {
            QSqlDatabase db = openLog(kind, name);
            QVERIFY(db.isOpen());
            QVERIFY(exec(db, u"insert into ITC_LOG_PROCESSO values (1, 'M', 'C', 'D', null, null, 'A')"_qs));
            QVERIFY(!exec(db, u"insert into ITC_LOG_PROCESSO values (1, 'M', 'C', 'D', null, null, 'A')"_qs));
            QVERIFY(exec(db, u"insert into ITC_LOG_PROCESSO values (2, 'M', 'C', 'D', null, null, 'A')"_qs));
            QVERIFY(exec(db, u"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, TIPO) values (1, 1, 'N')"_qs));
            QVERIFY(!exec(db, u"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, TIPO) values (1, 1, 'E')"_qs));
            QVERIFY(exec(db, u"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, TIPO) values (2, 1, 'N')"_qs));
            // Pieces and payloads stay keyed by their occurrence only: several pieces per occurrence.
            QVERIFY(exec(db, u"insert into ITC_LOG_SQL (PROCESSO, SEQUENCIA, CONTADOR) values (1, 1, 0)"_qs));
            QVERIFY(exec(db, u"insert into ITC_LOG_SQL (PROCESSO, SEQUENCIA, CONTADOR) values (1, 1, 1)"_qs));
            QSqlQuery count(db);
            QVERIFY(count.exec(u"select count(*) from ITC_LOG_OCORRENCIA"_qs) && count.next());
            QCOMPARE(count.value(0).toInt(), 2);
        }
        Test::dropConnection(name);
    }

    // Firebird indexes run one way only: max(SEQUENCIA) of a run and max(PROCESSO) keep their
    // descending indexes beside the unique keys.
    void firebirdKeepsItsDescendingIndexes()
    {
        SENTINELA_REQUIRE_FIREBIRD();
        const QString name = u"descendentes"_qs;
        {
            QSqlDatabase db = openLog(u"firebird"_qs, name);
            QSqlQuery q(db);
            QVERIFY(q.exec(u"select trim(RDB$INDEX_NAME), coalesce(RDB$UNIQUE_FLAG, 0), coalesce(RDB$INDEX_TYPE, 0) "
                           "from RDB$INDICES where RDB$RELATION_NAME starting with 'ITC_LOG_' and RDB$SYSTEM_FLAG = 0"_qs));
            QMap<QString, QPair<int, int>> indexes;  // name -> (unique, descending)
            while (q.next())
                indexes.insert(q.value(0).toString(), {q.value(1).toInt(), q.value(2).toInt()});
            QCOMPARE(indexes.value(u"IX_LOG_OCORRENCIA_MAX"_qs).second, 1);
            QCOMPARE(indexes.value(u"IX_LOG_PROCESSO_MAX"_qs).second, 1);
            int uniqueKeys = 0;
            for (const auto& [unique, descending] : indexes)
                uniqueKeys += unique;
            QCOMPARE(uniqueKeys, 2);
        }
        Test::dropConnection(name);
    }

    // PostgreSQL's indexes run both ways: the writers' max(PROCESSO) and max(SEQUENCIA) of a
    // run walk the unique keys backwards, with no index of their own beside them.
    void postgresqlReadsTheLargestNumbersBackwardsThroughItsKeys()
    {
        SENTINELA_REQUIRE_POSTGRES();
        const QString name = u"para-tras"_qs;
        {
            QSqlDatabase db = openLog(u"postgresql"_qs, name);
            QVERIFY(db.isOpen());
            QVERIFY(exec(db, u"insert into ITC_LOG_PROCESSO (PROCESSO, MODULO) select p, 'M' from generate_series(1, 200) p"_qs));
            QVERIFY(exec(db, u"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, TIPO) "
                              "select p, s, 'N' from generate_series(1, 200) p, generate_series(1, 50) s"_qs));
            QVERIFY(exec(db, u"analyze"_qs));
            const auto plan = [&](const QString& sql) {
                QSqlQuery q(db);
                QStringList lines;
                if (q.exec(u"explain "_qs + sql))
                    while (q.next())
                        lines << q.value(0).toString();
                return lines.join(u'\n');
            };
            const QString largestRun = plan(u"Select coalesce(max(PROCESSO),0) PROCESSO from ITC_LOG_PROCESSO"_qs);
            QVERIFY2(largestRun.contains(u"Backward using ix_log_processo_processo"_qs), qPrintable(largestRun));
            const QString largestOccurrence =
                plan(u"Select coalesce(max(SEQUENCIA),0) SEQUENCIA from ITC_LOG_OCORRENCIA where PROCESSO = 120"_qs);
            QVERIFY2(largestOccurrence.contains(u"Backward using ix_log_ocorrencia_seq"_qs), qPrintable(largestOccurrence));

            QSqlQuery q(db);
            QVERIFY(q.exec(u"select indexname, indexdef like 'CREATE UNIQUE %' from pg_indexes "
                           "where tablename like 'itc_log_%' order by indexname"_qs));
            QStringList unique;
            int indexes = 0;
            while (q.next()) {
                ++indexes;
                if (q.value(1).toBool())
                    unique << q.value(0).toString();
            }
            QCOMPARE(unique, (QStringList{u"ix_log_ocorrencia_seq"_qs, u"ix_log_processo_processo"_qs}));
            QCOMPARE(indexes, 7);  // the keys and the readers' five (IX_LOG_OCORRENCIA_FIM among them)
        }
        Test::dropConnection(name);
    }
};

QTEST_GUILESS_MAIN(TestLogTables)
#include "test_logtables.moc"

// Retention on each kind of log: which runs go and which stay, batches of bounded size, a purge
// stopped or failing half-way, and the dry run's counts.

#include "LogBuilder.h"
#include "LogPurge.h"

#include "DbAccess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace ToolsTest;
using Sentinela::Retention::LogPurge;
using Sentinela::Retention::PurgeOptions;
using Sentinela::Retention::PurgeTotals;

namespace {

// Local midnight opening 1 June 2025. The comparison against it is strict: run 4, one second
// earlier, goes, while run 5, starting exactly here, stays.
const QDateTime kLimit(QDate(2025, 6, 1), QTime(0, 0));

// Every date falls in 2025 and the default hour is 10:00, so a case names only the month and day
// that place it before or after kLimit.
QDateTime day(int month, int dayOfMonth, const QTime& time = QTime(10, 0))
{
    return QDateTime(QDate(2025, month, dayOfMonth), time);
}

// The log every case starts from. Deleted: 1, 2, 4, 7, 8. Kept: 3 (running), 5 (starts exactly
// at the limit), 6 (young), 9 (running, old, with FIM null and an odd status), 20 (the highest
// number, old and finished).
bool buildRetentionLog(const LogBuilder& log)
{
    // Each step is chained through ok, so the first insert that fails skips the rest and the
    // caller's QVERIFY reports it.
    bool ok = true;
    ok = ok && log.run(1, day(1, 10)) && log.occurrences(1, 1, 5, day(1, 10));
    ok = ok && log.sqlPiece(1, 2, 0, QStringLiteral("select 1")) && log.sqlPiece(1, 2, 1, QStringLiteral(" from dual"));
    ok = ok && log.xml(1, 3, QStringLiteral("<a/>"));
    // Run 1 has occurrences 1 to 5 only, so nothing matches sequence 99. The purge must still
    // remove this piece and this payload, and both are counted in expectedTotals(), which fails if
    // they are reached only through existing occurrences.
    ok = ok && log.sqlPiece(1, 99, 0, QStringLiteral("peça sem ocorrência")) && log.xml(1, 99, QStringLiteral("<órfão/>"));
    ok = ok && log.run(2, day(2, 1), QStringLiteral("E"));                                  // no occurrence
    ok = ok && log.run(3, day(3, 1), QStringLiteral("A")) && log.occurrences(3, 1, 4, day(3, 1));
    ok = ok && log.sqlPiece(3, 2, 0, QStringLiteral("select 3")) && log.xml(3, 3, QStringLiteral("<b/>"));
    // The last second before the limit, with a status other than the usual ones: the run is still
    // expected to go.
    ok = ok && log.run(4, day(5, 31, QTime(23, 59, 59)), QStringLiteral("Z")) && log.occurrences(4, 1, 2, day(5, 31));
    ok = ok && log.run(5, kLimit) && log.occurrences(5, 1, 2, kLimit);
    ok = ok && log.run(6, day(7, 1)) && log.occurrences(6, 1, 3, day(7, 1)) && log.xml(6, 2, QStringLiteral("<c/>"));
    ok = ok && log.run(7, day(4, 1)) && log.occurrences(7, 1, 12, day(4, 1));
    // Sequences 1, 4, 7 and 10 get a statement, which makes the four pieces that expectedTotals()
    // and the rollback checks count for run 7.
    for (int s = 1; s <= 12; s += 3)
        ok = ok && log.sqlPiece(7, s, 0, QStringLiteral("update t set a = %1").arg(s));
    ok = ok && log.xml(7, 12, QStringLiteral("<d/>"));
    // Closed by a host that passed "A" as its status: FIM is set, so it is finished.
    ok = ok && log.run(8, day(2, 2), QStringLiteral("A"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Importação"),
                       QStringLiteral("Padrão"), day(2, 2, QTime(11, 0)));
    ok = ok && log.occurrences(8, 1, 1, day(2, 2));
    ok = ok && log.run(9, day(1, 5), QStringLiteral("?"), QStringLiteral("AGENDADOR.EXE"), QStringLiteral("Estoque"),
                       QStringLiteral("Padrão"), QDateTime());
    // Sets FIM to null outright, whatever run() stored for the empty QDateTime. Together with the
    // "?" status it shows that a null FIM keeps the run.
    ok = ok && log.exec(QStringLiteral("update ITC_LOG_PROCESSO set FIM = null where PROCESSO = 9"));
    ok = ok && log.occurrences(9, 1, 3, day(1, 5));
    // It has the earliest start of all and is finished, so only its number keeps it. A new run
    // numbered above 20 would take over that role and let this one be deleted.
    ok = ok && log.run(20, day(1, 1)) && log.occurrences(20, 1, 2, day(1, 1));
    return ok;
}

// Ascending, because it is compared directly with the results of ordered queries.
const QList<qint64> kKeptRuns{3, 5, 6, 9, 20};

// Sums over the deleted runs 1, 2, 4, 7 and 8: occurrences 5 + 0 + 2 + 12 + 1 = 20, pieces 3 from
// run 1 and 4 from run 7, payloads 2 and 1. With the 5 run rows that makes the 35 rows the
// command-line cases look for. Change it together with buildRetentionLog().
PurgeTotals expectedTotals()
{
    PurgeTotals t;
    t.runs = 5;
    t.occurrences = 5 + 2 + 12 + 1;
    t.sqlPieces = 3 + 4;
    t.xmlPayloads = 2 + 1;
    return t;
}

// Many old finished runs, written in two statements.
bool bulkOldRuns(const LogBuilder& log, int runCount, int perRun)
{
    // One list per column, not per row: execBatch() receives them in the order of the
    // placeholders, and the lists of one statement must keep equal lengths.
    QVariantList numbers, modules, configurations, descriptions, starts, ends, statuses;
    QVariantList runs, sequences, times, texts, codes, directions, details;
    for (int p = 1; p <= runCount; ++p) {
        // The day stays within 1 to 28 January and the hour within 0 to 23, so every start is a
        // valid time well before kLimit. Run 300 gives 300 % 28 = 20 and 300 % 24 = 12, so 21
        // January at 12:00.
        const QDateTime start = day(1, 1 + p % 28, QTime(p % 24, 0));
        numbers << p;
        modules << QStringLiteral("CENTRAL.EXE");
        configurations << QStringLiteral("Padrão");
        descriptions << QStringLiteral("Importação");
        starts << start;
        // A minute is enough to contain the occurrences, which lie one second apart, as long as
        // perRun stays below 60; the callers use 30.
        ends << start.addSecs(60);
        statuses << QStringLiteral("C");
        for (int s = 1; s <= perRun; ++s) {
            runs << p;
            sequences << s;
            times << start.addSecs(s);
            texts << QStringLiteral("antiga %1.%2").arg(p).arg(s);
            codes << QStringLiteral("N");
            directions << QStringLiteral("S");
            details << QStringLiteral("N");
        }
    }
    // The run rows go in first, and the occurrences only if that succeeded. The first insert names
    // no columns, so its seven lists must follow the table's own column order.
    return log.execBatch(QStringLiteral("insert into ITC_LOG_PROCESSO values (?, ?, ?, ?, ?, ?, ?)"),
                         {numbers, modules, configurations, descriptions, starts, ends, statuses}) &&
           log.execBatch(QStringLiteral("insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                        "ENTRADA_SAIDA, DETALHADO) values (?, ?, ?, ?, ?, ?, ?)"),
                         {runs, sequences, times, texts, codes, directions, details});
}

}  // namespace

// Runs LogPurge both directly, through its totals, callback and stop request, and as the purge
// command in a child process, then checks the tables that remain. Most cases build the small log
// of buildRetentionLog() and compare with expectedTotals() and kKeptRuns; those that need a long
// purge use bulkOldRuns(). Data functions repeat the server-dependent cases for each database
// kind, and a case builds its own LogBuilder in the shared temporary directory, so none relies on
// rows left by another.
class TestLogPurge : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The batch count is left out on purpose: it depends on the batch size, while these four
    // figures must be the same for every size. A failing QCOMPARE returns from this helper, not
    // from the test function that called it.
    static void compareTotals(const PurgeTotals& actual, const PurgeTotals& expected)
    {
        QCOMPARE(actual.runs, expected.runs);
        QCOMPARE(actual.occurrences, expected.occurrences);
        QCOMPARE(actual.sqlPieces, expected.sqlPieces);
        QCOMPARE(actual.xmlPayloads, expected.xmlPayloads);
    }

    // Every row left belongs to a kept run, and the kept runs have all of theirs.
    static void verifyOnlyKeptRunsRemain(const LogBuilder& log)
    {
        // Checks the runs first, then each dependent table, so a row that outlived its run shows
        // up as an extra number.
        QCOMPARE(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO order by PROCESSO")), kKeptRuns);
        QCOMPARE(log.numbers(QStringLiteral("select distinct PROCESSO from ITC_LOG_OCORRENCIA order by 1")), kKeptRuns);
        // In the order of kKeptRuns: run 3 has 4, run 5 has 2, run 6 has 3, run 9 has 3 and run 20
        // has 2, 14 in all.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA")), qint64(4 + 2 + 3 + 3 + 2));
        QCOMPARE(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_SQL")), QList<qint64>{3});
        // The parentheses keep the comma inside the braces from being read as another macro
        // argument.
        QCOMPARE(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_XML order by 1")), (QList<qint64>{3, 6}));
    }

    // Holds the UTF-8 bytes for the whole loop over the result, so the constData() pointer given
    // to newRow() stays valid while the row is added.
    static QList<QByteArray> kindRows()
    {
        QList<QByteArray> rows;
        for (const QString& kind : kinds())
            rows << kind.toUtf8();
        return rows;
    }

private slots:
    void purgesFinishedRunsStartedBeforeTheLimit_data()
    {
        // The sizes cover a batch of a single row, runs split over several batches, and a bound
        // far above the 25 run and occurrence rows to delete.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("batchRows");
        QTest::addColumn<bool>("uniqueKeys");
        for (const QString& kind : kinds()) {
            QTest::addRow("%s, one row per batch", qPrintable(kind)) << kind << 1 << false;
            QTest::addRow("%s, four rows per batch", qPrintable(kind)) << kind << 4 << false;
            QTest::addRow("%s, four rows per batch, unique keys", qPrintable(kind)) << kind << 4 << true;
            QTest::addRow("%s, one batch", qPrintable(kind)) << kind << 5000 << false;
        }
    }

    // The dry run counts exactly what the purge then deletes, and deletes nothing itself; no
    // batch deletes more run and occurrence rows than its bound.
    void purgesFinishedRunsStartedBeforeTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(int, batchRows);
        QFETCH(bool, uniqueKeys);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("retencao"), m_dir.path());
        QVERIFY(log.ok());
        if (uniqueKeys)
            QVERIFY(log.useUniqueKeys());
        QVERIFY(buildRetentionLog(log));
        // Counted before the dry run, so the same query afterwards proves that no occurrence was
        // touched.
        const qint64 allOccurrences = log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA"));

        // The third member is dryRun. The same options serve the real purge below with only that
        // flag changed, so both see the same limit and batch size.
        PurgeOptions options{kLimit, batchRows, true};
        const PurgeTotals counted = LogPurge(log.db(), options).run();
        compareTotals(counted, expectedTotals());
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA")), allOccurrences);
        // All ten runs, the five to delete and the five to keep.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_PROCESSO")), qint64(10));

        options.dryRun = false;
        qint64 before = 0;
        int batches = 0;
        // The callback receives running totals, not those of one batch, so the previous sum is
        // subtracted. If it goes from 8 to 12, the batch deleted 4 rows. Statement pieces and
        // payloads stay outside the bound and are not added here.
        const PurgeTotals deleted = LogPurge(log.db(), options).run([&](const PurgeTotals& t) {
            const qint64 bounded = t.runs + t.occurrences;
            QVERIFY2(bounded - before <= batchRows, qPrintable(QStringLiteral("batch of %1").arg(bounded - before)));
            before = bounded;
            ++batches;
        });
        compareTotals(deleted, expectedTotals());
        // The callback must be called exactly once per batch for the two counts to agree.
        QCOMPARE(deleted.batches, qint64(batches));
        // The 25 bounded rows fit well within 5000, so a second batch, even an empty one, would be
        // an error.
        if (batchRows == 5000)
            QCOMPARE(batches, 1);
        verifyOnlyKeptRunsRemain(log);

        // Nothing is left to do.
        compareTotals(LogPurge(log.db(), options).run(), PurgeTotals());
    }

    void stoppedHalfWayFinishesOnTheNextRun_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QByteArray& kind : kindRows())
            QTest::newRow(kind.constData()) << QString::fromUtf8(kind);
    }

    // Stopped inside the large run 7 (12 occurrences, 4 per batch): its run row stays while it
    // still has occurrences, and the next purge takes the rest.
    void stoppedHalfWayFinishesOnTheNextRun()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("parada"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(buildRetentionLog(log));
        // Named rather than temporary, because the callback calls requestStop() on it while run()
        // is still going and stopped() is read afterwards.
        LogPurge first(log.db(), PurgeOptions{kLimit, 4, false});
        const PurgeTotals part = first.run([&](const PurgeTotals& t) {
            // Runs go in number order, so 5 + 2 = 7 occurrences come before run 7 and a total
            // above 8 means at least two of its own are gone. The batch that crosses 8 adds at
            // most 4, which leaves part of the 12 in place.
            if (t.occurrences > 5 + 2 + 1)  // inside run 7
                first.requestStop();
        });
        QVERIFY(first.stopped());
        QVERIFY(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO")).contains(7));
        // Neither zero nor 12: the stop has to land in the middle of the run for the case to prove
        // anything.
        const qint64 left = log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = 7"));
        QVERIFY2(left > 0 && left < 12, qPrintable(QString::number(left)));

        const PurgeTotals rest = LogPurge(log.db(), PurgeOptions{kLimit, 4, false}).run();
        // The two parts must add up to the totals of one uninterrupted purge, so nothing is
        // counted twice or lost at the stop.
        PurgeTotals sum;
        sum.runs = part.runs + rest.runs;
        sum.occurrences = part.occurrences + rest.occurrences;
        sum.sqlPieces = part.sqlPieces + rest.sqlPieces;
        sum.xmlPayloads = part.xmlPayloads + rest.xmlPayloads;
        compareTotals(sum, expectedTotals());
        verifyOnlyKeptRunsRemain(log);
    }

    void failingBatchIsRolledBack_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QByteArray& kind : kindRows())
            QTest::newRow(kind.constData()) << QString::fromUtf8(kind);
    }

    // A batch whose occurrence delete the database refuses: the statement pieces and payloads it
    // had deleted before come back, its run stays, the batches before it stay done, and the
    // error reaches the caller with the database's message.
    void failingBatchIsRolledBack()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("recusa"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(buildRetentionLog(log));
        // A switch for the trigger below: it refuses the delete only while this table has a row,
        // so emptying the table lifts the refusal without dropping the trigger.
        QVERIFY(log.exec(QStringLiteral("create table PROTECAO (ATIVA integer)")));
        QVERIFY(log.exec(QStringLiteral("insert into PROTECAO values (1)")));
        // Each database has its own trigger syntax, but all three refuse only the occurrences of
        // run 7 and raise the same text, which the catch below searches for.
        QStringList ddl;
        // One statement per entry, in order of dependency: the Firebird exception and the
        // PostgreSQL function must exist before the trigger that names them. The PostgreSQL
        // function returns old because a null from a before-delete trigger would skip the row
        // silently. SQLite's abort undoes only the failing statement, so the earlier deletes of
        // the batch come back only through a rollback.
        if (kind == QLatin1String("firebird"))
            ddl << QStringLiteral("create exception PROTEGIDA 'ocorrencia protegida'")
                << QStringLiteral("create trigger NAO_APAGA for ITC_LOG_OCORRENCIA before delete as begin "
                                  "if (old.PROCESSO = 7 and exists (select 1 from PROTECAO)) then exception PROTEGIDA; end");
        else if (kind == QLatin1String("postgresql"))
            ddl << QStringLiteral("create function nao_apaga() returns trigger as $$ begin "
                                  "if old.PROCESSO = 7 and exists (select 1 from PROTECAO) then "
                                  "raise exception 'ocorrencia protegida'; end if; return old; end $$ language plpgsql")
                << QStringLiteral("create trigger nao_apaga before delete on ITC_LOG_OCORRENCIA for each row "
                                  "execute function nao_apaga()");
        else
            ddl << QStringLiteral("create trigger NAO_APAGA before delete on ITC_LOG_OCORRENCIA "
                                  "when old.PROCESSO = 7 and exists (select 1 from PROTECAO) "
                                  "begin select raise(abort, 'ocorrencia protegida'); end");
        // Run through a query of its own so that a refused statement shows the database's own
        // error text.
        for (const QString& statement : ddl) {
            QSqlQuery q(log.db());
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        }

        // 5000 puts all five runs into one batch, so the refusal at run 7 must also bring back
        // what was deleted for runs 1, 2 and 4.
        LogPurge purge(log.db(), PurgeOptions{kLimit, 5000, false});
        try {
            purge.run();
            QFAIL("the refused delete passed");
        } catch (const Sentinela::Db::DbError& error) {
            // Only a part is compared, as each database wraps the raised text in words of its own.
            QVERIFY2(error.message().contains(QLatin1String("ocorrencia protegida")), qPrintable(error.message()));
        }
        // One batch held every run: all of it came back.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_PROCESSO")), qint64(10));
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_SQL where PROCESSO = 7")), qint64(4));
        // Two payloads of run 1, the one without an occurrence included, and one of run 7.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_XML where PROCESSO in (1, 7)")), qint64(3));

        // In small batches, the runs before 7 are done and 7 is whole.
        LogPurge small(log.db(), PurgeOptions{kLimit, 4, false});
        QVERIFY_THROWS_EXCEPTION(Sentinela::Db::DbError, small.run());
        // Runs 1, 2 and 4 were committed in earlier batches. Run 8 is still there although it
        // started before run 7, because the purge goes by number and ended at the failure.
        QCOMPARE(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO order by 1")),
                 (QList<qint64>{3, 5, 6, 7, 8, 9, 20}));
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = 7")), qint64(12));
        // The pieces are deleted ahead of the occurrences in a batch, so four of them here show
        // that the failing batch was undone as a whole.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_SQL where PROCESSO = 7")), qint64(4));

        // With the switch off, a new purge must finish what the failed ones left, with no repair
        // in between.
        QVERIFY(log.exec(QStringLiteral("delete from PROTECAO")));
        LogPurge(log.db(), PurgeOptions{kLimit, 4, false}).run();
        verifyOnlyKeptRunsRemain(log);
    }

    void commandLine_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QByteArray& kind : kindRows())
            QTest::newRow(kind.constData()) << QString::fromUtf8(kind);
    }

    // The command's dry run and purge say what they counted and deleted, in one line each; off a
    // terminal there is no progress line.
    void commandLine()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("comando"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(buildRetentionLog(log));
        const QProcessEnvironment env = environmentFor(kind);
        // The limit is given in ISO form here and as day/month/year in the real purge below; both
        // must be reported as 01/06/2025 00:00:00.
        Result r = runSentinela({QStringLiteral("purge"), log.name(), QStringLiteral("--before"),
                                 QStringLiteral("2025-06-01"), QStringLiteral("--dry-run")},
                                env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // 5 + 20 + 7 + 3 = 35 rows, the same figures as expectedTotals().
        QCOMPARE(r.out, QStringLiteral("Seriam removidas 5 execuções: 20 ocorrências, 7 partes de SQL e 3 XML "
                                       "(35 linhas), de execuções concluídas iniciadas antes de 01/06/2025 00:00:00.\n"));
        QCOMPARE(r.err, QString());
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_PROCESSO")), qint64(10));

        r = runSentinela({QStringLiteral("purge"), log.name(), QStringLiteral("--before"), QStringLiteral("01/06/2025"),
                          QStringLiteral("--batch"), QStringLiteral("3")},
                         env);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The text between this beginning and the ending checked next varies from one execution to
        // another, so it is not compared.
        QVERIFY2(r.out.startsWith(QStringLiteral("Removidas 5 execuções: 20 ocorrências, 7 partes de SQL e 3 XML (35 "
                                                 "linhas) em ")),
                 qPrintable(r.out));
        QVERIFY(r.out.endsWith(QStringLiteral("de execuções concluídas iniciadas antes de 01/06/2025 00:00:00.\n")));
        // A single line feed means a single line, even though a batch of 3 makes the purge go
        // through many batches.
        QCOMPARE(r.out.count(QLatin1Char('\n')), 1);
        QCOMPARE(r.err, QString());
        verifyOnlyKeptRunsRemain(log);
    }

    // --older-than counts days back from now.
    void olderThanDays()
    {
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("dias"), m_dir.path());
        QVERIFY(log.ok());
        // Read once so that all four runs are measured from the same moment. The command reads the
        // clock later, but each run is at least a day away from the five-day limit, so the delay
        // cannot change the result.
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(log.run(1, now.addDays(-10)) && log.occurrences(1, 1, 3, now.addDays(-10)));
        QVERIFY(log.run(2, now.addDays(-4)) && log.occurrences(2, 1, 3, now.addDays(-4)));
        // Old and without occurrences. It can be deleted only because run 4 below has a higher
        // number.
        QVERIFY(log.run(3, now.addDays(-20)));
        QVERIFY(log.run(4, now));
        const Result r = runSentinela({QStringLiteral("purge"), log.name(), QStringLiteral("--older-than"),
                                       QStringLiteral("5"), QStringLiteral("--quiet")});
        QCOMPARE(r.exitCode, 0);
        // With --quiet even the summary line is left out.
        QCOMPARE(r.out, QString());
        QCOMPARE(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO order by 1")), (QList<qint64>{2, 4}));
    }

    // On a terminal one line rewrites itself with the runs and rows deleted and the rate.
    void progressOnATerminal()
    {
        // The command writes its progress line only to a terminal, and a QProcess pipe is not one,
        // so script supplies a pseudo-terminal.
        if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
            QSKIP("util-linux's script is needed to give the command a terminal");
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("terminal"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(buildRetentionLog(log));
        QProcess terminal;
        // The options make script quiet, flush its output at once, return the exit code of the
        // command and take the command as one string; /dev/null receives the transcript. The
        // quotes keep paths with spaces in one piece.
        terminal.start(QStringLiteral("script"),
                       {QStringLiteral("-qfec"),
                        QStringLiteral("'%1' purge '%2' --before 2025-06-01 --batch 2")
                            .arg(QStringLiteral(SENTINELA_COMMAND), log.database()),
                        QStringLiteral("/dev/null")});
        QVERIFY(terminal.waitForFinished(60000));
        QCOMPARE(terminal.exitCode(), 0);
        const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
        // The carriage return in front shows that the line was rewritten in place, and the figures
        // are the final totals.
        QVERIFY2(shown.contains(QStringLiteral("\rRemovidas 5 execuções, 35 linhas (")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("linhas/s)")));
        // With 25 bounded rows and 2 per batch there are at least 13 batches, which leaves room
        // for several rewrites.
        QVERIFY(shown.count(QLatin1Char('\r')) >= 5);
    }

    void hostRecordsDuringThePurge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hostTransaction");
        for (const QString& kind : kinds())
            QTest::addRow("%s, host in autocommit", qPrintable(kind)) << kind << false;
        // SQLite gets no such row; only these two kinds run the host with a transaction of its
        // own.
        QTest::newRow("firebird, a transaction per occurrence") << "firebird" << true;
        QTest::newRow("postgresql, a transaction per occurrence") << "postgresql" << true;
    }

    // A host process keeps writing into an old run that is still running while the purge
    // deletes the old finished runs around it in small batches: every occurrence the host
    // wrote is there, numbered without a gap, the host saw no error, and it made progress
    // while the batches went by.
    void hostRecordsDuringThePurge()
    {
        QFETCH(QString, kind);
        QFETCH(bool, hostTransaction);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("concorrente"), m_dir.path());
        QVERIFY(log.ok());
        // 300 runs of 30 occurrences plus their run rows make 9300 bounded rows, at least 93
        // batches of 100, which gives the host time to write in between.
        constexpr int kRuns = 300, kPerRun = 30;
        QVERIFY(bulkOldRuns(log, kRuns, kPerRun));
        // The host's run: old and still running. The newest run keeps the numbering.
        QVERIFY(log.run(1000, day(1, 1), QStringLiteral("A")) && log.occurrences(1000, 1, 5, day(1, 1)));
        // Takes the highest number, so that run 1000 is spared for still running and not for being
        // the last one.
        QVERIFY(log.run(1001, QDateTime::currentDateTime()));

        // The connection name is part of the file name because the rows of this test share m_dir,
        // and a file left by one row must not stop the host of the next.
        const QString stopFile = m_dir.filePath(QStringLiteral("parar-") + log.connectionName());
        QProcess host;
        QStringList hostArguments{kind, log.database(), QStringLiteral("--run"), QStringLiteral("1000"),
                                  QStringLiteral("--stop-file"), stopFile};
        if (hostTransaction)
            hostArguments << QStringLiteral("--transaction");
        host.start(QStringLiteral(LOG_HOST_PROGRAM), hostArguments);
        QVERIFY(host.waitForStarted(30000));
        QVERIFY2(host.waitForReadyRead(60000), qPrintable(QString::fromUtf8(host.readAllStandardError())));
        // The purge starts only after the host announces itself ready; otherwise it could be over
        // before the first write.
        QCOMPARE(host.readLine().trimmed(), QByteArray("pronto 1000"));

        // Returns when the purge has ended, so the host writes during all of it. The verbose
        // output has the line per batch that is parsed further down.
        const Result purge = runSentinela({QStringLiteral("purge"), log.name(), QStringLiteral("--before"),
                                           QStringLiteral("2025-06-01"), QStringLiteral("--batch"),
                                           QStringLiteral("100"), QStringLiteral("--verbose")},
                                          environmentFor(kind), 240000);
        // Creating the file is the whole signal, its content does not matter. It must come after
        // the purge and before the wait, which would otherwise run into its timeout.
        QFile(stopFile).open(QIODevice::WriteOnly);
        QVERIFY(host.waitForFinished(60000));
        const QString hostOutput = QString::fromUtf8(host.readAllStandardOutput()).trimmed();
        QVERIFY2(host.exitCode() == 0, qPrintable(QString::fromUtf8(host.readAllStandardError())));
        QVERIFY2(purge.exitCode == 0, qPrintable(purge.err));

        const QRegularExpressionMatch written =
            QRegularExpression(QStringLiteral("^gravadas (\\d+) pior ([\\d.]+)$")).match(hostOutput);
        QVERIFY2(written.hasMatch(), qPrintable(hostOutput));
        const int hostRows = written.captured(1).toInt();
        QVERIFY(hostRows >= 1);

        // Nothing old and finished is left; the host's run is whole, numbered 1..n, without an error.
        QCOMPARE(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO order by 1")),
                 (QList<qint64>{1000, 1001}));
        // Count, highest and distinct sequence must all be the same number: n distinct values with
        // n as the highest leave no room for a gap or a duplicate. If the host wrote 40, all three
        // are 45.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = 1000")),
                 qint64(5 + hostRows));
        QCOMPARE(log.count(QStringLiteral("select max(SEQUENCIA) from ITC_LOG_OCORRENCIA where PROCESSO = 1000")),
                 qint64(5 + hostRows));
        QCOMPARE(log.count(QStringLiteral("select count(distinct SEQUENCIA) from ITC_LOG_OCORRENCIA where PROCESSO = 1000")),
                 qint64(5 + hostRows));
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA where TIPO = 'E'")), qint64(0));
        // Run 1001 has no occurrences, so the total equals that of run 1000 alone, and any surplus
        // would be a leftover of a deleted run.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA")), qint64(5 + hostRows));

        // The host wrote while the batches went by.
        const QStringList batches = purge.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral(" lote "));
        QVERIFY2(batches.size() >= 10, qPrintable(purge.out));
        const QDate today = QDate::currentDate();
        const QDateTime firstBatch(today, QTime::fromString(batches.first().section(QLatin1Char(' '), 0, 0), QStringLiteral("HH:mm:ss.zzz")));
        const QDateTime lastBatch(today, QTime::fromString(batches.last().section(QLatin1Char(' '), 0, 0), QStringLiteral("HH:mm:ss.zzz")));
        int during = 0;
        QSqlQuery q(log.db());
        // The first five occurrences were written by the test itself, so only those above 5 are
        // the host's.
        QVERIFY(q.exec(QStringLiteral("select EXECUCAO from ITC_LOG_OCORRENCIA where PROCESSO = 1000 and SEQUENCIA > 5")));
        while (q.next()) {
            const QDateTime at = q.value(0).toDateTime();
            // Adds 1 when the occurrence falls strictly between the two batch times, as the
            // comparison converts to 0 or 1.
            during += at > firstBatch && at < lastBatch;
        }
        qInfo("%s: %d batches in %lld ms; the host wrote %d occurrences, %d between the first and the last batch; "
              "its slowest call took %s ms",
              qPrintable(kind), int(batches.size()), qint64(firstBatch.msecsTo(lastBatch)), hostRows, during,
              qPrintable(written.captured(2)));
        QVERIFY2(during >= 1, "the host was blocked for the whole purge");
    }

    // Ctrl-C stops the command after the batch in progress, with status 130 and what it did;
    // every run left is whole or still has its run row, and the next purge finishes.
    void interruptedCommand()
    {
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("ctrlc"), m_dir.path());
        QVERIFY(log.ok());
        QVERIFY(bulkOldRuns(log, 300, 30));
        QVERIFY(log.run(1001, QDateTime::currentDateTime()));
        QProcess purge;
        // At 7 rows per batch the 9300 rows need more than 1300 batches, so the signal arrives
        // long before the purge could finish.
        purge.start(QStringLiteral(SENTINELA_COMMAND), {QStringLiteral("purge"), log.name(), QStringLiteral("--before"),
                                                        QStringLiteral("2025-06-01"), QStringLiteral("--batch"),
                                                        QStringLiteral("7"), QStringLiteral("--verbose")});
        QVERIFY(purge.waitForStarted(30000));
        QVERIFY(purge.waitForReadyRead(60000));
        // Waiting for the first batch line ensures that the purge is really under way when the
        // signal is sent.
        QVERIFY(purge.readLine().contains(" lote 1: "));
        ::kill(pid_t(purge.processId()), SIGINT);
        QVERIFY(purge.waitForFinished(60000));
        // A normal exit shows that the command handled the signal itself; 130 is the shell
        // convention of 128 plus 2, the number of SIGINT.
        QCOMPARE(purge.exitStatus(), QProcess::NormalExit);
        QCOMPARE(purge.exitCode(), 130);
        const QString said = QString::fromUtf8(purge.readAllStandardError());
        QVERIFY2(said.startsWith(QStringLiteral("Interrompido: removidas ")) &&
                     said.endsWith(QStringLiteral("o resto fica para a próxima vez.\n")),
                 qPrintable(said));
        // Runs of 31 rows go in slices of 7 occurrences: the one in progress keeps its run row.
        const qint64 left = log.count(QStringLiteral("select count(*) from ITC_LOG_PROCESSO"));
        // Run 1001 and at least one old run remain. All 301 are possible too, since the first
        // batch of 7 does not even empty run 1.
        QVERIFY2(left > 1 && left <= 301, qPrintable(QString::number(left)));
        const qint64 occurrencesLeft = log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA"));
        QVERIFY2(occurrencesLeft > 0 && occurrencesLeft < 300 * 30, qPrintable(QString::number(occurrencesLeft)));
        // Occurrences go before their run row, so at any stopping point none may be left without
        // it.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA O where not exists "
                                          "(select 1 from ITC_LOG_PROCESSO P where P.PROCESSO = O.PROCESSO)")),
                 qint64(0));

        // No batch size is given, so the rest goes with the command's default, which need not
        // match that of the interrupted purge.
        const Result rest = runSentinela({QStringLiteral("purge"), log.name(), QStringLiteral("--before"),
                                          QStringLiteral("2025-06-01"), QStringLiteral("--no-pause")});
        QCOMPARE(rest.exitCode, 0);
        QCOMPARE(log.numbers(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO")), QList<qint64>{1001});
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA")), qint64(0));
    }

    void emptyLogAndNoLimit()
    {
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("vazio"), m_dir.path());
        QVERIFY(log.ok());
        // An empty log is not an error: the purge returns zero for every total.
        compareTotals(LogPurge(log.db(), PurgeOptions{kLimit, 10, false}).run(), PurgeTotals());
        // An invalid limit is refused with a DbError, instead of being taken as no limit at all.
        QVERIFY_THROWS_EXCEPTION(Sentinela::Db::DbError, LogPurge(log.db(), PurgeOptions{QDateTime(), 10, false}).run());
    }
};

// Needs no display, as only a core application is created. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLogPurge)
#include "test_logpurge.moc"

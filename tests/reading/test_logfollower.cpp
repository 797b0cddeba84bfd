// Following a log on each kind: every new row reported once and in order, rows that become
// visible out of number order, old runs still running, filters, the last minutes first, run
// starts and ends, and polls that read through indexes.

#include "LogBuilder.h"
#include "LogFollower.h"
#include "TailLines.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>

using namespace ToolsTest;
using Sentinela::Follow::FollowOptions;
using Sentinela::Follow::FollowUpdate;
using Sentinela::Follow::LogFollower;

namespace {

// "run.sequence" of every occurrence, in the order reported.
QStringList keys(const FollowUpdate& update)
{
    QStringList result;
    for (const auto& o : update.occurrences)
        result << QStringLiteral("%1.%2").arg(o.run).arg(o.sequence);
    return result;
}

// Run numbers in the order the follower reports them, so comparing the whole list checks the order
// as well as the contents.
QList<qint64> runsOf(const QList<Sentinela::Follow::RunInfo>& runs)
{
    QList<qint64> result;
    for (const auto& r : runs)
        result << r.run;
    return result;
}

// A fixed moment far behind the present. The history built on it lies outside the backlog windows
// used below (5 or 10 minutes), so a row of it that shows up in a result is an error, not a matter
// of timing.
const QDateTime kOld(QDate(2025, 1, 10), QTime(9, 0));

// Runs an action once, when a statement whose text contains `text` begins on an SQLite
// connection, before it reads anything: a host's write that lands between two reads of the
// follower. The action must write through another connection.
class WhenStatementBegins {
public:
    // On a driver other than SQLite nothing is installed and m_db stays null. The caller must
    // check hooked(), since otherwise the action would simply not run.
    WhenStatementBegins(const QSqlDatabase& db, const QString& text, std::function<void()> action)
        : m_text(text), m_action(std::move(action))
    {
        // The driver hands out its native handle inside a QVariant. The type name is compared
        // before the cast, because another driver's handle read as sqlite3* would be a wild
        // pointer.
        const QVariant handle = db.driver()->handle();
        // constData() points at the stored pointer, not at the database itself, hence the cast to
        // a pointer to a pointer and the dereference.
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.constData());
        // SQLite holds one trace callback per connection, so this replaces whatever was set there
        // before, and a second hook on the same connection would silence the first. `this` travels
        // as the context, so the object must stay at its address while the hook is installed.
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &WhenStatementBegins::traced, this);
    }
    // Tracing has to stop before the object dies, or the next statement would call back with a
    // dangling context. The connection must still be open at this point, so the hook has to live
    // in a narrower scope than the connection.
    ~WhenStatementBegins()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    // SQLite keeps the address of this very object. A copy would not be the one called back, and
    // its destructor would take the original's hook away.
    WhenStatementBegins(const WhenStatementBegins&) = delete;
    WhenStatementBegins& operator=(const WhenStatementBegins&) = delete;

    bool hooked() const { return m_db != nullptr; }
    bool fired() const { return m_fired; }

private:
    // Called by SQLite as a statement starts to run, on the thread that runs it. The action
    // therefore finishes before the statement reads its first row, which is what places the write
    // exactly between two reads.
    static int traced(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<WhenStatementBegins*>(context);
        // The text as it was prepared, with its placeholders still unexpanded. The text searched
        // for must therefore come from the fixed part of the SQL, such as "INICIO >=", and not
        // from a bound value.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!self->m_fired && sql && QString::fromUtf8(sql).contains(self->m_text)) {
            // Set before the action runs, so that a matching statement begun meanwhile on this
            // connection cannot start the action a second time.
            self->m_fired = true;
            self->m_action();
        }
        return 0;
    }

    // Null means that no hook was installed. The destructor relies on it to leave the connection
    // alone in that case.
    sqlite3* m_db = nullptr;
    QString m_text;
    std::function<void()> m_action;
    // Also the proof that the statement was met at all: a test that did not check it could pass
    // without the write having taken place.
    bool m_fired = false;
};

// Every statement on the connection, each `?` bound to `at`; false (and a warning) on the first failure.
bool execAll(QSqlDatabase db, const QStringList& statements, const QDateTime& at)
{
    // Statements run one by one with no transaction opened here, so those before a failing one
    // keep their effect.
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.prepare(sql)) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        // Counts the question marks in the raw text, so a statement must not hold one inside a
        // quoted value. An insert ending in "?, ?, 'C'" gets `at` twice, which gives a run whose
        // start and end are the same moment.
        for (qsizetype i = 0; i < sql.count(QLatin1Char('?')); ++i)
            q.addBindValue(at);
        if (!q.exec()) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
    }
    return true;
}

}  // namespace

// Follows logs written by LogBuilder. The usual course is to write the history, start() a
// follower, write more rows, poll() and compare what came as "run.sequence" keys. Qt Test pairs
// each test slot with the slot of the same name ending in _data and runs it once per row. The
// tests that take a kind run on every kind of database; those that need a hand-moved clock, a file
// on disk or a query plan use SQLite alone. All logs share one temporary directory, so each test
// gives its log a name of its own.
class TestLogFollower : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Shared by the _data slots whose only variable is the kind. It stands outside the slots
    // section, so Qt Test does not take it for a test.
    static void kindRows()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    // A log with history: finished runs 1 and 2, run 3 old and still running.
    static bool history(const LogBuilder& log)
    {
        // Later tests count on these numbers: nine occurrences in all (3 + 2 + 4), 4 as the first
        // free run number, and 5 as the next sequence of run 3. The && chain stops at the first
        // write that fails, and the caller sees false.
        return log.run(1, kOld) && log.occurrences(1, 1, 3, kOld) && log.run(2, kOld.addDays(1)) &&
               log.occurrences(2, 1, 2, kOld.addDays(1)) && log.run(3, kOld.addDays(2), QStringLiteral("A")) &&
               log.occurrences(3, 1, 4, kOld.addDays(2));
    }

private slots:
    // Two rows per kind, the second with the log switched to unique keys, because the follower has
    // to give the same answers over both sets of keys.
    void newRowsOnceAndInOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("uniqueKeys");
        for (const QString& kind : kinds()) {
            QTest::newRow(qPrintable(kind)) << kind << false;
            QTest::addRow("%s, unique keys", qPrintable(kind)) << kind << true;
        }
    }

    // Nothing from before the start; afterwards each new occurrence once, by time, whether it
    // belongs to a new run or to an old run still running, and whatever run numbers came
    // between.
    void newRowsOnceAndInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, uniqueKeys);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("segue"), m_dir.path());
        QVERIFY(log.ok());
        if (uniqueKeys)
            QVERIFY(log.useUniqueKeys());
        QVERIFY(history(log));
        LogFollower follower(log.db(), FollowOptions());
        // With default options the start hands back nothing: the nine old rows are passed over,
        // and the poll right after must not bring them either.
        QVERIFY(follower.start().isEmpty());
        QVERIFY(follower.poll().isEmpty());

        // The times interleave two runs on purpose. Sorted by run the rows would come as 3.5, 4.1,
        // 4.2; sorted by time, one second apart, they come as 4.1, 3.5, 4.2.
        const QDateTime t = QDateTime::currentDateTime();
        QVERIFY(log.run(4, t, QStringLiteral("A")));
        QVERIFY(log.occurrence(4, 1, t.addSecs(1)));
        QVERIFY(log.occurrence(3, 5, t.addSecs(2)));  // the old run goes on
        QVERIFY(log.occurrence(4, 2, t.addSecs(3)));
        FollowUpdate update = follower.poll();
        QCOMPARE(keys(update), (QStringList{"4.1", "3.5", "4.2"}));
        // Run 3 is missing from this list although it wrote a row, since it had started before the
        // follower did.
        QCOMPARE(runsOf(update.started), QList<qint64>{4});
        QVERIFY(update.ended.isEmpty());
        QCOMPARE(follower.runInfo(4)->module, QStringLiteral("CENTRAL.EXE"));
        QVERIFY(follower.poll().isEmpty());

        // A newer run, then the older ones write again.
        QVERIFY(log.run(5, t, QStringLiteral("A")) && log.occurrence(5, 1, t.addSecs(4)));
        // Run numbers now go against time: 5.1 at 4 s, 4.3 at 5 s, 3.6 at 6 s. A follower that
        // kept just the highest run number seen would lose the last two.
        QVERIFY(log.occurrence(4, 3, t.addSecs(5)) && log.occurrence(3, 6, t.addSecs(6)));
        // Closes run 4 in the same interval in which it wrote 4.3, so a single poll has to bring
        // both the row and the end.
        QVERIFY(log.exec(QStringLiteral("update ITC_LOG_PROCESSO set FIM = ?, STATUS = 'C' where PROCESSO = 4"),
                         {t.addSecs(7)}));
        update = follower.poll();
        QCOMPARE(keys(update), (QStringList{"5.1", "4.3", "3.6"}));
        QCOMPARE(runsOf(update.ended), QList<qint64>{4});
        QCOMPARE(update.ended.first().status, QStringLiteral("C"));
        // A late row of the closed run still comes.
        QVERIFY(log.occurrence(4, 4, t.addSecs(8)));
        // The end of run 4 has already been reported, so this shows that a closed run goes on
        // being asked for new sequences.
        QCOMPARE(keys(follower.poll()), QStringList{"4.4"});
        QVERIFY(follower.poll().isEmpty());
    }

    void rowsVisibleOutOfOrder_data() { kindRows(); }

    // A run, or a sequence, whose number is below one already seen becomes visible later (its
    // writer's transaction committed after the other's): it is reported when it comes.
    void rowsVisibleOutOfOrder()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("ordem"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        LogFollower follower(log.db(), FollowOptions());
        follower.start();
        const QDateTime t = QDateTime::currentDateTime();
        const QString otherName = log.connectionName() + QStringLiteral("-outra");
        {
            // The QSqlDatabase handles live inside this block so that they are gone when the
            // connection is dropped after it. Qt complains about a connection removed while a
            // handle still refers to it.
            QSqlDatabase other = log.openAnother(otherName);
            QVERIFY(other.isOpen());
            // On SQLite an open write transaction on the second connection would block the inserts
            // of the first. There the low numbers are written after the first poll instead, which
            // looks the same to the follower: high numbers first, low ones later.
            const bool concurrent = kind != QLatin1String("sqlite");  // SQLite has one writer at a time
            // Returns nothing because QVERIFY leaves the function it stands in with a bare return.
            const auto insert = [&](QSqlDatabase& db, const QString& sql, const QVariantList& values) {
                QSqlQuery q(db);
                QVERIFY(q.prepare(sql));
                for (const QVariant& v : values)
                    q.addBindValue(v);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            };
            // No column list, so the values must follow the table's own column order. The two
            // placeholders are the run number and its start; the null end and status 'A' make it a
            // run still running.
            const QString runInsert = QStringLiteral("insert into ITC_LOG_PROCESSO values (?, 'CENTRAL.EXE', 'Padrão', 'x', ?, null, 'A')");
            // Placeholders are the run, the sequence and the time, in that order.
            const QString occurrenceInsert = QStringLiteral(
                "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO) "
                "values (?, ?, ?, 'x', 'N', 'S', 'N')");
            // Run 4 and occurrence 3.5 wait in a transaction while run 5 and 3.6 commit.
            QSqlDatabase main = log.db();
            if (concurrent) {
                // Until the commit below, these three rows exist for the second connection alone,
                // and the follower's connection cannot see them.
                QVERIFY(other.transaction());
                insert(other, runInsert, {4, t});
                insert(other, occurrenceInsert, {4, 1, t});
                insert(other, occurrenceInsert, {3, 5, t});
            }
            // No transaction is opened on this connection, so each insert is committed at once and
            // can be seen by the next poll.
            insert(main, runInsert, {5, t});
            insert(main, occurrenceInsert, {5, 1, t.addSecs(1)});
            insert(main, occurrenceInsert, {3, 6, t.addSecs(2)});
            FollowUpdate update = follower.poll();
            QCOMPARE(runsOf(update.started), QList<qint64>{5});
            QCOMPARE(keys(update), (QStringList{"5.1", "3.6"}));
            QCOMPARE(follower.pendingGaps(), 2);  // run 4 and sequence 5 of run 3
            if (concurrent) {
                QVERIFY(other.commit());
            } else {
                // The same three rows the other branch commits, written only now, so the checks
                // that follow hold for both branches.
                insert(main, runInsert, {4, t});
                insert(main, occurrenceInsert, {4, 1, t});
                insert(main, occurrenceInsert, {3, 5, t});
            }
            update = follower.poll();
            QCOMPARE(runsOf(update.started), QList<qint64>{4});
            // Both rows carry the same time t, and the lower run is expected first. The gaps they
            // fill must then be gone from the count, or the follower would go on looking for them.
            QCOMPARE(keys(update), (QStringList{"3.5", "4.1"}));
            QCOMPARE(follower.pendingGaps(), 0);
            QVERIFY(follower.poll().isEmpty());
        }
        Sentinela::Test::dropConnection(otherName);
    }

    // A number that never comes is waited for gapSeconds, then given up; a host that jumps its
    // counter far ahead leaves no thousands of numbers to wait for.
    void missingNumbersAreGivenUp()
    {
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("lacunas"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        // The follower reads the time through a lambda that refers to this variable, so moving it
        // forward replaces a real wait of a minute. It has to outlive the follower's last poll.
        QDateTime clock = QDateTime::currentDateTime();
        FollowOptions options;
        options.gapSeconds = 60;
        LogFollower follower(log.db(), options);
        // Set before start(), so that the times noted at the start and those noted by later polls
        // come from the same clock.
        follower.setClock([&] { return clock; });
        follower.start();
        QVERIFY(log.run(6, clock));                                     // 4 and 5 missing
        QVERIFY(log.occurrence(3, 7, clock));                           // 5 and 6 missing
        QVERIFY(log.occurrence(3, 7 + 5000, clock));                    // far ahead: not waited for
        QCOMPARE(keys(follower.poll()), (QStringList{"3.7", "3.5007"}));
        // Runs 4 and 5, then sequences 5 and 6 of run 3, then the jump from 7 to 5007. That jump
        // skips 4999 numbers, of which 1000 are waited for, so the total is 1004.
        QCOMPARE(follower.pendingGaps(), 2 + 2 + 1000);
        // One second past gapSeconds. The poll that follows is what drops the gaps; moving the
        // clock alone changes nothing.
        clock = clock.addSecs(61);
        follower.poll();
        QCOMPARE(follower.pendingGaps(), 0);
        // Its number lies below the highest one seen and is no longer waited for, so the next poll
        // leaves it out. 5008 lies above the highest and comes as usual.
        QVERIFY(log.occurrence(3, 5, clock));  // too late: given up
        QVERIFY(log.occurrence(3, 5008, clock));
        QCOMPARE(keys(follower.poll()), QStringList{"3.5008"});
    }

    // Among many runs still running, one quiet for a while is asked about only every few
    // polls; what it writes still comes.
    void quietRunsAreAskedLessOften()
    {
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("quieta"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        // Seventy runs, numbered 10 to 79, which with run 3 makes 71 still running. They start at
        // the old date and write nothing, so all of them count as quiet.
        for (int run = 10; run < 80; ++run)
            QVERIFY(log.run(run, kOld, QStringLiteral("A")));
        QDateTime clock = QDateTime::currentDateTime();
        FollowOptions options;
        // In seconds: a run with nothing written for longer than this is quiet, and is then asked
        // about on one poll in dormantEvery.
        options.dormantAfter = 60;
        options.dormantEvery = 4;
        LogFollower follower(log.db(), options);
        follower.setClock([&] { return clock; });
        follower.start();  // run 3 started two years ago: quiet
        follower.poll();   // poll 0 asks everything
        // Written just after poll 0 has asked about everything, so it has to wait through the
        // longest possible stretch of skipped polls.
        QVERIFY(log.occurrence(3, 5, clock));
        int polls = 0;
        QStringList seen;
        // The limit of 10 ends the loop if the row never comes; the comparison after it then fails
        // instead of the test hanging.
        while (seen.isEmpty() && polls < 10) {
            seen = keys(follower.poll());
            ++polls;
        }
        QCOMPARE(seen, QStringList{"3.5"});
        QCOMPARE(polls, 4);  // the 2nd, 3rd and 4th polls skip it, the 5th asks everything
        // Awake now: its next row comes at once.
        QVERIFY(log.occurrence(3, 6, clock));
        QCOMPARE(keys(follower.poll()), QStringList{"3.6"});
    }

    // The last two rows both leave a different file at the same path, one by a rename over the old
    // file and one by removing it and creating another. Both must be told apart from a path where
    // nothing is left.
    void sqliteFileGoneOrReplaced_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("expected");  // Sentinela::Follow::FileAtPath
        using Sentinela::Follow::FileAtPath;
        QTest::newRow("untouched") << QStringLiteral("none") << int(FileAtPath::Same);
        QTest::newRow("deleted") << QStringLiteral("delete") << int(FileAtPath::Missing);
        QTest::newRow("moved away") << QStringLiteral("move away") << int(FileAtPath::Missing);
        QTest::newRow("another moved over it") << QStringLiteral("move over") << int(FileAtPath::Replaced);
        QTest::newRow("deleted and made again") << QStringLiteral("recreate") << int(FileAtPath::Replaced);
    }

    // The SQLite file followed is deleted or another takes its path: the connection would go on
    // reading the old file, and the follower says so instead, on the next poll (and on a start
    // over a connection whose file is gone already).
    void sqliteFileGoneOrReplaced()
    {
        QFETCH(QString, change);
        QFETCH(int, expected);
        using Sentinela::Follow::FileAtPath;
        using Sentinela::Follow::FileIdentity;
        using Sentinela::Follow::LogFileLost;
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("arquivo"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        const QString path = log.database();
        const QString other = path + QStringLiteral(".outro");
        // Makes a separate database file. The handle is confined to the inner block so that it is
        // gone before its connection is dropped, which leaves the file closed before it is moved
        // or looked at.
        const auto makeLog = [](const QString& file) {
            {
                const QSqlDatabase db = Sentinela::Test::openSqlite(file, QStringLiteral("outro"), true);
                if (!db.isOpen())
                    return false;
            }
            Sentinela::Test::dropConnection(QStringLiteral("outro"));
            return true;
        };
        LogFollower follower(log.db(), {});
        follower.start();
        // Taken while the file is still in place. The checks further down compare whatever is at
        // the path by then with what was recorded here.
        const FileIdentity identity = FileIdentity::ofSqlite(log.db());
        QVERIFY(!identity.isNull());
        // Canonical paths on both sides, because the temporary directory may be reached through a
        // symbolic link and the two spellings would then differ for one and the same file.
        QCOMPARE(QFileInfo(identity.path()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
        QCOMPARE(identity.check(), FileAtPath::Same);

        if (change == QLatin1String("delete")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QLatin1String("move away")) {
            QVERIFY(QFile::rename(path, other));
        } else if (change == QLatin1String("move over")) {
            QVERIFY(makeLog(other));
            // The C rename puts the new file over the existing one on POSIX systems, whereas
            // QFile::rename refuses when the target exists. encodeName gives the path in the bytes
            // the file system expects.
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        } else if (change == QLatin1String("recreate")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(makeLog(path));
        }
        // The old file is still there for the connection: what it holds reads as before.
        QCOMPARE(log.count(QStringLiteral("select count(*) from ITC_LOG_OCORRENCIA")), 9);
        QCOMPARE(int(identity.check()), expected);
        // The same answer must come from the connection alone, without an identity recorded
        // beforehand.
        QCOMPARE(int(Sentinela::Follow::sqliteFileAtPath(log.db())), expected);
        FileAtPath atStart = FileAtPath::Same;
        // An identity taken after the change must be null unless the file is untouched, and the
        // second argument tells which of the other cases it was. A start over a connection whose
        // file is already gone depends on this.
        QCOMPARE(FileIdentity::ofSqlite(log.db(), &atStart).isNull(), expected != int(FileAtPath::Same));
        QCOMPARE(int(atStart), expected);
        // First a poll, then a new start on the same follower: both must notice the loss, and
        // having reported it once must not keep the second from reporting it again.
        for (const bool restart : {false, true}) {
            try {
                if (restart)
                    follower.start();
                else
                    follower.poll();
                // Reached only when nothing was thrown, which is right for the untouched file and
                // for no other row.
                QCOMPARE(expected, int(FileAtPath::Same));
            } catch (const LogFileLost& lost) {
                QVERIFY2(expected != int(FileAtPath::Same), qPrintable(lost.message()));
                QCOMPARE(lost.missing(), expected == int(FileAtPath::Missing));
                // The message has to name the file, so that the reader can tell which log was
                // lost.
                QVERIFY(lost.message().contains(QFileInfo(path).fileName()));
            }
        }
        // Not an SQLite file at all: nothing to look at.
        QCOMPARE(FileIdentity::ofSqlite(QSqlDatabase()).isNull(), true);
        QCOMPARE(Sentinela::Follow::sqliteFileAtPath(QSqlDatabase()), FileAtPath::Same);
    }

    // An empty list filters nothing, values within one list are alternatives, and different lists
    // must all match. In the last row 5.2 has kind S but belongs to AGENDADOR.EXE, so 4.2 and 6.1
    // remain. The process name with an apostrophe and an accent would break a statement that
    // pasted it in unquoted.
    void filters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<QStringList>("processes");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("expected");
        for (const QString& kind : kinds()) {
            QTest::addRow("%s, nothing", qPrintable(kind)) << kind << QStringList() << QStringList() << QStringList()
                                                           << QStringList{"4.1", "5.1", "4.2", "5.2", "6.1"};
            QTest::addRow("%s, module", qPrintable(kind)) << kind << QStringList{"AGENDADOR.EXE"} << QStringList()
                                                          << QStringList() << QStringList{"5.1", "5.2"};
            QTest::addRow("%s, two processes", qPrintable(kind)) << kind << QStringList()
                                                                 << QStringList{"Estoque", "Notas d'água"}
                                                                 << QStringList() << QStringList{"5.1", "5.2", "6.1"};
            QTest::addRow("%s, errors", qPrintable(kind)) << kind << QStringList() << QStringList() << QStringList{"E"}
                                                          << QStringList{"4.2", "6.1"};
            QTest::addRow("%s, module and kind", qPrintable(kind)) << kind << QStringList{"CENTRAL.EXE"} << QStringList()
                                                                   << QStringList{"E", "S"} << QStringList{"4.2", "6.1"};
        }
    }

    void filters()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, modules);
        QFETCH(QStringList, processes);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, expected);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("filtros"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        FollowOptions options;
        options.modules = modules;
        options.processes = processes;
        options.kinds = codes;
        LogFollower follower(log.db(), options);
        // The follower starts before runs 4 to 6 exist, so the filters are applied to runs it
        // first meets while polling.
        follower.start();
        const QDateTime t = QDateTime::currentDateTime();
        QVERIFY(log.run(4, t, QStringLiteral("A"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Pedidos")));
        QVERIFY(log.run(5, t, QStringLiteral("A"), QStringLiteral("AGENDADOR.EXE"), QStringLiteral("Estoque")));
        QVERIFY(log.run(6, t, QStringLiteral("A"), QStringLiteral("CENTRAL.EXE"), QStringLiteral("Notas d'água")));
        // The times run from 1 to 5 seconds across the three runs, which fixes the unfiltered
        // order as 4.1, 5.1, 4.2, 5.2, 6.1. Each filtered list is that one with rows taken out.
        QVERIFY(log.occurrence(4, 1, t.addSecs(1)) && log.occurrence(5, 1, t.addSecs(2)));
        QVERIFY(log.occurrence(4, 2, t.addSecs(3), QStringLiteral("E")) && log.occurrence(5, 2, t.addSecs(4), QStringLiteral("S")));
        QVERIFY(log.occurrence(6, 1, t.addSecs(5), QStringLiteral("E")));
        QCOMPARE(keys(follower.poll()), expected);
    }

    void lastMinutesFirst_data() { kindRows(); }

    // --since: what was written in the last minutes comes with the start, the rest only as it
    // is written, nothing twice.
    void lastMinutesFirst()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("desde"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(log.occurrence(3, 5, now.addSecs(-20 * 60)));  // before the window
        QVERIFY(log.occurrence(3, 6, now.addSecs(-5 * 60)));
        QVERIFY(log.run(4, now.addSecs(-4 * 60)) && log.occurrence(4, 1, now.addSecs(-4 * 60)));  // finished
        QVERIFY(log.occurrence(4, 2, now.addSecs(-3 * 60), QStringLiteral("E")));
        QVERIFY(log.occurrence(1, 4, now.addSecs(-2 * 60)));  // a late row of an old run
        FollowOptions options;
        options.sinceMinutes = 10;
        LogFollower follower(log.db(), options);
        const FollowUpdate backlog = follower.start();
        // By time: 5, 4, 3 and 2 minutes ago. Row 1.4 comes last although its run is the oldest,
        // since what counts for the window is the time of the row and not the start of its run.
        // 3.5, written 20 minutes ago, is left out.
        QCOMPARE(keys(backlog), (QStringList{"3.6", "4.1", "4.2", "1.4"}));
        // The details of a run are at hand even when it had finished before the follower started,
        // because its backlog rows need them.
        QCOMPARE(follower.runInfo(4)->description, QStringLiteral("Importação"));
        QVERIFY(follower.poll().isEmpty());
        QVERIFY(log.occurrence(3, 7, now) && log.occurrence(4, 3, now.addSecs(1)));
        QCOMPARE(keys(follower.poll()), (QStringList{"3.7", "4.3"}));

        options.kinds = {QStringLiteral("E")};
        // A second follower on the same connection with the same window. By now 3.7 and 4.3 are
        // inside it too, but 4.2 is the one row of kind E.
        LogFollower errors(log.db(), options);
        QCOMPARE(keys(errors.start()), QStringList{"4.2"});
    }

    void summary_data() { kindRows(); }

    // Runs only: each start once, each end once with its status; a run that started and ended
    // between two polls gives both; no occurrence is read.
    void summary()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        LogBuilder log(kind, QStringLiteral("resumo"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        const QDateTime now = QDateTime::currentDateTime();
        // Started two minutes ago, so inside the five-minute window: start() reports it as
        // started. Run 3 is older and still running, so it is not reported here, but its end is
        // awaited all the same.
        QVERIFY(log.run(4, now.addSecs(-120), QStringLiteral("A")));
        FollowOptions options;
        options.occurrences = false;
        options.sinceMinutes = 5;
        LogFollower follower(log.db(), options);
        FollowUpdate update = follower.start();
        QCOMPARE(runsOf(update.started), QList<qint64>{4});
        QVERIFY(update.ended.isEmpty());
        // Run 5 is already finished when it is first seen, run 6 is still running. One poll
        // therefore gives two starts and one end.
        QVERIFY(log.run(5, now) && log.run(6, now.addSecs(1), QStringLiteral("A")));
        QVERIFY(log.occurrence(6, 1, now));
        update = follower.poll();
        QCOMPARE(runsOf(update.started), (QList<qint64>{5, 6}));
        QCOMPARE(runsOf(update.ended), QList<qint64>{5});
        QVERIFY(update.occurrences.isEmpty());
        // One statement closes both runs at the same moment, so the expected order 3, 4 cannot
        // come from their end times.
        QVERIFY(log.exec(QStringLiteral("update ITC_LOG_PROCESSO set FIM = ?, STATUS = 'E' where PROCESSO in (3, 4)"),
                         {now.addSecs(30)}));
        update = follower.poll();
        QVERIFY(update.started.isEmpty());
        QCOMPARE(runsOf(update.ended), (QList<qint64>{3, 4}));
        QCOMPARE(update.ended.at(1).status, QStringLiteral("E"));
        // Run 4 started 120 seconds before `now` and ended 30 seconds after it, which makes 150.
        QCOMPARE(update.ended.at(1).start.secsTo(update.ended.at(1).end), qint64(150));
        QVERIFY(follower.poll().isEmpty());
    }

    void rowsCommittedDuringStart_data()
    {
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("during");       // the start's read before which the host writes
        QTest::addColumn<QStringList>("change");   // what it writes then
        QTest::addColumn<QList<qint64>>("started");
        QTest::addColumn<QList<qint64>>("ended");
        QTest::addColumn<QStringList>("backlog");
        QTest::addColumn<QStringList>("later");    // written after the gaps were given up
        QTest::addColumn<QList<qint64>>("endedLater");
        QTest::addColumn<QStringList>("keysLater");
        // Used both as the write during the start and as the later one, to show that the end of
        // run 5 is reported once whichever side of start() it falls on.
        const QString endRun5 = QStringLiteral("update ITC_LOG_PROCESSO set FIM = ?, STATUS = 'C' where PROCESSO = 5");
        // Run 5 is running when start() begins and ended before the read by start time, so the
        // start has to give both its start and its end, and the polls after it nothing more.
        QTest::newRow("summary: a followed run ends")
            << true << QStringLiteral("INICIO >=") << QStringList{endRun5} << QList<qint64>{5} << QList<qint64>{5}
            << QStringList() << QStringList() << QList<qint64>() << QStringList();
        // The insert binds the same time as start and end, so run 4 appears already finished.
        // Closing run 5 afterwards shows that it is still followed.
        QTest::newRow("summary: a missing run comes")
            << true << QStringLiteral("INICIO >=")
            << QStringList{"insert into ITC_LOG_PROCESSO values (4, 'CENTRAL.EXE', 'Padrão', 'x', ?, ?, 'C')"}
            << QList<qint64>{4, 5} << QList<qint64>{4} << QStringList() << QStringList{endRun5} << QList<qint64>{5}
            << QStringList();
        // Occurrences are followed here, and start() is expected to return rows but no started
        // runs. 5.1 is a minute older than 4.1 and comes first. The later row and end of run 4
        // show that it is followed as a running run, not just printed once.
        QTest::newRow("occurrences: a missing run comes, still running")
            << false << QStringLiteral("EXECUCAO >=")
            << QStringList{"insert into ITC_LOG_PROCESSO values (4, 'CENTRAL.EXE', 'Padrão', 'x', ?, null, 'A')",
                           "insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                           "ENTRADA_SAIDA, DETALHADO) values (4, 1, ?, 'x', 'N', 'S', 'N')"}
            << QList<qint64>() << QList<qint64>() << QStringList{"5.1", "4.1"}
            << QStringList{"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                           "ENTRADA_SAIDA, DETALHADO) values (4, 2, ?, 'x', 'N', 'S', 'N')",
                           "update ITC_LOG_PROCESSO set FIM = ?, STATUS = 'C' where PROCESSO = 4"}
            << QList<qint64>{4} << QStringList{"4.2"};
    }

    // A host commits while start() goes through its reads (run 4 was missing, run 5 running):
    // what start() reported is not reported again, and a run it met is followed to its end.
    void rowsCommittedDuringStart()
    {
        QFETCH(bool, summary);
        QFETCH(QString, during);
        QFETCH(QStringList, change);
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("durante"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        QDateTime clock = QDateTime::currentDateTime();
        // Takes number 5 and leaves 4 free, so run 4 is a gap when start() begins. A minute's age
        // keeps the run and its row inside the five-minute window.
        QVERIFY(log.run(5, clock.addSecs(-60), QStringLiteral("A")) && log.occurrence(5, 1, clock.addSecs(-60)));
        const QString otherName = log.connectionName() + QStringLiteral("-host");
        {
            QSqlDatabase host = log.openAnother(otherName);
            QVERIFY(host.isOpen());
            FollowOptions options;
            options.occurrences = !summary;
            options.sinceMinutes = 5;
            options.gapSeconds = 60;
            LogFollower follower(log.db(), options);
            follower.setClock([&] { return clock; });
            // The action runs deep inside start(), within SQLite's callback, so it only stores its
            // result here and the test checks it once start() has returned.
            bool written = false;
            FollowUpdate update;
            {
                // Lives just as long as start() does. The writes go through the host connection,
                // as the hook requires, and the polls that follow run without it.
                WhenStatementBegins hook(log.db(), during, [&] { written = execAll(host, change, clock); });
                QVERIFY(hook.hooked());
                update = follower.start();
                // Fails when no statement of start() contains the expected text. After a change to
                // the follower's SQL this is what shows that the texts in the data rows must be
                // brought up to date.
                QVERIFY(hook.fired());
            }
            QVERIFY(written);
            QTEST(runsOf(update.started), "started");
            QTEST(runsOf(update.ended), "ended");
            QTEST(keys(update), "backlog");

            // One second past gapSeconds, so a gap still noted for run 4 runs out on the next
            // poll. What is found afterwards is found because the run is known, not because its
            // number was still being waited for.
            clock = clock.addSecs(61);
            update = follower.poll();
            // Turns runs into text for the failure message below, which tells what was reported
            // twice.
            const auto numbers = [](const QList<Sentinela::Follow::RunInfo>& runs) {
                QStringList texts;
                for (const qint64 run : runsOf(runs))
                    texts << QString::number(run);
                return texts.join(QLatin1Char(' '));
            };
            QVERIFY2(update.isEmpty(), qPrintable(QStringLiteral("again: started [%1], ended [%2], occurrences [%3]")
                                                      .arg(numbers(update.started), numbers(update.ended),
                                                           keys(update).join(QLatin1Char(' ')))));
            QFETCH(QStringList, later);
            // An empty list succeeds without writing anything, so the first data row passes
            // through here and expects an empty update.
            QVERIFY(execAll(host, later, clock));
            update = follower.poll();
            QVERIFY(update.started.isEmpty());
            QTEST(runsOf(update.ended), "endedLater");
            QTEST(keys(update), "keysLater");
        }
        Sentinela::Test::dropConnection(otherName);
    }

    void pollsReadThroughIndexes_data()
    {
        QTest::addColumn<bool>("uniqueKeys");
        QTest::newRow("plain indexes") << false;
        QTest::newRow("unique keys") << true;
    }

    // SQLite tells how it answers each statement of a poll: by searching an index, never by
    // scanning a table.
    void pollsReadThroughIndexes()
    {
        QFETCH(bool, uniqueKeys);
        LogBuilder log(QStringLiteral("sqlite"), QStringLiteral("indices"), m_dir.path());
        QVERIFY(log.ok() && history(log));
        if (uniqueKeys)
            QVERIFY(log.useUniqueKeys());
        LogFollower follower(log.db(), FollowOptions());
        follower.start();
        // The gap is needed: with nothing missing, a poll would have no reason to look for missing
        // numbers, and the statement for that would escape the check.
        QVERIFY(log.occurrence(3, 7, QDateTime::currentDateTime()));  // leaves 5 and 6 missing
        follower.poll();
        // Read after the poll, since it gives the statements the poll used. The count on the next
        // line makes sure that none drops out of the check unnoticed.
        const QStringList statements = follower.pollStatements();
        QCOMPARE(statements.size(), 3);
        for (const QString& statement : statements) {
            QSqlQuery plan(log.db());
            QVERIFY2(plan.exec(QStringLiteral("explain query plan ") + statement), qPrintable(plan.lastError().text()));
            QStringList steps;
            // The fourth column of SQLite's query plan holds the readable description of the step,
            // such as a SEARCH or a SCAN of a table.
            while (plan.next())
                steps << plan.value(3).toString();
            // Without this an empty plan would pass, because the loop below would have nothing to
            // check.
            QVERIFY2(!steps.isEmpty(), qPrintable(statement));
            // Stricter than asking for an index: a walk through a whole index is also described as
            // a SCAN, and it too grows with the log.
            for (const QString& step : steps)
                QVERIFY2(!step.startsWith(QLatin1String("SCAN")), qPrintable(step + QStringLiteral(" — ") + statement));
            // SQLite names the index or key it searches after this word, so the plan must show one
            // besides being free of scans.
            QVERIFY2(steps.join(QLatin1Char(' ')).contains(QLatin1String("USING")), qPrintable(steps.join(QLatin1Char('|'))));
        }
    }

    // Fields are parted by two spaces, and the kind is padded to the six letters of "Normal". An
    // unknown kind leaves those six blank, so ten spaces stand between the sequence and the
    // message. Colour touches errors alone: the normal row asks for it and still expects plain
    // text.
    void printedLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("color");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normal") << "N" << "3 pedidos importados" << true
                                << "05/03/2026 14:30:15  CENTRAL.EXE  57  4  Normal  3 pedidos importados";
        QTest::newRow("error in red") << "E" << "Nota recusada" << true
                                      << "\x1b[31m05/03/2026 14:30:15  CENTRAL.EXE  57  4  Erro    Nota recusada\x1b[0m";
        QTest::newRow("error, no colour") << "E" << "Nota recusada" << false
                                          << "05/03/2026 14:30:15  CENTRAL.EXE  57  4  Erro    Nota recusada";
        QTest::newRow("unknown kind") << "W" << "aviso" << true << "05/03/2026 14:30:15  CENTRAL.EXE  57  4          aviso";
        // Each control character becomes one space: "\r\n" gives two, the escape character and the
        // tab one each. The rest of the escape sequence stays as harmless text, so a logged
        // message cannot clear or recolour the terminal.
        QTest::newRow("line breaks and escapes") << "N" << "linha 1\r\nlinha 2\x1b[2J\tfim" << true
                                                 << "05/03/2026 14:30:15  CENTRAL.EXE  57  4  Normal  linha 1  linha 2 [2J fim";
    }

    void printedLines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, color);
        QFETCH(QString, expected);
        Sentinela::Follow::RunInfo run;
        run.run = 57;
        run.module = QStringLiteral("CENTRAL.EXE");
        Sentinela::Follow::Occurrence o;
        o.run = 57;
        o.sequence = 4;
        // The half second shows that milliseconds are cut off, not rounded: the line still says
        // 14:30:15.
        o.time = QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15, 500));
        o.kind = kind;
        o.message = message;
        QCOMPARE(Sentinela::Follow::occurrenceLine(&run, o, color), expected);
    }

    void runLines()
    {
        Sentinela::Follow::RunInfo run;
        run.run = 57;
        run.module = QStringLiteral("CENTRAL.EXE");
        run.description = QStringLiteral("Importação de pedidos");
        run.configuration = QStringLiteral("Filial Centro");
        run.start = QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15));
        // The gap stands for the columns a start line leaves blank: nine for the status, the
        // length of "Concluído", two between, and eighteen for the duration, the length of
        // "duração 3d 0:00:00". With them the module begins where it does on an end line.
        QCOMPARE(Sentinela::Follow::startLine(run, true),
                 QStringLiteral("05/03/2026 14:30:15  início       57  ") + QString(9 + 2 + 18, QLatin1Char(' ')) +
                     QStringLiteral("  CENTRAL.EXE  Importação de pedidos  Filial Centro"));
        // 7261 seconds, printed as 2:01:01, which also moves the time at the head of the line from
        // 14:30:15 to 16:31:16.
        run.end = run.start.addSecs(2 * 3600 + 61);
        run.status = QStringLiteral("E");
        QCOMPARE(Sentinela::Follow::endLine(run, false),
                 QStringLiteral("05/03/2026 16:31:16  fim          57  Erro       duração 2:01:01     CENTRAL.EXE  "
                                "Importação de pedidos  Filial Centro"));
        QVERIFY(Sentinela::Follow::endLine(run, true).startsWith(QLatin1String("\x1b[31m")));
        run.status = QStringLiteral("C");
        // Exactly three days: the days are split off and the rest is still printed as 0:00:00.
        // Colour is asked for here as well, but a run that ended with status C gets none.
        run.end = run.start.addDays(3);
        QCOMPARE(Sentinela::Follow::endLine(run, true),
                 QStringLiteral("08/03/2026 14:30:15  fim          57  Concluído  duração 3d 0:00:00  CENTRAL.EXE  "
                                "Importação de pedidos  Filial Centro"));
    }

    // The summary's columns stand one under the other whatever the module's name and the run's
    // number: the number ends, the status, the duration and the module begin at one place.
    void runColumnsStayPut()
    {
        // Filled with a start line and an end line for each run, so an even index is a start, an
        // odd one an end, and two neighbours belong to the same run. The checks below pick the
        // number and the module by that index.
        QStringList lines;
        qint64 number = 7;
        for (const char* module : {"A", "CENTRAL.EXE", "INTEGRACAO_FISCAL_SEFAZ.EXE"}) {
            Sentinela::Follow::RunInfo run;
            run.run = number;
            // Gives run numbers of one, four and seven digits. The value left after the last round
            // is 7,000,000,000, which needs the 64-bit type.
            number *= 1000;
            run.module = QLatin1String(module);
            run.description = QStringLiteral("Importação");
            run.start = QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15));
            lines << Sentinela::Follow::startLine(run, false);
            // The number has already been multiplied at this point, so the first run lasts 7000 %
            // 5000 = 2000 seconds and the other two 0.
            run.end = run.start.addSecs(number % 5000);
            run.status = number % 2 ? QStringLiteral("E") : QStringLiteral("C");
            lines << Sentinela::Follow::endLine(run, false);
        }
        // Gives -1 when the text is missing, and a line lacking it then disagrees with the
        // position found in the reference line.
        const auto columnOf = [](const QString& line, const QString& text) { return line.indexOf(text); };
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const QString number = QString::number(i < 2 ? 7 : i < 4 ? 7000 : 7000000);
            // Compares where the number ends, not where it begins, because numbers are aligned to
            // the right. The position found is that of the space before the number, so its length
            // plus one leads to the column just after it; for the single digit 7 that is 2.
            QCOMPARE(columnOf(line, QStringLiteral(" ") + number + QStringLiteral("  ")) + number.size() + 1,
                     columnOf(lines.first(), QStringLiteral(" 7  ")) + 2);
            // The spaces around the name are part of the search, so that the module "A" is not
            // found inside another word.
            const QString module = i < 2 ? QStringLiteral("  A  ") : i < 4 ? QStringLiteral("  CENTRAL.EXE  ")
                                                                           : QStringLiteral("  INTEGRACAO_FISCAL_SEFAZ.EXE  ");
            QCOMPARE(columnOf(line, module), columnOf(lines.first(), QStringLiteral("  A  ")));
            // Only end lines carry a duration, so they are compared with the first end line, at
            // index 1.
            if (i % 2)
                QCOMPARE(columnOf(line, QStringLiteral("duração")), columnOf(lines.at(1), QStringLiteral("duração")));
        }
    }
};

// Supplies a main() with a QCoreApplication and no GUI, so the tests run without a display. The
// moc output is included after it because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestLogFollower)
#include "test_logfollower.moc"

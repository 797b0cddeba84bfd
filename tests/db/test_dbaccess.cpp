// The database access layer as recording relies on it: transaction state read exactly from each
// driver, the dialect name, and prepared statements that survive what hosts do to connections.

#include "DbAccess.h"
#include "ONDFuncoes.h"
#include "TestDatabases.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;

// Runs the logging functions and the Db layer against real connections to SQLite, SQLite over
// ODBC, Firebird and PostgreSQL. Tests usually get a connection from open(), write through
// IncluiProcesso or GravaOcorrencia, and read back with a plain query or a Db::SqlDataSet. The
// connection is held in an inner block, because Qt requires the database handles and queries on a
// connection to be gone before it is removed; Test::dropConnection follows the block. Data-driven
// tests put the kind or the row limit in the connection name, which also names the SQLite file
// inside the shared temporary directory.
class TestDbAccess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QSqlDatabase open(const QString& kind, const QString& name)
    {
        // The server kinds return early. Any kind not matched here or below ends up as a plain
        // SQLite file.
        if (kind == u"firebird"_qs)
            return Test::FirebirdServer::freshLog(u"dbaccess"_qs, name);
        if (kind == u"postgresql"_qs)
            return Test::PostgresServer::freshLog(u"dbaccess"_qs, name);
        if (kind == u"odbc-sqlite"_qs) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, name);
            db.setDatabaseName(u"DRIVER={SQLite3};Database=%1;"_qs.arg(m_dir.filePath(name + u".db"_qs)));
            // Tables are created only on a connection that opened. A failed open still returns the
            // handle, closed, so callers test isOpen() before using it.
            if (db.open())
                Test::createLogTables(db, LogDatabaseKind::SQLite);
            return db;
        }
        return Test::openSqlite(m_dir.filePath(name + u".db"_qs), name);
    }

private slots:
    void transactionState_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << u"sqlite"_qs;
        QTest::newRow("odbc-sqlite") << u"odbc-sqlite"_qs;
        QTest::newRow("firebird") << u"firebird"_qs;
        QTest::newRow("postgresql") << u"postgresql"_qs;
    }
    void transactionState()
    {
        QFETCH(QString, kind);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"tx-"_qs + kind;
        {
            QSqlDatabase db = open(kind, name);
            if (!db.isOpen())
                QSKIP(qPrintable(u"cannot open: "_qs + db.lastError().text()));
            // None active: this call begins one, and only its own commit ends it.
            QVERIFY(Db::beginTransactionUnlessActive(db));
            // The first call began the transaction, so the second must return false: it tells the
            // caller that the commit is not its own to make.
            QVERIFY(!Db::beginTransactionUnlessActive(db));
            Db::commitTransaction(db);
            // The host's own transaction is recognised and left alone.
            QVERIFY(db.transaction());
            QVERIFY(!Db::beginTransactionUnlessActive(db));
            // Run number 1 is expected because the log starts empty. The count of 0 after the
            // rollback then shows that IncluiProcesso wrote inside the host's transaction and did
            // not commit it.
            QCOMPARE(IncluiProcesso(db, u"M"_qs, u"C"_qs, u"D"_qs), 1);
            QVERIFY(db.rollback());
            QSqlQuery count(db);
            QVERIFY(count.exec(u"select count(*) from ITC_LOG_PROCESSO"_qs) && count.next());
            QCOMPARE(count.value(0).toInt(), 0);
        }
        Test::dropConnection(name);
    }

    void sqliteTransactionBegunOutsideQt()
    {
        const QString name = u"raw-begin"_qs;
        {
            QSqlDatabase db = open(u"sqlite"_qs, name);
            // BEGIN goes out as plain SQL, bypassing QSqlDatabase::transaction(), so a check that
            // only remembered calls to that method would miss it. The state has to come from
            // SQLite itself.
            QVERIFY(QSqlQuery(db).exec(u"BEGIN"_qs));
            QVERIFY(!Db::beginTransactionUnlessActive(db));
            QCOMPARE(IncluiProcesso(db, u"M"_qs, u"C"_qs, u"D"_qs), 1);
            QVERIFY(QSqlQuery(db).exec(u"ROLLBACK"_qs));
            QSqlQuery count(db);
            QVERIFY(count.exec(u"select count(*) from ITC_LOG_PROCESSO"_qs) && count.next());
            QCOMPARE(count.value(0).toInt(), 0);
        }
        Test::dropConnection(name);
    }

    // Integers are read exactly: a value that does not fit is an error, never a wrapped or
    // truncated number (nor a conversion out of range, which is undefined behaviour).
    void integerReadsAreExact_data()
    {
        QTest::addColumn<QString>("value");  // an SQL literal
        QTest::addColumn<bool>("fitsInt");
        QTest::addColumn<bool>("fitsInt64");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("largest int") << "2147483647" << true << true << qint64(2147483647);
        QTest::newRow("smallest int") << "-2147483648" << true << true << qint64(-2147483647LL - 1);
        QTest::newRow("one past the largest int") << "2147483648" << false << true << qint64(2147483648LL);
        QTest::newRow("one below the smallest int") << "-2147483649" << false << true << qint64(-2147483649LL);
        QTest::newRow("whole real") << "3.0" << true << true << qint64(3);
        QTest::newRow("large whole real") << "1e15" << false << true << qint64(1000000000000000LL);
        // Neither reading fits, so both must throw and the expected 0 is not compared with
        // anything.
        QTest::newRow("real beyond 64 bits") << "1e20" << false << false << qint64(0);
        QTest::newRow("real beyond int") << "3e9" << false << true << qint64(3000000000LL);
        QTest::newRow("text digits") << "'42'" << true << true << qint64(42);
        QTest::newRow("null reads as zero") << "null" << true << true << qint64(0);
    }
    void integerReadsAreExact()
    {
        QFETCH(QString, value);
        QFETCH(bool, fitsInt);
        QFETCH(bool, fitsInt64);
        QFETCH(qint64, expected);
        const QString name = u"ints"_qs;
        {
            QSqlDatabase db = open(u"sqlite"_qs, name);
            Db::SqlDataSet ds(db);
            // The literal is pasted into the statement rather than bound, so SQLite itself picks
            // the storage class: 3.0 arrives as a real, '42' as text and 2147483648 as a 64-bit
            // integer.
            ds.setCommandText(u"select %1 N"_qs.arg(value));
            ds.open();
            if (fitsInt)
                QCOMPARE(qint64(ds.fieldAsInteger(u"N"_qs)), expected);
            else
                QVERIFY_THROWS_EXCEPTION(Db::DbError, ds.fieldAsInteger(u"N"_qs));
            // Both readings use the same open row. For 3e9 the int reading throws first, and the
            // 64-bit reading must still return 3000000000 afterwards.
            if (fitsInt64)
                QCOMPARE(ds.fieldAsInt64(u"N"_qs), expected);
            else
                QVERIFY_THROWS_EXCEPTION(Db::DbError, ds.fieldAsInt64(u"N"_qs));
        }
        Test::dropConnection(name);
    }

    void driverNames()
    {
        const QString name = u"names"_qs;
        {
            QSqlDatabase db = open(u"sqlite"_qs, name);
            QCOMPARE(Db::driverName(db), u"SQLite"_qs);
            Db::setDriverName(db, u"Informix"_qs);
            // Compared in upper case, so the test does not depend on the letter case in which the
            // name is kept.
            QCOMPARE(Db::driverName(db).toUpper(), u"INFORMIX"_qs);
        }
        Test::dropConnection(name);
        {
            QSqlDatabase db = open(u"odbc-sqlite"_qs, name + u"-odbc"_qs);
            // When the ODBC driver cannot be opened, this part checks nothing and the test still
            // passes.
            if (db.isOpen())
                QVERIFY2(Db::driverName(db).contains(u"SQLite"_qs, Qt::CaseInsensitive), qPrintable(Db::driverName(db)));
        }
        Test::dropConnection(name + u"-odbc"_qs);
    }

    // An Informix connection gets NVL; the statement that failed shows it in the trace file.
    void informixDialect()
    {
        const QString trace = traceFilePath(QDate::currentDate());
        {
            // Empties the trace so that lines from earlier tests cannot satisfy the search below.
            // The block closes the file before the logging functions run.
            QFile f(trace);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        const QString name = u"informix"_qs;
        {
            QSqlDatabase db = open(u"sqlite"_qs, name);
            Db::setDriverName(db, u"Informix"_qs);
            int32_t sequencia = 1;
            // Its outcome is not checked here; the evidence is the statement text found in the
            // trace.
            GravaOcorrencia(db, 4, sequencia, u"x"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
            QCOMPARE(IncluiProcesso(db, u"M"_qs, u"C"_qs, u"D"_qs), -1);  // SQLite has no NVL
        }
        Test::dropConnection(name);
        QFile f(trace);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(f.readAll());
        QVERIFY2(lines.contains(u"Comando:  Select NVL(max(SEQUENCIA),0) SEQUENCIA"_qs), qPrintable(lines));
        f.close();
        // A failed check above returns before this point, which leaves the trace on disk.
        QFile::remove(trace);
    }

    // Whole results read in one pass give the same values as the row-by-row reading, on
    // SQLite (straight from the statement) and on the servers (through the driver).
    void readRowsMatchesTheDriver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("limit");
        // A limit of 0 means read to the end; any other value is the number of rows after which
        // the callback stops.
        QTest::newRow("sqlite, all") << u"sqlite"_qs << 0;
        QTest::newRow("sqlite, stop after 2") << u"sqlite"_qs << 2;
        QTest::newRow("firebird, all") << u"firebird"_qs << 0;
        QTest::newRow("postgresql, all") << u"postgresql"_qs << 0;
        QTest::newRow("postgresql, stop after 2") << u"postgresql"_qs << 2;
    }
    void readRowsMatchesTheDriver()
    {
        QFETCH(QString, kind);
        QFETCH(int, limit);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"rows-"_qs + kind + QString::number(limit);
        {
            QSqlDatabase db = open(kind, name);
            QVERIFY(db.isOpen());
            const int run = IncluiProcesso(db, u"M"_qs, u"C"_qs, u"D"_qs);
            int32_t sequencia = 1;
            // Covers plain text, characters outside ASCII including one that takes two UTF-16
            // units, a null text and embedded quotes.
            const QStringList messages = {u"primeira"_qs, u"ação ✓ 😀"_qs, QString(), u"'aspas'"_qs};
            for (const QString& m : messages)
                GravaOcorrencia(db, run, sequencia, m, u"N"_qs, u"S"_qs, u"N"_qs);
            // The four messages take numbers 1 to 4, so the join on SEQUENCIA + 5 pairs XML number
            // 9 with the fourth (4 + 5) and leaves XML null on the others.
            GravaXMLLog(db, run, 9, u"E"_qs, u"x"_qs, u"<a>ç</a>"_qs, false);
            const QString sql = u"select o.SEQUENCIA, o.DESCRICAO, p.FIM, x.XML, o.SEQUENCIA * 1.5 METADE "
                                "from ITC_LOG_OCORRENCIA o join ITC_LOG_PROCESSO p on p.PROCESSO = o.PROCESSO "
                                "left join ITC_LOG_XML x on x.PROCESSO = o.PROCESSO and x.SEQUENCIA = o.SEQUENCIA + 5 "
                                "order by o.SEQUENCIA"_qs;
            QList<QVariantList> expected;
            {
                Db::SqlDataSet byRow(db);
                byRow.setCommandText(sql);
                byRow.open();
                for (; !byRow.eof(); byRow.next()) {
                    QVariantList row;
                    for (int c = 0; c < byRow.fields().size(); ++c)
                        row << byRow.query().value(c);
                    expected << row;
                }
            }
            // Guards the comparison below against passing on an empty result, and shows that the
            // joins neither lost nor repeated a row.
            QCOMPARE(expected.size(), messages.size());
            Db::SqlDataSet whole(db);
            whole.setCommandText(sql);
            whole.open();
            QList<QVariantList> read;
            // The callback copies the values into its own list and returns whether to go on. With
            // limit 2 it returns true after the first row (1 < 2) and false after the second, and
            // no third row may follow.
            whole.readRows([&](const QVariant* values, int count) {
                read << QVariantList(values, values + count);
                return limit == 0 || read.size() < limit;
            });
            QVERIFY(whole.eof() || limit > 0);
            QCOMPARE(read.size(), limit == 0 ? expected.size() : limit);
            for (int r = 0; r < read.size(); ++r)
                for (int c = 0; c < read[r].size(); ++c) {
                    // Nullness is compared separately because a null QString equals an empty one,
                    // so comparing values alone would let a null text come back as empty.
                    QCOMPARE(read[r][c].isNull(), expected[r][c].isNull());
                    QCOMPARE(read[r][c], expected[r][c]);
                }
            whole.close();
            // The statement is usable again afterwards.
            whole.open();
            QVERIFY(!whole.eof());
        }
        Test::dropConnection(name);
    }

    // Prepared statements are reused per connection; they must follow the host closing,
    // reopening, replacing and dropping its connection.
    void reusedStatementsFollowTheConnection()
    {
        const QString path = m_dir.filePath(u"reuse.db"_qs);
        const QString name = u"reuse"_qs;
        // Declared outside both blocks so that the numbering runs on across the two connections.
        int32_t sequencia = 1;
        {
            QSqlDatabase db = Test::openSqlite(path, name);
            GravaOcorrencia(db, 1, sequencia, u"a"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
            db.close();
            QVERIFY(db.open());
            GravaOcorrencia(db, 1, sequencia, u"b"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
            db.close();  // closed: the writer opens it again itself
            GravaOcorrencia(db, 1, sequencia, u"c"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
        }
        Test::dropConnection(name);
        {
            // A new connection under the old name and on the same file: a statement kept from the
            // first connection must not be used for this one.
            QSqlDatabase db = Test::openSqlite(path, name, false);
            GravaOcorrencia(db, 1, sequencia, u"d"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
            QSqlQuery(db).exec(u"drop table ITC_LOG_OCORRENCIA"_qs);
            // Element 1 of the DDL list has to be the statement that creates ITC_LOG_OCORRENCIA.
            // The table is replaced while the connection stays open, so a statement prepared
            // against the old table must still work on the new one.
            QVERIFY(QSqlQuery(db).exec(logTablesDdl(LogDatabaseKind::SQLite).at(1)));
            GravaOcorrencia(db, 1, sequencia, u"e"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
            QSqlQuery q(db);
            QVERIFY(q.exec(u"select DESCRICAO, SEQUENCIA from ITC_LOG_OCORRENCIA"_qs) && q.next());
            QCOMPARE(q.value(0).toString(), u"e"_qs);
            // The new table was empty, so 5 comes from the caller's counter: a to d used 1 to 4.
            QCOMPARE(q.value(1).toInt(), 5);
        }
        Test::dropConnection(name);
        // Five writes took the counter from 1 to 6. This also accounts for the first four, whose
        // rows went with the dropped table.
        QCOMPARE(sequencia, 6);
    }
};

// Creates a QCoreApplication without a GUI, which Qt's SQL drivers need. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDbAccess)
#include "test_dbaccess.moc"

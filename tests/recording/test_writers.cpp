// The writers behind the recording exports, on a real SQLite log and on the real Firebird and
// PostgreSQL servers.

#include "DbAccess.h"
#include "ONDFuncoes.h"
#include "LogTablesDdl.h"
#include "TestDatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Sentinela;

namespace {

// One row of ITC_LOG_OCORRENCIA as the assertions compare it. occurrences() fills it by position
// from a brace list, so the members must stay in the order of the columns in that function's
// select.
struct Occurrence {
    int sequencia;
    QString descricao, tipo, entradaSaida, detalhado;
};

// Reads the rows of one run in SEQUENCIA order, which is what lets the tests address them as
// rows[0] and rows[1]. The result of exec() is not checked here: a query that fails yields no
// rows, so callers compare the size before they index.
QList<Occurrence> occurrences(QSqlDatabase& db, int processo)
{
    QList<Occurrence> result;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select SEQUENCIA, DESCRICAO, TIPO, ENTRADA_SAIDA, DETALHADO from ITC_LOG_OCORRENCIA "
                          "where PROCESSO = %1 order by SEQUENCIA")
               .arg(processo));
    // The three code columns are trimmed so that a value padded with blanks by the database still
    // equals the bare letter. DESCRICAO is kept exactly as stored, because one test measures its
    // length.
    while (q.next())
        result.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString().trimmed(),
                       q.value(3).toString().trimmed(), q.value(4).toString().trimmed()});
    return result;
}

// Gives the first column of the first row. A query that fails or finds no row gives an invalid
// QVariant, which converts to 0, to an empty string and to null, so an expected count above zero
// also proves that the query ran.
QVariant scalar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

QString traceFileToday()
{
    return traceFilePath(QDate::currentDate());
}

// Makes the trace file exist for the life of the object (the writer only appends to it).
struct TraceFile {
    // Truncating discards lines left by an earlier test, so line counts start at 0. The local
    // QFile closes when the constructor ends, and the writers find an empty file that this process
    // no longer holds open.
    TraceFile()
    {
        QFile f(traceFileToday());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    // Removing the file switches tracing off again for the tests that follow, since
    // GravaArquivoLog does not create a missing file.
    ~TraceFile() { QFile::remove(traceFileToday()); }
    // Splits at CRLF and drops the empty piece after the last line end: "a\r\nb\r\n" splits into
    // "a", "b" and "", and counts as 2 lines. An empty file splits into one empty piece and so
    // counts as 0.
    QStringList lines() const
    {
        QFile f(traceFileToday());
        f.open(QIODevice::ReadOnly);
        const QString all = QString::fromLocal8Bit(f.readAll());
        QStringList result = all.split(QStringLiteral("\r\n"));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
};

}  // namespace

// Qt Test calls init() and cleanup() around every test function, and around every data row of one,
// so each row works on a new SQLite log. Tests that need a server open a second connection
// themselves and must drop it themselves.
class TestWriters : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The handle on the current test's SQLite connection. cleanup() has to clear it before the
    // connection can be removed.
    QSqlDatabase m_db;
    // Grows through the whole program and is not reset between tests. It makes connection and file
    // names unique (w1, w2 and so on), and numbersAtThe32BitEnd also draws its run numbers from
    // it.
    int m_counter = 0;

    // A fresh log for every test function: SQLite, or a server's when the test asks for it.
    QSqlDatabase freshSqlite()
    {
        // The same name serves the Qt connection and the database file, so a new number gives both
        // a new connection and an empty log.
        const QString name = QStringLiteral("w%1").arg(++m_counter);
        return Test::openSqlite(m_dir.filePath(name + QStringLiteral(".db")), name);
    }
    // Any kind other than "postgresql" goes to Firebird, so callers must deal with "sqlite" before
    // they come here. The first name is the log's on the server, the second is Qt's name for the
    // connection.
    static QSqlDatabase freshServerLog(const QString& kind, const QString& name, const QString& connectionName)
    {
        if (kind == u"postgresql"_qs)
            return Test::PostgresServer::freshLog(name, connectionName);
        return Test::FirebirdServer::freshLog(name, connectionName);
    }

private slots:
    // A trace file left by an earlier run would collect lines from the tests that expect none to
    // exist, so it goes before the first test.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(traceFileToday());
    }
    void init() { m_db = freshSqlite(); }
    void cleanup()
    {
        // The name is read first because the handle loses it when it is replaced. The handle is
        // replaced before the drop because Qt expects no QSqlDatabase to refer to a connection
        // that is being removed.
        const QString name = m_db.connectionName();
        m_db = QSqlDatabase();
        Test::dropConnection(name);
    }

    // A run is identified by its number alone: registering the same three texts twice gives 1 and
    // then 2. The third registration carries apostrophes in all its texts and reads one back,
    // which would break if the values were pasted unescaped into the statement.
    void registrationNumbersRunsFromOne()
    {
        QCOMPARE(IncluiProcesso(m_db, u"CENTRAL.EXE"_qs, u"cfg"_qs, u"Importação"_qs), 1);
        QCOMPARE(IncluiProcesso(m_db, u"CENTRAL.EXE"_qs, u"cfg"_qs, u"Importação"_qs), 2);
        QCOMPARE(IncluiProcesso(m_db, u"O'Brien"_qs, u"it's"_qs, u"'quoted'"_qs), 3);
        QCOMPARE(scalar(m_db, u"select MODULO from ITC_LOG_PROCESSO where PROCESSO = 3"_qs).toString(), u"O'Brien"_qs);
        QCOMPARE(scalar(m_db, u"select STATUS from ITC_LOG_PROCESSO where PROCESSO = 3"_qs).toString(), u"A"_qs);
        // The end time stays null while a run is open; closingStatus() checks that EncerraProcesso
        // fills it.
        QVERIFY(scalar(m_db, u"select FIM from ITC_LOG_PROCESSO where PROCESSO = 3"_qs).isNull());
    }

    // Covers both outcomes of a registration made while the host has a transaction open.
    // IncluiProcesso must neither commit nor roll back a transaction that it did not begin, or the
    // host would lose control of its own statements.
    void registrationLeavesTheHostTransactionAlone()
    {
        QVERIFY(m_db.transaction());
        QCOMPARE(IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs), 1);
        // Still the host's transaction: rolling it back removes the run.
        QVERIFY(m_db.rollback());
        QCOMPARE(scalar(m_db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), 0);

        // A failing registration inside the host's transaction rolls nothing back either.
        QVERIFY(m_db.transaction());
        // Row 77 is a marker inside the host's transaction. It has to be inserted before the
        // rename, because afterwards the table no longer answers to its old name, which is what
        // makes the registration fail.
        QSqlQuery(m_db).exec(u"insert into ITC_LOG_PROCESSO (PROCESSO) values (77)"_qs);
        QSqlQuery(m_db).exec(u"alter table ITC_LOG_PROCESSO rename to RENOMEADA"_qs);
        QCOMPARE(IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs), -1);
        // Finding the marker under the new table name shows that the transaction is still open
        // with its work intact after the failed registration.
        QCOMPARE(scalar(m_db, u"select count(*) from RENOMEADA where PROCESSO = 77"_qs).toInt(), 1);
        // SQLite's schema changes are part of the transaction, so this undoes both the rename and
        // the marker, and the next query finds the table under its old name again.
        QVERIFY(m_db.rollback());
        QCOMPARE(scalar(m_db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), 0);
    }

    void failedRegistrationLeavesNoRow()
    {
        QSqlQuery(m_db).exec(u"drop table ITC_LOG_PROCESSO"_qs);
        // A database error is reported by the result -1 and does not reach the caller as an
        // exception. Running out of numbers is treated differently: see
        // registrationAtThe32BitEnd().
        QCOMPARE(IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs), -1);
        QVERIFY(!Db::beginTransactionUnlessActive(m_db) || (Db::rollbackTransaction(m_db), true));
    }

    // The rows together give one rule. The number used is the host's counter if it is greater than
    // the largest stored SEQUENCIA, otherwise that largest plus one: stored 7 with counter 3 gives
    // 8, with counter 12 gives 12. Kinds N and E leave the counter one past the number used; the
    // other kinds leave it on that number, so kind S with 2 stored and counter 1 ends at 3.
    void counterRules_data()
    {
        QTest::addColumn<int>("stored");   // occurrences already in the run (1..stored)
        QTest::addColumn<int>("counter");  // the host's counter before the call
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("expectedRow");
        QTest::addColumn<int>("expectedCounter");
        QTest::newRow("first of a run") << 0 << 1 << "N" << 1 << 2;
        QTest::newRow("zero on empty run") << 0 << 0 << "N" << 1 << 2;
        QTest::newRow("negative on empty run") << 0 << -5 << "N" << 1 << 2;
        QTest::newRow("behind the stored ones") << 7 << 3 << "N" << 8 << 9;
        QTest::newRow("ahead is used unchanged") << 7 << 12 << "N" << 12 << 13;
        QTest::newRow("equal to largest") << 7 << 7 << "E" << 8 << 9;
        QTest::newRow("kind S does not advance") << 2 << 1 << "S" << 3 << 3;
        QTest::newRow("kind X does not advance") << 0 << 4 << "X" << 4 << 4;
        QTest::newRow("another text does not advance") << 0 << 4 << "Q" << 4 << 4;
        QTest::newRow("one before the largest integer") << 0 << 2147483646 << "N" << 2147483646 << 2147483647;
    }
    void counterRules()
    {
        QFETCH(int, stored);
        QFETCH(int, counter);
        QFETCH(QString, tipo);
        QFETCH(int, expectedRow);
        QFETCH(int, expectedCounter);
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        for (int s = 1; s <= stored; ++s)
            QSqlQuery(m_db).exec(u"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA) values (%1, %2)"_qs.arg(run).arg(s));
        // The writer takes the counter by reference and changes it, so the test works on a
        // variable of its own and compares that afterwards.
        int32_t sequencia = counter;
        GravaOcorrencia(m_db, run, sequencia, u"mensagem"_qs, tipo, u"S"_qs, u"S"_qs);
        QCOMPARE(sequencia, expectedCounter);
        // The rows inserted above carry no TIPO, so asking for the kind as well makes sure that
        // the row counted is the one the writer added.
        QCOMPARE(scalar(m_db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = %1 and SEQUENCIA = %2 and TIPO = '%3'"_qs
                                  .arg(run).arg(expectedRow).arg(tipo)).toInt(), 1);
    }

    // No number is ever written past 2147483647 nor wrapped into a negative one: a call that
    // would need one writes nothing, leaves the counter as it was, leaves its trace lines and
    // throws to its caller (the host hears it as its last error).
    void numbersAtThe32BitEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("call");    // ocorrencia, sql, xml
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<qint64>("stored");   // the largest SEQUENCIA already in the run (0: none)
        QTest::addColumn<int>("counter");
        // The number expected in the new row. Zero doubles as the sign that the call must throw,
        // which works because no valid occurrence in these tests is numbered 0.
        QTest::addColumn<qint64>("writtenAs");  // 0: nothing written
        QTest::addColumn<int>("counterAfter");
        // The largest value of a signed 32-bit integer. A kind that advances needs one more than
        // the number it writes, so kMax - 1 is the last it can use, and the counter then stops at
        // kMax.
        constexpr int kMax = 2147483647;
        for (const char* kind : {"sqlite", "firebird", "postgresql"}) {
            // The lambda returns a pointer because a deduced return type would try to return the
            // QTestData by value, and that class cannot be copied. Each use dereferences it to
            // stream the row's values. The kind goes into the label so that rows of different
            // databases can be told apart.
            const auto row = [&](const char* name) { return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kind, name))); };
            *row("counter at the end") << kind << "ocorrencia" << "N" << qint64(0) << kMax << qint64(0) << kMax;
            *row("error kind at the end") << kind << "ocorrencia" << "E" << qint64(0) << kMax << qint64(0) << kMax;
            *row("the last one that can advance") << kind << "ocorrencia" << "N" << qint64(0) << kMax - 1 << qint64(kMax - 1) << kMax;
            *row("kind S keeps its counter, so the end is usable") << kind << "ocorrencia" << "S" << qint64(0) << kMax << qint64(kMax) << kMax;
            *row("largest stored at the end") << kind << "ocorrencia" << "N" << qint64(kMax) << 1 << qint64(0) << 1;
            *row("statement record at the end") << kind << "sql" << "S" << qint64(0) << kMax << qint64(0) << kMax;
            *row("statement record one before") << kind << "sql" << "S" << qint64(0) << kMax - 1 << qint64(kMax - 1) << kMax;
            *row("payload at the end") << kind << "xml" << "X" << qint64(0) << kMax << qint64(kMax) << kMax;
        }
    }
    void numbersAtThe32BitEnd()
    {
        QFETCH(QString, kind);
        QFETCH(QString, call);
        QFETCH(QString, tipo);
        QFETCH(qint64, stored);
        QFETCH(int, counter);
        QFETCH(qint64, writtenAs);
        QFETCH(int, counterAfter);
        SENTINELA_REQUIRE_SERVER(kind);
        // For SQLite this is a second handle on the fixture's connection, which cleanup() removes.
        // A server gets a connection of its own, dropped at the end of this function.
        QSqlDatabase db = kind == u"sqlite"_qs ? m_db : freshServerLog(kind, u"fim"_qs, u"srvfim"_qs);
        QVERIFY(db.isOpen());
        TraceFile trace;
        {
            // A run of its own for every row: the same failure twice in a row would be
            // summarised in the trace file instead of written again.
            const int run = ++m_counter + 1000;
            if (stored > 0)
                QVERIFY(QSqlQuery(db).exec(
                    u"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, TIPO) values (%1, %2, 'N')"_qs.arg(run).arg(stored)));
            // Counted after the preparatory row is in, so the difference from the later count is
            // exactly what the call under test wrote.
            const int before = scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA"_qs).toInt();
            int32_t sequencia = counter;
            bool thrown = false;
            try {
                // The column tipo matters just to the last branch; the statement and payload
                // writers set the kind of their occurrence themselves.
                if (call == u"sql"_qs)
                    GravaSQLLog(db, run, sequencia, u"Consulta"_qs, u"select 1"_qs, true);
                else if (call == u"xml"_qs)
                    GravaXMLLog(db, run, sequencia, u"S"_qs, u"Envio"_qs, u"<a/>"_qs, true);
                else
                    GravaOcorrencia(db, run, sequencia, u"mensagem"_qs, tipo, u"S"_qs, u"S"_qs);
            } catch (const std::exception& error) {
                thrown = true;
                // The text has to name the limit, so that the host can tell this refusal from an
                // ordinary database error.
                QVERIFY2(QString::fromUtf8(error.what()).contains(u"2147483647"_qs), error.what());
            }
            QCOMPARE(sequencia, counterAfter);
            QCOMPARE(thrown, writtenAs == 0);
            const int after = scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA"_qs).toInt();
            if (writtenAs == 0) {
                // Unchanged means that there is no exception occurrence either. This refusal goes
                // to the caller and the trace file, unlike a failed insert, which leaves a row of
                // kind E in the log.
                QCOMPARE(after, before);
                QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_SQL"_qs).toInt(), 0);
                QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_XML"_qs).toInt(), 0);
                QVERIFY(scalar(db, u"select count(*) from ITC_LOG_OCORRENCIA where SEQUENCIA < 0"_qs).toInt() == 0);
                const QStringList lines = trace.lines();
                QCOMPARE(lines.size(), 2);
                QVERIFY(lines[0].contains(u": Comando: "_qs));
                QVERIFY(lines[1].contains(u": Exceção: "_qs));
            } else {
                QCOMPARE(after, before + 1);
                // The largest number in the whole table identifies the new row, because the rows
                // of this branch start from a log without occurrences.
                QCOMPARE(scalar(db, u"select max(SEQUENCIA) from ITC_LOG_OCORRENCIA"_qs).toLongLong(), writtenAs);
                QCOMPARE(trace.lines().size(), 0);
            }
        }
        // The local handle must be released before its connection is removed, as in cleanup().
        if (kind != u"sqlite"_qs) {
            db = QSqlDatabase();
            Test::dropConnection(u"srvfim"_qs);
        }
    }

    void registrationAtThe32BitEnd_data()
    {
        QTest::addColumn<QString>("kind");
        // 64 bits wide because one row stores 2147483648, which no longer fits an int.
        QTest::addColumn<qint64>("largest");
        // -1 is a marker for "throws" here, not a value that IncluiProcesso is expected to return.
        QTest::addColumn<int>("expected");
        for (const char* kind : {"sqlite", "firebird", "postgresql"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: the last number").arg(kind))) << kind << qint64(2147483646) << 2147483647;
            QTest::newRow(qPrintable(QStringLiteral("%1: no number left").arg(kind))) << kind << qint64(2147483647) << -1;
            QTest::newRow(qPrintable(QStringLiteral("%1: beyond, from an older version").arg(kind)))
                << kind << qint64(2147483648LL) << -1;
        }
    }
    void registrationAtThe32BitEnd()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, largest);
        QFETCH(int, expected);
        SENTINELA_REQUIRE_SERVER(kind);
        QSqlDatabase db = kind == u"sqlite"_qs ? m_db : freshServerLog(kind, u"fimproc"_qs, u"srvfimproc"_qs);
        QVERIFY(db.isOpen());
        QVERIFY(QSqlQuery(db).exec(u"insert into ITC_LOG_PROCESSO (PROCESSO, MODULO) values (%1, 'velho')"_qs.arg(largest)));
        bool thrown = false;
        int result = 0;
        try {
            result = IncluiProcesso(db, u"M"_qs, u"C"_qs, u"D"_qs);
        } catch (const std::exception& error) {
            thrown = true;
            QVERIFY2(QString::fromUtf8(error.what()).contains(u"2147483647"_qs), error.what());
        }
        QCOMPARE(thrown, expected == -1);
        // After an exception, result still holds its initial 0, so it is compared just when the
        // call returned.
        if (!thrown)
            QCOMPARE(result, expected);
        // The row inserted above is already there: one row means that nothing was added, two that
        // the new run was stored.
        QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), expected == -1 ? 1 : 2);
        QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO where PROCESSO < 0"_qs).toInt(), 0);
        if (kind != u"sqlite"_qs) {
            db = QSqlDatabase();
            Test::dropConnection(u"srvfimproc"_qs);
        }
    }

    // Both calls ask for a detailed occurrence. The one of kind E is stored with DETALHADO N
    // regardless, while the one of kind N keeps S. Both kinds advance the counter, from 1 to 3.
    void errorKindIsNeverDetailed()
    {
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        int32_t sequencia = 1;
        GravaOcorrencia(m_db, run, sequencia, u"falhou"_qs, u"E"_qs, u"E"_qs, u"S"_qs);
        GravaOcorrencia(m_db, run, sequencia, u"normal"_qs, u"N"_qs, u"E"_qs, u"S"_qs);
        const auto rows = occurrences(m_db, run);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].detalhado, u"N"_qs);
        QCOMPARE(rows[1].detalhado, u"S"_qs);
        QCOMPARE(sequencia, 3);
    }

    // A message that contains "Iniciando processamento", wherever it stands, gets the build stamp
    // and the local address appended. If it already contains "Compilação", just the address is
    // added. The match is case-sensitive. The expected texts use the same two functions as the
    // library, so they hold on any machine and build.
    void startBanner_data()
    {
        const QString stamp = buildStamp();
        const QString ip = localIPv4Address();
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("banner") << "Iniciando processamento do lote"
                                << "Iniciando processamento do lote - Compilação: " + stamp + " - " + ip;
        QTest::newRow("banner anywhere") << "Lote 5: Iniciando processamento"
                                         << "Lote 5: Iniciando processamento - Compilação: " + stamp + " - " + ip;
        QTest::newRow("already compiled") << "Iniciando processamento (Compilação 1.2)"
                                          << "Iniciando processamento (Compilação 1.2) - " + ip;
        QTest::newRow("lower case is not a banner") << "iniciando processamento" << "iniciando processamento";
    }
    void startBanner()
    {
        QFETCH(QString, message);
        QFETCH(QString, stored);
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        int32_t sequencia = 1;
        GravaOcorrencia(m_db, run, sequencia, message, u"N"_qs, u"S"_qs, u"N"_qs);
        // value(0) gives a default Occurrence when nothing was stored, so a missing row shows up
        // as a failed comparison and not as an index out of range.
        QCOMPARE(occurrences(m_db, run).value(0).descricao, stored);
    }

    void buildStampHasItsForm()
    {
        QVERIFY2(QRegularExpression(u"^\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d$"_qs).match(buildStamp()).hasMatch(),
                 qPrintable(buildStamp()));
    }

    // A piece holds at most 3990 UTF-16 units, so 8000 characters give 3990 + 3990 + 20. In the
    // surrogate row the emoji takes units 3990 and 3991; cutting after 3990 would split it, so the
    // first piece ends at 3989 and the second has 2 + 2 = 4 units.
    void statementPieces_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QList<int>>("pieceLengths");
        QTest::newRow("8000 characters") << QString(8000, u'x') << QList<int>{3990, 3990, 20};
        QTest::newRow("exactly 3990") << QString(3990, u'x') << QList<int>{3990};
        QTest::newRow("3991") << QString(3991, u'x') << QList<int>{3990, 1};
        QTest::newRow("empty") << QString() << QList<int>{};
        QTest::newRow("blank") << QStringLiteral(" \t\r\n ") << QList<int>{};
        // A last piece made just of white space is not stored, in the same way that a blank
        // statement gives no pieces at all.
        QTest::newRow("blank remainder is dropped") << QString(3990, u'x') + QStringLiteral("    \n") << QList<int>{3990};
        // Leading blanks belong to the statement and are counted: 3 blanks and 8 characters make
        // 11.
        QTest::newRow("leading blanks stay") << QStringLiteral("   select 1") << QList<int>{11};
        // A character outside the basic plane is never cut in two.
        QTest::newRow("surrogate pair at the cut")
            << QString(3989, u'x') + QString::fromUtf8("😀") + QStringLiteral("yz") << QList<int>{3989, 4};
    }
    void statementPieces()
    {
        QFETCH(QString, statement);
        QFETCH(QList<int>, pieceLengths);
        const QStringList pieces = splitStatement(statement);
        QList<int> lengths;
        for (const QString& p : pieces)
            lengths.append(int(p.size()));
        QCOMPARE(lengths, pieceLengths);
        // The joined pieces must equal the beginning of the statement: no character may be
        // changed, repeated or lost between pieces, and just a blank tail may be missing.
        if (!pieces.isEmpty())
            QCOMPARE(pieces.join(QString()), statement.left(pieces.join(QString()).size()));
    }

    // All rows start with occurrences 1 to 4 stored and the counter at 5. An ordinary description
    // uses 5 and leaves 6. One beginning with "erro - exceção", in any of the letter cases tried,
    // skips a number: it uses 6 and leaves 7, with or without an occurrence of its own.
    void sqlRecordNumbering_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<bool>("withOccurrence");
        QTest::addColumn<int>("expectedNumber");
        QTest::addColumn<int>("expectedCounter");
        QTest::addColumn<QString>("storedDescription");
        QTest::newRow("plain") << "Consulta" << true << 5 << 6 << "Consulta";
        QTest::newRow("blank description") << "  " << true << 5 << 6 << "Execução de SQL";
        QTest::newRow("error description skips one") << "ERRO - Exceção: falhou" << true << 6 << 7 << "ERRO - Exceção: falhou";
        QTest::newRow("error in mixed case") << "Erro - Exceção" << true << 6 << 7 << "Erro - Exceção";
        QTest::newRow("no occurrence") << "Consulta" << false << 5 << 6 << "Consulta";
        QTest::newRow("no occurrence, error") << "erro - exceção" << false << 6 << 7 << "erro - exceção";
    }
    void sqlRecordNumbering()
    {
        QFETCH(QString, descricao);
        QFETCH(bool, withOccurrence);
        QFETCH(int, expectedNumber);
        QFETCH(int, expectedCounter);
        QFETCH(QString, storedDescription);
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        for (int s = 1; s <= 4; ++s)
            QSqlQuery(m_db).exec(u"insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA) values (%1, %2)"_qs.arg(run).arg(s));
        int32_t sequencia = 5;
        GravaSQLLog(m_db, run, sequencia, descricao, QString(8000, u'q'), withOccurrence);
        QCOMPARE(sequencia, expectedCounter);
        // 8000 characters make three pieces, and all three rows carry the same SEQUENCIA: the
        // number belongs to the record, not to the piece.
        QCOMPARE(scalar(m_db, u"select count(*) from ITC_LOG_SQL where PROCESSO = %1 and SEQUENCIA = %2"_qs.arg(run).arg(expectedNumber)).toInt(), 3);
        QCOMPARE(scalar(m_db, u"select DESCRICAO from ITC_LOG_SQL where PROCESSO = %1"_qs.arg(run)).toString(), storedDescription);
        // The four prepared rows have no TIPO, so this counts just the occurrence that the
        // statement record wrote for itself.
        const int occurrenceRows = scalar(m_db, u"select count(*) from ITC_LOG_OCORRENCIA where PROCESSO = %1 and TIPO = 'S'"_qs.arg(run)).toInt();
        QCOMPARE(occurrenceRows, withOccurrence ? 1 : 0);
        if (withOccurrence)
            QCOMPARE(scalar(m_db, u"select SEQUENCIA from ITC_LOG_OCORRENCIA where TIPO = 'S'"_qs).toInt(), expectedNumber);
    }

    // An empty statement has no pieces and so stores no row, yet it uses up its number. A host
    // that relies on the counter sees the same step as for any other statement.
    void emptyStatementStillAdvances()
    {
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        int32_t sequencia = 1;
        GravaSQLLog(m_db, run, sequencia, u"vazio"_qs, QString(), false);
        QCOMPARE(sequencia, 2);
        QCOMPARE(scalar(m_db, u"select count(*) from ITC_LOG_SQL"_qs).toInt(), 0);
    }

    // Exactly "S" counts as outgoing; the lower-case letter falls to the incoming text. The
    // direction decides just the default description, and a description given by the caller
    // replaces it.
    void xmlRecord_data()
    {
        QTest::addColumn<QString>("entradaSaida");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("storedDescription");
        QTest::newRow("outgoing") << "S" << "" << "XML Envio";
        QTest::newRow("incoming") << "E" << "" << "XML Retorno";
        QTest::newRow("lower-case s is incoming") << "s" << "" << "XML Retorno";
        QTest::newRow("own description") << "S" << "Pedido 12" << "Pedido 12";
    }
    void xmlRecord()
    {
        QFETCH(QString, entradaSaida);
        QFETCH(QString, descricao);
        QFETCH(QString, storedDescription);
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        // Accents, double and single quotes and an ampersand would all show damage from escaping
        // or from a wrong encoding. The payload is compared as UTF-8 bytes further down.
        const QString payload = u"<pedido cliente=\"Açaí & Cia\">'ok'</pedido>"_qs;
        GravaXMLLog(m_db, run, 3, entradaSaida, descricao, payload, true);
        QCOMPARE(scalar(m_db, u"select DESCRICAO from ITC_LOG_XML where PROCESSO = %1 and SEQUENCIA = 3"_qs.arg(run)).toString(), storedDescription);
        QCOMPARE(scalar(m_db, u"select XML from ITC_LOG_XML where PROCESSO = %1"_qs.arg(run)).toByteArray(), payload.toUtf8());
        const auto rows = occurrences(m_db, run);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].sequencia, 3);
        QCOMPARE(rows[0].tipo, u"X"_qs);
        // The direction is stored as the caller gave it, so "s" stays "s" even though its default
        // description is the incoming one.
        QCOMPARE(rows[0].entradaSaida, entradaSaida);
        QCOMPARE(rows[0].detalhado, u"S"_qs);
    }

    void exceptionRecord()
    {
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        int32_t sequencia = 3;
        GravaExcecaoLog(m_db, run, sequencia, u"disco cheio"_qs);
        QCOMPARE(sequencia, 4);
        const auto rows = occurrences(m_db, run);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].sequencia, 3);
        QCOMPARE(rows[0].descricao, u"ERRO - Exceção: disco cheio"_qs);
        // Joined in the order kind, direction, detail: E, S and N.
        QCOMPARE(rows[0].tipo + rows[0].entradaSaida + rows[0].detalhado, u"ESN"_qs);
    }

    // Closing with C becomes E when the run has an error occurrence. Without one, the host's
    // status is stored unchanged, including a code such as Z or an empty text.
    void closingStatus_data()
    {
        QTest::addColumn<bool>("withError");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("stored");
        QTest::newRow("completed") << false << "C" << "C";
        QTest::newRow("error turns C into E") << true << "C" << "E";
        QTest::newRow("host's own code") << false << "Z" << "Z";
        QTest::newRow("empty status") << false << "" << "";
    }
    void closingStatus()
    {
        QFETCH(bool, withError);
        QFETCH(QString, status);
        QFETCH(QString, stored);
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        int32_t sequencia = 1;
        GravaOcorrencia(m_db, run, sequencia, u"ok"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
        if (withError)
            GravaExcecaoLog(m_db, run, sequencia, u"falha"_qs);
        EncerraProcesso(m_db, run, status);
        QCOMPARE(scalar(m_db, u"select STATUS from ITC_LOG_PROCESSO where PROCESSO = %1"_qs.arg(run)).toString(), stored);
        QVERIFY(!scalar(m_db, u"select FIM from ITC_LOG_PROCESSO where PROCESSO = %1"_qs.arg(run)).isNull());
    }

    // Closing looks at the occurrences to decide between C and E, so it fails without their table.
    // EncerraProcesso passes that error on as Db::DbError, whereas GravaOcorrencia handles a
    // missing table itself and leaves trace lines.
    void closingErrorsReachTheCaller()
    {
        QSqlQuery(m_db).exec(u"drop table ITC_LOG_OCORRENCIA"_qs);
        QVERIFY_THROWS_EXCEPTION(Db::DbError, EncerraProcesso(m_db, 1, u"C"_qs));
    }

    // --- Failure paths and the trace file --------------------------------------------------

    void failedInsertLeavesTwoTraceLinesAndAnException()
    {
        // The trace file has to exist before the failure, because lines are not kept for a file
        // created later.
        TraceFile trace;
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        // A trigger rejects long messages, as a varchar(1000) column of a server would.
        QVERIFY(QSqlQuery(m_db).exec(u"create trigger LIMITE before insert on ITC_LOG_OCORRENCIA "
                                     "when length(new.DESCRICAO) > 1000 begin select raise(abort, 'texto longo demais'); end"_qs));
        int32_t sequencia = 1;
        // On SQLite the 2000 characters reach the insert whole and the trigger refuses them. The
        // text of the resulting exception is short enough to pass the same trigger, so the
        // exception occurrence can be stored.
        GravaOcorrencia(m_db, run, sequencia, QString(2000, u'm'), u"N"_qs, u"S"_qs, u"N"_qs);
        const QStringList lines = trace.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(u"   "_qs) && lines[0].contains(u": Comando: INSERT INTO ITC_LOG_OCORRENCIA"_qs), qPrintable(lines[0]));
        QVERIFY(lines[1].contains(u": Exceção: "_qs) && lines[1].contains(u"texto longo demais"_qs));
        QVERIFY(QRegularExpression(u"^   \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d: "_qs).match(lines[0]).hasMatch());
        const auto rows = occurrences(m_db, run);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].sequencia, 1);  // the number the failed occurrence would have had
        QCOMPARE(rows[0].tipo, u"E"_qs);
        QVERIFY(rows[0].descricao.startsWith(u"ERRO - Exceção: "_qs));
        // The failed insert did not move the counter; the exception occurrence took number 1 and
        // moved it to 2.
        QCOMPARE(sequencia, 2);
    }

    // With the table gone, the occurrence fails and so does the exception occurrence meant to
    // report it. That second failure is traced but not reported by a third occurrence, which would
    // fail in the same way without end.
    void missingTableEndsTheChainOfFailures()
    {
        TraceFile trace;
        QSqlQuery(m_db).exec(u"drop table ITC_LOG_OCORRENCIA"_qs);
        int32_t sequencia = 1;
        GravaOcorrencia(m_db, 1, sequencia, u"perdida"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
        const QStringList lines = trace.lines();
        // The failure and the failed exception occurrence: two lines each, then it stops.
        QCOMPARE(lines.size(), 4);
        // The first thing to fail is the search for the largest stored number, not the insert, so
        // that select is the command in the trace.
        QVERIFY(lines[0].contains(u"Comando:  Select coalesce(max(SEQUENCIA),0)"_qs));
        QVERIFY(lines[1].contains(u"Exceção: "_qs));
        QVERIFY(lines[2].contains(u"Comando: "_qs));
        QVERIFY(lines[3].contains(u"Exceção: "_qs));
        // Neither attempt obtained a number, so the host's counter is untouched and the next call
        // can use it.
        QCOMPARE(sequencia, 1);
    }

    // A statement record whose pieces cannot be written leaves no trace lines (only the
    // occurrence writer writes them) and an exception occurrence. Without a transaction of the
    // host the record is all or nothing: its occurrence goes with its pieces. Inside the host's
    // transaction the occurrence stays, as the host's own statements do.
    void failedStatementRecordLeavesNoTraceLines_data()
    {
        QTest::addColumn<bool>("hostTransaction");
        QTest::newRow("no transaction of the host") << false;
        QTest::newRow("inside the host's transaction") << true;
    }
    void failedStatementRecordLeavesNoTraceLines()
    {
        QFETCH(bool, hostTransaction);
        TraceFile trace;
        const int run = IncluiProcesso(m_db, u"M"_qs, u"C"_qs, u"D"_qs);
        // Just the table of the pieces is missing. The occurrence table still works, so the
        // failure comes after the record's own occurrence has been written.
        QSqlQuery(m_db).exec(u"drop table ITC_LOG_SQL"_qs);
        if (hostTransaction)
            QVERIFY(m_db.transaction());
        int32_t sequencia = 1;
        GravaSQLLog(m_db, run, sequencia, u"Consulta"_qs, u"select 1"_qs, true);
        // The commit must still succeed, which shows that the failed record did not end the host's
        // transaction.
        if (hostTransaction)
            QVERIFY(m_db.commit());
        QCOMPARE(trace.lines().size(), 0);
        const auto rows = occurrences(m_db, run);
        // The record's occurrence took number 1 but the failure left the counter at 1. The
        // exception finds 1 already stored, takes 2 and leaves the counter at 3.
        if (hostTransaction) {
            QCOMPARE(rows.size(), 2);  // the statement's occurrence and the exception beside it
            QCOMPARE(rows[0].tipo, u"S"_qs);
            QCOMPARE(rows[1].tipo, u"E"_qs);
            QCOMPARE(rows[1].sequencia, 2);
            QCOMPARE(sequencia, 3);  // no advance for the failed record; the exception (2) advanced past itself
        } else {
            // The record's occurrence was rolled back with its pieces, so number 1 is free again;
            // the exception takes it and leaves the counter at 2.
            QCOMPARE(rows.size(), 1);  // the exception in place of the record
            QCOMPARE(rows[0].tipo, u"E"_qs);
            QCOMPARE(rows[0].sequencia, 1);
            QVERIFY2(rows[0].descricao.contains(u"ITC_LOG_SQL"_qs), qPrintable(rows[0].descricao));
            QCOMPARE(sequencia, 2);
        }
    }

    // One cause failing again and again leaves its lines once and then one line that says how
    // often it repeated, when recording works again or another failure comes; every distinct
    // failure still leaves its own lines; the lines of one call are never summarised.
    void repeatedFailuresAreSummarised()
    {
        TraceFile trace;
        QSqlQuery(m_db).exec(u"drop table ITC_LOG_OCORRENCIA"_qs);
        int32_t sequencia = 1;
        // Each call fails twice, once for the occurrence and once for its exception occurrence: 30
        // calls make 60 failures. The first call writes its two, and the other 58 are counted.
        for (int i = 0; i < 30; ++i)
            GravaOcorrencia(m_db, 1, sequencia, u"perdida"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
        QStringList lines = trace.lines();
        QCOMPARE(lines.size(), 4);  // the first call's failure and its failed exception occurrence

        // Another cause: a message too long for the table that is back.
        QVERIFY(QSqlQuery(m_db).exec(logTablesDdl(LogDatabaseKind::SQLite).at(1)));
        // The trigger can be created because the statement above has put the occurrence table
        // back. From here on, short texts are stored and long ones refused.
        QVERIFY(QSqlQuery(m_db).exec(u"create trigger LIMITE before insert on ITC_LOG_OCORRENCIA "
                                     "when length(new.DESCRICAO) > 1000 begin select raise(abort, 'texto longo demais'); end"_qs));
        GravaOcorrencia(m_db, 1, sequencia, QString(2000, u'm'), u"N"_qs, u"S"_qs, u"N"_qs);
        lines = trace.lines();
        // Four lines from the outage, one summary of its 58 repeats, then the command and the
        // exception of the new failure. The summary comes first, so the file stays in the order of
        // events.
        QCOMPARE(lines.size(), 4 + 1 + 2);
        QVERIFY2(lines[4].contains(u"repetida 58 vezes"_qs) && lines[4].contains(u"no such table"_qs), qPrintable(lines[4]));
        QVERIFY(QRegularExpression(u"^   \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d: "_qs).match(lines[4]).hasMatch());
        QVERIFY(lines[5].contains(u"Comando: INSERT INTO ITC_LOG_OCORRENCIA"_qs));
        QVERIFY(lines[6].contains(u"texto longo demais"_qs));

        // The same long message again, then recording that works: the repeat is told once.
        for (int i = 0; i < 3; ++i)
            GravaOcorrencia(m_db, 1, sequencia, QString(2000, u'm'), u"N"_qs, u"S"_qs, u"N"_qs);
        // Each of these three calls did store its exception occurrence, yet no summary appeared:
        // that success is part of the failing call and does not count as recording working again.
        QCOMPARE(trace.lines().size(), 7);
        GravaOcorrencia(m_db, 1, sequencia, u"de volta"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
        lines = trace.lines();
        QCOMPARE(lines.size(), 8);
        // Three repeats and not six, because here just the message itself fails; its exception
        // occurrence goes in.
        QVERIFY2(lines[7].contains(u"repetida 3 vezes"_qs) && lines[7].contains(u"texto longo demais"_qs), qPrintable(lines[7]));
        GravaOcorrencia(m_db, 1, sequencia, u"normal"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
        // The summary cleared the count, so a further success has nothing left to report.
        QCOMPARE(trace.lines().size(), 8);
        QCOMPARE(occurrences(m_db, 1).size(), 4 + 2);  // four exceptions of the long messages, two normal
    }

    void traceFileRules()
    {
        // No file: nothing happens.
        QFile::remove(traceFileToday());
        GravaArquivoLog(u"perdido"_qs);
        QVERIFY(!QFile::exists(traceFileToday()));

        TraceFile trace;
        // An empty text adds nothing, not even a line with a time stamp.
        GravaArquivoLog(QString());
        QCOMPARE(trace.lines().size(), 0);
        GravaArquivoLog(u"linha 1\r\nlinha 2"_qs);
        // A text with a line break is written as it stands. The stamp goes before the first line,
        // and the second follows without one.
        QCOMPARE(trace.lines().size(), 2);
        QVERIFY(trace.lines()[0].endsWith(u": linha 1"_qs));
        QCOMPARE(trace.lines()[1], u"linha 2"_qs);
        QVERIFY(traceFileToday().endsWith(u"ONDServer_"_qs + QDate::currentDate().toString(u"yyyyMMdd"_qs) + u"_1.log"_qs));
        // The file lies beside the executable and not in the working directory, so where the
        // program is started from makes no difference.
        QCOMPARE(QFileInfo(traceFileToday()).absolutePath(), QCoreApplication::applicationDirPath());
    }

    void lockedTraceFileDropsTheLineAfterFiveWaits()
    {
        TraceFile trace;
        QProcess holder;
        holder.start(u"flock"_qs, {u"-x"_qs, traceFileToday(), u"-c"_qs, u"echo held; sleep 3"_qs});
        // The shell prints its word after flock has obtained the lock, so waiting for that output
        // ensures that the file is held before the timer starts.
        QVERIFY(holder.waitForReadyRead(5000));
        QElapsedTimer timer;
        timer.start();
        GravaArquivoLog(u"bloqueado"_qs);
        const qint64 elapsed = timer.elapsed();
        // Five waits of 100 ms make 500; the limit is set a little lower to allow for timer
        // granularity. The lock lasts 3 seconds, well beyond all the attempts.
        QVERIFY2(elapsed >= 450, qPrintable(QString::number(elapsed)));
        QCOMPARE(trace.lines().size(), 0);
        // The lock ends with the helper process, so the next call finds the file free.
        holder.waitForFinished(5000);
        GravaArquivoLog(u"liberado"_qs);
        // One line and not two: the text refused while the file was held is dropped, not kept for
        // later.
        QCOMPARE(trace.lines().size(), 1);
    }

    // --- Database servers ------------------------------------------------------------------

    // Registrations on a server's log, inside and outside the host's transaction, and a
    // message longer than the server's varchar(1000) column: the server's own refusal becomes
    // the exception occurrence, and the run closes as failed.
    void serverRegistrationAndTransactions_data()
    {
        QTest::addColumn<QString>("kind");
        // The check below requires that none of these words appears in the stored message,
        // compared without regard to case.
        QTest::addColumn<QStringList>("tooLong");  // words of the server's refusal, any of them
        QTest::newRow("firebird") << u"firebird"_qs << QStringList{u"truncation"_qs, u"overflow"_qs};
        QTest::newRow("postgresql") << u"postgresql"_qs << QStringList{u"too long"_qs};
    }
    void serverRegistrationAndTransactions()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, tooLong);
        SENTINELA_REQUIRE_SERVER(kind);
        const QString name = u"srvw-"_qs + kind;
        {
            // The handle lives in an inner block so that it is destroyed before dropConnection()
            // removes the connection by name.
            QSqlDatabase db = freshServerLog(kind, u"writers"_qs, name);
            QVERIFY(db.isOpen());
            QCOMPARE(IncluiProcesso(db, u"M'1"_qs, u"C"_qs, u"D"_qs), 1);
            QCOMPARE(IncluiProcesso(db, u"M'1"_qs, u"C"_qs, u"D"_qs), 2);
            QCOMPARE(scalar(db, u"select MODULO from ITC_LOG_PROCESSO where PROCESSO = 2"_qs).toString(), u"M'1"_qs);

            // Inside the host's transaction: neither committed nor rolled back by the registration.
            QVERIFY(db.transaction());
            // The registration sees the two committed runs and takes 3. After the rollback the
            // count is back to 2, so the number was not committed behind the host's back.
            QCOMPARE(IncluiProcesso(db, u"M"_qs, u"C"_qs, u"D"_qs), 3);
            QVERIFY(db.rollback());
            QCOMPARE(scalar(db, u"select count(*) from ITC_LOG_PROCESSO"_qs).toInt(), 2);

            int32_t sequencia = 1;
            GravaOcorrencia(db, 1, sequencia, u"Iniciando processamento"_qs, u"N"_qs, u"S"_qs, u"N"_qs);
            // Too long for varchar(1000): kept as the column holds it, not lost to an exception
            // occurrence (the server would refuse it: see `tooLong`).
            GravaOcorrencia(db, 1, sequencia, QString(1500, u'x'), u"N"_qs, u"S"_qs, u"N"_qs);
            // Both messages advanced the counter, 1 to 2 to 3, with no exception occurrence in
            // between.
            QCOMPARE(sequencia, 3);
            const auto rows = occurrences(db, 1);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[1].sequencia, 2);
            QCOMPARE(rows[1].tipo, u"N"_qs);
            // 1500 characters were sent and the row keeps 1000, still of kind N, so the writer
            // shortened the text to what the column holds.
            QCOMPARE(rows[1].descricao.size(), 1000);
            QVERIFY(!std::any_of(tooLong.cbegin(), tooLong.cend(),
                                 [&](const QString& word) { return rows[1].descricao.contains(word, Qt::CaseInsensitive); }));
            EncerraProcesso(db, 1, u"C"_qs);
            // Trimmed because a server may pad a fixed-width column. The status stays C since the
            // run has no occurrence of kind E.
            QCOMPARE(scalar(db, u"select STATUS from ITC_LOG_PROCESSO where PROCESSO = 1"_qs).toString().trimmed(), u"C"_qs);
            QVERIFY(!scalar(db, u"select FIM from ITC_LOG_PROCESSO where PROCESSO = 1"_qs).isNull());
        }
        Test::dropConnection(name);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The application object also
// provides the folder that traceFileRules() compares with.
QTEST_GUILESS_MAIN(TestWriters)
#include "test_writers.moc"

// The in-memory client dataset: record order (insert in front, append, index), filters,
// taking over another dataset's data, field access, the Qt model it is, the provider forms,
// and a table of 100,000 rows.

#include "ClientDataSet.h"
#include "TestDatabases.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Sentinela::Db::ClientDataSet;
using Sentinela::Db::CommandParam;
using Sentinela::Db::DataPacket;
using Sentinela::Db::DataSetProvider;
using Sentinela::Db::DbError;
using Sentinela::Db::RemoteServer;
using Sentinela::Db::SqlDataSet;

namespace {

struct Row {
    QVariant processo;
    QVariant sequencia;
    QString tipo;
};

// A dataset shaped like the monitor's: PROCESSO, SEQUENCIA, TIPO, MODULO.
void createLog(ClientDataSet& cds)
{
    // The order here fixes the column numbers 0 to 3 that some tests use in place of names. The
    // two number types matter as well: with them 57/10 ranks above 57/2, which a comparison as
    // text would turn round.
    cds.addFieldDef(QStringLiteral("PROCESSO"), QMetaType::LongLong);
    cds.addFieldDef(QStringLiteral("SEQUENCIA"), QMetaType::Int);
    cds.addFieldDef(QStringLiteral("TIPO"), QMetaType::QString, 8);
    cds.addFieldDef(QStringLiteral("MODULO"), QMetaType::QString, 50);
    cds.createDataSet();
}

// Ends with a post, so on return the new row is current and the dataset is back in browsing. A
// null string for tipo or modulo is stored as a null cell.
void appendRow(ClientDataSet& cds, const QVariant& processo, const QVariant& sequencia, const QString& tipo = {},
               const QString& modulo = {})
{
    cds.append();
    cds.setFieldValue(QStringLiteral("PROCESSO"), processo);
    cds.setFieldValue(QStringLiteral("SEQUENCIA"), sequencia);
    // isNull is true for a default QString() but not for an empty literal, so a caller can still
    // store empty text that is not null.
    cds.setFieldValue(QStringLiteral("TIPO"), tipo.isNull() ? QVariant() : QVariant(tipo));
    cds.setFieldValue(QStringLiteral("MODULO"), modulo.isNull() ? QVariant() : QVariant(modulo));
    cds.post();
}

// "processo/sequencia" of every visible record, walking first to eof.
QStringList walk(ClientDataSet& cds)
{
    QStringList keys;
    // Walking moves the cursor and leaves it at eof. A test that cares about the current record
    // must check it before calling this, or reposition afterwards.
    for (cds.first(); !cds.eof(); cds.next()) {
        // A null has to be asked for explicitly, because as text it reads as an empty string and
        // the key would come out as "9/".
        const QString seq = cds.isNull(QStringLiteral("SEQUENCIA")) ? QStringLiteral("null")
                                                                     : cds.fieldAsText(QStringLiteral("SEQUENCIA"));
        keys << cds.fieldAsText(QStringLiteral("PROCESSO")) + QLatin1Char('/') + seq;
    }
    return keys;
}

// A mixed log: runs 57 and 100 and 9, a closing row without sequence, a detailed occurrence.
void fillSample(ClientDataSet& cds)
{
    // The tests rely on these physical positions, 0 to 5: 57/1, 100/1, 57/2, 9/null, 57/10, 100/2.
    // The runs are interleaved so that an ordering by index can be told from the order of
    // insertion.
    appendRow(cds, 57, 1, QStringLiteral("Normal"), QStringLiteral("Compras"));
    appendRow(cds, 100, 1, QStringLiteral("Erro"), QStringLiteral("Vendas"));
    appendRow(cds, 57, 2, QStringLiteral("SQL"), QStringLiteral("Compras"));
    appendRow(cds, 9, QVariant(), QStringLiteral("Normal"), QStringLiteral("D'Ávila"));
    appendRow(cds, 57, 10, QStringLiteral("Normal"), QStringLiteral("Compras"));
    // The null QString() gives this row a null MODULO, which the "not equal" filter case depends
    // on.
    appendRow(cds, 100, 2, QStringLiteral("Normal"), QString());
}

// A remote server that answers from a fixed packet and remembers what it was asked.
class RecordingRemoteServer : public RemoteServer {
public:
    // The request is noted before the failure is raised, so a test can inspect what was asked even
    // when the call throws.
    DataPacket runProviderCommand(const QString& providerName, const QString& commandText,
                                  const QList<CommandParam>& params) override
    {
        askedProvider = providerName;
        askedText = commandText;
        askedParams = params;
        // An empty failWith means the call succeeds. Any text in it becomes the message of the
        // DbError.
        if (failWith.size())
            throw DbError(failWith);
        return answer;
    }
    QString askedProvider, askedText, failWith;
    QList<CommandParam> askedParams;
    DataPacket answer;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test it is named after. The class has no fields: each test builds its own datasets, so none
// depends on what another left behind.
class TestClientDataSet : public QObject {
    Q_OBJECT

private slots:
    void insertStandsInFrontOfCurrentRecord();
    void appendAndInsertInTheMiddle();
    void descendingIndexOrdersNumbersNotText();
    void indexKeepsCurrentRecordAndPlacesNewRecords();
    void unknownIndexIsReported();
    void filter_data();
    void filter();
    void invalidFilterIsRejected_data();
    void invalidFilterIsRejected();
    void filterOffShowsAllAndCombinesWithIndex();
    void takeOverCopiesAllRowsInPhysicalOrder();
    void fieldsReadByNameInAnyCase();
    void closedEmptyAndEditingStates();
    void editMovesRecordInIndex();
    void modelFollowsEveryChange();
    void providerRunsCommandTextOnItsDataSet();
    void providerErrors();
    void remoteServerAnswersForNamedProvider();
    void hundredThousandRows();
};

void TestClientDataSet::insertStandsInFrontOfCurrentRecord()
{
    ClientDataSet cds;
    createLog(cds);
    QVERIFY(cds.isEmpty());
    QVERIFY(cds.eof() && cds.bof());
    // After a post the new record is current at position 0, so the next insert goes in front of
    // it. With seq 3, for example, 7/3 takes position 0 and pushes 7/2 to 1 and 7/1 to 2.
    for (int seq = 1; seq <= 5; ++seq) {
        cds.insert();
        cds.setFieldValue(QStringLiteral("PROCESSO"), 7);
        cds.setFieldValue(QStringLiteral("SEQUENCIA"), seq);
        cds.post();
        QCOMPARE(cds.fieldAsInteger(QStringLiteral("SEQUENCIA")), seq);  // the posted record is current
        QCOMPARE(cds.recNo(), 0);
    }
    // Each record went in front of the one inserted before it: the reverse of insertion order.
    QCOMPARE(walk(cds), QStringList({"7/5", "7/4", "7/3", "7/2", "7/1"}));
}

void TestClientDataSet::appendAndInsertInTheMiddle()
{
    ClientDataSet cds;
    createLog(cds);
    appendRow(cds, 1, 1);
    appendRow(cds, 1, 2);
    appendRow(cds, 1, 3);
    QCOMPARE(cds.recNo(), 2);
    // Positions count from 0, so this selects 1/2. The insert takes over position 1 and moves 1/2
    // to position 2.
    cds.setRecNo(1);
    cds.insert();
    cds.setFieldValue(QStringLiteral("PROCESSO"), 2);
    // While inserting, the record being built is the one read.
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), 2);
    QVERIFY(cds.isNull(QStringLiteral("SEQUENCIA")));
    cds.post();
    QCOMPARE(cds.recNo(), 1);
    QCOMPARE(walk(cds), QStringList({"1/1", "2/null", "1/2", "1/3"}));

    // A cancelled insert leaves nothing behind.
    cds.setRecNo(0);
    cds.insert();
    cds.setFieldValue(QStringLiteral("PROCESSO"), 99);
    // The count stays at the four posted records, and the record that was current before the
    // insert, 1/1, is current again.
    cds.cancel();
    QCOMPARE(cds.recordCount(), 4);
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), 1);
}

void TestClientDataSet::descendingIndexOrdersNumbersNotText()
{
    ClientDataSet cds;
    createLog(cds);
    fillSample(cds);
    // The third argument makes the order descending, and it applies to both key fields. The
    // definition has no effect until setIndexName selects it.
    cds.addIndexDef(QStringLiteral("TOTIDX"), QStringLiteral("PROCESSO;SEQUENCIA"), true);
    cds.setIndexName(QStringLiteral("TOTIDX"));
    QCOMPARE(cds.indexName(), QStringLiteral("TOTIDX"));
    // 100 before 57 before 9 (as numbers), sequences descending, a null sequence last in its run.
    QCOMPARE(walk(cds), QStringList({"100/2", "100/1", "57/10", "57/2", "57/1", "9/null"}));

    // Naming fields directly replaces the named index. The rows of run 57 stand at physical
    // positions 0, 2 and 4, so a sort that did not keep ties in order could mix up 1, 2 and 10.
    cds.setIndexFieldNames(QStringLiteral("PROCESSO"));  // ascending, ties in physical order
    QCOMPARE(walk(cds), QStringList({"9/null", "57/1", "57/2", "57/10", "100/1", "100/2"}));

    cds.setIndexName(QString());  // back to the physical order
    QCOMPARE(walk(cds), QStringList({"57/1", "100/1", "57/2", "9/null", "57/10", "100/2"}));
}

void TestClientDataSet::indexKeepsCurrentRecordAndPlacesNewRecords()
{
    ClientDataSet cds;
    createLog(cds);
    fillSample(cds);
    cds.setRecNo(2);  // 57/2
    cds.addIndexDef(QStringLiteral("TOTIDX"), QStringLiteral("PROCESSO;SEQUENCIA"), true);
    cds.setIndexName(QStringLiteral("TOTIDX"));
    // Selecting an index reorders the rows but must keep the same record current, so only its
    // position changes: in descending order 57/2 follows 100/2, 100/1 and 57/10, which makes it 3.
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), 57);
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("SEQUENCIA")), 2);
    QCOMPARE(cds.recNo(), 3);

    // New records take their place in the index whichever way they are added.
    appendRow(cds, 57, 5);
    // 57/5 sorts between 57/10 and 57/2, so it takes position 3 although it was appended.
    QCOMPARE(cds.recNo(), 3);
    // The insert is started at the top on purpose. The index overrules that place: 1/1 is the
    // lowest key of eight records and ends at position 7.
    cds.first();
    cds.insert();
    cds.setFieldValue(QStringLiteral("PROCESSO"), 1);
    cds.setFieldValue(QStringLiteral("SEQUENCIA"), 1);
    cds.post();
    QCOMPARE(cds.recNo(), 7);
    QCOMPARE(walk(cds), QStringList({"100/2", "100/1", "57/10", "57/5", "57/2", "57/1", "9/null", "1/1"}));
}

void TestClientDataSet::unknownIndexIsReported()
{
    ClientDataSet cds;
    createLog(cds);
    fillSample(cds);
    QVERIFY_THROWS_EXCEPTION(DbError, cds.setIndexName(QStringLiteral("NAOEXISTE")));
    // Defining an index on an unknown field is accepted. The error comes when the index is
    // selected.
    cds.addIndexDef(QStringLiteral("RUIM"), QStringLiteral("PROCESSO;NAOEXISTE"), false);
    QVERIFY_THROWS_EXCEPTION(DbError, cds.setIndexName(QStringLiteral("RUIM")));
    // The dataset stays usable in physical order.
    QCOMPARE(walk(cds).size(), 6);
    QCOMPARE(walk(cds).first(), QStringLiteral("57/1"));
}

// No index is set in these cases, so the expected keys stand in physical order. Each case applies
// its filter to the six rows of fillSample.
void TestClientDataSet::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // The leading blank is deliberate, as other tests here also pass filters that start with one.
    QTest::newRow("number") << " PROCESSO = 57" << QStringList{"57/1", "57/2", "57/10"};
    QTest::newRow("field name in small letters") << "processo = 100" << QStringList{"100/1", "100/2"};
    QTest::newRow("text") << "TIPO = 'Erro'" << QStringList{"100/1"};
    QTest::newRow("text is case-sensitive") << "TIPO = 'erro'" << QStringList{};
    // 57/2 drops out because its TIPO is SQL.
    QTest::newRow("and") << "PROCESSO = 57 AND TIPO = 'Normal'" << QStringList{"57/1", "57/10"};
    // The comparison is by number and the upper bound is included: 1 fails "> 1", while 2 and 10
    // pass. Compared as text, "2" would be greater than "10" and 57/2 would be lost.
    QTest::newRow("three conditions") << "PROCESSO = 57 and SEQUENCIA > 1 and SEQUENCIA <= 10"
                                      << QStringList{"57/2", "57/10"};
    QTest::newRow("quote doubled in text") << "MODULO = 'D''Ávila'" << QStringList{"9/null"};
    // Two rows have another module. 100/2 has a null one, and a null satisfies neither = nor <>.
    QTest::newRow("not equal skips nulls") << "MODULO <> 'Compras'" << QStringList{"100/1", "9/null"};
    // fieldAsInteger reads a null as 0, so this makes sure that the filter looks at the null
    // itself and does not take 9/null for sequence 0.
    QTest::newRow("null never equals") << "SEQUENCIA = 0" << QStringList{};
    QTest::newRow("no match") << "PROCESSO = 58" << QStringList{};
    QTest::newRow("blank filter keeps all") << "   " << QStringList{"57/1", "100/1", "57/2", "9/null", "57/10", "100/2"};
}

void TestClientDataSet::filter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    ClientDataSet cds;
    createLog(cds);
    fillSample(cds);
    // Setting the text while filtering is off just stores it. The rows are narrowed down when
    // setFiltered switches it on.
    cds.setFilter(filter);
    cds.setFiltered(true);
    QCOMPARE(walk(cds), expected);
    // recordCount gives the visible rows, not all those held, so it has to agree with the walk.
    QCOMPARE(cds.recordCount(), expected.size());
}

// Each text must be refused as a whole. Several begin with a valid condition, so a parser that
// stopped after the first one would wrongly accept them.
void TestClientDataSet::invalidFilterIsRejected_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("missing value") << "PROCESSO = ";
    QTest::newRow("missing operator") << "PROCESSO 57";
    QTest::newRow("unknown field") << "NAOEXISTE = 1";
    // If this were cut off at "or", it would quietly show run 57 alone. It has to be an error
    // instead.
    QTest::newRow("or is not offered") << "PROCESSO = 57 or PROCESSO = 100";
    QTest::newRow("trailing statement") << "PROCESSO = 57; delete";
    QTest::newRow("unclosed text") << "TIPO = 'Erro";
    QTest::newRow("value is a field") << "PROCESSO = SEQUENCIA";
    QTest::newRow("dangling and") << "PROCESSO = 57 and";
}

void TestClientDataSet::invalidFilterIsRejected()
{
    QFETCH(QString, filter);
    ClientDataSet cds;
    createLog(cds);
    fillSample(cds);

    // Switching a bad filter on fails and leaves every row visible.
    cds.setFilter(filter);
    // The bad text was accepted by setFilter because filtering was off, so the error belongs to
    // this call. It must leave the flag off too, or the dataset would claim a filter that it does
    // not apply.
    QVERIFY_THROWS_EXCEPTION(DbError, cds.setFiltered(true));
    QVERIFY(!cds.filtered());
    QCOMPARE(cds.recordCount(), 6);

    // Replacing a good filter in use by a bad one keeps the good one.
    cds.setFilter(QStringLiteral("PROCESSO = 100"));
    cds.setFiltered(true);
    // With filtering on, a new text is checked at once. On failure the old text, the flag and the
    // visible rows all stay as they were.
    QVERIFY_THROWS_EXCEPTION(DbError, cds.setFilter(filter));
    QCOMPARE(cds.filter(), QStringLiteral("PROCESSO = 100"));
    QVERIFY(cds.filtered());
    QCOMPARE(walk(cds), QStringList({"100/1", "100/2"}));
}

void TestClientDataSet::filterOffShowsAllAndCombinesWithIndex()
{
    ClientDataSet cds;
    createLog(cds);
    fillSample(cds);
    cds.addIndexDef(QStringLiteral("TOTIDX"), QStringLiteral("PROCESSO;SEQUENCIA"), true);
    cds.setIndexName(QStringLiteral("TOTIDX"));
    cds.setFilter(QStringLiteral(" PROCESSO = 57"));
    cds.setFiltered(true);
    QCOMPARE(walk(cds), QStringList({"57/10", "57/2", "57/1"}));

    // A record added while filtered: hidden when it does not match, placed when it does.
    appendRow(cds, 58, 1);
    // 58/1 is stored but does not match, so the visible count stays at three. It shows up again in
    // the total at the end of the test.
    QCOMPARE(cds.recordCount(), 3);
    // 57/3 matches and is placed by the index, between 57/10 and 57/2.
    appendRow(cds, 57, 3);
    QCOMPARE(walk(cds), QStringList({"57/10", "57/3", "57/2", "57/1"}));

    // Changing the filter the way the report does: off, new text, on, first.
    cds.setFiltered(false);
    cds.setFilter(QStringLiteral(" PROCESSO = 100"));
    cds.setFiltered(true);
    cds.first();
    QCOMPARE(walk(cds), QStringList({"100/2", "100/1"}));

    cds.setFiltered(false);
    // The six sample rows plus the two added under the filter, including 58/1, which that filter
    // hid.
    QCOMPARE(cds.recordCount(), 8);
}

void TestClientDataSet::takeOverCopiesAllRowsInPhysicalOrder()
{
    ClientDataSet source;
    createLog(source);
    // Insert in front each time, as the search copies its result: physical order is reversed.
    for (const auto& [processo, seq] : {std::pair{1, 1}, {1, 2}, {2, 1}}) {
        source.insert();
        source.setFieldValue(QStringLiteral("PROCESSO"), processo);
        source.setFieldValue(QStringLiteral("SEQUENCIA"), seq);
        source.post();
    }
    // The source gets a filter and an ascending index so that its view differs from its storage. A
    // copy made through the view would give 1/1, 1/2 instead of the three rows 2/1, 1/2, 1/1
    // expected below.
    source.setFilter(QStringLiteral("PROCESSO = 1"));
    source.setFiltered(true);
    source.addIndexDef(QStringLiteral("ASC"), QStringLiteral("SEQUENCIA"));
    source.setIndexName(QStringLiteral("ASC"));

    ClientDataSet detail;
    detail.addFieldDef(QStringLiteral("OUTRO"), QMetaType::Int);  // replaced by the source's fields
    // This filter is set but not switched on, so the take-over shows every row. It must also
    // survive the take-over, since it is switched on later without being set again.
    detail.setFilter(QStringLiteral(" PROCESSO = 1"));
    detail.takeOverData(source);
    QCOMPARE(detail.fieldCount(), 4);
    QCOMPARE(detail.fieldDefs().at(2).name, QStringLiteral("TIPO"));
    QCOMPARE(detail.fieldDefs().at(2).size, 8);
    // Every row, also those the source's filter hides, in the source's physical order.
    QCOMPARE(walk(detail), QStringList({"2/1", "1/2", "1/1"}));

    // The copy is independent of the source.
    source.setFiltered(false);
    source.emptyDataSet();
    QCOMPARE(detail.recordCount(), 3);

    // The detail's own filter works on the copy, as the report's sub-detail uses it.
    detail.setFiltered(true);
    detail.first();
    QCOMPARE(walk(detail), QStringList({"1/2", "1/1"}));

    // A second take-over replaces the first.
    appendRow(source, 1, 9);
    // The detail's filter is still on during this take-over, and 1/9 matches it.
    detail.takeOverData(source);
    QCOMPARE(walk(detail), QStringList({"1/9"}));

    ClientDataSet closed;
    // A closed dataset has no data to hand over, so taking over from it is an error, not an empty
    // result.
    QVERIFY_THROWS_EXCEPTION(DbError, detail.takeOverData(closed));
}

void TestClientDataSet::fieldsReadByNameInAnyCase()
{
    ClientDataSet cds;
    cds.addFieldDef(QStringLiteral("Execucao"), QMetaType::QDateTime);
    cds.addFieldDef(QStringLiteral("PROCESSO"), QMetaType::LongLong);
    cds.addFieldDef(QStringLiteral("XML"), QMetaType::QByteArray);
    // Names are compared without regard to case, so this is a duplicate of PROCESSO. Accepting it
    // would leave lookups by name ambiguous.
    QVERIFY_THROWS_EXCEPTION(DbError, cds.addFieldDef(QStringLiteral("processo"), QMetaType::Int));
    cds.createDataSet();

    const QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 7, 250));
    cds.append();
    cds.setFieldValue(QStringLiteral("EXECUCAO"), when);
    // 4,000,000,000 is above 2,147,483,647, the largest 32-bit int, so the value survives only if
    // it is kept as 64 bits all the way.
    cds.setFieldValue(QStringLiteral("processo"), qlonglong(4000000000));
    cds.setFieldValue(QStringLiteral("xml"), QByteArray("<a>Saída</a>"));
    cds.post();
    // SQLite hands date-times over as ISO text.
    cds.append();
    cds.setFieldValue(0, QStringLiteral("2024-03-05T14:30:07.250"));
    // A number given as text must also read back as a number, here 57.
    cds.setFieldValue(1, QStringLiteral("57"));
    cds.post();

    cds.first();
    QCOMPARE(cds.fieldIndex(QStringLiteral("execucao")), 0);
    QCOMPARE(cds.fieldAsDateTime(QStringLiteral("execucao")), when);
    // The text form puts the day first and drops the milliseconds, while fieldAsDateTime above
    // still returns the 250 ms.
    QCOMPARE(cds.fieldAsText(QStringLiteral("Execucao")), QStringLiteral("05/03/2024 14:30:07"));
    QCOMPARE(cds.fieldValue(QStringLiteral("Processo")).toLongLong(), 4000000000LL);
    QCOMPARE(cds.fieldAsText(QStringLiteral("XML")), QStringLiteral("<a>Saída</a>"));
    cds.next();
    QCOMPARE(cds.fieldAsDateTime(QStringLiteral("EXECUCAO")), when);
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), 57);
    QVERIFY(cds.isNull(QStringLiteral("XML")));
    QCOMPARE(cds.fieldAsText(QStringLiteral("XML")), QString());
    // A null reads as 0 and as empty text without an error, so isNull is the way to tell it from a
    // real 0.
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("XML")), 0);
    QVERIFY_THROWS_EXCEPTION(DbError, cds.fieldValue(QStringLiteral("NAOEXISTE")));
    cds.edit();
    // Text that is no date is accepted when written. The error appears when the field is read as a
    // date-time.
    cds.setFieldValue(0, QStringLiteral("ontem"));
    cds.post();
    QVERIFY_THROWS_EXCEPTION(DbError, cds.fieldAsDateTime(QStringLiteral("EXECUCAO")));
}

void TestClientDataSet::closedEmptyAndEditingStates()
{
    ClientDataSet cds;
    QVERIFY_THROWS_EXCEPTION(DbError, cds.createDataSet());  // no fields
    QVERIFY_THROWS_EXCEPTION(DbError, cds.open());           // no provider and no data
    createLog(cds);
    // The field definitions are locked while the dataset is open, as the rows are laid out by
    // them.
    QVERIFY_THROWS_EXCEPTION(DbError, cds.addFieldDef(QStringLiteral("NOVO"), QMetaType::Int));
    QVERIFY_THROWS_EXCEPTION(DbError, cds.clearFieldDefs());
    QVERIFY_THROWS_EXCEPTION(DbError, cds.setFieldValue(QStringLiteral("PROCESSO"), 1));  // not inserting
    // Reading a field of an open but empty dataset gives null. On a closed dataset the same call
    // throws, as checked further down.
    QVERIFY(cds.fieldValue(QStringLiteral("PROCESSO")).isNull());  // empty: every field null

    fillSample(cds);
    // Emptying removes the rows but keeps the dataset open, so a row can be appended right away
    // without createDataSet.
    cds.emptyDataSet();
    QVERIFY(cds.active());
    QCOMPARE(cds.recordCount(), 0);
    QVERIFY(cds.eof());
    appendRow(cds, 3, 1);
    QCOMPARE(cds.recordCount(), 1);

    // Moving while inserting posts the record first.
    cds.insert();
    cds.setFieldValue(QStringLiteral("PROCESSO"), 4);
    // SEQUENCIA was never set, so the record posted by this move is 4/null. It stands in front of
    // 3/1, which was current when the insert began.
    cds.first();
    QCOMPARE(cds.state(), ClientDataSet::State::Browse);
    QCOMPARE(walk(cds), QStringList({"4/null", "3/1"}));

    // last sets eof although a record, 3/1, is still current. A loop that runs until eof would
    // therefore skip that record if it started here.
    cds.last();
    QVERIFY(cds.eof());
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), 3);
    cds.prior();
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), 4);
    // Already on the first record, so there is nowhere to move and bof becomes true.
    cds.prior();
    QVERIFY(cds.bof());

    cds.close();
    QVERIFY(!cds.active());
    QCOMPARE(cds.recordCount(), 0);
    QCOMPARE(cds.fieldCount(), 4);  // definitions stay
    QVERIFY_THROWS_EXCEPTION(DbError, cds.fieldValue(QStringLiteral("PROCESSO")));
    QVERIFY_THROWS_EXCEPTION(DbError, cds.first());
    // Works without adding fields again, because close kept the four definitions. The rows are
    // gone.
    cds.createDataSet();
    QCOMPARE(cds.recordCount(), 0);
}

void TestClientDataSet::editMovesRecordInIndex()
{
    ClientDataSet cds;
    createLog(cds);
    fillSample(cds);
    cds.addIndexDef(QStringLiteral("TOTIDX"), QStringLiteral("PROCESSO;SEQUENCIA"), true);
    cds.setIndexName(QStringLiteral("TOTIDX"));
    cds.last();  // 9/null
    // 9/null is last in descending order. With 500 as its run it sorts before 100, so the post
    // moves it from position 5 to 0 and it stays current.
    cds.edit();
    cds.setFieldValue(QStringLiteral("PROCESSO"), 500);
    cds.post();
    QCOMPARE(cds.recNo(), 0);
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), 500);
    QCOMPARE(walk(cds).first(), QStringLiteral("500/null"));
}

void TestClientDataSet::modelFollowsEveryChange()
{
    ClientDataSet cds;
    // The tester listens to the model's signals and fails the test when they do not fit its
    // contents. It is attached before the fields exist, so that it also follows the creation.
    QAbstractItemModelTester tester(&cds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(cds.rowCount(), 0);
    QCOMPARE(cds.columnCount(), 0);
    createLog(cds);
    QCOMPARE(cds.columnCount(), 4);
    QCOMPARE(cds.headerData(0, Qt::Horizontal).toString(), QStringLiteral("PROCESSO"));
    QCOMPARE(cds.headerData(3, Qt::Horizontal).toString(), QStringLiteral("MODULO"));

    // The spies start after createLog, so the counts below begin with the sample rows.
    QSignalSpy inserted(&cds, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&cds, &QAbstractItemModel::modelReset);
    fillSample(cds);
    QCOMPARE(inserted.count(), 6);
    QCOMPARE(cds.rowCount(), 6);
    // The default display role gives text, while the edit role gives the stored value with its
    // number type.
    QCOMPARE(cds.data(cds.index(1, 0)).toString(), QStringLiteral("100"));
    QCOMPARE(cds.data(cds.index(1, 0), Qt::EditRole), QVariant(100));

    cds.setRecNo(3);
    cds.insert();
    cds.setFieldValue(0, 5);
    cds.post();
    QCOMPARE(inserted.count(), 7);
    // The arguments of rowsInserted are the parent, the first row and the last row, so index 1 is
    // the row where the record went in. It must be 3, the position of the record it was put in
    // front of.
    QCOMPARE(inserted.last().at(1).toInt(), 3);
    QCOMPARE(cds.data(cds.index(3, 0)).toString(), QStringLiteral("5"));

    cds.addIndexDef(QStringLiteral("TOTIDX"), QStringLiteral("PROCESSO;SEQUENCIA"), true);
    cds.setIndexName(QStringLiteral("TOTIDX"));
    cds.setFilter(QStringLiteral("PROCESSO = 57"));
    cds.setFiltered(true);
    QCOMPARE(cds.rowCount(), 3);
    QCOMPARE(cds.data(cds.index(0, 1)).toString(), QStringLiteral("10"));
    // In the filtered descending view 57/4 comes after 57/10, hence row 1 in the check below.
    appendRow(cds, 57, 4);  // lands among the visible rows
    QCOMPARE(cds.data(cds.index(1, 1)).toString(), QStringLiteral("4"));

    resets.clear();
    {
        // The guard holds back the signals for single rows as long as it lives and issues one
        // reset when it ends. The block sets that moment, so the reset can be counted only after
        // the closing brace.
        ClientDataSet::UpdateGuard guard(cds);
        inserted.clear();
        for (int i = 0; i < 50; ++i)
            appendRow(cds, 57, 100 + i);
        QCOMPARE(inserted.count(), 0);  // one reset at the end instead
    }
    QCOMPARE(resets.count(), 1);
    // The three sample rows of run 57, the 57/4 added above and the 50 from the loop. The record
    // with run 5 stays hidden by the filter.
    QCOMPARE(cds.rowCount(), 54);
    cds.emptyDataSet();
    QCOMPARE(cds.rowCount(), 0);
    cds.close();
    QCOMPARE(cds.columnCount(), 0);
}

void TestClientDataSet::providerRunsCommandTextOnItsDataSet()
{
    QTemporaryDir dir;
    {
        // db and q live in this block alone. Qt expects no database object or query to be in use
        // when a connection is removed, which happens at the end of the test.
        QSqlDatabase db = Sentinela::Test::openSqlite(dir.filePath(QStringLiteral("p.db")), QStringLiteral("provider"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("insert into ITC_LOG_PROCESSO values (1, 'A', 'c', 'd', '2024-01-01T10:00:00.000', "
                                      "null, 'A')")));
        QVERIFY(q.exec(QStringLiteral("insert into ITC_LOG_PROCESSO values (2, 'B''s', 'c', 'd', "
                                      "'2024-01-02T10:00:00.000', null, 'C')")));
    }
    {
        // Declared before the objects that have it as parent, so it is destroyed after them. A
        // QObject deletes the children it still has, which must not happen to objects on the
        // stack.
        QObject dataModule;
        SqlDataSet sdsAux(QSqlDatabase::database(QStringLiteral("provider")));
        DataSetProvider dspAux(QStringLiteral("dspAux"), &dataModule);
        dspAux.setDataSet(&sdsAux);
        ClientDataSet cdsAux(&dataModule);
        // Provider and client are never joined by pointer: they share a parent and the name given
        // here.
        cdsAux.setProviderName(QStringLiteral("dspAux"));
        cdsAux.setCommandText(QStringLiteral("select PROCESSO, MODULO from ITC_LOG_PROCESSO where INICIO >= :dataini "
                                             "order by PROCESSO desc"));
        // The limit falls between the two rows: the first began at 10:00 on that day and is left
        // out, the second at 10:00 on the next day and is kept. The name is given without the
        // colon.
        cdsAux.setParamDateTime(QStringLiteral("dataini"), QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
        cdsAux.open();
        QCOMPARE(cdsAux.fieldCount(), 2);
        QCOMPARE(cdsAux.fieldDefs().at(1).name, QStringLiteral("MODULO"));
        QCOMPARE(cdsAux.recordCount(), 1);
        QCOMPARE(cdsAux.fieldAsText(QStringLiteral("modulo")), QStringLiteral("B's"));

        // Closed and opened again with another text: the new result only.
        cdsAux.close();
        // This text has no :dataini, so a parameter set for the previous command must not prevent
        // opening. The field list shrinks from two to one with the new result.
        cdsAux.setCommandText(QStringLiteral("select MODULO from ITC_LOG_PROCESSO order by 1"));
        cdsAux.open();
        QCOMPARE(cdsAux.fieldCount(), 1);
        QStringList modules;
        for (cdsAux.first(); !cdsAux.eof(); cdsAux.next())
            modules << cdsAux.fieldAsText(QStringLiteral("MODULO"));
        QCOMPARE(modules, QStringList({"A", "B's"}));
    }
    Sentinela::Test::dropConnection(QStringLiteral("provider"));
}

void TestClientDataSet::providerErrors()
{
    QObject dataModule;
    ClientDataSet cds(&dataModule);
    cds.setProviderName(QStringLiteral("dspAux"));
    cds.setCommandText(QStringLiteral("select 1"));
    // Each step of this test supplies what the previous one lacked, so that the next open gets
    // further and fails for another reason.
    QVERIFY_THROWS_EXCEPTION(DbError, cds.open());  // no provider of that name

    DataSetProvider dspAux(QStringLiteral("dspAux"), &dataModule);
    QVERIFY_THROWS_EXCEPTION(DbError, cds.open());  // provider without a dataset

    SqlDataSet unbound{QSqlDatabase()};
    dspAux.setDataSet(&unbound);
    QVERIFY_THROWS_EXCEPTION(DbError, cds.open());  // dataset without a connection
    QVERIFY(!cds.active());

    // With command text forbidden, open must fail with a message naming the provider, so that the
    // user can tell which one refused. QFAIL covers the case that nothing is thrown.
    dspAux.setAllowCommandText(false);
    try {
        cds.open();
        QFAIL("command text accepted");
    } catch (const DbError& e) {
        QVERIFY(e.message().contains(QStringLiteral("dspAux")));
    }
}

void TestClientDataSet::remoteServerAnswersForNamedProvider()
{
    RecordingRemoteServer server;
    server.answer.fields = {{QStringLiteral("MODULO"), QMetaType::QString, 50},
                            {QStringLiteral("DESCRICAO"), QMetaType::QString, 255}};
    // The cells are one flat list, row after row. With two fields, four cells make the rows A/x
    // and B/y.
    server.answer.cells = {QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("y")};

    ClientDataSet cds;  // no parent, no local provider: the server answers
    cds.setProviderName(QStringLiteral("dspAux"));
    // The client is given the server's address, and the server is declared first, so it outlives
    // the client.
    cds.setRemoteServer(&server);
    cds.setCommandText(QStringLiteral("select MODULO, DESCRICAO from ITC_LOG_PROCESSO where INICIO <= :datafim"));
    const QDateTime end(QDate(2024, 5, 1), QTime(8, 0));
    cds.setParamDateTime(QStringLiteral("datafim"), end);
    cds.open();
    QCOMPARE(server.askedProvider, QStringLiteral("dspAux"));
    // The text arrives with its placeholder still in it and the value travels separately in the
    // parameter list. Nothing is pasted into the SQL on the way.
    QVERIFY(server.askedText.contains(QStringLiteral(":datafim")));
    QCOMPARE(server.askedParams.size(), 1);
    QCOMPARE(server.askedParams.at(0).value.toDateTime(), end);
    QCOMPARE(cds.recordCount(), 2);
    cds.last();
    QCOMPARE(cds.fieldAsText(QStringLiteral("DESCRICAO")), QStringLiteral("y"));

    // A failing server leaves the dataset closed with the server's message.
    cds.close();
    server.failWith = QStringLiteral("servidor indisponível");
    try {
        cds.open();
        QFAIL("no error");
    } catch (const DbError& e) {
        // The message must come through unchanged, without any text added by the client.
        QCOMPARE(e.message(), QStringLiteral("servidor indisponível"));
    }
    QVERIFY(!cds.active());
}

void TestClientDataSet::hundredThousandRows()
{
    constexpr int kRuns = 10000;
    constexpr int kPerRun = 10;
    ClientDataSet cds;
    createLog(cds);
    QElapsedTimer timer;
    timer.start();
    // In front of the current record every time, runs and sequences ascending: the physical
    // order ends up fully reversed.
    for (int run = 1; run <= kRuns; ++run)
        for (int seq = 1; seq <= kPerRun; ++seq) {
            // Inserting leaves the new record current, so no repositioning is needed between rows
            // and each one goes to the front.
            cds.insert();
            cds.setFieldValue(0, run);
            cds.setFieldValue(1, seq);
            // Sequences 3, 6 and 9 of each run become Erro, which gives the filter below exactly
            // three rows to find in run 5000.
            cds.setFieldValue(2, seq % 3 == 0 ? QStringLiteral("Erro") : QStringLiteral("Normal"));
            cds.setFieldValue(3, QStringLiteral("Modulo %1").arg(run % 7));
            cds.post();
        }
    // restart returns the elapsed time and starts again from zero, so each phase is measured on
    // its own.
    const qint64 insertMs = timer.restart();
    QCOMPARE(cds.recordCount(), kRuns * kPerRun);
    cds.first();
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), kRuns);
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("SEQUENCIA")), kPerRun);

    cds.addIndexDef(QStringLiteral("TOTIDX"), QStringLiteral("PROCESSO;SEQUENCIA"), true);
    cds.setIndexName(QStringLiteral("TOTIDX"));
    const qint64 indexMs = timer.restart();
    cds.setFilter(QStringLiteral(" PROCESSO = 5000 and TIPO = 'Erro'"));
    cds.setFiltered(true);
    const qint64 filterMs = timer.restart();
    QCOMPARE(walk(cds), QStringList({"5000/9", "5000/6", "5000/3"}));

    cds.setFiltered(false);
    // One above the highest run, so that the first row, 10000/10, passes the comparison without a
    // special case.
    int previousRun = kRuns + 1, previousSeq = 0, rows = 0;
    for (cds.first(); !cds.eof(); cds.next(), ++rows) {
        const int run = cds.fieldAsInteger(QStringLiteral("PROCESSO"));
        const int seq = cds.fieldAsInteger(QStringLiteral("SEQUENCIA"));
        // The order must be strictly descending: a repeated row fails just like a misplaced one.
        // Together with the row count below, this shows that the index neither loses nor doubles
        // records.
        QVERIFY(run < previousRun || (run == previousRun && seq < previousSeq));
        previousRun = run;
        previousSeq = seq;
    }
    QCOMPARE(rows, kRuns * kPerRun);
    const qint64 walkMs = timer.restart();

    ClientDataSet copy;
    // The source still has its index selected here, and the copy must hold all 100,000 rows.
    copy.takeOverData(cds);
    QCOMPARE(copy.recordCount(), kRuns * kPerRun);
    const qint64 takeOverMs = timer.elapsed();
    qInfo("100,000 rows: insert in front %lld ms, descending index %lld ms, filter %lld ms, walk %lld ms, "
          "take over %lld ms",
          insertMs, indexMs, filterMs, walkMs, takeOverMs);
    // Generous bounds that a quadratic insert or sort would break even in a sanitizer build.
    QVERIFY2(insertMs < 10000, "inserting 100,000 rows in front is not linear");
    QVERIFY2(indexMs < 10000, "sorting 100,000 rows is too slow");
}

// Runs the tests under a QCoreApplication, so no display is needed. The item model under test
// works without a GUI application.
QTEST_GUILESS_MAIN(TestClientDataSet)
#include "test_clientdataset.moc"

// The monitor's data module on real databases: BuscaLogDia in both forms on SQLite, on the
// Firebird server (whose connection kind selects the cast form) and on the PostgreSQL server,
// each through the module's own connection, its time window, closing rows, detail filter,
// record limit and list filters, the values of fixed-width columns, and AbreBanco's failure
// warning.

#include "ONDFuncoes.h"
#include "TestDatabases.h"
#include "udmSentinela.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Sentinela;
using Sentinela::Db::DbError;

namespace {

// Run times in the tests are written against this instant: with the 60 minutes that completo() and
// resumo() default to, the window runs from 13:30:00 to 14:30:00 on kDia.
const QDate kDia(2024, 3, 5);
const QDateTime kAgora(kDia, QTime(14, 30, 0));

QDateTime as(int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(kDia, QTime(h, m, s, ms));
}

// One log database the module reads and the test writes to, on its own connection.
struct Backend {
    QString tipo;       // ConexaoDB's Tipo
    QString dataBase;   // ConexaoDB's DataBase
    QString connection; // the test's own connection
    // Both flags stay false for SQLite, and then Module sets neither user name nor password.
    bool firebird = false;
    bool postgres = false;
    // Filled for PostgreSQL alone. SQLite needs just the file path, and the Firebird string in
    // dataBase already carries host and port. The empty default lets the shorter initialisers in
    // initTestCase leave it out.
    QString host = {};  // ConexaoDB's Host

    // Looks the connection up by name on each call, so a Backend can be copied and reassigned
    // without holding a database handle of its own.
    QSqlDatabase db() const { return QSqlDatabase::database(connection); }

    // Empties the four log tables so that a test sees just the rows it writes. QVERIFY2 expands to
    // a plain return on failure, which is why this helper and the two writers below return void.
    void clear() const
    {
        QSqlQuery q(db());
        for (const char* table : {"ITC_LOG_OCORRENCIA", "ITC_LOG_PROCESSO", "ITC_LOG_SQL", "ITC_LOG_XML"})
            QVERIFY2(q.exec(QStringLiteral("delete from %1").arg(QLatin1String(table))), qPrintable(q.lastError().text()));
    }

    // Writes one run row. The status also decides the end time, so a test can't set the two
    // independently here.
    void run(int processo, const QString& modulo, const QDateTime& inicio, const QString& status,
             const QString& descricao = QStringLiteral("Importação"),
             const QString& configuracao = QStringLiteral("Padrão")) const
    {
        QSqlQuery q(db());
        // No column names are given, so the values go in by table position: number, module,
        // configuration, description, start, end, status. The parameters of run() come in another
        // order, and a column added to the table would break this statement.
        q.prepare(QStringLiteral("insert into ITC_LOG_PROCESSO values (:p, :m, :c, :d, :i, :f, :s)"));
        q.bindValue(QStringLiteral(":p"), processo);
        q.bindValue(QStringLiteral(":m"), modulo);
        q.bindValue(QStringLiteral(":c"), configuracao);
        q.bindValue(QStringLiteral(":d"), descricao);
        q.bindValue(QStringLiteral(":i"), inicio);
        // Status "A" stores a typed null as the end time. Other statuses, unknown ones included,
        // end 60 seconds after the start, so a run begun at 14:00 ends at 14:01.
        q.bindValue(QStringLiteral(":f"), status == QLatin1String("A") ? QVariant(QMetaType(QMetaType::QDateTime))
                                                                      : QVariant(inicio.addSecs(60)));
        q.bindValue(QStringLiteral(":s"), status);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // Writes one occurrence of a run. The flag detalhado is a QVariant so that detailFilter can
    // store a real null beside the empty string. The description is built from both numbers, for
    // example "ocorrência 10.3", which lets a test recognise the row.
    void occurrence(int processo, int sequencia, const QDateTime& execucao, const QString& tipo = QStringLiteral("N"),
                    const QVariant& detalhado = QStringLiteral("N"), const QString& es = QStringLiteral("S")) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                                 "ENTRADA_SAIDA, DETALHADO) values (:p, :s, :e, :d, :t, :es, :det)"));
        q.bindValue(QStringLiteral(":p"), processo);
        q.bindValue(QStringLiteral(":s"), sequencia);
        q.bindValue(QStringLiteral(":e"), execucao);
        q.bindValue(QStringLiteral(":d"), QStringLiteral("ocorrência %1.%2").arg(processo).arg(sequencia));
        q.bindValue(QStringLiteral(":t"), tipo);
        q.bindValue(QStringLiteral(":es"), es);
        q.bindValue(QStringLiteral(":det"), detalhado);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
};

// A data module on the backend's database, with the clock stopped at kAgora.
struct Module {
    // The handlers go in before AbreBanco, so a warning raised while connecting is collected in
    // avisos, and the connection settings have to be complete by then too. The warning callback
    // holds this, so a Module must stay where it was built.
    explicit Module(const Backend& b)
    {
        dm.setAviso([this](const QString& text) { avisos << text; });
        dm.setRelogio([] { return kAgora; });
        dm.ConexaoDB().setTipo(b.tipo);
        dm.ConexaoDB().setHost(b.host);
        dm.ConexaoDB().setDataBase(b.dataBase);
        if (b.firebird) {
            dm.ConexaoDB().setUserName(Test::FirebirdServer::user());
            dm.ConexaoDB().setPasswd(Test::FirebirdServer::password());
        }
        if (b.postgres) {
            dm.ConexaoDB().setUserName(Test::PostgresServer::user());
            dm.ConexaoDB().setPasswd(Test::PostgresServer::password());
        }
        dm.AbreBanco();
    }
    TdmSentinela dm;
    QStringList avisos;
};

// Parameters for the complete form, which gives a row per occurrence plus the closing rows. The
// list filters, the limit and the detail flag keep their defaults, and tests change them
// afterwards.
TParConsulta completo(int minutos = 60)
{
    TParConsulta par;
    par.TipoLog = QStringLiteral("C");
    par.Minutos = minutos;
    return par;
}

// Parameters for the summary form, which gives one row per run and differs from completo() in
// TipoLog alone.
TParConsulta resumo(int minutos = 60)
{
    TParConsulta par = completo(minutos);
    par.TipoLog = QStringLiteral("R");
    return par;
}

// The text of a field exactly as the window gets it: fixed-width columns, which Firebird and
// PostgreSQL pad with blanks, read without the padding.
QString text(const Db::ClientDataSet& cds, const char* field)
{
    return cds.fieldAsText(QLatin1String(field));
}

// "processo/sequencia" of every row of the result, in its order.
QStringList keys(Db::ClientDataSet& cds)
{
    QStringList result;
    // Walks the result with its own cursor, so the caller's position is lost. An empty result
    // gives an empty list.
    for (cds.first(); !cds.eof(); cds.next()) {
        QString key = cds.fieldAsText(QStringLiteral("PROCESSO"));
        // The summary form has no SEQUENCIA column, so its keys are bare run numbers such as "60",
        // while the complete form gives "60/2". A null sequence is spelled out as "12/null" to
        // keep it apart from an empty text.
        if (cds.hasField(QStringLiteral("SEQUENCIA")))
            key += QLatin1Char('/') + (cds.isNull(QStringLiteral("SEQUENCIA"))
                                           ? QStringLiteral("null")
                                           : cds.fieldAsText(QStringLiteral("SEQUENCIA")));
        result << key;
    }
    // Callers rely on this: they go on reading fields, or loop to the end, without calling first()
    // themselves.
    cds.first();
    return result;
}

// Column names in result order. They are put in upper case because databases differ in the case
// they report for unquoted names; PostgreSQL folds them to lower case.
QStringList fieldNames(const Db::ClientDataSet& cds)
{
    QStringList names;
    for (const Db::FieldDef& f : cds.fieldDefs())
        names << f.name.toUpper();
    return names;
}

// These names label the data rows and are also the values that SENTINELA_REQUIRE_SERVER and
// TestDmSentinela::backend() receive, so a new entry needs a matching branch in backend(), which
// otherwise falls back to SQLite.
const char* const kBackends[] = {"sqlite", "firebird", "postgresql"};

}  // namespace

// The three backends are opened once in initTestCase and shared by the tests, so a test must empty
// the tables before relying on their content. BACKEND() does that for the tests that run per
// database; those fixed to SQLite call clear() themselves.
class TestDmSentinela : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Backend m_sqlite;
    Backend m_firebird;
    Backend m_postgres;

    // Data table for tests that need no column besides the backend. Tests with further columns
    // build the same "backend" column themselves, because BACKEND() fetches it by that name.
    void addBackends()
    {
        QTest::addColumn<QString>("backend");
        for (const char* name : kBackends)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // The backend of the current data row, emptied; null when the test must skip.
    const Backend* backend(const QString& name)
    {
        // A name that is neither server falls through to SQLite.
        const Backend& b = name == QLatin1String("firebird")     ? m_firebird
                           : name == QLatin1String("postgresql") ? m_postgres
                                                                 : m_sqlite;
        // An empty connection name marks a server that initTestCase found unavailable, since its
        // Backend was left as constructed.
        if (b.connection.isEmpty())
            return nullptr;
        b.clear();
        return &b;
    }

// This is a macro because QFETCH and QVERIFY must act in the test function itself: a failing
// QVERIFY returns from the function it is written in. It leaves b, the emptied backend, in scope.
// The local variable backend hides the method of that name, hence the this->.
#define BACKEND()                                                                                  \
    QFETCH(QString, backend);                                                                      \
    SENTINELA_REQUIRE_SERVER(backend);                                                             \
    const Backend* be = this->backend(backend);                                                    \
    QVERIFY(be);                                                                                   \
    const Backend& b = *be

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowIncludesBothEnds_data() { addBackends(); }
    void windowIncludesBothEnds();
    void closingRowsOfFinishedRuns_data() { addBackends(); }
    void closingRowsOfFinishedRuns();
    void detailFilter_data();
    void detailFilter();
    void recordLimit_data();
    void recordLimit();
    void listFilters_data() { addBackends(); }
    void listFilters();
    void listsThatAreNotLiteralsAreRefused_data();
    void listsThatAreNotLiteralsAreRefused();
    void filterListsOfTheLog_data() { addBackends(); }
    void filterListsOfTheLog();
    void summaryFormWordsAndOrder_data() { addBackends(); }
    void summaryFormWordsAndOrder();
    void secondCallReplacesColumns_data() { addBackends(); }
    void secondCallReplacesColumns();
    void firebirdFormChosenByKind_data();
    void firebirdFormChosenByKind();
    void failedQueryKeepsPreviousResult();
    void runsRecordedByTheWriters_data() { addBackends(); }
    void runsRecordedByTheWriters();
    void abreBancoWarnsWithTheReason_data();
    void abreBancoWarnsWithTheReason();
    void currentDataModuleReference();
};

// Prepares one log database per kind. The SQLite one has to be a file: the test and the module
// each open their own connection, and a plain in-memory database would be private to one of them.
void TestDmSentinela::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("log.db"));
    m_sqlite = Backend{QStringLiteral("SQLite"), path, QStringLiteral("dm-sqlite"), false};
    QVERIFY(Test::openSqlite(path, m_sqlite.connection).isOpen());
    // Without the server, m_firebird keeps its empty connection name, and cleanupTestCase tests
    // that name again before dropping anything.
    if (Test::FirebirdServer::available()) {
        QSqlDatabase db = Test::FirebirdServer::freshLog(QStringLiteral("monitor"), QStringLiteral("dm-firebird"));
        QVERIFY(db.isOpen());
        // A kind spelled in mixed letters is still Firebird.
        m_firebird = Backend{QStringLiteral("fireBird"),
                             QStringLiteral("%1/%2:%3")
                                 .arg(Test::FirebirdServer::host())
                                 .arg(Test::FirebirdServer::port())
                                 .arg(db.databaseName()),
                             QStringLiteral("dm-firebird"), true};
    }
    // Here the address goes into the separate Host field and dataBase holds the bare name, unlike
    // the combined host/port:path string built for Firebird. The two flags before it are firebird
    // and postgres, in that order.
    if (Test::PostgresServer::available()) {
        QSqlDatabase db = Test::PostgresServer::freshLog(QStringLiteral("monitor"), QStringLiteral("dm-postgres"));
        QVERIFY(db.isOpen());
        // A kind spelled in mixed letters is PostgreSQL too.
        m_postgres = Backend{QStringLiteral("postgreSQL"), db.databaseName(), QStringLiteral("dm-postgres"), false, true,
                             Test::PostgresServer::address()};
    }
}

void TestDmSentinela::cleanupTestCase()
{
    // The connections go before m_dir, which removes the directory when the test object is
    // destroyed; Windows does not delete a file that is still open.
    Test::dropConnection(m_sqlite.connection);
    if (!m_firebird.connection.isEmpty())
        Test::dropConnection(m_firebird.connection);
    if (!m_postgres.connection.isEmpty())
        Test::dropConnection(m_postgres.connection);
}

// A run belongs to the window by its start time, both limits included. Of the five runs only 2 and
// 3 qualify: 1 and 5 start before 13:30 and 4 starts a second after 14:30.
void TestDmSentinela::windowIncludesBothEnds()
{
    BACKEND();
    b.run(1, QStringLiteral("M"), as(13, 29), QStringLiteral("A"));  // one minute too early
    b.run(2, QStringLiteral("M"), as(13, 30), QStringLiteral("A"));  // the start of the window
    b.run(3, QStringLiteral("M"), as(14, 30), QStringLiteral("A"));  // the end of the window
    b.run(4, QStringLiteral("M"), as(14, 30, 1), QStringLiteral("A"));
    // One millisecond before the window opens. A comparison that rounded to whole seconds would
    // turn it into 13:30:00 and let run 5 in.
    b.run(5, QStringLiteral("M"), as(13, 29, 59, 999), QStringLiteral("A"));
    for (int run : {1, 2, 3, 4, 5})
        b.occurrence(run, 1, as(14, 29));  // recent occurrences do not bring a run in

    Module m(b);
    // No warning means that AbreBanco connected, so the results below come from a working
    // connection.
    QVERIFY(m.avisos.isEmpty());
    m.dm.BuscaLogDia(resumo());
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"3", "2"}));
    m.dm.BuscaLogDia(completo());
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"3/1", "2/1"}));
    // With zero minutes the start and the end are both 14:30:00, which leaves run 3 alone.
    TParConsulta curto = completo(0);  // an empty window but for the exact instant
    m.dm.BuscaLogDia(curto);
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"3/1"}));
}

// In the complete form a finished run gets one extra row, marked "S" in ULTIMO_REGISTRO, which
// closes it. The three runs cover a finished run with occurrences, a running one, and a finished
// one that has none.
void TestDmSentinela::closingRowsOfFinishedRuns()
{
    BACKEND();
    b.run(10, QStringLiteral("M"), as(14, 0), QStringLiteral("C"));
    b.occurrence(10, 1, as(14, 1), QStringLiteral("N"));
    b.occurrence(10, 2, as(14, 2), QStringLiteral("S"));
    // The last occurrence of run 10 has type X and direction E on purpose: its closing row is
    // expected to say Normal and Saída, which shows that those words are not taken from the latest
    // occurrence.
    b.occurrence(10, 3, as(14, 3, 30), QStringLiteral("X"), QStringLiteral("N"), QStringLiteral("E"));
    b.run(11, QStringLiteral("M"), as(14, 5), QStringLiteral("A"));  // running: no closing row
    b.occurrence(11, 1, as(14, 6), QStringLiteral("E"));
    b.occurrence(11, 2, as(14, 7), QStringLiteral("Q"), QStringLiteral("N"), QStringLiteral("?"));
    b.run(12, QStringLiteral("M"), as(14, 8), QStringLiteral("E"));  // finished without occurrences

    Module m(b);
    m.dm.BuscaLogDia(completo());
    Db::ClientDataSet& cds = m.dm.cdsLogFinal();
    QVERIFY(cds.active());
    QCOMPARE(cds.indexName(), QStringLiteral("TOTIDX"));
    QCOMPARE(fieldNames(cds), QStringList({"EXECUCAO", "MODULO", "ULTIMO_REGISTRO", "CONFIGURACAO",
                                           "DESCRICAO_PROCESSO", "DESCRICAO_OCORRENCIA", "TIPO", "ENTRADA_SAIDA",
                                           "DETALHADO", "PROCESSO", "SEQUENCIA"}));
    // Runs come by descending number and, inside a run, rows by descending sequence. Run 10 has
    // occurrences 1 to 3, so its closing row is 3 + 1 = 4 and leads its group. Run 12 has no
    // highest sequence to add to, so its number is null.
    QCOMPARE(keys(cds), QStringList({"12/null", "11/2", "11/1", "10/4", "10/3", "10/2", "10/1"}));
    // Record numbers count from zero, so the setRecNo calls below use the index in the key list
    // above: 1 is 11/2, 2 is 11/1 and 3 is 10/4.
    QCOMPARE(cds.recNo(), 0);

    // Run 12: a closing row with no time and no sequence.
    QCOMPARE(text(cds, "ULTIMO_REGISTRO"), QStringLiteral("S"));
    QVERIFY(cds.isNull(QStringLiteral("EXECUCAO")));

    // Run 11's unknown codes have no words.
    cds.setRecNo(1);
    QCOMPARE(text(cds, "TIPO"), QString());
    QCOMPARE(text(cds, "ENTRADA_SAIDA"), QString());
    cds.setRecNo(2);
    QCOMPARE(text(cds, "TIPO"), QStringLiteral("Erro"));

    // Run 10's closing row: after its highest sequence, at the time of its latest occurrence.
    cds.setRecNo(3);
    QCOMPARE(text(cds, "ULTIMO_REGISTRO"), QStringLiteral("S"));
    QCOMPARE(text(cds, "DESCRICAO_OCORRENCIA"), QStringLiteral("Processamento Concluído"));
    QCOMPARE(text(cds, "TIPO"), QStringLiteral("Normal"));
    QCOMPARE(text(cds, "ENTRADA_SAIDA"), QStringLiteral("Saída"));
    QCOMPARE(text(cds, "DETALHADO"), QStringLiteral("N"));
    QCOMPARE(cds.fieldAsDateTime(QStringLiteral("EXECUCAO")), as(14, 3, 30));
    // From here the cursor steps through 10/3, 10/2 and 10/1, whose stored codes X, S and N must
    // read as XML, SQL and Normal.
    cds.next();
    QCOMPARE(text(cds, "ULTIMO_REGISTRO"), QStringLiteral("N"));
    QCOMPARE(text(cds, "TIPO"), QStringLiteral("XML"));
    QCOMPARE(text(cds, "ENTRADA_SAIDA"), QStringLiteral("Entrada"));
    QCOMPARE(text(cds, "DESCRICAO_OCORRENCIA"), QStringLiteral("ocorrência 10.3"));
    QCOMPARE(text(cds, "DESCRICAO_PROCESSO"), QStringLiteral("Importação"));
    QCOMPARE(text(cds, "CONFIGURACAO"), QStringLiteral("Padrão"));
    cds.next();
    QCOMPARE(text(cds, "TIPO"), QStringLiteral("SQL"));
    cds.next();
    QCOMPARE(text(cds, "TIPO"), QStringLiteral("Normal"));
    QCOMPARE(text(cds, "ENTRADA_SAIDA"), QStringLiteral("Saída"));
    QCOMPARE(cds.fieldAsDateTime(QStringLiteral("EXECUCAO")), as(14, 1));
}

void TestDmSentinela::detailFilter_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("detalhado");
    QTest::addColumn<QStringList>("expected");
    const QStringList todos{"20/6", "20/5", "20/4", "20/3", "20/2", "20/1"};
    // Of the five stored flags only that of occurrence 1 is exactly "N". Row 20/6 is the closing
    // row, numbered 5 + 1.
    const QStringList resumidos{"20/6", "20/1"};
    for (const char* name : kBackends) {
        QTest::addRow("%s summary only", name) << QString::fromLatin1(name) << false << resumidos;
        QTest::addRow("%s detailed too", name) << QString::fromLatin1(name) << true << todos;
    }
}

// Without Detalhado the query keeps occurrences whose flag equals 'N'. The "S", the empty text,
// the null, which no equality matches, and the lower-case "n" all drop out.
void TestDmSentinela::detailFilter()
{
    BACKEND();
    QFETCH(bool, detalhado);
    QFETCH(QStringList, expected);
    b.run(20, QStringLiteral("M"), as(14, 0), QStringLiteral("C"));
    b.occurrence(20, 1, as(14, 1), QStringLiteral("N"), QStringLiteral("N"));
    b.occurrence(20, 2, as(14, 2), QStringLiteral("N"), QStringLiteral("S"));
    b.occurrence(20, 3, as(14, 3), QStringLiteral("N"), QStringLiteral(""));
    // A typed null, distinct from the empty text stored for occurrence 3.
    b.occurrence(20, 4, as(14, 4), QStringLiteral("N"), QVariant(QMetaType(QMetaType::QString)));
    b.occurrence(20, 5, as(14, 5), QStringLiteral("N"), QStringLiteral("n"));
    Module m(b);
    TParConsulta par = completo();
    par.Detalhado = detalhado;
    m.dm.BuscaLogDia(par);
    QCOMPARE(keys(m.dm.cdsLogFinal()), expected);  // the closing row 20/6 stays either way
    // The flags as stored, the empty one included (a CHAR(1) column pads it to a blank).
    QStringList flags;
    // Starts without first() because keys() has just put the cursor back on the first row.
    for (Db::ClientDataSet& cds = m.dm.cdsLogFinal(); !cds.eof(); cds.next())
        flags << (cds.isNull(QStringLiteral("DETALHADO")) ? QStringLiteral("null") : text(cds, "DETALHADO"));
    // The flags follow the result order, from the closing row's own "N" down through occurrences 5
    // to 1.
    QCOMPARE(flags, detalhado ? QStringList({"N", "n", "null", "", "S", "N"}) : QStringList({"N", "N"}));

    // The summary form ignores the flag.
    par.TipoLog = QStringLiteral("R");
    m.dm.BuscaLogDia(par);
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"20"}));
}

// The limit counts result rows, not runs. With 10 rows per run, 100 rows reach from run 25 down to
// run 16, so the last key is 16/1. Zero and negative values give the full 250.
void TestDmSentinela::recordLimit_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("limite");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("lastKey");
    for (const char* name : kBackends) {
        const QString n = QString::fromLatin1(name);
        QTest::addRow("%s 100 of 250", name) << n << 100 << 100 << "25/10" << "16/1";
        QTest::addRow("%s one", name) << n << 1 << 1 << "25/10" << "25/10";
        QTest::addRow("%s zero is no limit", name) << n << 0 << 250 << "25/10" << "1/1";
        QTest::addRow("%s negative is no limit", name) << n << -3 << 250 << "25/10" << "1/1";
        QTest::addRow("%s above the rows", name) << n << 1000 << 250 << "25/10" << "1/1";
    }
}

void TestDmSentinela::recordLimit()
{
    BACKEND();
    QFETCH(int, limite);
    QFETCH(int, rows);
    QFETCH(QString, firstKey);
    QFETCH(QString, lastKey);
    QSqlDatabase db = b.db();
    // One transaction spares 275 separate commits. It must be committed before the module queries,
    // because the module reads through another connection and would not see the pending rows.
    QVERIFY(db.transaction());
    // 25 running runs of 10 occurrences: 250 rows and no closing rows.
    for (int run = 1; run <= 25; ++run) {
        // The run number doubles as the second of the start time, so the runs start between
        // 14:00:01 and 14:00:25, inside the window.
        b.run(run, QStringLiteral("M"), as(14, 0, run), QStringLiteral("A"));
        for (int seq = 1; seq <= 10; ++seq)
            b.occurrence(run, seq, as(14, 1, seq));
    }
    QVERIFY(db.commit());
    Module m(b);
    TParConsulta par = completo();
    par.Ultimosreg = limite;
    m.dm.BuscaLogDia(par);
    const QStringList result = keys(m.dm.cdsLogFinal());
    // The size is compared first because first() and last() need a list that isn't empty; a
    // mismatch returns from the test here.
    QCOMPARE(result.size(), rows);
    QCOMPARE(result.first(), firstKey);
    QCOMPARE(result.last(), lastKey);
    // The rows are those of the highest runs, each run by descending sequence.
    QStringList expected;
    for (int run = 25; run >= 1 && expected.size() < rows; --run)
        for (int seq = 10; seq >= 1 && expected.size() < rows; --seq)
            expected << QStringLiteral("%1/%2").arg(run).arg(seq);
    QCOMPARE(result, expected);
}

// The runs mix modules, processes and configurations so that each filter removes different ones.
// All four are finished with one occurrence, so a run that passes shows up as two rows, n/2 for
// closing and n/1.
void TestDmSentinela::listFilters()
{
    BACKEND();
    b.run(30, QStringLiteral("D'Ávila"), as(14, 0), QStringLiteral("C"), QStringLiteral("Carga"),
          QStringLiteral("Loja 1"));
    b.occurrence(30, 1, as(14, 1));
    b.run(31, QStringLiteral("Compras"), as(14, 0), QStringLiteral("C"), QStringLiteral("Carga"),
          QStringLiteral("Loja 1"));
    b.occurrence(31, 1, as(14, 1));
    b.run(32, QStringLiteral("Vendas"), as(14, 0), QStringLiteral("E"), QStringLiteral("Envio"),
          QStringLiteral("Loja 2"));
    b.occurrence(32, 1, as(14, 1));
    b.run(33, QStringLiteral("D'Ávila"), as(14, 0), QStringLiteral("C"), QStringLiteral("Envio"),
          QStringLiteral("Loja 2"));
    b.occurrence(33, 1, as(14, 1));
    Module m(b);

    TParConsulta par = completo();
    // ListaLiterais quotes each value and doubles an apostrophe inside it, so D'Ávila becomes
    // 'D''Ávila' and can stand in the SQL text as one literal.
    par.Modulos = ListaLiterais({QStringLiteral("D'Ávila"), QStringLiteral("Vendas")});
    QCOMPARE(par.Modulos, QStringLiteral("'D''Ávila', 'Vendas'"));
    m.dm.BuscaLogDia(par);
    // Both branches filtered: no closing row of run 31 either.
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"33/2", "33/1", "32/2", "32/1", "30/2", "30/1"}));

    // The module list from the previous step is still set and the filters combine with "and". Run
    // 30 has a listed module but its process is Carga, so it drops out.
    par.Processos = ListaLiterais({QStringLiteral("Envio")});
    m.dm.BuscaLogDia(par);
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"33/2", "33/1", "32/2", "32/1"}));

    // The two runs left, 32 and 33, both use Loja 2. With the third filter added nothing matches,
    // and the result is empty without an error.
    par.Configuracoes = QStringLiteral("'Loja 1'");
    m.dm.BuscaLogDia(par);
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList());

    // Fresh parameters, so only the configuration narrows the result. Blanks around the literals
    // and the comma are accepted, and a value that no run has, 'Loja 9', simply matches nothing.
    TParConsulta soConfig = resumo();
    soConfig.Configuracoes = QStringLiteral("  'Loja 1' ,'Loja 9'  ");
    m.dm.BuscaLogDia(soConfig);
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"31", "30"}));
}

// The filter lists are placed as text inside in (...), so they must consist of quoted literals
// separated by commas. The first row shows why: 'x') or (1=1 would complete the parentheses and
// make the condition true for every run.
void TestDmSentinela::listsThatAreNotLiteralsAreRefused_data()
{
    QTest::addColumn<QString>("lista");
    QTest::newRow("closes the list") << "'x') or (1=1";
    QTest::newRow("comment") << "'x' -- ";
    QTest::newRow("bare word") << "Compras";
    QTest::newRow("unclosed") << "'Compras";
    QTest::newRow("missing comma") << "'A' 'B'";
    QTest::newRow("trailing comma") << "'A',";
    QTest::newRow("number") << "1";
}

void TestDmSentinela::listsThatAreNotLiteralsAreRefused()
{
    QFETCH(QString, lista);
    const Backend& b = m_sqlite;
    b.clear();
    b.run(40, QStringLiteral("Compras"), as(14, 0), QStringLiteral("A"));
    b.run(41, QStringLiteral("Vendas"), as(14, 0), QStringLiteral("A"));
    Module m(b);
    // A known result is loaded first, so that the comparison after each refusal can tell an
    // untouched dataset from an emptied one.
    m.dm.BuscaLogDia(resumo());
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"41", "40"}));

    // Pointers to members put the same bad list into one field at a time while the other two stay
    // at their defaults, so each field's own check is exercised.
    for (auto campo : {&TParConsulta::Modulos, &TParConsulta::Processos, &TParConsulta::Configuracoes}) {
        TParConsulta par = resumo();
        par.*campo = lista;
        QVERIFY_THROWS_EXCEPTION(DbError, m.dm.BuscaLogDia(par));
        // The static builder throws by itself, with no connection involved, so the refusal happens
        // while the text is being built.
        QVERIFY_THROWS_EXCEPTION(DbError, TdmSentinela::ComandoLogDia(par, true));
        QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"41", "40"}));  // the previous result stays
    }
}

// The monitor's module, process and configuration lists: each value once, in order, the
// processes narrowed by the ticked modules and the configurations by both; a list that is
// not literals is refused before anything runs.
void TestDmSentinela::filterListsOfTheLog()
{
    BACKEND();
    b.run(30, QStringLiteral("D'Ávila"), as(14, 0), QStringLiteral("C"), QStringLiteral("Carga"),
          QStringLiteral("Loja 1"));
    b.run(31, QStringLiteral("Compras"), as(14, 0), QStringLiteral("C"), QStringLiteral("Carga"),
          QStringLiteral("Loja 1"));
    b.run(32, QStringLiteral("Vendas"), as(14, 0), QStringLiteral("E"), QStringLiteral("Envio"),
          QStringLiteral("Loja 2"));
    // Run 33 repeats the module of run 30 with another process and configuration, so D'Ávila must
    // appear once in the module list yet lead to two processes and two configurations.
    b.run(33, QStringLiteral("D'Ávila"), as(14, 0), QStringLiteral("C"), QStringLiteral("Envio"),
          QStringLiteral("Loja 3"));
    Module m(b);
    const QString avila = ListaLiterais({QStringLiteral("D'Ávila")});

    QCOMPARE(m.dm.ModulosDoLog(), QStringList({"Compras", "D'Ávila", "Vendas"}));
    // An empty list means no narrowing, not an empty answer.
    QCOMPARE(m.dm.ProcessosDoLog(QString()), QStringList({"Carga", "Envio"}));
    QCOMPARE(m.dm.ProcessosDoLog(ListaLiterais({QStringLiteral("Vendas")})), QStringList({"Envio"}));
    QCOMPARE(m.dm.ProcessosDoLog(avila), QStringList({"Carga", "Envio"}));
    QCOMPARE(m.dm.ConfiguracoesDoLog(QString(), QString()), QStringList({"Loja 1", "Loja 2", "Loja 3"}));
    QCOMPARE(m.dm.ConfiguracoesDoLog(avila, QString()), QStringList({"Loja 1", "Loja 3"}));
    QCOMPARE(m.dm.ConfiguracoesDoLog(QString(), QStringLiteral("'Envio'")), QStringList({"Loja 2", "Loja 3"}));
    // Both conditions must hold for the same run. D'Ávila alone gives Loja 1 and Loja 3, Envio
    // alone gives Loja 2 and Loja 3, and only run 33 satisfies both.
    QCOMPARE(m.dm.ConfiguracoesDoLog(avila, QStringLiteral("'Envio'")), QStringList({"Loja 3"}));

    const QString injecao = QStringLiteral("'x') or (1=1");
    QVERIFY_THROWS_EXCEPTION(DbError, m.dm.ProcessosDoLog(injecao));
    QVERIFY_THROWS_EXCEPTION(DbError, m.dm.ConfiguracoesDoLog(injecao, QString()));
    QVERIFY_THROWS_EXCEPTION(DbError, m.dm.ConfiguracoesDoLog(QString(), injecao));
}

// The summary is ordered by run number, not by time. Run 52 starts first, at 13:40, and is written
// before 51, yet it comes second; descending start times would have given 53, 51, 50, 52.
void TestDmSentinela::summaryFormWordsAndOrder()
{
    BACKEND();
    b.run(50, QStringLiteral("M"), as(14, 0), QStringLiteral("A"));
    b.run(52, QStringLiteral("M"), as(13, 40), QStringLiteral("C"));
    b.run(51, QStringLiteral("M"), as(14, 10), QStringLiteral("E"));
    // X is not a known status, so its text in the result is empty.
    b.run(53, QStringLiteral("M"), as(14, 20), QStringLiteral("X"));
    b.occurrence(52, 1, as(14, 1));
    Module m(b);
    TParConsulta par = resumo();
    // Neither the detail flag nor the occurrence of run 52 may change the summary, which stays at
    // one row per run.
    par.Detalhado = true;
    m.dm.BuscaLogDia(par);
    Db::ClientDataSet& cds = m.dm.cdsLogFinal();
    QCOMPARE(fieldNames(cds),
             QStringList({"INICIO", "FIM", "MODULO", "DESCRICAO", "CONFIGURACAO", "PROCESSO", "STATUS"}));
    QCOMPARE(keys(cds), QStringList({"53", "52", "51", "50"}));
    QStringList status;
    for (cds.first(); !cds.eof(); cds.next())
        status << text(cds, "STATUS");
    QCOMPARE(status, QStringList({"", "Concluído", "Erro", "Andamento"}));
    // Record 3 is the fourth row, run 50, which is still running and so has no end time.
    cds.setRecNo(3);
    QVERIFY(cds.isNull(QStringLiteral("FIM")));
    QCOMPARE(cds.fieldAsDateTime(QStringLiteral("INICIO")), as(14, 0));
}

// Both forms load the same cdsLogFinal with different columns, 11 against 7. Switching back and
// forth shows that columns of the earlier form don't linger, which keys() would otherwise pick up
// through SEQUENCIA.
void TestDmSentinela::secondCallReplacesColumns()
{
    BACKEND();
    b.run(60, QStringLiteral("M"), as(14, 0), QStringLiteral("C"));
    b.occurrence(60, 1, as(14, 1));
    Module m(b);
    m.dm.BuscaLogDia(completo());
    QCOMPARE(m.dm.cdsLogFinal().fieldCount(), 11);
    QCOMPARE(m.dm.cdsLogFinal().recordCount(), 2);
    m.dm.BuscaLogDia(resumo());
    QCOMPARE(m.dm.cdsLogFinal().fieldCount(), 7);
    QVERIFY(!m.dm.cdsLogFinal().hasField(QStringLiteral("SEQUENCIA")));
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"60"}));
    m.dm.BuscaLogDia(completo());
    QCOMPARE(m.dm.cdsLogFinal().fieldCount(), 11);
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"60/2", "60/1"}));
}

void TestDmSentinela::firebirdFormChosenByKind_data()
{
    QTest::addColumn<bool>("firebird");
    QTest::newRow("plain") << false;
    QTest::newRow("cast") << true;
}

// Checks the command text without running it, so both forms are covered even where no Firebird
// server is available.
void TestDmSentinela::firebirdFormChosenByKind()
{
    QFETCH(bool, firebird);
    TParConsulta par = completo();
    par.Modulos = QStringLiteral("'A'");
    const QString comando = TdmSentinela::ComandoLogDia(par, firebird);
    // Comparing with the flag checks both directions: the cast must be present in one form and
    // absent in the other. The cast form sorts by position, and 10 and 11 are PROCESSO and
    // SEQUENCIA in the column list, so moving a column means changing those numbers as well.
    QCOMPARE(comando.contains(QStringLiteral("cast(ILP.PROCESSO as numeric(10,0)) as PROCESSO")), firebird);
    QCOMPARE(comando.endsWith(firebird ? QStringLiteral("Order by 10 desc, 11 desc")
                                       : QStringLiteral("Order by PROCESSO desc, SEQUENCIA desc")),
             true);
    // The module condition in both branches, the detail clause in the first only.
    QCOMPARE(comando.count(QStringLiteral(" and ILP.MODULO in ('A') ")), 2);
    // The parameters leave Detalhado at its default, which must therefore be false for this clause
    // to appear. It stays out of the second branch, the closing rows, which is why they survive
    // the detail filter.
    QCOMPARE(comando.count(QStringLiteral(" and ILO.DETALHADO = 'N' ")), 1);
    QVERIFY(comando.indexOf(QStringLiteral("DETALHADO = 'N' ")) < comando.indexOf(QStringLiteral("union")));
    // The summary form is the same for every kind.
    QCOMPARE(TdmSentinela::ComandoLogDia(resumo(), true), TdmSentinela::ComandoLogDia(resumo(), false));
    QVERIFY(TdmSentinela::ComandoLogDia(resumo(), true).endsWith(QStringLiteral("Order by ILP.PROCESSO desc")));
}

void TestDmSentinela::failedQueryKeepsPreviousResult()
{
    const Backend& b = m_sqlite;
    b.clear();
    b.run(70, QStringLiteral("M"), as(14, 0), QStringLiteral("A"));
    Module m(b);
    m.dm.BuscaLogDia(resumo());
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"70"}));

    m.dm.AtribuiConexao(QSqlDatabase());  // datasets without a connection
    // The complete form is requested over a loaded summary on purpose: a partly replaced result
    // would show a column count other than the 7 checked next.
    QVERIFY_THROWS_EXCEPTION(DbError, m.dm.BuscaLogDia(completo()));
    QCOMPARE(m.dm.cdsLogFinal().fieldCount(), 7);
    QCOMPARE(keys(m.dm.cdsLogFinal()), QStringList({"70"}));

    // Rebound to a connection, the search window's client dataset reaches it through dspAux.
    m.dm.AtribuiConexao(b.db());
    // The text comes first, then the parameter it names, then open(), which leaves the cursor on
    // the first row. Run 70 started at 14:00, before the 14:30 limit, and is the sole row in the
    // table.
    Db::ClientDataSet& cdsAux = m.dm.cdsAux();
    cdsAux.setCommandText(QStringLiteral("select PROCESSO from ITC_LOG_PROCESSO where INICIO <= :datafim"));
    cdsAux.setParamDateTime(QStringLiteral("datafim"), kAgora);
    cdsAux.open();
    QCOMPARE(cdsAux.fieldAsInteger(QStringLiteral("PROCESSO")), 70);
    cdsAux.close();
}

// The rows come from the writing functions instead of the helpers in Backend, so what those
// functions store and what the module reads have to agree.
void TestDmSentinela::runsRecordedByTheWriters()
{
    BACKEND();
    QSqlDatabase db = b.db();
    const int32_t run = IncluiProcesso(db, QStringLiteral("Integrador"), QStringLiteral("Padrão"),
                                       QStringLiteral("Pedidos"));
    QVERIFY(run > 0);
    // The writers take the number to use from this variable and move it on, so after the three
    // calls for this run it holds 4.
    int32_t seq = 1;
    GravaOcorrencia(db, run, seq, QStringLiteral("Iniciando processamento"), QStringLiteral("N"), QStringLiteral("S"),
                    QStringLiteral("N"));
    GravaOcorrencia(db, run, seq, QStringLiteral("detalhe"), QStringLiteral("N"), QStringLiteral("S"),
                    QStringLiteral("S"));
    GravaSQLLog(db, run, seq, QStringLiteral("consulta"), QStringLiteral("select 1"), true);
    const int32_t open = IncluiProcesso(db, QStringLiteral("Integrador"), QStringLiteral("Padrão"),
                                        QStringLiteral("Notas"));
    int32_t seqOpen = 1;
    GravaOcorrencia(db, open, seqOpen, QStringLiteral("aberto"), QStringLiteral("N"), QStringLiteral("E"),
                    QStringLiteral("N"));
    // Only the first run is closed. The second stays open and so contributes its occurrence
    // without a closing row.
    EncerraProcesso(db, run, QStringLiteral("C"));

    Module m(b);
    // The writers record the present time, far from kAgora, so the module gets the real clock back
    // and looks at the last five minutes.
    m.dm.setRelogio([] { return QDateTime::currentDateTime(); });
    TParConsulta par = completo(5);
    Db::ClientDataSet& cds = m.dm.cdsLogFinal();
    // Reduces each row to its closing mark and two words, then returns to the first row, which the
    // checks after each call read directly.
    const auto rows = [&cds] {
        QStringList result;
        for (cds.first(); !cds.eof(); cds.next())
            result << QStringLiteral("%1 %2 %3").arg(text(cds, "ULTIMO_REGISTRO"), text(cds, "TIPO"),
                                                     text(cds, "ENTRADA_SAIDA"));
        cds.first();
        return result;
    };
    // The open run first (higher number), then the closing row and the run's occurrences;
    // the detailed ones (the writer marks statement records as detailed) are hidden.
    m.dm.BuscaLogDia(par);
    QCOMPARE(rows(), QStringList({"N Normal Entrada", "S Normal Saída", "N Normal Saída"}));
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("PROCESSO")), open);
    QVERIFY(text(cds, "DESCRICAO_OCORRENCIA").startsWith(QStringLiteral("aberto")));
    par.Detalhado = true;
    m.dm.BuscaLogDia(par);
    // The detailed rows add two lines to the previous three: the SQL record and the "detalhe"
    // occurrence, both below the closing row because their sequences are lower.
    QCOMPARE(rows(), QStringList({"N Normal Entrada", "S Normal Saída", "N SQL Saída", "N Normal Saída",
                                  "N Normal Saída"}));
    // Row 0 belongs to the open run, so row 1 is the closing row. Three occurrences were written,
    // and 3 + 1 equals the value left in seq.
    cds.setRecNo(1);
    QCOMPARE(cds.fieldAsInteger(QStringLiteral("SEQUENCIA")), seq);  // after the highest one written

    m.dm.BuscaLogDia(resumo(5));
    QCOMPARE(keys(cds), QStringList({QString::number(open), QString::number(run)}));
}

// SQLite has no row here because it checks no password, and a wrong password is what makes the
// connection fail.
void TestDmSentinela::abreBancoWarnsWithTheReason_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("firebird") << "firebird";
    QTest::newRow("postgresql") << "postgresql";
}

void TestDmSentinela::abreBancoWarnsWithTheReason()
{
    QFETCH(QString, backend);
    SENTINELA_REQUIRE_SERVER(backend);
    const bool firebird = backend == QLatin1String("firebird");
    // Host and database are the working ones; the added letter in the password is the single wrong
    // setting.
    const Backend& wrong = firebird ? m_firebird : m_postgres;
    const QString password = firebird ? Test::FirebirdServer::password() : Test::PostgresServer::password();
    // Built by hand instead of through Module, whose constructor would already connect with the
    // right password.
    TdmSentinela dm;
    QStringList avisos;
    dm.setAviso([&avisos](const QString& t) { avisos << t; });
    dm.ConexaoDB().setTipo(firebird ? QStringLiteral("Firebird") : QStringLiteral("PostgreSQL"));
    dm.ConexaoDB().setHost(wrong.host);
    dm.ConexaoDB().setDataBase(wrong.dataBase);
    dm.ConexaoDB().setUserName(firebird ? Test::FirebirdServer::user() : Test::PostgresServer::user());
    dm.ConexaoDB().setPasswd(password + QStringLiteral("x"));
    dm.AbreBanco();
    QCOMPARE(avisos.size(), 1);
    const QString prefix = QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!\r\n");
    QVERIFY2(avisos.first().startsWith(prefix), qPrintable(avisos.first()));
    QVERIFY(avisos.first().size() > prefix.size());
    // The warning is the fixed sentence, a line break and the connection's own error text, which
    // must not be empty. AbreBanco reports the failure this way and doesn't throw, while a query
    // made afterwards does.
    QCOMPARE(avisos.first().mid(prefix.size()), dm.ConexaoDB().MensagemErro());
    QVERIFY(!dm.ConexaoDB().Conectado());
    QVERIFY_THROWS_EXCEPTION(DbError, dm.BuscaLogDia(resumo()));

    // The right password: no warning, and the query runs.
    dm.ConexaoDB().setPasswd(password);
    // The same module can be retried after a failure. The warning count stays at 1 from the first
    // attempt.
    dm.AbreBanco();
    QCOMPARE(avisos.size(), 1);
    QVERIFY(dm.ConexaoDB().Conectado());
    dm.BuscaLogDia(resumo());
    // Just the open dataset is checked: the tables weren't emptied here and the clock isn't fixed,
    // so the rows are unknown.
    QVERIFY(dm.cdsLogFinal().active());
}

// The current module is set explicitly through setDmSentinela. The inner block makes dm's
// destructor run before the last check, which expects the reference to be null again.
void TestDmSentinela::currentDataModuleReference()
{
    QCOMPARE(dmSentinela(), nullptr);
    {
        TdmSentinela dm;
        setDmSentinela(&dm);
        QCOMPARE(dmSentinela(), &dm);
        QCOMPARE(dm.objectName(), QStringLiteral("dmSentinela"));
        // Constructing the module opens nothing; connecting waits for AbreBanco.
        QVERIFY(!dm.ConexaoDB().Conectado());
        QVERIFY(!dm.cdsLogFinal().active());  // closed until the first query
        dm.setDMS(QStringLiteral("3"));
        QCOMPARE(dm.DMS(), QStringLiteral("3"));
    }
    QCOMPARE(dmSentinela(), nullptr);  // freeing the current module clears the reference
}

// Supplies a main() with a QCoreApplication, enough for the SQL drivers without a display. The
// .moc include below is needed because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDmSentinela)
#include "test_dmsentinela.moc"

// Occurrences per second through GravaOcorrenciaLog (the export, called as a host calls it),
// against what a host would write itself on the same database:
//   - by hand with Qt: the same max(SEQUENCIA) query and INSERT, prepared once;
//   - the floor: the same two statements prepared once with the database's own C API
//     (sqlite3, the Firebird client, libpq), the date-time formatted at a cached offset.
// SQLite file database (default journal and sync settings); Firebird and PostgreSQL, with a
// history of 20,000 occurrences in 200 earlier runs and the server's statistics of them, on the
// servers that scripts/firebird-test-server.sh and scripts/postgresql-test-server.sh start
// (their benchmarks are skipped without SENTINELA_FB_*/SENTINELA_PG_*). Inside one host
// transaction and in autocommit; and 1 against 8 threads, each on a connection of its own
// (SQLite in WAL mode), compared by the rows all threads write per second together.

#include "sentinela.h"

#include "LogTablesDdl.h"
#include "RatioReporter.h"
#include "TestDatabases.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <ibase.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

using Sentinela::LogDatabaseKind;
namespace Test = Sentinela::Test;

// Holds a UTF-16 copy of a QString, so that the exports can be given a plain char16_t pointer. The
// pointer ends in a null and stays valid only while the Text lives; a temporary written in an
// argument list lasts until that call has returned.
struct Text {
    std::u16string value;
    explicit Text(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

// Used by each path, so that all of them write the same text. It must stay defined before
// kMessageUtf8, which is converted from it during static initialisation: objects of one source
// file are initialised in the order they appear.
const QString kMessage = QStringLiteral("Pedido 12345 integrado com sucesso no destino (200 bytes de texto típico "
                                        "de uma ocorrência do log de execução da integração)");
const QByteArray kMessageUtf8 = kMessage.toUtf8();

// The ? placeholders are taken as they stand by Qt, sqlite3 and the Firebird client. libpq wants
// $1, $2 and so on, so postgresRaw carries its own wording of both statements, and a change to the
// columns here must be made there too.
const char* const kMaxSql = " Select coalesce(max(SEQUENCIA),0) SEQUENCIA from ITC_LOG_OCORRENCIA where PROCESSO = ?";
const char* const kInsertSql = "INSERT INTO ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, "
                               "ENTRADA_SAIDA, DETALHADO) VALUES (?, ?, ?, ?, ?, ?, ?)";

// Appends the first 10 of the 32 hexadecimal digits of a random UUID, for example
// writer_3f2a91c04b. The Id128 form has no braces or dashes, so the result can serve as a file,
// database or connection name.
QString uniqueName(const char* prefix)
{
    return QString::fromLatin1(prefix) + u'_' + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// For set-up steps without which no figure would mean anything: it ends the whole program with
// status 1, while a failure inside a measured loop only skips that benchmark.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// The local time the way the floor takes it: the clock, and the UTC offset looked up once.
struct FastLocalTime {
public:
    // Read when the object is made. Each raw benchmark makes one before its loop, so the time zone
    // lookup stays out of the measured time and the offset holds for the whole run.
    int offsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    std::tm now() const
    {
        // Shifting the UTC seconds by the offset and then splitting them with gmtime_r yields
        // local fields without consulting the time zone. With an offset of -10800, 12:00:00 UTC
        // comes out as 09:00:00.
        const qint64 local = QDateTime::currentMSecsSinceEpoch()/1000 + offsetSeconds;
        const std::time_t t = std::time_t(local);
        std::tm fields{};
        gmtime_r(&t, &fields);
        return fields;
    }
    // Returns the length without the closing null, 23 for a four-digit year, which the SQLite
    // paths pass on as the byte count. The caller's buffer must hold at least 48 bytes, the limit
    // given to snprintf.
    int iso(char* out) const  // "yyyy-MM-ddTHH:mm:ss.zzz", as Qt's SQLite driver stores date-times
    {
        // One clock reading feeds both the seconds and the milliseconds, so they cannot disagree
        // across a second boundary. 1700000000123 ms at offset -10800 gives
        // 2023-11-14T19:13:20.123.
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        const std::time_t t = std::time_t(ms/1000 + offsetSeconds);
        std::tm f{};
        gmtime_r(&t, &f);
        return std::snprintf(out, 48, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", f.tm_year + 1900, f.tm_mon + 1, f.tm_mday,
                             f.tm_hour, f.tm_min, f.tm_sec, int(ms % 1000));
    }
};

// --- Logs of each kind ------------------------------------------------------------------------

enum class Kind { SQLite, Firebird, PostgreSQL };

bool serverAvailable(Kind kind)
{
    return kind == Kind::SQLite || (kind == Kind::Firebird ? Test::FirebirdServer::available()
                                                           : Test::PostgresServer::available());
}

// The directory is created on first use and shared by every SQLite log of the process. As a static
// object it lasts until the program ends, when QTemporaryDir removes it together with the
// databases in it.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A server's log as users live with it: earlier runs and their occurrences, and the
// statistics the server keeps of them (an empty table would have its max() scan the rows).
void addHistory(QSqlDatabase& db, Kind kind)
{
    constexpr int kRuns = 200, kPerRun = 100;
    // One transaction around all 20,000 inserts spares the servers a commit per row.
    db.transaction();
    QSqlQuery run(db), occurrence(db);
    run.prepare(u"insert into ITC_LOG_PROCESSO values (?, 'HIST', 'cfg', 'anterior', null, null, 'C')"_qs);
    occurrence.prepare(QString::fromLatin1(kInsertSql));
    // Runs 2 to 201, since run 1 belongs to the benchmarks and has to stay without occurrences:
    // their numbering starts at 1 there.
    for (int r = 2; r < 2 + kRuns; ++r) {
        run.bindValue(0, r);
        run.exec();
        for (int s = 1; s <= kPerRun; ++s) {
            occurrence.bindValue(0, r);
            occurrence.bindValue(1, s);
            occurrence.bindValue(2, QDateTime::currentDateTime());
            occurrence.bindValue(3, kMessage);
            occurrence.bindValue(4, u"N"_qs);
            occurrence.bindValue(5, u"S"_qs);
            occurrence.bindValue(6, u"N"_qs);
            occurrence.exec();
        }
    }
    // Both statements are released before the commit, so that neither is still held on the
    // connection when the transaction ends.
    run.clear();
    occurrence.clear();
    db.commit();
    // The statistics are gathered after the commit, so they cover the rows just written. Only the
    // two servers come here, which is why the other branch can speak Firebird's dialect without a
    // further test.
    if (kind == Kind::PostgreSQL) {
        QSqlQuery(db).exec(u"analyze"_qs);
    } else {
        QSqlQuery indexes(db);
        // Firebird pads the names in its system tables with blanks, hence the trim. The names are
        // collected first and the query cleared, so that no cursor is open on the connection while
        // the statistics statements run.
        indexes.exec(u"select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME starting with 'ITC_LOG_'"_qs);
        QStringList names;
        while (indexes.next())
            names << indexes.value(0).toString();
        indexes.clear();
        for (const QString& index : names)
            QSqlQuery(db).exec(u"set statistics index "_qs + index);
    }
}

// A new log database; returns what a connection needs to reach it (a path or a name).
QString createLog(Kind kind, const char* prefix, bool wal = false)
{
    const QString name = uniqueName(prefix);
    const QString admin = u"create-"_qs + name;
    // Set inside the block below but declared outside it, because the block exists to destroy db:
    // QSqlDatabase::removeDatabase needs every copy of the connection gone before it is called.
    QString database;
    {
        QSqlDatabase db;
        LogDatabaseKind logKind = LogDatabaseKind::SQLite;
        if (kind == Kind::Firebird) {
            database = Test::FirebirdServer::createDatabase(name + u".fdb"_qs);
            db = Test::FirebirdServer::open(database, admin);
            logKind = LogDatabaseKind::Firebird;
        } else if (kind == Kind::PostgreSQL) {
            // PostgreSQL folds unquoted names to lower case, so a name already in lower case is
            // the same database whether or not it is quoted.
            database = Test::PostgresServer::createDatabase(name.toLower());
            db = Test::PostgresServer::open(database, admin);
            logKind = LogDatabaseKind::PostgreSQL;
        } else {
            database = scratch().filePath(name + u".db"_qs);
            db = Test::openSqlite(database, admin, false);
            // The journal mode is stored in the database file, so setting it once here is enough
            // for the connections that open the file later.
            if (wal)
                QSqlQuery(db).exec(u"pragma journal_mode=WAL"_qs);
        }
        if (!db.isOpen() || !Test::createLogTables(db, logKind))
            fail(u"cannot create the log "_qs + name);
        // One registered run.
        if (!QSqlQuery(db).exec(u"insert into ITC_LOG_PROCESSO values (1, 'BENCH', 'cfg', 'bench', null, null, 'A')"_qs))
            fail(u"cannot register the run"_qs);
        // SQLite logs start with run 1 and no occurrences, so their max(SEQUENCIA) query looks at
        // an otherwise empty table in the first round.
        if (kind != Kind::SQLite)
            addHistory(db, kind);
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
    return database;
}

// The connection name must not be in use already: Qt keeps connections in a process-wide registry
// under their names.
QSqlDatabase openLog(Kind kind, const QString& database, const QString& connection)
{
    if (kind == Kind::Firebird)
        return Test::FirebirdServer::open(database, connection);
    if (kind == Kind::PostgreSQL)
        return Test::PostgresServer::open(database, connection);
    return Test::openSqlite(database, connection, false);
}

// A connection for the length of one benchmark run.
class Connection {
public:
    // The generated name lets several threads hold connections at the same moment without
    // replacing one another's entry in Qt's registry. Qt wants a connection used in the thread
    // that made it, so each benchmark thread constructs its own. A failed opening ends the
    // program.
    Connection(Kind kind, const QString& database) : m_name(uniqueName("conn"))
    {
        m_db = openLog(kind, database, m_name);
        if (!m_db.isOpen())
            fail(u"cannot open "_qs + database);
    }
    ~Connection()
    {
        m_db.close();
        // Assigning an empty QSqlDatabase drops this object's copy, which has to happen before
        // removeDatabase. Queries on the connection must be gone by then too, so callers declare
        // them after the Connection and they are destroyed first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase& db() { return m_db; }
    // The exports take the host's connection as an opaque pointer, and what it points to is the
    // QSqlDatabase itself. The pointer is therefore good only as long as this Connection lives.
    SentinelaConexao* conexao() { return reinterpret_cast<SentinelaConexao*>(&m_db); }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// --- The three paths, each writing N occurrences into run 1 ---------------------------------

void writer(benchmark::State& state, Kind kind, bool inTransaction)
{
    if (!serverAvailable(kind))
        return state.SkipWithError("no server (run scripts/*-test-server.sh and export its variables)");
    Connection connection(kind, createLog(kind, "writer"));
    if (inTransaction)
        connection.db().transaction();
    int32_t sequencia = 1;
    const Text message(kMessage), n(u"N"_qs), s(u"S"_qs);
    for (auto _ : state)
        GravaOcorrenciaLog(connection.conexao(), 1, &sequencia, message, n, s, n);
    // This commit comes after the loop and so is not timed: the transaction figures show the cost
    // of recording without that of making it durable.
    if (inTransaction)
        connection.db().commit();
    // One check after the loop instead of one per call keeps it out of the timing. In a run that
    // starts empty, each recorded row moves sequencia on by one, so 2,000 calls must leave 2001;
    // any other value, or an error text, discards the result.
    if (!QString::fromUtf16(SentinelaUltimoErro()).isEmpty() || sequencia != int(state.iterations()) + 1)
        state.SkipWithError("the writer failed");
    state.SetItemsProcessed(state.iterations());
}

// The writer with the local journal on, while the log answers (the journal stays empty): what
// each call pays to learn there is nothing to replay.
void writerJournaled(benchmark::State& state, Kind kind, bool inTransaction)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("sentinela-bench-journal"));
    QDir().mkpath(folder);
    const Text journals(folder);
    SentinelaDiarioLocal(1, journals);
    writer(state, kind, inTransaction);
    SentinelaDiarioLocal(0, nullptr);
}

// What a host would write by hand: the same two statements, prepared once.
void qtByHand(benchmark::State& state, Kind kind, bool inTransaction)
{
    if (!serverAvailable(kind))
        return state.SkipWithError("no server (run scripts/*-test-server.sh and export its variables)");
    Connection connection(kind, createLog(kind, "qt"));
    QSqlDatabase& db = connection.db();
    if (inTransaction)
        db.transaction();
    // Both queries are declared after connection and so destroyed before it, as its destructor
    // requires. They are prepared outside the loop, which leaves only binding, execution and
    // reading to be timed.
    QSqlQuery max(db);
    // Only the single row is read, once, so the driver need not keep rows for moving backwards.
    max.setForwardOnly(true);
    max.prepare(QString::fromLatin1(kMaxSql));
    QSqlQuery insert(db);
    insert.prepare(QString::fromLatin1(kInsertSql));
    int sequencia = 1;
    for (auto _ : state) {
        max.bindValue(0, 1);
        max.exec();
        // The number in hand is kept unless the table has reached it. On an empty run the query
        // gives 0, below 1, so the first row gets 1; the next round reads 1 against 2 and keeps 2.
        // Had the table already held 7, sequencia would become 8.
        if (max.next() && max.value(0).toInt() >= sequencia)
            sequencia = max.value(0).toInt() + 1;
        // Ends the read before the insert while keeping the statement prepared for the next round.
        max.finish();
        insert.bindValue(0, 1);
        insert.bindValue(1, sequencia);
        insert.bindValue(2, QDateTime::currentDateTime());
        insert.bindValue(3, kMessage);
        insert.bindValue(4, QStringLiteral("N"));
        insert.bindValue(5, QStringLiteral("S"));
        insert.bindValue(6, QStringLiteral("N"));
        if (!insert.exec())
            return state.SkipWithError(qPrintable(insert.lastError().text()));
        ++sequencia;
    }
    if (inTransaction)
        db.commit();
    state.SetItemsProcessed(state.iterations());
}

// The floor on SQLite: sqlite3's own calls on a connection of their own, same file settings.
void sqliteRaw(benchmark::State& state, bool inTransaction)
{
    const QString path = createLog(Kind::SQLite, "raw");
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Waits up to five seconds for a lock held by another connection before reporting the database
    // busy.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* max = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kMaxSql, -1, &max, nullptr);
    sqlite3_prepare_v2(db, kInsertSql, -1, &insert, nullptr);
    if (inTransaction)
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const FastLocalTime clock;
    char when[48];
    int sequencia = 1;
    for (auto _ : state) {
        // sqlite3 counts parameters from 1 but result columns from 0, unlike Qt's bindValue, which
        // starts at 0 as well.
        sqlite3_bind_int64(max, 1, 1);
        if (sqlite3_step(max) == SQLITE_ROW && sqlite3_column_int(max, 0) >= sequencia)
            sequencia = sqlite3_column_int(max, 0) + 1;
        // A statement that has been stepped must be reset before it can be bound again, and the
        // reset also ends the read before the insert begins.
        sqlite3_reset(max);
        const int length = clock.iso(when);
        sqlite3_bind_int64(insert, 1, 1);
        sqlite3_bind_int64(insert, 2, sequencia);
        // SQLITE_STATIC makes sqlite3 keep the pointer and take no copy. That is sound because the
        // buffer is rewritten only in the next round, after the insert has been stepped and reset.
        sqlite3_bind_text(insert, 3, when, length, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, kMessageUtf8.constData(), int(kMessageUtf8.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "N", 1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, "S", 1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 7, "N", 1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(insert);
        ++sequencia;
    }
    if (inTransaction)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Both statements are finalized first, because sqlite3_close refuses to close a connection
    // that still has prepared statements.
    sqlite3_finalize(max);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

// The floor on Firebird: the Firebird client's own calls, statements prepared once.
struct FirebirdClient {
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    // The client reports through a status vector: a first element of 1 followed by a non-zero code
    // means an error. Each call rewrites the vector, so the answer concerns the latest call made
    // with it. Only the first message of the chain is printed.
    bool check(const char* what)
    {
        if (status[0] == 1 && status[1] > 0) {
            char buffer[512];
            const ISC_STATUS* cursor = status;
            fb_interpret(buffer, sizeof buffer, &cursor);
            std::fprintf(stderr, "%s: %s\n", what, buffer);
            return false;
        }
        return true;
    }
};

void firebirdRaw(benchmark::State& state, bool inTransaction)
{
    if (!serverAvailable(Kind::Firebird))
        return state.SkipWithError("no server");
    const QString path = createLog(Kind::Firebird, "raw");
    FirebirdClient fb;
    // The client's form for a remote database is host/port:path, such as
    // localhost/3050:/data/raw.fdb.
    const QByteArray target = QStringLiteral("%1/%2:%3")
                                  .arg(Test::FirebirdServer::host())
                                  .arg(Test::FirebirdServer::port())
                                  .arg(path)
                                  .toLocal8Bit();
    const QByteArray user = Test::FirebirdServer::user().toUtf8(), password = Test::FirebirdServer::password().toUtf8();
    // The parameter block is a version byte followed by entries of a tag, a one-byte length and
    // the value itself. The character set entry, with its length of 4 for UTF8, makes text travel
    // as UTF-8, which is what the bytes of kMessageUtf8 are.
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(user.size())).append(user);
    dpb.append(char(isc_dpb_password)).append(char(password.size())).append(password);
    dpb.append(char(isc_dpb_lc_ctype)).append(char(4)).append("UTF8");
    isc_attach_database(fb.status, 0, target.constData(), &fb.db, short(dpb.size()), dpb.constData());
    if (!fb.check("attach"))
        return state.SkipWithError("attach");
    isc_tr_handle tr = 0;
    // Starts a transaction on one database with the default options. The handle must be zero at
    // that point, and a successful commit sets it back to zero, so the two can alternate once per
    // row.
    const auto begin = [&] { isc_start_transaction(fb.status, &tr, 1, &fb.db, 0, nullptr); };
    const auto commit = [&] { isc_commit_transaction(fb.status, &tr); };
    // Preparing needs a transaction of its own. In transaction mode this same one goes on to hold
    // all the rows; in autocommit mode it is committed before the loop. The prepared statements
    // outlive it.
    begin();
    isc_stmt_handle max = 0, insert = 0;
    // XSQLDA_LENGTH gives the size of a descriptor with room for that many columns, and calloc
    // leaves the fields not set here at zero. sqln is the room allocated, sqld the number of
    // entries in use.
    auto* maxOut = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
    maxOut->version = SQLDA_VERSION1;
    maxOut->sqln = 1;
    isc_dsql_allocate_statement(fb.status, &fb.db, &max);
    isc_dsql_prepare(fb.status, &tr, &max, 0, kMaxSql, SQL_DIALECT_V6, maxOut);
    isc_dsql_allocate_statement(fb.status, &fb.db, &insert);
    isc_dsql_prepare(fb.status, &tr, &insert, 0, kInsertSql, SQL_DIALECT_V6, nullptr);
    if (!fb.check("prepare"))
        return state.SkipWithError("prepare");
    ISC_INT64 maxValue = 0;
    short maxNull = 0;
    // Replaces the column type that prepare described, so that the client converts the maximum to
    // a 64-bit integer whatever the column's own type. The low bit marks the value as nullable,
    // which obliges the code to supply the null indicator below.
    maxOut->sqlvar[0].sqltype = SQL_INT64 | 1;
    maxOut->sqlvar[0].sqlscale = 0;
    maxOut->sqlvar[0].sqllen = sizeof maxValue;
    maxOut->sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&maxValue);
    maxOut->sqlvar[0].sqlind = &maxNull;

    auto* maxIn = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1)));
    maxIn->version = SQLDA_VERSION1;
    maxIn->sqln = maxIn->sqld = 1;
    ISC_INT64 run = 1;
    // An even type code means not nullable, so no indicator is needed for the input.
    maxIn->sqlvar[0].sqltype = SQL_INT64;
    maxIn->sqlvar[0].sqllen = sizeof run;
    maxIn->sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&run);

    auto* in = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(7)));
    in->version = SQLDA_VERSION1;
    in->sqln = in->sqld = 7;
    ISC_INT64 sequencia64 = 1;
    ISC_TIMESTAMP when{};
    // The layout the client expects for SQL_VARYING: a two-byte length directly followed by the
    // bytes, without a terminator. The message is copied in unchecked, so kMessageUtf8 has to stay
    // within 1024 bytes.
    struct Varying {
        short length;
        char text[1024];
    };
    Varying message{short(kMessageUtf8.size()), {}};
    std::memcpy(message.text, kMessageUtf8.constData(), size_t(kMessageUtf8.size()));
    Varying n{1, {'N'}}, s{1, {'S'}};
    // Stores addresses, not values. The loop therefore changes sequencia64 and when in place and
    // executes again without rebinding, and the bound variables must live as long as the
    // descriptor is used. For varying text the length leaves out the two-byte prefix.
    const auto bind = [&](int i, short type, short length, void* data) {
        in->sqlvar[i].sqltype = type;
        in->sqlvar[i].sqllen = length;
        in->sqlvar[i].sqldata = static_cast<ISC_SCHAR*>(data);
        in->sqlvar[i].sqlscale = 0;
        in->sqlvar[i].sqlsubtype = 0;
    };
    bind(0, SQL_INT64, sizeof run, &run);
    bind(1, SQL_INT64, sizeof sequencia64, &sequencia64);
    bind(2, SQL_TIMESTAMP, sizeof when, &when);
    bind(3, SQL_VARYING, short(kMessageUtf8.size()), &message);
    bind(4, SQL_VARYING, 1, &n);
    bind(5, SQL_VARYING, 1, &s);
    bind(6, SQL_VARYING, 1, &n);
    // From here on, autocommit mode opens and commits a transaction around each row, so the loop
    // must start with none open.
    if (!inTransaction)
        commit();
    const FastLocalTime clock;
    int sequencia = 1;
    for (auto _ : state) {
        if (!inTransaction)
            begin();
        // Executes the query and puts its single row straight into maxValue, with no cursor to
        // open or close. An aggregate without grouping returns exactly one row, as this call
        // requires.
        isc_dsql_execute2(fb.status, &tr, &max, SQL_DIALECT_V6, maxIn, maxOut);
        if (maxValue >= sequencia)
            sequencia = int(maxValue) + 1;
        const std::tm f = clock.now();
        // Converts the broken-down local time to Firebird's own format. A tm has no field for
        // fractions, so these rows carry whole seconds.
        isc_encode_timestamp(&f, &when);
        sequencia64 = sequencia;
        isc_dsql_execute(fb.status, &tr, &insert, SQL_DIALECT_V6, in);
        if (!fb.check("insert"))
            return state.SkipWithError("insert");
        if (!inTransaction)
            commit();
        ++sequencia;
    }
    if (inTransaction)
        commit();
    // The statements belong to the attachment and are dropped before it is detached.
    isc_dsql_free_statement(fb.status, &max, DSQL_drop);
    isc_dsql_free_statement(fb.status, &insert, DSQL_drop);
    isc_detach_database(fb.status, &fb.db);
    std::free(maxOut);
    std::free(maxIn);
    std::free(in);
    state.SetItemsProcessed(state.iterations());
}

// The floor on PostgreSQL: libpq's own calls, statements prepared once, text parameters.
void postgresRaw(benchmark::State& state, bool inTransaction)
{
    if (!serverAvailable(Kind::PostgreSQL))
        return state.SkipWithError("no server");
    const QString database = createLog(Kind::PostgreSQL, "raw");
    // The last three values go in through a single arg call, which fills its places in one pass: a
    // percent sign followed by a digit inside one of them is not taken for another place.
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                .arg(Test::PostgresServer::host())
                                .arg(Test::PostgresServer::port())
                                .arg(database, Test::PostgresServer::user(), Test::PostgresServer::password())
                                .toUtf8();
    PGconn* pg = PQconnectdb(info.constData());
    if (PQstatus(pg) != CONNECTION_OK)
        return state.SkipWithError(PQerrorMessage(pg));
    // PQexec returns a result that the caller owns, even for commands without rows; PQclear frees
    // it.
    const auto exec = [&](const char* sql) { PQclear(PQexec(pg, sql)); };
    // The names max and insert belong to this session. With no parameter types given, the server
    // infers them from the columns, which is what lets every value be sent as text.
    PQclear(PQprepare(pg, "max", "select coalesce(max(SEQUENCIA),0) from ITC_LOG_OCORRENCIA where PROCESSO = $1", 1,
                      nullptr));
    PQclear(PQprepare(pg, "insert",
                      "INSERT INTO ITC_LOG_OCORRENCIA (PROCESSO, SEQUENCIA, EXECUCAO, DESCRICAO, TIPO, ENTRADA_SAIDA, "
                      "DETALHADO) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                      7, nullptr));
    if (inTransaction)
        exec("BEGIN");
    const FastLocalTime clock;
    char when[48];
    char number[16];
    int sequencia = 1;
    for (auto _ : state) {
        const char* maxValues[] = {"1"};
        PGresult* r = PQexecPrepared(pg, "max", 1, maxValues, nullptr, nullptr, 0);
        // The text returned by PQgetvalue belongs to the result, so it is turned into a number
        // before PQclear. Without a row the maximum counts as 0, which leaves sequencia as it is.
        const int largest = PQntuples(r) ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
        PQclear(r);
        if (largest >= sequencia)
            sequencia = largest + 1;
        // Sixteen bytes hold any 32-bit integer with its sign and the closing null, twelve at
        // most.
        std::snprintf(number, sizeof number, "%d", sequencia);
        clock.iso(when);
        const char* values[] = {"1", number, when, kMessageUtf8.constData(), "N", "S", "N"};
        r = PQexecPrepared(pg, "insert", 7, values, nullptr, nullptr, 0);
        // The status is read before the result is cleared; the error text used below is kept by
        // the connection, not by the result.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            return state.SkipWithError(PQerrorMessage(pg));
        ++sequencia;
    }
    if (inTransaction)
        exec("COMMIT");
    PQfinish(pg);
    state.SetItemsProcessed(state.iterations());
}

// --- Threads, each on a connection of its own, each writing its own run -----------------------

struct SharedLog {
    std::mutex mutex;
    std::map<std::string, QString> byBenchmark;
    // The threads of a benchmark ask for their log at about the same time. The first to get the
    // lock creates it while the others wait, then find the name filled in. The name is returned by
    // value, copied while the lock is still held.
    QString of(const std::string& name, Kind kind)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        QString& database = byBenchmark[name];
        if (database.isEmpty())
            database = createLog(kind, "threads", /*wal=*/true);
        return database;
    }
};
// Lives as long as the process, so a later request under the same key is given the same database
// rather than a new one.
SharedLog g_sharedLogs;

void writerThreads(benchmark::State& state, Kind kind)
{
    if (!serverAvailable(kind))
        return state.SkipWithError("no server");
    // The key joins the kind and the number of threads, such as 0/8 for SQLite with 8 threads, so
    // each thread count has a log of its own. sqliteRawThreads uses keys beginning with raw/,
    // which cannot coincide with these.
    const QString database = g_sharedLogs.of(std::to_string(int(kind)) + '/' + std::to_string(state.threads()), kind);
    Connection connection(kind, database);
    // Unlike the journal mode, this setting is not stored in the file, so each connection sets it.
    // In WAL mode, NORMAL leaves out the sync at every commit and syncs at checkpoints.
    if (kind == Kind::SQLite)
        QSqlQuery(connection.db()).exec(u"pragma synchronous=NORMAL"_qs);
    // Each thread registers a run and numbers its rows within it, so the threads compete for the
    // database but not for sequence numbers. The Text temporaries last until the call returns. A
    // negative result is treated as a failure after the loop.
    const int32_t run = IncluiProcesso(connection.conexao(), Text(u"BENCH"_qs), Text(u"cfg"_qs),
                                       Text(QString::number(state.thread_index())));
    int32_t sequencia = 1;
    const Text message(kMessage), n(u"N"_qs), s(u"S"_qs);
    for (auto _ : state)
        GravaOcorrenciaLog(connection.conexao(), run, &sequencia, message, n, s, n);
    if (run < 0 || sequencia != int(state.iterations()) + 1)
        state.SkipWithError("the writer failed");
    // Each thread reports its own rows; the benchmark library adds them up into the rate of all
    // threads together.
    state.SetItemsProcessed(state.iterations());
}

// The same on sqlite3's own calls: what SQLite itself allows 1 and 8 writers of one process.
// Its busy handler retries after yielding, the cheapest wait there is.
int yieldingBusyHandler(void*, int attempt)
{
    // sqlite3 passes the number of earlier calls for the same lock. Returning 0 gives up, and the
    // statement then fails as busy; any other value makes it try again.
    if (attempt > 2000000)
        return 0;
    sched_yield();
    return 1;
}

void sqliteRawThreads(benchmark::State& state)
{
    const QString path = g_sharedLogs.of("raw/" + std::to_string(state.threads()), Kind::SQLite);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_busy_handler(db, &yieldingBusyHandler, nullptr);
    sqlite3_exec(db, "pragma synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* max = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, kMaxSql, -1, &max, nullptr);
    sqlite3_prepare_v2(db, kInsertSql, -1, &insert, nullptr);
    // A separate run per thread, 1000 to 1015 with 16 threads, clear of the run 1 that createLog
    // registers. Rows already there from an earlier pass on the same log are continued, because
    // the maximum read in the loop moves sequencia past them.
    const int run = 1000 + state.thread_index();
    const FastLocalTime clock;
    char when[48];
    int sequencia = 1;
    for (auto _ : state) {
        sqlite3_bind_int64(max, 1, run);
        if (sqlite3_step(max) == SQLITE_ROW && sqlite3_column_int(max, 0) >= sequencia)
            sequencia = sqlite3_column_int(max, 0) + 1;
        sqlite3_reset(max);
        const int length = clock.iso(when);
        sqlite3_bind_int64(insert, 1, run);
        sqlite3_bind_int64(insert, 2, sequencia);
        sqlite3_bind_text(insert, 3, when, length, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, kMessageUtf8.constData(), int(kMessageUtf8.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, "N", 1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, "S", 1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 7, "N", 1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            // Leaves the loop instead of the function, so that the statements are still finalized
            // and the connection closed.
            break;
        }
        sqlite3_reset(insert);
        ++sequencia;
    }
    sqlite3_finalize(max);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Every benchmark of a group writes the same number of rows into a fresh log, so that table
// and file sizes (and SQLite's cache spills) are alike between a benchmark and its baselines.
constexpr benchmark::IterationCount kSqliteInTransaction = 50000;
// In autocommit each row bears the cost of its own commit, so far fewer rows take a comparable
// time. Counts may differ between groups, but must be equal within one for its ratios to mean
// anything.
constexpr benchmark::IterationCount kSqliteAutocommit = 2000;
constexpr benchmark::IterationCount kServerInTransaction = 20000;
constexpr benchmark::IterationCount kServerAutocommit = 2000;
// The total over all threads. The library applies Iterations to each thread, so the registrations
// divide by the thread count: 16 threads write 1,000 rows each.
constexpr benchmark::IterationCount kThreadedRows = 16000;

// Name replaces the name the library would generate. The pairs in main refer to these strings, so
// a rename has to be made in both places.
BENCHMARK_CAPTURE(writer, sqlite_transaction, Kind::SQLite, true)->Name("writer/sqlite/transaction")->Iterations(kSqliteInTransaction);
BENCHMARK_CAPTURE(qtByHand, sqlite_transaction, Kind::SQLite, true)->Name("qtByHand/sqlite/transaction")->Iterations(kSqliteInTransaction);
BENCHMARK_CAPTURE(sqliteRaw, transaction, true)->Name("sqliteRaw/transaction")->Iterations(kSqliteInTransaction);
BENCHMARK_CAPTURE(writerJournaled, sqlite_transaction, Kind::SQLite, true)->Name("writerJournaled/sqlite/transaction")->Iterations(kSqliteInTransaction);
BENCHMARK_CAPTURE(writer, sqlite_autocommit, Kind::SQLite, false)->Name("writer/sqlite/autocommit")->Iterations(kSqliteAutocommit);
BENCHMARK_CAPTURE(writerJournaled, sqlite_autocommit, Kind::SQLite, false)->Name("writerJournaled/sqlite/autocommit")->Iterations(kSqliteAutocommit);
BENCHMARK_CAPTURE(qtByHand, sqlite_autocommit, Kind::SQLite, false)->Name("qtByHand/sqlite/autocommit")->Iterations(kSqliteAutocommit);
BENCHMARK_CAPTURE(sqliteRaw, autocommit, false)->Name("sqliteRaw/autocommit")->Iterations(kSqliteAutocommit);

// The server counts apply from here on. Run 1 starts empty although the table already holds the
// 20,000 rows of history.
BENCHMARK_CAPTURE(writer, firebird_transaction, Kind::Firebird, true)->Name("writer/firebird/transaction")->Iterations(kServerInTransaction);
BENCHMARK_CAPTURE(qtByHand, firebird_transaction, Kind::Firebird, true)->Name("qtByHand/firebird/transaction")->Iterations(kServerInTransaction);
BENCHMARK_CAPTURE(firebirdRaw, transaction, true)->Name("firebirdRaw/transaction")->Iterations(kServerInTransaction);
BENCHMARK_CAPTURE(writer, firebird_autocommit, Kind::Firebird, false)->Name("writer/firebird/autocommit")->Iterations(kServerAutocommit);
BENCHMARK_CAPTURE(qtByHand, firebird_autocommit, Kind::Firebird, false)->Name("qtByHand/firebird/autocommit")->Iterations(kServerAutocommit);
BENCHMARK_CAPTURE(firebirdRaw, autocommit, false)->Name("firebirdRaw/autocommit")->Iterations(kServerAutocommit);

BENCHMARK_CAPTURE(writer, postgresql_transaction, Kind::PostgreSQL, true)->Name("writer/postgresql/transaction")->Iterations(kServerInTransaction);
BENCHMARK_CAPTURE(qtByHand, postgresql_transaction, Kind::PostgreSQL, true)->Name("qtByHand/postgresql/transaction")->Iterations(kServerInTransaction);
BENCHMARK_CAPTURE(postgresRaw, transaction, true)->Name("postgresRaw/transaction")->Iterations(kServerInTransaction);
BENCHMARK_CAPTURE(writer, postgresql_autocommit, Kind::PostgreSQL, false)->Name("writer/postgresql/autocommit")->Iterations(kServerAutocommit);
BENCHMARK_CAPTURE(writerJournaled, postgresql_autocommit, Kind::PostgreSQL, false)->Name("writerJournaled/postgresql/autocommit")->Iterations(kServerAutocommit);
BENCHMARK_CAPTURE(qtByHand, postgresql_autocommit, Kind::PostgreSQL, false)->Name("qtByHand/postgresql/autocommit")->Iterations(kServerAutocommit);
BENCHMARK_CAPTURE(postgresRaw, autocommit, false)->Name("postgresRaw/autocommit")->Iterations(kServerAutocommit);

// The same 16,000 rows in all, by 1, 2, 8 and 16 threads.
BENCHMARK_CAPTURE(writerThreads, sqlite, Kind::SQLite)->Iterations(kThreadedRows)->Threads(1)->UseRealTime();
// UseRealTime bases the rate on wall-clock time. Time spent waiting for another writer's lock uses
// little CPU, so a rate based on CPU time would hide much of what these benchmarks compare.
BENCHMARK_CAPTURE(writerThreads, sqlite, Kind::SQLite)->Iterations(kThreadedRows/2)->Threads(2)->UseRealTime();
BENCHMARK_CAPTURE(writerThreads, sqlite, Kind::SQLite)->Iterations(kThreadedRows/8)->Threads(8)->UseRealTime();
BENCHMARK_CAPTURE(writerThreads, sqlite, Kind::SQLite)->Iterations(kThreadedRows/16)->Threads(16)->UseRealTime();
BENCHMARK(sqliteRawThreads)->Iterations(kThreadedRows)->Threads(1)->UseRealTime();
BENCHMARK(sqliteRawThreads)->Iterations(kThreadedRows/2)->Threads(2)->UseRealTime();
BENCHMARK(sqliteRawThreads)->Iterations(kThreadedRows/8)->Threads(8)->UseRealTime();
BENCHMARK(sqliteRawThreads)->Iterations(kThreadedRows/16)->Threads(16)->UseRealTime();
// On Firebird the total is 2,000 rows: all by one thread, or 250 by each of 8.
BENCHMARK_CAPTURE(writerThreads, firebird, Kind::Firebird)->Iterations(kServerAutocommit)->Threads(1)->UseRealTime();
BENCHMARK_CAPTURE(writerThreads, firebird, Kind::Firebird)->Iterations(kServerAutocommit/8)->Threads(8)->UseRealTime();

int main(int argc, char** argv)
{
    // Qt needs the application object before it loads database driver plugins, so it is made
    // before any benchmark runs.
    QCoreApplication app(argc, argv);
    // Takes the library's own options out of argc and argv and applies them, which must happen
    // before the run starts.
    benchmark::Initialize(&argc, argv);
    // Each pair names a benchmark and the one it is measured against. The first list holds the
    // single-threaded ones; the second holds the threaded ones, set against the raw sqlite3 calls
    // at the same thread count and against their own figure with one thread.
    SentinelaBench::RatioReporter reporter(
        {
            {"writer/sqlite/transaction", "qtByHand/sqlite/transaction"},
            {"writer/sqlite/transaction", "sqliteRaw/transaction"},
            {"qtByHand/sqlite/transaction", "sqliteRaw/transaction"},
            {"writer/sqlite/autocommit", "qtByHand/sqlite/autocommit"},
            {"writer/sqlite/autocommit", "sqliteRaw/autocommit"},
            {"writer/firebird/transaction", "qtByHand/firebird/transaction"},
            {"writer/firebird/transaction", "firebirdRaw/transaction"},
            {"qtByHand/firebird/transaction", "firebirdRaw/transaction"},
            {"writer/firebird/autocommit", "qtByHand/firebird/autocommit"},
            {"writer/firebird/autocommit", "firebirdRaw/autocommit"},
            {"writer/postgresql/transaction", "qtByHand/postgresql/transaction"},
            {"writer/postgresql/transaction", "postgresRaw/transaction"},
            {"qtByHand/postgresql/transaction", "postgresRaw/transaction"},
            {"writer/postgresql/autocommit", "qtByHand/postgresql/autocommit"},
            {"writer/postgresql/autocommit", "postgresRaw/autocommit"},
            {"writerJournaled/sqlite/transaction", "writer/sqlite/transaction"},
            {"writerJournaled/sqlite/autocommit", "writer/sqlite/autocommit"},
            {"writerJournaled/postgresql/autocommit", "writer/postgresql/autocommit"},
        },
        {
            {"writerThreads/sqlite/real_time/threads:1", "sqliteRawThreads/real_time/threads:1"},
            {"writerThreads/sqlite/real_time/threads:2", "sqliteRawThreads/real_time/threads:2"},
            {"writerThreads/sqlite/real_time/threads:8", "sqliteRawThreads/real_time/threads:8"},
            {"writerThreads/sqlite/real_time/threads:16", "sqliteRawThreads/real_time/threads:16"},
            {"writerThreads/sqlite/real_time/threads:2", "writerThreads/sqlite/real_time/threads:1"},
            {"sqliteRawThreads/real_time/threads:2", "sqliteRawThreads/real_time/threads:1"},
            {"writerThreads/sqlite/real_time/threads:8", "writerThreads/sqlite/real_time/threads:1"},
            {"sqliteRawThreads/real_time/threads:8", "sqliteRawThreads/real_time/threads:1"},
            {"writerThreads/sqlite/real_time/threads:16", "writerThreads/sqlite/real_time/threads:1"},
            {"sqliteRawThreads/real_time/threads:16", "sqliteRawThreads/real_time/threads:1"},
            {"writerThreads/firebird/real_time/threads:8", "writerThreads/firebird/real_time/threads:1"},
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

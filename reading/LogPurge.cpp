#include "LogPurge.h"

#include "DbAccess.h"
#include "SqlLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::LogPurge)
};

}  // namespace

namespace Sentinela::Retention {

using Db::DbError;
using Db::SqlDataSet;

namespace {

// Runs read per look-up of the next candidates (Firebird takes up to 1,500 values in a list).
constexpr int kRunsPerLookup = 500;

// One transaction of deletes; rolled back when an error leaves it.
class Batch {
public:
    explicit Batch(QSqlDatabase& db) : m_db(db)
    {
        if (!Db::beginTransactionUnlessActive(m_db))
            throw DbError(Texto::tr("a conexão do expurgo já estava numa transação"));
    }
    ~Batch()
    {
        if (m_open) {
            try {
                Db::rollbackTransaction(m_db);
            } catch (const DbError&) {
                // The error that ended the batch is the one to report.
            }
        }
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    qint64 execute(const QString& sql)
    {
        // The statements live as long as the batch: freeing one inside a transaction that
        // failed would be refused (PostgreSQL), so they go after the rollback.
        auto& statement = *m_statements.emplace_back(std::make_unique<SqlDataSet>(m_db));
        statement.setCommandText(sql);
        statement.execute();
        return std::max(0, statement.rowsAffected());
    }

    void commit()
    {
        Db::commitTransaction(m_db);
        m_open = false;
    }

private:
    QSqlDatabase& m_db;
    std::vector<std::unique_ptr<SqlDataSet>> m_statements;
    bool m_open = true;
};

}  // namespace

// SQLite lets one writer in at a time, and a host that finds the file locked sleeps in growing
// steps (1, 2, 5, 10 … 100 ms) before it tries again, holding no lock while it sleeps, so
// nobody can see that it waits. A purge that starts its next batch at once keeps winning, and
// such a host waited a third of a second behind batches of 3 ms. So on SQLite the purge gives
// writers their turn: after each batch it pauses as long as the batch took (at least 1 ms), and
// when it finds the file locked it retries every millisecond instead of backing off.
class LogPurge::SqliteTurns {
public:
    explicit SqliteTurns(QSqlDatabase& db)
    {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return;
        m_handle = *static_cast<sqlite3* const*>(handle.constData());
        if (!m_handle)
            return;
        m_previousTimeoutMs = int(std::max<qint64>(0, LogPurge::scalarOn(db, QStringLiteral("pragma busy_timeout"))));
        sqlite3_busy_handler(m_handle, &SqliteTurns::busy, this);
    }
    ~SqliteTurns()
    {
        if (m_handle)
            sqlite3_busy_timeout(m_handle, m_previousTimeoutMs);
    }
    SqliteTurns(const SqliteTurns&) = delete;
    SqliteTurns& operator=(const SqliteTurns&) = delete;

    void batchStarts() { m_batch.start(); }
    void batchEnded(bool pause)
    {
        if (m_handle && pause)
            QThread::usleep(std::clamp<qint64>(m_batch.nsecsElapsed() / 1000, 1000, 250000));
    }

private:
    static constexpr qint64 kWaitLimitMs = 30000;

    static int busy(void* self, int attempt)
    {
        auto* turns = static_cast<SqliteTurns*>(self);
        if (attempt == 0)
            turns->m_waiting.start();
        else if (turns->m_waiting.elapsed() >= std::max<qint64>(kWaitLimitMs, turns->m_previousTimeoutMs))
            return 0;
        QThread::usleep(1000);
        return 1;
    }

    sqlite3* m_handle = nullptr;
    int m_previousTimeoutMs = 0;
    QElapsedTimer m_batch;
    QElapsedTimer m_waiting;
};

LogPurge::~LogPurge() = default;

LogPurge::LogPurge(const QSqlDatabase& db, const PurgeOptions& options)
    : m_db(db), m_options(options), m_firebird(Db::driverName(db) == QLatin1String("Firebird"))
{
    m_options.batchRows = std::max(1, m_options.batchRows);
}

qint64 LogPurge::scalar(const QString& sql)
{
    return scalarOn(m_db, sql);
}

qint64 LogPurge::scalarOn(QSqlDatabase& db, const QString& sql)
{
    SqlDataSet query(db);
    query.setCommandText(sql);
    query.open();
    const QVariant value = query.eof() ? QVariant() : query.query().value(0);
    query.close();
    return value.isNull() ? -1 : value.toLongLong();
}

QList<LogPurge::Candidate> LogPurge::nextCandidates(qint64 after, qint64 anchor, int count)
{
    // Walks the runs in number order from where the last batch ended (the PROCESSO index), so
    // that every look-up starts where the previous one stopped.
    const QString condition = QStringLiteral(" PROCESSO from ITC_LOG_PROCESSO"
                                             " where PROCESSO > :depois and PROCESSO < :ancora"
                                             " and INICIO < :limite and FIM is not null"
                                             " order by PROCESSO");
    SqlDataSet query(m_db);
    query.setCommandText(m_firebird ? QStringLiteral("select first %1").arg(count) + condition
                                    : QStringLiteral("select") + condition + QStringLiteral(" limit %1").arg(count));
    query.setParamInteger(QStringLiteral("depois"), after);
    query.setParamInteger(QStringLiteral("ancora"), anchor);
    query.setParamDateTime(QStringLiteral("limite"), m_options.limit);
    query.open();
    QList<Candidate> candidates;
    query.readRows([&](const QVariant* values, int) {
        candidates.append({values[0].toLongLong(), 0});
        return true;
    });
    query.close();
    return candidates;
}

void LogPurge::countOccurrences(QList<Candidate>& candidates)
{
    if (candidates.isEmpty())
        return;
    QList<qint64> runs;
    for (const Candidate& c : candidates)
        runs << c.run;
    SqlDataSet query(m_db);
    query.setCommandText(QStringLiteral("select PROCESSO, count(*) from ITC_LOG_OCORRENCIA where PROCESSO in (%1)"
                                        " group by PROCESSO")
                             .arg(numberList(runs)));
    query.open();
    QHash<qint64, qint64> counts;
    query.readRows([&](const QVariant* values, int) {
        counts.insert(values[0].toLongLong(), values[1].toLongLong());
        return true;
    });
    query.close();
    for (Candidate& c : candidates)
        c.occurrences = counts.value(c.run);
}

void LogPurge::batchStarts()
{
    if (m_turns)
        m_turns->batchStarts();
}

void LogPurge::batchEnded()
{
    if (m_turns)
        m_turns->batchEnded(m_options.yieldToWriters);
}

void LogPurge::deleteRuns(const QList<qint64>& runs, PurgeTotals& totals)
{
    const QString list = numberList(runs);
    batchStarts();
    Batch batch(m_db);
    const qint64 pieces = batch.execute(QStringLiteral("delete from ITC_LOG_SQL where PROCESSO in (%1)").arg(list));
    const qint64 payloads = batch.execute(QStringLiteral("delete from ITC_LOG_XML where PROCESSO in (%1)").arg(list));
    const qint64 occurrences =
        batch.execute(QStringLiteral("delete from ITC_LOG_OCORRENCIA where PROCESSO in (%1)").arg(list));
    const qint64 deletedRuns = batch.execute(
        QStringLiteral("delete from ITC_LOG_PROCESSO where PROCESSO in (%1) and FIM is not null").arg(list));
    batch.commit();
    batchEnded();
    totals.sqlPieces += pieces;
    totals.xmlPayloads += payloads;
    totals.occurrences += occurrences;
    totals.runs += deletedRuns;
    ++totals.batches;
}

void LogPurge::deleteLargeRun(qint64 run, PurgeTotals& totals, const std::function<void(const PurgeTotals&)>& afterBatch)
{
    // Occurrences in slices of batchRows by sequence, the run row with the last slice.
    const QString seek = m_firebird
                             ? QStringLiteral("select first 1 skip %1 SEQUENCIA from ITC_LOG_OCORRENCIA"
                                              " where PROCESSO = %2 order by SEQUENCIA")
                             : QStringLiteral("select SEQUENCIA from ITC_LOG_OCORRENCIA"
                                              " where PROCESSO = %2 order by SEQUENCIA limit 1 offset %1");
    while (!stopped()) {
        const qint64 upTo = scalar(seek.arg(m_options.batchRows - 1).arg(run));
        if (upTo < 0)
            break;
        const QString slice = QStringLiteral(" where PROCESSO = %1 and SEQUENCIA <= %2").arg(run).arg(upTo);
        batchStarts();
        Batch batch(m_db);
        const qint64 pieces = batch.execute(QStringLiteral("delete from ITC_LOG_SQL") + slice);
        const qint64 payloads = batch.execute(QStringLiteral("delete from ITC_LOG_XML") + slice);
        const qint64 occurrences = batch.execute(QStringLiteral("delete from ITC_LOG_OCORRENCIA") + slice);
        batch.commit();
        batchEnded();
        totals.sqlPieces += pieces;
        totals.xmlPayloads += payloads;
        totals.occurrences += occurrences;
        ++totals.batches;
        if (afterBatch)
            afterBatch(totals);
    }
    if (stopped())
        return;
    deleteRuns({run}, totals);
    if (afterBatch)
        afterBatch(totals);
}

void LogPurge::countRuns(const QList<qint64>& runs, PurgeTotals& totals)
{
    const QString list = numberList(runs);
    totals.sqlPieces += std::max<qint64>(0, scalar(QStringLiteral("select count(*) from ITC_LOG_SQL where PROCESSO in (%1)").arg(list)));
    totals.xmlPayloads += std::max<qint64>(0, scalar(QStringLiteral("select count(*) from ITC_LOG_XML where PROCESSO in (%1)").arg(list)));
    totals.runs += runs.size();
    ++totals.batches;
}

PurgeTotals LogPurge::run(const std::function<void(const PurgeTotals&)>& afterBatch)
{
    if (!m_options.limit.isValid())
        throw DbError(Texto::tr("o expurgo precisa de uma data limite"));
    PurgeTotals totals;
    // Taking turns with SQLite writers lasts as long as this call, also when an error leaves it.
    struct ResetOnExit {
        std::unique_ptr<SqliteTurns>& turns;
        ~ResetOnExit() { turns.reset(); }
    } resetOnExit{m_turns};
    if (!m_options.dryRun && m_db.driverName() == QLatin1String("QSQLITE"))
        m_turns = std::make_unique<SqliteTurns>(m_db);
    const qint64 anchor = scalar(QStringLiteral("select max(PROCESSO) from ITC_LOG_PROCESSO"));
    if (anchor < 0)
        return totals;
    const int lookup = std::min(kRunsPerLookup, m_options.batchRows);
    qint64 after = std::numeric_limits<qint32>::min();
    while (!stopped()) {
        QList<Candidate> candidates = nextCandidates(after, anchor, lookup);
        if (candidates.isEmpty())
            break;
        after = candidates.last().run;
        countOccurrences(candidates);

        QList<qint64> batch;
        qint64 batchSize = 0;
        const auto flush = [&] {
            if (batch.isEmpty())
                return;
            if (m_options.dryRun)
                countRuns(batch, totals);
            else
                deleteRuns(batch, totals);
            batch.clear();
            batchSize = 0;
            if (afterBatch)
                afterBatch(totals);
        };
        for (const Candidate& c : std::as_const(candidates)) {
            if (stopped())
                break;
            const qint64 size = 1 + c.occurrences;  // the run row counts too
            if (m_options.dryRun) {
                totals.occurrences += c.occurrences;
            } else if (size > m_options.batchRows) {
                flush();
                deleteLargeRun(c.run, totals, afterBatch);
                continue;
            }
            if (batchSize + size > m_options.batchRows)
                flush();
            batch << c.run;
            batchSize += size;
        }
        if (!stopped())
            flush();
    }
    return totals;
}

}  // namespace Sentinela::Retention

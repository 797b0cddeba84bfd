#pragma once
// LogPurge: retention of the execution log. Deletes whole finished runs (FIM set) that started
// before a limit, with their occurrences, statement pieces and XML payloads; a run still running
// is never touched, whatever its age.
//
// The work goes in batches, each its own short transaction of at most batchRows occurrences
// (a bigger run is deleted in several, its run row last), so that hosts recording into the same
// log wait at most for one batch. Everything a batch reads to choose its runs is read before
// its transaction begins; the transaction itself only deletes. A batch that fails is rolled
// back and the error passes; what earlier batches deleted stays deleted, and a run is never
// left without its run row while it still has occurrences, so running the purge again finishes
// the work.
//
// On SQLite, which lets one writer in at a time, the purge pauses after every batch as long as
// the batch took, unless told not to (yieldToWriters).
//
// The run with the highest number is always kept: hosts number a new run as the highest number
// plus one, and a purge that removed it would let the next run take a number that readers
// (the monitor, `sentinela tail`) have already seen.
//
// A dry run walks the same runs and counts what would go, deleting nothing.
//
// One LogPurge works on one connection, from the thread that owns the connection; requestStop()
// may be called from any thread (a signal handler's thread included: it only sets a flag).

#include <QDateTime>
#include <QSqlDatabase>

#include <atomic>
#include <functional>
#include <memory>

namespace Sentinela::Retention {

struct PurgeOptions {
    QDateTime limit;        // runs whose INICIO is before this moment
    int batchRows = 5000;   // occurrences per transaction, at most
    bool dryRun = false;
    // SQLite: pause after each batch as long as it took, so that hosts writing to the file get
    // their turn (they cannot be seen waiting). Off, a purge alone on the file goes twice as fast.
    bool yieldToWriters = true;
};

struct PurgeTotals {
    qint64 runs = 0;
    qint64 occurrences = 0;
    qint64 sqlPieces = 0;
    qint64 xmlPayloads = 0;
    qint64 batches = 0;  // transactions committed (or, in a dry run, batches counted)

    qint64 rows() const noexcept { return runs + occurrences + sqlPieces + xmlPayloads; }
};

class LogPurge {
public:
    // The connection must be open and have no transaction of its own running.
    LogPurge(const QSqlDatabase& db, const PurgeOptions& options);
    ~LogPurge();
    LogPurge(const LogPurge&) = delete;
    LogPurge& operator=(const LogPurge&) = delete;

    // Purges (or counts) to the end, or until requestStop(); afterBatch gets the running totals
    // after every batch. Throws Db::DbError.
    PurgeTotals run(const std::function<void(const PurgeTotals&)>& afterBatch = {});

    // Ends run() after the batch in progress.
    void requestStop() noexcept { m_stop.store(true); }
    bool stopped() const noexcept { return m_stop.load(); }

private:
    struct Candidate {
        qint64 run;
        qint64 occurrences;
    };
    QList<Candidate> nextCandidates(qint64 after, qint64 anchor, int count);
    void countOccurrences(QList<Candidate>& candidates);
    void deleteRuns(const QList<qint64>& runs, PurgeTotals& totals);
    void deleteLargeRun(qint64 run, PurgeTotals& totals, const std::function<void(const PurgeTotals&)>& afterBatch);
    void countRuns(const QList<qint64>& runs, PurgeTotals& totals);
    qint64 scalar(const QString& sql);
    static qint64 scalarOn(QSqlDatabase& db, const QString& sql);
    void batchStarts();
    void batchEnded();

    class SqliteTurns;

    QSqlDatabase m_db;
    PurgeOptions m_options;
    bool m_firebird = false;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<SqliteTurns> m_turns;  // while run() runs on SQLite
};

}  // namespace Sentinela::Retention

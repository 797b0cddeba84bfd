#pragma once
// LogFollower: follows a log the way `tail -f` follows a file. After start(), every poll()
// returns what is new since the poll before: the runs registered, the occurrences written and
// the runs closed. No terminal and no event loop: the caller decides when to poll.
//
// What a poll reads, and why it does not grow with the size of the log:
// - new runs: ITC_LOG_PROCESSO rows above the highest run number seen (the PROCESSO index);
// - the runs it follows that are still running: their own rows by number, to see them close;
// - their new occurrences: for each such run, the ITC_LOG_OCORRENCIA rows above the highest
//   sequence seen, as one OR of index ranges on (PROCESSO, SEQUENCIA).
// So the work of a poll follows the number of runs running and rows written, never the rows
// already in the log.
//
// Rows do not always become visible in number order. Two hosts registering runs at once may
// commit the higher number first, and two threads writing one run in their own transactions
// may commit the higher sequence first. A number skipped that way is a gap: the follower keeps
// asking for it, by number, for gapSeconds, then gives up on it (numbers a host skipped for good
// would otherwise be asked for forever). An old run that is still running keeps being followed
// however old it is; when more than 64 runs are followed, one that has been quiet for
// dormantAfter seconds is asked about only every dormantEvery polls.
//
// One follower works on one connection, from the thread that owns it. Every read can throw
// Db::DbError; the follower's state is then as before the poll, and the next poll (possibly on
// a connection opened again, setDatabase) picks up from there.
//
// An SQLite log is a file that can be deleted, or replaced by another at its path, while it is
// followed; a connection that has it open would go on reading the old file. Every poll first
// looks (one stat) whether the file at the path is still the one start() took, and throws
// LogFileLost when it is not: the state then belongs to a file that is gone, and following the
// new one starts over (a new connection, start()).

#include "DbAccess.h"
#include "SqliteFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace Sentinela::Follow {

struct RunInfo {
    qint64 run = 0;
    QString module;
    QString configuration;
    QString description;
    QDateTime start;
    QDateTime end;  // invalid while the run is running
    QString status;

    bool ended() const noexcept { return end.isValid(); }
};

struct Occurrence {
    qint64 run = 0;
    qint64 sequence = 0;
    QDateTime time;
    QString message;
    QString kind;       // TIPO as stored
    QString direction;  // ENTRADA_SAIDA as stored
    QString detail;     // DETALHADO as stored
};

struct FollowOptions {
    QStringList modules;    // MODULO of the run, exactly; empty: every module
    QStringList processes;  // DESCRICAO of the run, exactly; empty: every process
    QStringList kinds;      // TIPO codes of the occurrences; empty: every kind
    int sinceMinutes = 0;   // start(): also what was recorded in the last minutes
    bool occurrences = true;  // false: runs only (starts and ends), no occurrence is read
    int gapSeconds = 300;
    int dormantAfter = 600;
    int dormantEvery = 10;
};

struct FollowUpdate {
    QList<RunInfo> started;  // runs that passed the filters, first seen now, in number order
    QList<Occurrence> occurrences;  // of the followed runs, by time, run and sequence
    QList<RunInfo> ended;    // followed runs seen closed now, in number order

    bool isEmpty() const noexcept { return started.isEmpty() && occurrences.isEmpty() && ended.isEmpty(); }
};

// The SQLite file followed is no longer at its path: deleted (Missing) or another there (Replaced).
class LogFileLost : public Db::DbError {
public:
    LogFileLost(const QString& path, FileAtPath state);
    const QString& path() const noexcept { return m_path; }
    bool missing() const noexcept { return m_state == FileAtPath::Missing; }

private:
    QString m_path;
    FileAtPath m_state;
};

class LogFollower {
public:
    LogFollower(const QSqlDatabase& db, const FollowOptions& options);

    // Takes the log as it is now; from here on only what is new is reported. With sinceMinutes,
    // returns what was recorded in those minutes (runs started in them, in summary mode).
    // Throws Db::DbError (LogFileLost when the connection's SQLite file is already not at its
    // path).
    FollowUpdate start();
    // The same, returning what was recorded from `since` on (nothing when it is invalid).
    FollowUpdate start(const QDateTime& since);
    // What is new since the poll before. Throws Db::DbError, LogFileLost when the SQLite file
    // taken by start() is no longer at its path.
    FollowUpdate poll();

    // After the connection was opened again (to the same log); an invalid one lets go of the
    // old connection, which must happen before Qt removes it.
    void setDatabase(const QSqlDatabase& db) { m_db = db; }
    // The clock that ages gaps and quiet runs; the local clock by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The run a followed occurrence belongs to (for printing its module).
    const RunInfo* runInfo(qint64 run) const;
    // How many runs are followed, and how many numbers are waited for (runs and sequences).
    int followedRuns() const { return int(m_runs.size()); }
    int pendingGaps() const;

    // The statements a poll runs, with their parameters filled as a poll would: for the tests
    // that look at how the database answers them.
    QStringList pollStatements() const;

private:
    // Moments are kept as milliseconds since the epoch: comparing local date-times costs a
    // time-zone conversion each.
    struct Followed {
        RunInfo info;
        qint64 highestSequence = 0;
        std::map<qint64, qint64> missingSequences;  // sequence -> when it was first missed
        qint64 lastActivity = 0;
        qint64 endSeen = -1;  // when the follower saw it closed; -1 while running
        bool ended() const noexcept { return endSeen >= 0; }
    };

    bool passes(const RunInfo& run) const;
    bool kindPasses(const QString& kind) const;
    qint64 now() const { return m_clock().toMSecsSinceEpoch(); }
    QList<RunInfo> readRuns(const QString& condition, const QList<QPair<QString, QVariant>>& params = {});
    void findNewRuns(FollowUpdate& update, qint64 at);
    void checkEnds(FollowUpdate& update, qint64 at, bool everything);
    void readOccurrences(FollowUpdate& update, qint64 at, bool everything);
    void forget(qint64 at);
    QList<qint64> runsToAsk(bool everything, qint64 at) const;

    QSqlDatabase m_db;
    FileIdentity m_file;  // the SQLite file start() took; null on a server
    FollowOptions m_options;
    std::function<QDateTime()> m_clock;
    qint64 m_highestRun = 0;
    std::map<qint64, qint64> m_missingRuns;  // run number -> when it was first missed
    std::map<qint64, Followed> m_runs;
    qint64 m_polls = 0;
};

}  // namespace Sentinela::Follow

#pragma once
// How the writers use the local journal (Spool.h) of a log database: which failures send a
// record there, the runs registered while the log could not be written, and the replay that
// writes the journal into the log once it answers again.
//
// A record goes to the journal, with journaling on, when the log cannot be written now (the
// server is down or did not answer in time, SQLite stayed busy past its wait, the database's
// disk is full), or while the journal still holds records the log has not taken, so that the
// log gets them in the order the host made them. Inside the host's own transaction a record is
// written in it as always (it belongs to the host's commit); it goes to the journal only when
// the log cannot be written.
//
// A run registered while the log cannot be written gets a provisional number, from the top of
// the numbers (kFirstProvisionalRun and above, which the log's own numbering never reaches): no
// run of the log has it, and no other provisional run of the journal. When the journal reaches
// the log, the run gets the next number of the log, like any registration, and every record of
// the run follows it there; later calls of the process with the provisional number write under
// the real one.
//
// Threads: any thread; the registry of provisional runs is shared by the process.

#include "DbWork.h"
#include "Spool.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>

#include <exception>
#include <optional>

namespace Sentinela::Journaling {

inline constexpr qint32 kFirstProvisionalRun = 2013265920;  // 0x78000000
inline bool isProvisional(qint64 run) noexcept { return run >= kFirstProvisionalRun; }

// The journal of the connection's database, when journaling is on.
std::optional<Spool::Journal> journalOf(const QSqlDatabase& db);

// The log cannot be written now: the record may wait in the journal.
bool unavailable(const std::exception& error) noexcept;

// A new provisional number for a run registered into the journal; remembered with its
// registration, so that the run's real number can be found once the log has it.
qint32 provisionalRun(const QString& databaseIdentity, Spool::Registration& registration);
// The real number of a provisional run of this process, when known (settled by a replay, or
// found in the log by its registration: `find`, called with the registration, reads the log).
std::optional<qint32> realRun(const QString& databaseIdentity, qint32 provisional,
                              const std::function<std::optional<qint32>(const Spool::Registration&)>& find);
// What a replay settled.
void settled(const QString& databaseIdentity, qint32 provisional, qint32 real);

enum class Drain {
    Empty,            // nothing (left) in the journal: write as usual
    Pending,          // the journal still holds records: this one goes after them
    HostTransaction,  // not replayed inside the host's transaction: write in it as usual
};
// Replays what the journal holds, for at most `slice` (a call's share); writes each entry with
// writeEntry. Never throws; a record the log refuses for good (not for being unavailable) is
// left out, with its reason in the trace file.
Drain drain(QSqlDatabase& db, Spool::Journal& journal, int sliceMs);

}  // namespace Sentinela::Journaling

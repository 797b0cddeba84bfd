#pragma once
// The local journal of a log database: the records the writers could not put in the database
// (server down, hung past its bound, disk full, SQLite busy past its wait) are kept in a file
// beside the host program, and written to the database later, in the order they were made.
//
// Entries carry every value their rows need, the date-times included, taken when the host made
// the call; writing an entry later never looks at the clock.
//
// The file (SpoolFormat.h has its layout): one per log database and folder, named
// Sentinela_<kind>_<16 hex digits of the database's identity>.journal. It only grows: each
// entry one frame, appended whole under a lock of the file, written to the disk (fdatasync)
// before append() returns, so an entry that append() took survives a crash of the host and a
// power cut. A frame cut short (the process killed while appending, a full disk) is ignored by
// every reader and overwritten by the next append. A replay appends a small progress frame
// after each entry the database took, so that a replay that dies re-delivers at most the entry
// it was writing; when every entry is written, the file is removed.
//
// Several host processes of one program may append to one journal at once; one of them (or one
// thread) replays at a time, while the others keep appending.
//
// Threads: everything here may be called from any thread. A Journal is a small handle (copy it
// freely) to what the process keeps for that file; handles of one file share it.

#include "DbWork.h"
#include "Error.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Sentinela::Spool {

using Db::LocalTime;

// --- Entries --------------------------------------------------------------------------------

// A run registered while the log could not be written: the host was given provisionalRun, a
// number no run of the log has (the entries of the run carry it until the registration is
// written; see Journal::settleRun). ITC_LOG_PROCESSO gets FIM null and STATUS 'A'.
struct Registration {
    qint32 provisionalRun = 0;
    QString modulo;
    QString configuracao;
    QString descricao;
    LocalTime inicio;
};

// A row of ITC_LOG_OCORRENCIA, exactly as it goes in (the texts as the writer made them).
struct Occurrence {
    qint32 run = 0;
    qint32 sequencia = 0;
    LocalTime execucao;
    QString descricao;
    QString tipo;
    QString entradaSaida;
    QString detalhado;
};

// A statement record: its S occurrence (when the host asked for one; run and sequencia are the
// record's), then the rows of ITC_LOG_SQL, CONTADOR the index of each piece.
struct StatementRecord {
    qint32 run = 0;
    qint32 sequencia = 0;
    std::optional<Occurrence> occurrence;
    QString descricao;    // DESCRICAO of every piece
    QStringList pieces;   // SQL of each piece
    LocalTime data;       // DATA of every piece
};

// A payload record: its X occurrence (when the host asked for one), then the ITC_LOG_XML row.
struct PayloadRecord {
    qint32 run = 0;
    qint32 sequencia = 0;
    std::optional<Occurrence> occurrence;
    QString descricao;
    QByteArray xml;
    LocalTime data;
};

// The close of a run: FIM and STATUS of its ITC_LOG_PROCESSO row.
struct Closing {
    qint32 run = 0;
    QString status;
    LocalTime fim;
};

using Entry = std::variant<Registration, Occurrence, StatementRecord, PayloadRecord, Closing>;

// The run an entry belongs to (a registration's provisional number).
qint32 runOf(const Entry& entry) noexcept;
// The occurrence's number (0 for a registration and a closing).
qint32 sequenceOf(const Entry& entry) noexcept;
// When the host made the call.
LocalTime timeOf(const Entry& entry) noexcept;
// "processo", "ocorrência", "sql", "xml", "encerramento".
QString kindName(const Entry& entry);

// --- Settings -------------------------------------------------------------------------------

// Whether records that cannot be written are journaled, and where. Off unless asked for.
struct Settings {
    bool enabled = false;
    QString folder;  // absolute, with a trailing separator; the host program's folder by default
    bool besideProgram = true;  // the folder is the host program's (none was named)
};

// The settings in force: those of the last configure() call, or else those of the environment
// variable SENTINELA_JOURNAL, read once per process:
//   unset, empty, "0", "off", "nao", "não", "false", "no"   off
//   "1", "on", "sim", "true", "yes"                        on, beside the host program
//   anything else                                          on, in that folder (a relative
//                                                          path is taken from the program's
//                                                          folder)
Settings settings();
// Wins over the environment from then on. An empty folder: the host program's.
void configure(bool on, const QString& folder);
// What a value of SENTINELA_JOURNAL means.
Settings settingsFromText(const QString& value);

// --- Which database -------------------------------------------------------------------------

// The identity of the database a connection reaches, the same for every connection to it
// whether or not it is open: "DRIVER|host|port|database" (upper-case driver, lower-case host,
// the kind's default port when none is set; an SQLite file by its absolute path, links
// resolved; a Firebird "host/port:path" database name split into its parts). Two names of one
// server (127.0.0.1 and localhost) are two identities.
QString databaseIdentity(const QSqlDatabase& db);
QString databaseIdentity(const QString& driverName, const QString& host, int port, const QString& database);
// "Sentinela_<kind>_<16 hex>.journal"; the kind is read from the identity (sqlite, firebird,
// postgresql, odbc, ...).
QString journalFileName(const QString& identity);

// --- The journal ----------------------------------------------------------------------------

struct ReplayResult {
    int written = 0;     // entries the writer took
    int damaged = 0;     // entries that could not be read back (the disk lost them): dropped
    qint64 unreadableBytes = 0;  // bytes between entries that were no entry (damage): skipped
    bool empty = false;  // nothing is left: the file was removed (or never was there; an empty
                         // file that an appender has just made stays for it)
    bool busy = false;   // another thread or process is replaying it: nothing was done
    QString error;       // why the file could not be replayed on (Portuguese); empty when it
                         // was not the file's fault (the writer refused, the deadline came)
};

class Journal {
public:
    // The journal of a database in the folder of the current settings; none when journaling
    // is off. Costs a lookup in a small table of the process (no file is touched).
    static std::optional<Journal> forDatabase(const QString& databaseIdentity);
    // The journal at a given path, whatever the settings (the command line, tests).
    static Journal atPath(const QString& path);

    const QString& path() const noexcept;

    // Whether the file holds entries. Exact for what this process did; a journal that another
    // process began shows within a quarter of a second. About nothing when there is no file
    // (an atomic read and the monotonic clock; a stat at most four times a second).
    bool hasEntries() const;

    // Appends an entry: when it returns, the entry is in the file and on the disk. Waits at
    // most 5 s for another process's append. Throws Error, in Portuguese, when the entry could
    // not be written whole (folder missing and not creatable, no permission, disk full, an
    // entry larger than 1 GiB); the file is then as it was. `mayBeInLog`: the writer lost the
    // link after the log may have taken the record (a commit whose answer never came); the
    // replay hands the entry over saying so, for it to be looked for before it is written.
    void append(const Entry& entry, bool mayBeInLog = false);

    // Hands the entries not yet written to `write`, in the order they were appended, entries
    // appended meanwhile included. `write` puts the entry in the database and returns true, or
    // returns false or throws when the database fails: the replay stops there, and that entry
    // and those after it stay for the next replay (an exception of `write` is not passed on).
    // It also stops at the deadline. Entries of a run whose registration was settled earlier
    // come with the run's real number. Runs on the calling thread; `write` may append to this
    // journal. Never throws for the file's sake: a file that cannot be read or written is left
    // as it is, and ReplayResult::error says why.
    //
    // After a crash (of the process, of the machine) at most the entry being written when it
    // happened is handed over again: `write` should take an entry it already wrote as written.
    ReplayResult replay(const std::function<bool(const Entry&)>& write, QDeadlineTimer deadline);
    // The same, `write` also told whether the entry was appended as one that may be in the log.
    ReplayResult replay(const std::function<bool(const Entry&, bool mayBeInLog)>& write, QDeadlineTimer deadline);

    // Called by `write` for a Registration once the database gave the run its number: kept in
    // the file with the progress of the replay, so that the entries of the run that follow
    // (in this replay or in a later one, in any process) come with the real number. The
    // provisional number must be one that no run of the log has.
    void settleRun(qint32 provisionalRun, qint32 realRun);
    // The real number of a run settled by a replay of this process (for as long as it lives) or
    // read from the file by one.
    std::optional<qint32> realRun(qint32 provisionalRun) const;

    struct State;

private:
    explicit Journal(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// --- Reading a journal without taking it (the command line) -------------------------------

struct ListedEntry {
    qint64 offset = 0;              // of its frame in the file
    qint64 size = 0;                // of the frame
    bool consumed = false;          // already written to the database by a replay
    bool mayBeInLog = false;        // appended as one the log may have taken already
    std::optional<Entry> entry;     // none: damaged (reason says why)
    QString reason;
};

struct Listing {
    qint64 fileSize = 0;
    qint64 consumedUpTo = 0;        // entries ending at or before this offset are written
    qint64 unreadableBytes = 0;     // a frame cut short at the end, or bytes that are no frame
    int progressFrames = 0;
    QHash<qint32, qint32> settledRuns;  // provisional -> real
};

// Reads every frame of a journal, calling `each` per entry in file order. Throws Error when the
// file cannot be read or is not a journal.
Listing readJournal(const QString& path, const std::function<void(const ListedEntry&)>& each);

}  // namespace Sentinela::Spool

/*
 * Keeps log entries in one append-only journal file per database and plays them back into the log
 * later. The settings and a database's identity give a path, and all Journal objects of the
 * process for that path share one State. Appending writes a frame where the last whole frame ends
 * and syncs it; a replay hands each entry past the recorded progress to a writer, adds a progress
 * frame after it, and removes the file once nothing is left. Two byte locks coordinate processes,
 * so entries can be appended while a replay runs. A writer reports the real number of a
 * provisional run through settleRun() during its callback, and later entries are translated with
 * it.
 */
#include "Spool.h"

#include "Platform.h"
#include "SharedFile.h"
#include "SpoolFormat.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Spool)
};

}  // namespace

namespace Sentinela::Spool {

using Platform::SharedFile;

namespace {

// Appending and replaying lock different bytes of the file. A replay holds its own byte throughout
// and takes the append byte only for each progress frame and for the final removal, so recording
// is not held up for a whole replay.
constexpr qint64 kAppendLockByte = 0;
constexpr qint64 kReplayLockByte = 1;
constexpr int kAppendWaitMs = 5000;
// How long "no journal there" is believed before the file is looked at again; an entry left by
// another process is noticed after at most about this delay.
constexpr qint64 kPresenceRecheckMs = 250;

// A steady clock, so that setting the computer's time neither stretches nor cuts short the recheck
// interval.
qint64 monotonicMs() noexcept
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// --- Settings ---------------------------------------------------------------------------------

std::mutex g_settingsMutex;
// Empty until the first configure(); from then on the environment no longer counts, as nothing
// empties it again.
std::optional<Settings> g_configured;  // guarded by g_settingsMutex
// Off: the one thing the recording path reads when nobody asked for a journal.
std::atomic<int> g_enabledCache{-1};  // -1 not known yet, 0 off, 1 on
// Starts at 1 while a thread's Lookups start at 0, so a thread's first lookup takes the generation
// over.
std::atomic<quint64> g_settingsGeneration{1};  // changes with every configure()

QString withSeparator(const QString& folder)
{
    QString cleaned = QDir::cleanPath(folder);
    // cleanPath drops a trailing slash except on a root such as "/", hence the test: "/logs/"
    // becomes "/logs" and then "/logs/", while "/" stays as it is.
    if (!cleaned.endsWith(QLatin1Char('/')))
        cleaned += QLatin1Char('/');
    return QDir::toNativeSeparators(cleaned);
}

QString absoluteFolder(const QString& folder)
{
    // A blank folder means the program's own. A relative one is taken from there too, not from the
    // current directory, which the host may change at any time.
    if (folder.trimmed().isEmpty())
        return Platform::hostExecutableFolder();
    const QString fromSlashes = QDir::fromNativeSeparators(folder.trimmed());
    if (QDir::isAbsolutePath(fromSlashes))
        return withSeparator(fromSlashes);
    // Joined with no separator in between, so hostExecutableFolder() has to end in one.
    return withSeparator(QDir::fromNativeSeparators(Platform::hostExecutableFolder()) + fromSlashes);
}

const Settings& environmentSettings()
{
    // Read once, on first use; a later change of the variable in the running process has no
    // effect.
    static const Settings fromEnvironment = settingsFromText(qEnvironmentVariable("SENTINELA_JOURNAL"));
    return fromEnvironment;
}

Settings currentSettings()
{
    // Returns a copy made under the lock, so a caller keeps one consistent set while configure()
    // replaces it.
    std::lock_guard lock(g_settingsMutex);
    if (g_configured)
        return *g_configured;
    return environmentSettings();
}

bool journalingOn()
{
    const int known = g_enabledCache.load(std::memory_order_acquire);
    if (known >= 0)
        return known == 1;
    const bool on = currentSettings().enabled;
    // Stored only if the value is still unknown. If configure(true) comes in after the environment
    // was read as off, the cache already holds 1, the exchange fails, and the load below returns
    // that 1 rather than the stale answer.
    int expected = -1;
    g_enabledCache.compare_exchange_strong(expected, on ? 1 : 0, std::memory_order_acq_rel);
    return g_enabledCache.load(std::memory_order_acquire) == 1;
}

// --- Which database ---------------------------------------------------------------------------

int defaultPort(const QString& driver)
{
    if (driver == QLatin1String("QIBASE"))
        return 3050;
    if (driver == QLatin1String("QPSQL"))
        return 5432;
    return 0;
}

QString readableKind(const QString& identity)
{
    // The driver is what comes before the first '|' or ':', or the whole text when there is
    // neither.
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < identity.size(); ++i)
            if (identity.at(i) == QLatin1Char('|') || identity.at(i) == QLatin1Char(':'))
                return i;
        return identity.size();
    }();
    QString driver = identity.left(end).toUpper();
    if (driver == QLatin1String("QSQLITE") || driver == QLatin1String("SQLITE"))
        return QStringLiteral("sqlite");
    if (driver == QLatin1String("QIBASE") || driver == QLatin1String("FIREBIRD"))
        return QStringLiteral("firebird");
    if (driver == QLatin1String("QPSQL") || driver == QLatin1String("POSTGRESQL") || driver == QLatin1String("POSTGRES"))
        return QStringLiteral("postgresql");
    // Other Qt drivers lose their leading Q: "QMYSQL|..." gives "mysql".
    if (driver.startsWith(QLatin1Char('Q')) && driver.size() > 1)
        driver.remove(0, 1);
    QString kind;
    // The result becomes part of a file name, so only a-z and 0-9 are kept, at most 24 of them;
    // when nothing remains it is "log".
    for (const QChar c : driver.toLower())
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kind += c;
    return kind.isEmpty() ? QStringLiteral("log") : kind.left(24);
}

// --- What the process keeps for a journal file --------------------------------------------------

QString fileFailure(const QString& path, int error)
{
    return Texto::tr("Não foi possível gravar no diário local %1: %2.").arg(QDir::toNativeSeparators(path),
                                                                            SharedFile::errorText(error));
}

// One file opened for appending, and where its whole frames end as last seen through it.
struct Appender {
    std::unique_ptr<SharedFile> file;
    // Where the next frame is written. It is an offset into the file open now and means nothing
    // for another one, so forget() resets it along with the file.
    qint64 wholeEnd = 0;
    qint64 seenSize = -1;  // the size when wholeEnd was learnt (-1: never)
    bool folderUnsynced = false;  // this process created the file and its name may not be on disk yet

    void forget()
    {
        file.reset();
        wholeEnd = 0;
        seenSize = -1;
        folderUnsynced = false;
    }

    // Appends a frame under the file's append lock. With `create`, a file that the path no longer
    // names is left for the one it names now (made when missing); without, that is a failure
    // and the file stays open (a replay reads on through it). Throws Error; on failure the file
    // is as it was.
    void append(const QString& path, const QByteArray& frame, bool create)
    {
        // One deadline for all the rounds of the loop: reopening after a removal does not start
        // the wait afresh.
        const QDeadlineTimer deadline(kAppendWaitMs);
        for (;;) {
            if (!file) {
                if (!create)
                    throw Error(fileFailure(path, ENOENT));
                const QString folder = QFileInfo(path).absolutePath();
                if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
                    throw Error(Texto::tr("Não foi possível criar a pasta do diário local %1.")
                                    .arg(QDir::toNativeSeparators(folder)));
                int error = 0;
                bool created = false;
                file = SharedFile::open(path, SharedFile::Mode::CreateIfMissing, &error, &created);
                if (!file)
                    throw Error(fileFailure(path, error));
                // Its name goes to the disk too, after its first entry.
                folderUnsynced = created;
            }
            // EAGAIN means that the wait ran out. After any other failure a recording append drops
            // the file, so that the next call opens it again.
            if (!file->lock(kAppendLockByte, deadline)) {
                const int error = file->lastError();
                if (error == EAGAIN)
                    throw Error(Texto::tr("O diário local %1 ficou bloqueado por outro processo por mais de %2 s.")
                                    .arg(QDir::toNativeSeparators(path))
                                    .arg(kAppendWaitMs / 1000));
                if (create)
                    forget();
                throw Error(fileFailure(path, error));
            }
            // Checked only once the lock is held. A replay may remove the file between our open
            // and our lock, and an entry written then would go to a file no name leads to and be
            // lost.
            if (file->isNamedBy(path))
                break;
            // A replay removed the file (and maybe another process began a new one).
            file->unlock(kAppendLockByte);
            if (!create)
                throw Error(fileFailure(path, ENOENT));
            forget();
            if (deadline.hasExpired())
                throw Error(fileFailure(path, ENOENT));
        }
        // Gives the lock back on every way out, throws included. It refers to the open file, so
        // forget() must not be called below this point.
        struct Unlock {
            SharedFile& file;
            ~Unlock() { file.unlock(kAppendLockByte); }
        } unlock{*file};

        const qint64 size = file->size();
        if (size < 0)
            throw Error(fileFailure(path, file->lastError()));
        // With the size unchanged, the known end is still right and nothing is read. If it was 500
        // and the file now has 620 bytes, only the bytes from 500 on are walked; if the file has
        // shrunk below 500, the walk starts again at 0.
        if (size != seenSize || wholeEnd > size) {
            // Others appended, or a frame was cut short: find where the whole frames end now.
            const Format::Walk walk =
                Format::walk(*file, wholeEnd <= size ? wholeEnd : 0, size, [](const Format::Frame&) { return true; });
            if (!walk.ok)
                throw Error(fileFailure(path, file->lastError()));
            wholeEnd = walk.wholeEnd;
            // What follows the last whole frame is a write that was cut short. It cannot be one
            // still under way, since we hold the append lock, and it goes so that the new frame
            // directly follows a whole one.
            if (wholeEnd < size && !file->truncate(wholeEnd))
                throw Error(fileFailure(path, file->lastError()));
            seenSize = wholeEnd;
        }
        // The entry counts as kept only when the sync has succeeded too; until then wholeEnd does
        // not move, and a later append starts from the same place.
        if (!file->write(wholeEnd, frame.constData(), frame.size()) || !file->syncData()) {
            const int error = file->lastError();
            file->truncate(wholeEnd);  // nothing half written stays behind
            throw Error(fileFailure(path, error));
        }
        wholeEnd += frame.size();
        seenSize = wholeEnd;
        // The entry is in the file either way; a folder that could not be synced is tried again
        // with the next entry.
        if (folderUnsynced && SharedFile::syncFolderOf(path, nullptr))
            folderUnsynced = false;
    }
};

enum Presence { Unknown = 0, Present = 1, Absent = 2 };

}  // namespace

// What the process shares about one journal path. A replay writes its progress through an Appender
// of its own, not the one here, so a replay and a recording thread of the same process exclude
// each other by the file's append lock and not by appendMutex.
struct Journal::State {
    explicit State(QString p) : path(std::move(p)) {}

    const QString path;

    std::mutex appendMutex;
    Appender appender;  // guarded by appendMutex

    // Held for a whole replay and only ever tried, never waited for: a second replay in this
    // process reports busy.
    std::mutex replayMutex;

    // A hint that spares recording calls a look at the disk. Unknown is only the initial value;
    // markPresent() sets one of the other two.
    std::atomic<int> presence{Unknown};
    std::atomic<qint64> checkedAtMs{0};

    mutable std::mutex runsMutex;
    // Provisional run number to real one, from settleRun() and from the progress frames a replay
    // reads.
    QHash<qint32, qint32> runs;                       // guarded by runsMutex
    // The pairs settled since the entry now being replayed began. They go into its progress frame,
    // or are taken back out of runs when the writer refuses it.
    QList<QPair<qint32, qint32>> settledThisEntry;    // guarded by runsMutex

    void markPresent(bool present)
    {
        presence.store(present ? Present : Absent, std::memory_order_release);
        checkedAtMs.store(monotonicMs(), std::memory_order_release);
    }
};

namespace {

std::mutex g_journalsMutex;
// Nothing takes an entry out, so a path's State, with the runs it knows, lasts as long as the
// process.
QHash<QString, std::shared_ptr<Journal::State>> g_journals;  // by path; guarded by g_journalsMutex

// Paths are compared as text, so callers clean them first; two spellings of one path would get two
// States and two sets of runs.
std::shared_ptr<Journal::State> stateFor(const QString& path)
{
    std::lock_guard lock(g_journalsMutex);
    auto& state = g_journals[path];
    if (!state)
        state = std::make_shared<Journal::State>(path);
    return state;
}

// The journals this thread looked up, for the settings of one generation: the path (a hash) is
// not computed again on every recording call.
struct Lookups {
    quint64 generation = 0;
    QHash<QString, std::shared_ptr<Journal::State>> byIdentity;
};
thread_local Lookups t_lookups;

// Replaces provisional run numbers by the real ones where known; a number not in the map is left
// alone, as it may be real already. A text entry can carry an occurrence with a run number of its
// own, which needs the same change.
void translateRuns(Entry& entry, const QHash<qint32, qint32>& runs)
{
    if (runs.isEmpty())
        return;
    const auto translate = [&runs](qint32& run) {
        const auto it = runs.constFind(run);
        if (it != runs.constEnd())
            run = it.value();
    };
    std::visit(
        [&](auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Registration>) {
                // its number is the provisional one, settled by the writer
            } else if constexpr (std::is_same_v<T, Occurrence> || std::is_same_v<T, Closing>) {
                translate(e.run);
            } else {
                translate(e.run);
                if (e.occurrence)
                    translate(e.occurrence->run);
            }
        },
        entry);
}

}  // namespace

// --- Entries ----------------------------------------------------------------------------------

qint32 runOf(const Entry& entry) noexcept
{
    return std::visit(
        [](const auto& e) -> qint32 {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Registration>)
                return e.provisionalRun;
            else
                return e.run;
        },
        entry);
}

qint32 sequenceOf(const Entry& entry) noexcept
{
    // A registration and a closing have no sequence and give 0.
    return std::visit(
        [](const auto& e) -> qint32 {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Registration> || std::is_same_v<T, Closing>)
                return 0;
            else
                return e.sequencia;
        },
        entry);
}

LocalTime timeOf(const Entry& entry) noexcept
{
    // For a text entry recorded with an occurrence the occurrence's time counts, otherwise its
    // own.
    return std::visit(
        [](const auto& e) -> LocalTime {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Registration>)
                return e.inicio;
            else if constexpr (std::is_same_v<T, Occurrence>)
                return e.execucao;
            else if constexpr (std::is_same_v<T, Closing>)
                return e.fim;
            else
                return e.occurrence ? e.occurrence->execucao : e.data;
        },
        entry);
}

QString kindName(const Entry& entry)
{
    // Indexed by the variant's index(), so the order must be that of the alternatives in Entry,
    // and a new alternative needs its name here.
    static const char16_t* const names[] = {u"processo", u"ocorrência", u"sql", u"xml", u"encerramento"};
    return QString::fromUtf16(names[entry.index()]);
}

// --- Settings ---------------------------------------------------------------------------------

Settings settingsFromText(const QString& value)
{
    const QString word = value.trimmed().toLower();
    Settings result;
    // The empty text is in the list, so a variable that is unset or blank means off.
    static const QStringList off{QString(), QStringLiteral("0"), QStringLiteral("off"), QStringLiteral("nao"),
                                 QStringLiteral("não"), QStringLiteral("false"), QStringLiteral("no")};
    static const QStringList on{QStringLiteral("1"), QStringLiteral("on"), QStringLiteral("sim"), QStringLiteral("true"),
                                QStringLiteral("yes")};
    // The folder is filled in even when the journal is off.
    if (off.contains(word)) {
        result.folder = Platform::hostExecutableFolder();
        return result;
    }
    result.enabled = true;
    result.besideProgram = on.contains(word);
    // A text in neither list is itself the folder: "sim" puts the journal beside the program,
    // "/var/diario" puts it there. The original value is passed on, not the lower-cased word, to
    // keep the case of the path.
    result.folder = result.besideProgram ? Platform::hostExecutableFolder() : absoluteFolder(value);
    return result;
}

Settings settings()
{
    return currentSettings();
}

void configure(bool on, const QString& folder)
{
    std::lock_guard lock(g_settingsMutex);
    g_configured = Settings{on, absoluteFolder(folder), folder.trimmed().isEmpty()};
    g_enabledCache.store(on ? 1 : 0, std::memory_order_release);
    // Raised after the new settings are in place: a thread that sees the new number and drops its
    // lookups then reads the new settings, not the old ones.
    g_settingsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// --- Which database ---------------------------------------------------------------------------

QString databaseIdentity(const QString& driverName, const QString& host, int port, const QString& database)
{
    const QString driver = driverName.trimmed().toUpper();
    if (driver == QLatin1String("QSQLITE") || driver == QLatin1String("QSQLITE3")) {
        QString file = database;
        // Different spellings of one database file must lead to one journal, so the path is made
        // canonical. ":memory:" and "file:" names are no plain paths and stay as given.
        if (!file.isEmpty() && file != QLatin1String(":memory:") && !file.startsWith(QLatin1String("file:"))) {
            const QFileInfo info(file);
            const QString canonical = info.canonicalFilePath();
            // canonicalFilePath() is empty for a file that does not exist; the cleaned absolute
            // path serves then.
            file = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
        }
        return QStringLiteral("QSQLITE|||") + file;
    }
    QString server = host.trimmed().toLower();
    int serverPort = port;
    QString name = database;
    if (driver == QLatin1String("QIBASE") && server.isEmpty()) {
        // "host:path" or "host/port:path" in the database name (not a drive letter "C:\...").
        static const QRegularExpression inName(QStringLiteral("^([^/\\\\:]{2,})(?:/(\\d+))?:(.+)$"));
        // "srv/3051:/dados/log.fdb" gives server "srv", port 3051 and name "/dados/log.fdb". The
        // host part needs at least two characters, which is what keeps "C:\dados\log.fdb" whole.
        const auto match = inName.match(name);
        if (match.hasMatch()) {
            server = match.captured(1).toLower();
            if (!match.captured(2).isEmpty())
                serverPort = match.captured(2).toInt();
            name = match.captured(3);
        }
    }
    // A port left out becomes the driver's default, so a Firebird connection without a port and
    // one with 3050 share a journal. Drivers without a known default get 0.
    if (serverPort <= 0)
        serverPort = defaultPort(driver);
    // The name goes in last, so that a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1|%2|%3|%4").arg(driver, server).arg(serverPort).arg(name);
}

QString databaseIdentity(const QSqlDatabase& db)
{
    return databaseIdentity(db.driverName(), db.hostName(), db.port(), db.databaseName());
}

QString journalFileName(const QString& identity)
{
    // The first 8 bytes of the hash, 16 hex digits, tell databases of the same kind apart. The
    // name depends on the identity alone, so processes using the same folder meet in the same
    // file; a change in how the identity is built would leave existing journals under names nobody
    // looks up.
    const QByteArray digest = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("Sentinela_%1_%2.journal")
        .arg(readableKind(identity), QString::fromLatin1(digest.left(8).toHex()));
}

// --- The journal ------------------------------------------------------------------------------

std::optional<Journal> Journal::forDatabase(const QString& databaseIdentity)
{
    if (!journalingOn())
        return std::nullopt;
    // Read before the settings. If configure() runs in between, the new path is filed under the
    // old number and merely looked up again next time; the other order could keep an old path
    // under the new number.
    const quint64 generation = g_settingsGeneration.load(std::memory_order_acquire);
    Lookups& lookups = t_lookups;
    if (lookups.generation != generation) {
        lookups.byIdentity.clear();
        lookups.generation = generation;
    }
    if (const auto it = lookups.byIdentity.constFind(databaseIdentity); it != lookups.byIdentity.constEnd())
        return Journal(it.value());
    const Settings current = currentSettings();
    // The journal may have been switched off since the test at the top.
    if (!current.enabled)
        return std::nullopt;
    auto state = stateFor(QDir::cleanPath(QDir::fromNativeSeparators(current.folder) + QLatin1Char('/') +
                                          journalFileName(databaseIdentity)));
    // Keeps a thread that sees many databases from growing its table without end. Only the
    // shortcut is lost: the States stay in g_journals.
    if (lookups.byIdentity.size() > 64)
        lookups.byIdentity.clear();
    lookups.byIdentity.insert(databaseIdentity, state);
    return Journal(std::move(state));
}

Journal Journal::atPath(const QString& path)
{
    // Does not look at the settings, so it works with journaling off. It shares the State
    // forDatabase() uses when the cleaned path is the same.
    return Journal(stateFor(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
}

const QString& Journal::path() const noexcept
{
    return m_state->path;
}

bool Journal::hasEntries() const
{
    State& s = *m_state;
    // "Present" is believed without looking at the disk until a replay finds the file gone or
    // removes it; "absent" is believed for kPresenceRecheckMs. Any size above 0 counts, so a file
    // whose entries are all consumed still answers true until a replay clears it away.
    const int presence = s.presence.load(std::memory_order_acquire);
    if (presence == Present)
        return true;
    const qint64 now = monotonicMs();
    if (presence == Absent && now - s.checkedAtMs.load(std::memory_order_acquire) < kPresenceRecheckMs)
        return false;
    s.markPresent(SharedFile::sizeOf(s.path) > 0);
    return s.presence.load(std::memory_order_acquire) == Present;
}

void Journal::append(const Entry& entry, bool mayBeInLog)
{
    // Encoded before the lock is taken, so that threads wait for one another only during the file
    // work.
    const QByteArray frame = Format::entryFrame(entry, mayBeInLog);
    State& s = *m_state;
    std::lock_guard lock(s.appendMutex);
    s.appender.append(s.path, frame, true);
    // Reached only when the entry is in the file; when append() throws, the presence stays as it
    // was.
    s.markPresent(true);
}

void Journal::settleRun(qint32 provisionalRun, qint32 realRun)
{
    // Both are changed under one lock, so that a replay taking back a refused entry finds in the
    // list exactly what was added to the map.
    std::lock_guard lock(m_state->runsMutex);
    m_state->runs.insert(provisionalRun, realRun);
    m_state->settledThisEntry.append({provisionalRun, realRun});
}

std::optional<qint32> Journal::realRun(qint32 provisionalRun) const
{
    // Nothing is returned while the run is not settled as far as this process knows; a replay also
    // brings in runs settled earlier by other processes.
    std::lock_guard lock(m_state->runsMutex);
    const auto it = m_state->runs.constFind(provisionalRun);
    if (it == m_state->runs.constEnd())
        return std::nullopt;
    return it.value();
}

ReplayResult Journal::replay(const std::function<bool(const Entry&)>& write, QDeadlineTimer deadline)
{
    return replay([&write](const Entry& entry, bool) { return write(entry); }, deadline);
}

ReplayResult Journal::replay(const std::function<bool(const Entry&, bool mayBeInLog)>& write, QDeadlineTimer deadline)
{
    State& s = *m_state;
    ReplayResult result;
    // Does not wait: the caller is told busy and goes on. The lock is declared ahead of all else
    // that matters, so every return below releases it.
    std::unique_lock replaying(s.replayMutex, std::try_to_lock);
    if (!replaying.owns_lock()) {
        result.busy = true;
        return result;
    }
    // The result returned keeps the counts gathered so far, so entries already written are still
    // reported along with the error.
    const auto failed = [&](int error) {
        result.error = Texto::tr("Não foi possível reproduzir o diário local %1: %2.")
                           .arg(QDir::toNativeSeparators(s.path), SharedFile::errorText(error));
        return result;
    };

    // The file, locked for replaying, and still the one the path names.
    Appender progress;
    // Another process may finish its replay and remove the file between our open and our lock. The
    // path is then opened again, nine times at most (attempts 0 to 8).
    for (int attempt = 0;; ++attempt) {
        int error = 0;
        progress.file = SharedFile::open(s.path, SharedFile::Mode::Existing, &error);
        if (!progress.file) {
            if (error != ENOENT)
                return failed(error);
            s.markPresent(false);
            result.empty = true;
            return result;
        }
        // EAGAIN means that another process is replaying this journal: busy, not an error.
        if (!progress.file->tryLock(kReplayLockByte)) {
            if (progress.file->lastError() != EAGAIN)
                return failed(progress.file->lastError());
            result.busy = true;
            return result;
        }
        if (progress.file->isNamedBy(s.path))
            break;
        progress.forget();  // removed between the open and the lock
        if (attempt >= 8)
            return failed(ENOENT);
    }
    // Stays valid for the whole replay, because append() without `create` never drops its file.
    SharedFile& file = *progress.file;

    // What is left: the entry frames past the last progress.
    qint64 consumedUpTo = 0;
    std::vector<Format::Frame> pending;
    QHash<qint32, qint32> runs;
    // Walks on from a whole frame's end; the end of the whole frames, none when the file failed.
    const auto collect = [&](qint64 from, bool readProgress) -> std::optional<qint64> {
        // The size is taken afresh on each call. A frame still incomplete at that size is left
        // beyond wholeEnd, and the next call starts there.
        const qint64 size = file.size();
        if (size < 0)
            return std::nullopt;
        QByteArray payload;
        const Format::Walk walk = Format::walk(file, from, size, [&](const Format::Frame& frame) {
            // Progress is read on the first pass only. Frames of that type found later are this
            // replay's own, as the replay lock keeps others from writing any.
            if (frame.header.type == Format::FrameType::Entry) {
                pending.push_back(frame);
            } else if (readProgress && Format::readPayload(file, frame, &payload)) {
                if (const auto p = Format::decodeProgress(payload)) {
                    consumedUpTo = std::max(consumedUpTo, p->consumedUpTo);
                    for (const auto& [provisional, real] : p->settledRuns)
                        runs.insert(provisional, real);
                }
            }
            return true;
        });
        if (!walk.ok)
            return std::nullopt;
        result.unreadableBytes += walk.skippedBytes;
        return walk.wholeEnd;
    };
    std::optional<qint64> scannedTo = collect(0, true);
    if (!scannedTo)
        return failed(file.lastError());
    progress.wholeEnd = *scannedTo;
    // An entry is done when it ends at or before the recorded progress. With entries at 0-100 and
    // 140-260 and a progress frame between them saying 100, the first is dropped and the second
    // stays.
    std::erase_if(pending, [&](const Format::Frame& frame) { return frame.end() <= consumedUpTo; });
    {
        std::lock_guard lock(s.runsMutex);
        // Runs settled in earlier replays, perhaps by another process, are needed for the entries
        // still left that carry the provisional number.
        for (auto it = runs.cbegin(); it != runs.cend(); ++it)
            s.runs.insert(it.key(), it.value());
        s.settledThisEntry.clear();
    }

    // The progress after an entry, with the runs its writer settled. Throws Error.
    const auto markWritten = [&](const Format::Frame& frame) {
        QList<QPair<qint32, qint32>> settled;
        {
            std::lock_guard lock(s.runsMutex);
            // Taken out under the lock, but written to the file outside it, so that realRun() does
            // not wait for the disk.
            settled.swap(s.settledThisEntry);
        }
        // Without `create`, since the offset recorded is one in this very file; if the path names
        // another by now, Error is thrown and ends the replay.
        progress.append(s.path, Format::progressFrame(frame.end(), settled), false);
    };

    try {
        for (;;) {
            for (const Format::Frame& frame : pending) {
                // Tested between entries only: a write that has begun is not interrupted. The
                // result is then neither empty nor busy, and the rest waits for the next replay.
                if (deadline.hasExpired())
                    return result;
                QByteArray payload;
                Entry entry;
                QString reason;
                const Format::Decoded decoded = Format::readPayload(file, frame, &payload)
                                                    ? Format::decodeEntry(payload, &entry, &reason)
                                                    : Format::Decoded::Damaged;
                // An entry this version cannot interpret stops the replay instead of being
                // skipped; with no progress marked, it and all that follow stay in the file in
                // their order.
                if (decoded == Format::Decoded::Unknown) {
                    result.error = Texto::tr("O diário local %1 tem um %2: fica para essa versão.")
                                       .arg(QDir::toNativeSeparators(s.path), reason);
                    return result;
                }
                // A damaged entry is counted and marked as consumed. If it were not, each later
                // replay would stop here and the entries behind it would never be written.
                if (decoded == Format::Decoded::Damaged) {
                    ++result.damaged;
                    markWritten(frame);
                    continue;
                }
                {
                    // Translated just before writing, not when collected, because an earlier entry
                    // of this same replay may have settled the run: once a registration with
                    // provisional run 7 is settled as 812, the occurrence after it that carries 7
                    // goes out with 812.
                    std::lock_guard lock(s.runsMutex);
                    translateRuns(entry, s.runs);
                    s.settledThisEntry.clear();
                }
                bool taken = false;
                // An exception from the writer counts as a refusal and does not leave the replay.
                try {
                    taken = write(entry, frame.header.mayBeInLog);
                } catch (...) {
                    taken = false;
                }
                // The entry will be offered again and its run settled anew, so the numbers settled
                // during this attempt are forgotten. Stopping here keeps the later entries from
                // overtaking it.
                if (!taken) {
                    std::lock_guard lock(s.runsMutex);
                    for (const auto& [provisional, real] : s.settledThisEntry)
                        s.runs.remove(provisional);
                    s.settledThisEntry.clear();
                    return result;
                }
                ++result.written;
                // Marked after the write, never before: an interruption between the two makes the
                // entry come twice, while the other order could lose it.
                markWritten(frame);
            }
            pending.clear();
            // Entries appended meanwhile?
            scannedTo = collect(*scannedTo, false);
            if (!scannedTo)
                return failed(file.lastError());
            if (!pending.empty())
                continue;
            // Nothing left: the file goes, unless an entry is being appended right now.
            if (!file.lock(kAppendLockByte, QDeadlineTimer(kAppendWaitMs)))
                return failed(file.lastError());
            // Released at the end of each round as well. That matters for the `continue` below,
            // since marking the next entry takes the append lock again.
            struct Unlock {
                SharedFile& file;
                ~Unlock() { file.unlock(kAppendLockByte); }
            } unlock{file};
            // The last look, now with appenders shut out: if nothing is found, nothing can arrive
            // before the file is removed.
            scannedTo = collect(*scannedTo, false);
            if (!scannedTo)
                return failed(file.lastError());
            if (!pending.empty())
                continue;
            // An empty file stays: it is one an appender has just made and is about to lock.
            if (file.size() == 0) {
                result.empty = true;
                return result;
            }
            int error = 0;
            // The removal goes by name, so the name must still lead to this file; otherwise
            // someone else's journal would be deleted.
            if (!file.isNamedBy(s.path))
                return failed(file.lastError());
            // Removed while the append lock is held. An appender waiting for it then finds that
            // the path no longer names its file and starts a new one.
            if (!SharedFile::remove(s.path, &error))
                return failed(error);
            // Still under the append lock, so an append that begins a new file marks it present
            // after this and not before.
            s.markPresent(false);
            result.empty = true;
            return result;
        }
    } catch (const Error& error) {
        // The progress could not be written: the entry just written comes again next time.
        result.error = error.message();
        return result;
    }
}

// --- Reading ----------------------------------------------------------------------------------

Listing readJournal(const QString& path, const std::function<void(const ListedEntry&)>& each)
{
    int error = 0;
    // Takes no lock and changes nothing, so a journal can be listed while it is in use. The size
    // is read once below, and entries appended later are not in the listing.
    const auto file = SharedFile::open(path, SharedFile::Mode::ReadOnly, &error);
    if (!file)
        throw Error(Texto::tr("Não foi possível ler o diário %1: %2.")
                        .arg(QDir::toNativeSeparators(path), SharedFile::errorText(error)));
    const auto unreadable = [&] {
        return Error(Texto::tr("Não foi possível ler o diário %1: %2.")
                         .arg(QDir::toNativeSeparators(path), SharedFile::errorText(file->lastError())));
    };
    Listing listing;
    listing.fileSize = file->size();
    if (listing.fileSize < 0)
        throw unreadable();
    // An empty file is a journal without entries. One shorter than 4 bytes is compared only over
    // the bytes it has.
    if (listing.fileSize > 0) {
        char start[4] = {};
        if (file->read(0, start, 4) < 0)
            throw unreadable();
        if (!Format::startsWithMagic(start, std::min<qint64>(4, listing.fileSize)))
            throw Error(Texto::tr("%1 não é um diário do Sentinela.").arg(QDir::toNativeSeparators(path)));
    }

    // The entries are gathered first and reported after the walk: whether one is consumed depends
    // on progress frames that come after it in the file.
    std::vector<Format::Frame> entries;
    QByteArray payload;
    const Format::Walk walk = Format::walk(*file, 0, listing.fileSize, [&](const Format::Frame& frame) {
        if (frame.header.type == Format::FrameType::Entry) {
            entries.push_back(frame);
            return true;
        }
        ++listing.progressFrames;
        if (Format::readPayload(*file, frame, &payload))
            if (const auto p = Format::decodeProgress(payload)) {
                listing.consumedUpTo = std::max(listing.consumedUpTo, p->consumedUpTo);
                for (const auto& [provisional, real] : p->settledRuns)
                    listing.settledRuns.insert(provisional, real);
            }
        return true;
    });
    if (!walk.ok)
        throw unreadable();
    // Bytes skipped inside plus the incomplete tail: with 16 skipped, a size of 1000 and whole
    // frames up to 960, that is 56.
    listing.unreadableBytes = walk.skippedBytes + (listing.fileSize - walk.wholeEnd);

    for (const Format::Frame& frame : entries) {
        ListedEntry listed;
        listed.offset = frame.offset;
        listed.size = frame.end() - frame.offset;
        listed.consumed = frame.end() <= listing.consumedUpTo;
        listed.mayBeInLog = frame.header.mayBeInLog;
        Entry entry;
        // An entry that cannot be read or decoded is still reported, with a reason in place of its
        // content, so the caller sees its offset and size.
        if (!Format::readPayload(*file, frame, &payload))
            listed.reason = Texto::tr("bytes danificados (a soma de verificação não confere)");
        else if (Format::decodeEntry(payload, &entry, &listed.reason) == Format::Decoded::Ok)
            listed.entry = std::move(entry);
        each(listed);
    }
    return listing;
}

}  // namespace Sentinela::Spool

#include "TraceFile.h"

#include "LocalClock.h"
#include "Platform.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <vector>

namespace Sentinela {

namespace {

constexpr int kTraceAttempts = 5;
constexpr int kTraceWaitMs = 100;

// --- One call of the host, as the summaries see it -------------------------------------------

std::atomic<quint64> g_nextThread{1};
thread_local const quint64 t_thread = g_nextThread++;
thread_local quint64 t_calls = 0;
thread_local quint64 t_call = 0;        // the host call running on this thread (0: none)
thread_local bool t_callFailed = false;  // it has left a failure in the trace file
thread_local QString t_connection;       // the connection it was given: its name and database
thread_local QString t_database;

QString originOf(const QString& connectionName, const QString& databaseName)
{
    return connectionName + u'|' + databaseName;
}

// --- Stamps --------------------------------------------------------------------------------
// Written by hand: Qt's date formatting goes through its locale data, which is gone by the
// time the program's static objects are destroyed, and that is when the last summaries are
// written (a date formatted then came out empty, and so did the file's name).

void appendDigits(QString& out, int value, int digits)
{
    char16_t text[4];
    for (int d = digits - 1; d >= 0; --d) {
        text[d] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    out.append(reinterpret_cast<const QChar*>(text), digits);
}

QString dayText(const QDate& day)  // yyyyMMdd
{
    QString text;
    text.reserve(8);
    appendDigits(text, day.year(), 4);
    appendDigits(text, day.month(), 2);
    appendDigits(text, day.day(), 2);
    return text;
}

QDate localDate(const Db::LocalTime& time)
{
    constexpr qint64 kJulianDayOfEpoch = 2440588;  // 1970-01-01
    return QDate::fromJulianDay(time.localDay().days + kJulianDayOfEpoch);
}

QString clockText(const Db::LocalTime& time)  // dd/MM/yyyy HH:mm:ss
{
    const QDate date = localDate(time);
    const qint64 msecs = time.localDay().msecs;
    QString text;
    text.reserve(19);
    appendDigits(text, date.day(), 2);
    text += u'/';
    appendDigits(text, date.month(), 2);
    text += u'/';
    appendDigits(text, date.year(), 4);
    text += u' ';
    appendDigits(text, int(msecs / 3600000), 2);
    text += u':';
    appendDigits(text, int(msecs / 60000 % 60), 2);
    text += u':';
    appendDigits(text, int(msecs / 1000 % 60), 2);
    return text;
}

// --- The trace file's record of repeated failures ------------------------------------------

struct Repeat {
    QString origin;  // the connection (its name and database)
    QString command;
    QString reason;
    qint64 writtenAt = 0;  // when its lines were written, msecs since the epoch
    qint64 window = 0;
    quint64 call = 0;  // the call that wrote its lines
    int count = 0;     // counted since then, not yet written
    Db::LocalTime first, last;
};

// Repeats taken out of the record to be written; given back when they could not be.
struct Summary {
    QString origin, command, reason;
    int count = 0;
    Db::LocalTime first, last;
};

constexpr qint64 kFirstWindowMs = 60 * 1000;
constexpr qint64 kLongestWindowMs = 60 * 60 * 1000;
constexpr size_t kRepeatsRemembered = 32;

enum class Outcome { Written, NoFile, Held };

// The process's one trace state. Two locks, neither ever held while a thread sleeps:
// - mutex guards the repeats, for work in memory only;
// - fileMutex is taken for one attempt at the file (open, lock, append), so that the lines of
//   this instance never interleave; the waits between attempts are outside it.
struct TraceState {
    std::timed_mutex mutex;
    std::list<Repeat> repeats;  // most recent first
    std::atomic<bool> pending{false};  // some repeat is counted and not written

    std::timed_mutex fileMutex;
    QString folder;  // the host program's, under fileMutex once known

    // Unloading, or the program ending: what is still counted is written. Another thread may
    // still be inside a call (std::exit from a host thread): each lock is waited for a while.
    ~TraceState()
    {
        try {
            std::unique_lock<std::timed_mutex> lock(mutex, std::chrono::seconds(1));
            if (!lock.owns_lock())
                return;
            const std::vector<Summary> summaries = takePending(nullptr);
            lock.unlock();
            if (!summaries.empty())
                appendWaiting(texts(summaries, {}));
        } catch (...) {
            // The file cannot take them (a full disk): nobody is left to tell.
        }
    }

    void updatePending()
    {
        pending = std::any_of(repeats.cbegin(), repeats.cend(), [](const Repeat& r) { return r.count > 0; });
    }

    // Under mutex. The counts of one origin (all when null), oldest first, taken out.
    std::vector<Summary> takePending(const QString* origin)
    {
        std::vector<Summary> taken;
        for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) {
            if (it->count == 0 || (origin && it->origin != *origin))
                continue;
            taken.push_back(Summary{it->origin, it->command, it->reason, it->count, it->first, it->last});
            it->count = 0;
        }
        updatePending();
        return taken;
    }

    // Under mutex. Counts that did not reach the file join what was counted since.
    void giveBack(const std::vector<Summary>& summaries)
    {
        for (const Summary& s : summaries) {
            auto it = std::find_if(repeats.begin(), repeats.end(), [&](const Repeat& r) {
                return r.command == s.command && r.reason == s.reason && r.origin == s.origin;
            });
            if (it == repeats.end())
                continue;  // forgotten meanwhile for newer failures
            if (it->count == 0)
                it->last = s.last;
            it->first = s.first;
            it->count += s.count;
        }
        updatePending();
    }

    static QStringList texts(const std::vector<Summary>& summaries, const QStringList& after)
    {
        QStringList result;
        for (const Summary& s : summaries)
            result << QStringLiteral("Exceção repetida ") + QString::number(s.count) +
                          (s.count == 1 ? QStringLiteral(" vez entre ") : QStringLiteral(" vezes entre ")) +
                          clockText(s.first) + QStringLiteral(" e ") + clockText(s.last) + QStringLiteral(": ") +
                          s.reason;
        return result + after;
    }

    // One attempt, under fileMutex: the lines go in one write.
    Outcome appendOnce(const QStringList& lines)
    {
        const Db::LocalTime now = localNow();
        if (folder.isEmpty())
            folder = Platform::hostExecutableFolder();
        const QString path = folder + QStringLiteral("ONDServer_") + dayText(localDate(now)) + QStringLiteral("_1.log");
        if (!QFile::exists(path))
            return Outcome::NoFile;
        const QString stamp = QStringLiteral("   ") + clockText(now) + QStringLiteral(": ");
        QString text;
        for (const QString& line : lines)
            text += stamp + line + QStringLiteral("\r\n");
        const QByteArray bytes = text.toLocal8Bit();
        QFile reader(path);
        if (!reader.open(QIODevice::ReadOnly))
            return Outcome::Held;
        const Platform::ExclusiveFileLock fileLock(reader.handle());
        if (!fileLock.acquired())
            return Outcome::Held;
        QFile appender(path);
        if (!appender.open(QIODevice::WriteOnly | QIODevice::Append))
            throw TraceFileError(appender.errorString());
        if (appender.write(bytes) != bytes.size() || !appender.flush())
            throw TraceFileError(appender.errorString());
        appender.close();
        return Outcome::Written;
    }

    // Once, waiting for nothing: fileMutex busy counts as the file held.
    Outcome appendNow(const QStringList& lines)
    {
        const std::unique_lock<std::timed_mutex> lock(fileMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return Outcome::Held;
        return appendOnce(lines);
    }

    // Up to kTraceAttempts times, kTraceWaitMs apart, while another program holds the file.
    Outcome appendWaiting(const QStringList& lines)
    {
        for (int attempt = 0; attempt < kTraceAttempts; ++attempt) {
            {
                // Another thread's attempt takes a moment; waiting for it is this attempt's wait.
                const std::unique_lock<std::timed_mutex> lock(fileMutex, std::chrono::milliseconds(kTraceWaitMs));
                if (!lock.owns_lock())
                    continue;
                const Outcome outcome = appendOnce(lines);
                if (outcome != Outcome::Held)
                    return outcome;
            }
            QThread::msleep(kTraceWaitMs);
        }
        return Outcome::Held;
    }
};

TraceState& traceState()
{
    static TraceState state;
    return state;
}

}  // namespace

namespace Trace {

bool callRunning() noexcept
{
    return t_call != 0;
}

void beginCall(const QSqlDatabase& db) noexcept
{
    t_call = (t_thread << 40) | (++t_calls & ((quint64(1) << 40) - 1));
    t_callFailed = false;
    t_connection = db.connectionName();
    t_database = db.databaseName();
}

void markCallFailed() noexcept
{
    t_callFailed = true;
}

void endCall(bool exceptionPassed) noexcept
{
    const bool failed = t_callFailed || exceptionPassed;
    t_call = 0;
    if (failed)
        return;
    TraceState& state = traceState();
    if (!state.pending.load(std::memory_order_relaxed))
        return;
    try {
        const QString origin = originOf(t_connection, t_database);
        std::vector<Summary> summaries;
        {
            const std::lock_guard<std::timed_mutex> lock(state.mutex);
            summaries = state.takePending(&origin);
        }
        if (summaries.empty())
            return;
        Outcome outcome = Outcome::Held;
        try {
            outcome = state.appendNow(TraceState::texts(summaries, {}));
        } catch (const std::exception&) {
            // The file did not take them (a full disk): they are tried again later.
        }
        if (outcome == Outcome::Held) {
            const std::lock_guard<std::timed_mutex> lock(state.mutex);
            state.giveBack(summaries);
        }
    } catch (...) {
        // Out of memory: the summary is lost; the call itself worked.
    }
}

}  // namespace Trace

QString traceFilePath(const QDate& day)
{
    return Platform::hostExecutableFolder() + QStringLiteral("ONDServer_") + dayText(day) + QStringLiteral("_1.log");
}

void GravaArquivoLog(const QString& Texto)
{
    if (Texto.isEmpty())
        return;
    traceState().appendWaiting({Texto});
}

void GravaFalha(const QSqlDatabase& Conexao, const QString& Comando, const QString& Motivo)
{
    TraceState& state = traceState();
    const QString origin = originOf(Conexao.connectionName(), Conexao.databaseName());
    t_callFailed = true;
    const Db::LocalTime now = localNow();
    const auto find = [&] {
        return std::find_if(state.repeats.begin(), state.repeats.end(), [&](const Repeat& r) {
            return r.command == Comando && r.reason == Motivo && r.origin == origin;
        });
    };
    std::vector<Summary> summaries;
    {
        const std::lock_guard<std::timed_mutex> lock(state.mutex);
        const auto it = find();
        if (it != state.repeats.end() && it->call != t_call && now.utcMsecs - it->writtenAt < it->window) {
            if (it->count++ == 0)
                it->first = now;
            it->last = now;
            state.pending = true;
            return;
        }
        summaries = state.takePending(nullptr);
    }

    Outcome outcome = Outcome::Held;
    try {
        outcome = state.appendWaiting(
            TraceState::texts(summaries, {QStringLiteral("Comando: ") + Comando, QStringLiteral("Exceção: ") + Motivo}));
    } catch (...) {
        const std::lock_guard<std::timed_mutex> lock(state.mutex);
        state.giveBack(summaries);
        throw;
    }

    const std::lock_guard<std::timed_mutex> lock(state.mutex);
    if (outcome == Outcome::Held)
        state.giveBack(summaries);  // with no file at all, the trace is off: they go
    if (outcome != Outcome::Written)
        return;  // not written: its next repeat writes its lines
    const auto it = find();
    if (it == state.repeats.end()) {
        state.repeats.push_front(Repeat{origin, Comando, Motivo, now.utcMsecs, kFirstWindowMs, t_call, 0, {}, {}});
        if (state.repeats.size() > kRepeatsRemembered) {
            // The least recent with nothing counted (another thread may have counted since).
            auto oldest = std::find_if(state.repeats.rbegin(), state.repeats.rend(),
                                       [](const Repeat& r) { return r.count == 0; });
            state.repeats.erase(oldest == state.repeats.rend() ? std::prev(state.repeats.end())
                                                                : std::next(oldest).base());
        }
    } else {
        if (it->call != t_call)
            it->window = std::min(it->window * 2, kLongestWindowMs);
        it->writtenAt = now.utcMsecs;
        it->call = t_call;
        state.repeats.splice(state.repeats.begin(), state.repeats, it);
    }
    state.updatePending();
}

}  // namespace Sentinela

#include "TraceFile.h"

#include "Platform.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>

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
std::atomic<bool> g_repeatsPending{false};

// --- The trace file's record of repeated failures ------------------------------------------

struct Repeat {
    QString origin;  // the connection (its name and database)
    QString command;
    QString reason;
    qint64 writtenAt = 0;  // msecs since the epoch
    qint64 window = 0;
    quint64 call = 0;       // the call that wrote its lines
    int count = 0;          // counted since then
    QDateTime first, last;
};

constexpr qint64 kFirstWindowMs = 60 * 1000;
constexpr qint64 kLongestWindowMs = 60 * 60 * 1000;
constexpr size_t kRepeatsRemembered = 32;

struct TraceState {
    std::recursive_mutex mutex;  // the lines of one library instance never interleave
    std::list<Repeat> repeats;   // most recent first
    ~TraceState()
    {
        try {
            writePending();
        } catch (...) {
            // Unloading: a summary that cannot be written is lost.
        }
    }
    void writePending()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) {
            if (it->count == 0)
                continue;
            const QString format = QStringLiteral("dd/MM/yyyy HH:mm:ss");
            const int count = it->count;
            it->count = 0;
            GravaArquivoLog(QStringLiteral("Exceção repetida %1 %2 entre %3 e %4: %5")
                                .arg(count)
                                .arg(count == 1 ? QStringLiteral("vez") : QStringLiteral("vezes"))
                                .arg(it->first.toString(format), it->last.toString(format), it->reason));
        }
        g_repeatsPending = false;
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

void beginCall(const QSqlDatabase&) noexcept
{
    t_call = (t_thread << 40) | (++t_calls & ((quint64(1) << 40) - 1));
    t_callFailed = false;
}

void markCallFailed() noexcept
{
    t_callFailed = true;
}

void endCall(bool exceptionPassed) noexcept
{
    const bool failed = t_callFailed || exceptionPassed;
    t_call = 0;
    if (!failed && g_repeatsPending.load(std::memory_order_relaxed)) {
        try {
            traceState().writePending();
        } catch (...) {
            // The summary is lost with the trace file; the call itself worked.
        }
    }
}

}  // namespace Trace

QString traceFilePath(const QDate& day)
{
    return Platform::hostExecutableFolder() + QStringLiteral("ONDServer_") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("_1.log");
}

void GravaArquivoLog(const QString& Texto)
{
    if (Texto.isEmpty())
        return;
    const std::lock_guard<std::recursive_mutex> lock(traceState().mutex);
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = traceFilePath(now.date());
    if (!QFile::exists(path))
        return;
    const QByteArray line =
        (QStringLiteral("   ") + now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(": ") + Texto +
         QStringLiteral("\r\n"))
            .toLocal8Bit();
    for (int attempt = 0; attempt < kTraceAttempts; ++attempt) {
        QFile reader(path);
        if (reader.open(QIODevice::ReadOnly)) {
            const Platform::ExclusiveFileLock fileLock(reader.handle());
            if (fileLock.acquired()) {
                QFile appender(path);
                if (!appender.open(QIODevice::WriteOnly | QIODevice::Append))
                    throw TraceFileError(appender.errorString());
                if (appender.write(line) != line.size() || !appender.flush())
                    throw TraceFileError(appender.errorString());
                appender.close();
                return;
            }
        }
        QThread::msleep(kTraceWaitMs);
    }
}

void GravaFalha(const QSqlDatabase& Conexao, const QString& Comando, const QString& Motivo)
{
    TraceState& state = traceState();
    const QString origin = Conexao.connectionName() + u'|' + Conexao.databaseName();
    const std::lock_guard<std::recursive_mutex> lock(state.mutex);
    t_callFailed = true;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    auto it = std::find_if(state.repeats.begin(), state.repeats.end(), [&](const Repeat& r) {
        return r.command == Comando && r.reason == Motivo && r.origin == origin;
    });
    if (it != state.repeats.end() && it->call != t_call && nowMs - it->writtenAt < it->window) {
        if (it->count++ == 0)
            it->first = now;
        it->last = now;
        g_repeatsPending = true;
        return;
    }
    state.writePending();
    GravaArquivoLog(QStringLiteral("Comando: ") + Comando);
    GravaArquivoLog(QStringLiteral("Exceção: ") + Motivo);
    if (it == state.repeats.end()) {
        state.repeats.push_front(Repeat{origin, Comando, Motivo, nowMs, kFirstWindowMs, t_call, 0, {}, {}});
        if (state.repeats.size() > kRepeatsRemembered)
            state.repeats.pop_back();
    } else {
        if (it->call != t_call)
            it->window = std::min(it->window * 2, kLongestWindowMs);
        it->writtenAt = nowMs;
        it->call = t_call;
        state.repeats.splice(state.repeats.begin(), state.repeats, it);
    }
}

}  // namespace Sentinela

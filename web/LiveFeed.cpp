/*
 * Follows the log on a thread of its own and turns what changed into server-sent events, handed
 * over on the context object's thread. Each tick either takes the log from its present state or
 * polls the follower for changes, updates the metrics and publishes what it found. A failure
 * doesn't end the loop: the next tick tries again, reopening the connection or starting the
 * follower anew, depending on what was lost. The mutex guards the metrics, the set of running runs
 * and the stop flag; database work is done outside it.
 */
#include "LiveFeed.h"

#include "ConsultaExecucao.h"
#include "DbAccess.h"
#include "LogFollower.h"
#include "LogJson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <memory>

namespace Sentinela::Web {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Web::LiveFeed)
};

}  // namespace

namespace {

// Milliseconds of the steady clock, which a change of the system's time does not move. run() turns
// the value back into a time point of the same clock, so the two must stay matched.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A server-sent event ends with an empty line and has its data on one line. Compact JSON has no
// line breaks, as those within strings are escaped, so a single data field is enough.
QByteArray event(const char* name, const QJsonObject& data)
{
    return QByteArray("event: ") + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

void say(const QString& line)
{
    std::fputs(Texto::tr("sentinela serve: %1\n").arg(line).toUtf8().constData(), stderr);
}

}  // namespace

// Intervals under 50 ms are raised to 50. The thread starts during construction and members are
// initialised in the order the class declares them, so whatever run() uses must be declared before
// m_thread.
LiveFeed::LiveFeed(OpenLogLink open, int intervalMs, QObject* context, Deliver deliver)
    : m_open(std::move(open)), m_intervalMs(std::max(50, intervalMs)), m_context(context),
      m_deliver(std::move(deliver)), m_thread([this] { run(); })
{
}

LiveFeed::~LiveFeed()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so that the change cannot fall between the thread's test of the flag
        // and its going to sleep, where the wake-up would be lost. The lock is released before
        // join, since the thread needs it to finish.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

FeedMetrics LiveFeed::metrics() const
{
    const std::lock_guard lock(m_mutex);
    FeedMetrics metrics = m_metrics;
    metrics.runsInProgress = qint64(m_running.size());
    // -1 means that no tick has succeeded yet. Failed ticks don't touch m_lastPollAt, so the age
    // grows while the log is out of reach.
    metrics.lastPollAgeMs = m_lastPollAt < 0 ? -1 : steadyMs() - m_lastPollAt;
    return metrics;
}

void LiveFeed::publish(const QByteArray& data)
{
    if (!m_context)
        return;
    // Queued, so deliver runs in the event loop of the context's thread and not on this one. The
    // lambda holds copies and doesn't refer to this object.
    QMetaObject::invokeMethod(
        m_context.data(), [deliver = m_deliver, data] { deliver(data); }, Qt::QueuedConnection);
}

void LiveFeed::run()
{
    std::unique_ptr<LogLink> link;
    std::unique_ptr<Follow::LogFollower> follower;
    bool failing = false;
    bool takeAnew = false;  // the log must be taken again from start() (a new SQLite file)

    // Counts every failure but announces only the first of a series: three failed ticks in a row
    // give three pollFailures and one status event. It takes the mutex, so it must not be called
    // with the lock held.
    const auto fail = [&](const QString& reason) {
        {
            const std::lock_guard lock(m_mutex);
            ++m_metrics.pollFailures;
            m_metrics.following = false;
            m_metrics.lastError = reason;
        }
        if (!failing) {
            say(Texto::tr("falha ao acompanhar o log (tentando de novo): %1").arg(reason));
            QJsonObject data;
            data.insert(QStringLiteral("ok"), false);
            data.insert(QStringLiteral("reason"), reason);
            publish(event("status", data));
        }
        failing = true;
    };

    // Takes the log as it is now: the follower's start, then the runs still running (read after
    // the start, so that a run is never missed between the two; the feed's own set is kept by
    // the runs' numbers, and one seen twice counts once).
    const auto begin = [&] {
        // The follower works on the link's database, so it goes before the link is reopened.
        follower.reset();
        if (!link)
            link = m_open();
        else
            link->reopen();
        Follow::FollowOptions options;
        options.occurrences = true;
        // Kept in a local until all the reading has succeeded. If something throws, follower stays
        // null and the next tick comes here again.
        auto fresh = std::make_unique<Follow::LogFollower>(link->database(), options);
        fresh->start();
        const QList<qint64> running = Consulta::ExecucoesEmAndamento(link->database(), 2147483647, 1000000);
        follower = std::move(fresh);
        const std::lock_guard lock(m_mutex);
        m_running = std::set<qint64>(running.cbegin(), running.cend());
    };

    qint64 next = steadyMs();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(next)),
                                  [this] { return m_stopping; }))
                break;
        }
        // A late tick moves the schedule forward instead of leaving a row of overdue polls. With
        // 1000 ms, a tick due at 6000 that starts at 8500 sets the next for 8500, not 7000.
        next = std::max(next + m_intervalMs, steadyMs());
        QElapsedTimer cost;
        cost.start();
        try {
            Follow::FollowUpdate update;
            if (!follower || takeAnew) {
                const bool anew = takeAnew;
                if (follower)
                    follower->setDatabase(QSqlDatabase());
                begin();
                // Cleared only after begin() succeeds: if it throws, the flag stays and the reset
                // event is still sent when a later tick gets through.
                takeAnew = false;
                if (anew) {
                    QJsonObject data;
                    data.insert(QStringLiteral("reason"), QStringLiteral("o log foi aberto de novo"));
                    publish(event("reset", data));
                }
            } else {
                if (failing) {
                    // The follower gives up its handle before the link reopens and then gets the
                    // new one. The follower itself is kept, so it goes on from its own state
                    // instead of starting over.
                    follower->setDatabase(QSqlDatabase());
                    link->reopen();
                    follower->setDatabase(link->database());
                }
                update = follower->poll();
            }
            const double seconds = double(cost.nsecsElapsed()) / 1e9;
            {
                const std::lock_guard lock(m_mutex);
                ++m_metrics.polls;
                m_metrics.following = true;
                m_metrics.lastPollSeconds = seconds;
                m_metrics.lastError.clear();
                m_lastPollAt = steadyMs();
                // A run that started and ended between two polls is not added. The ended ones are
                // erased further down, after this.
                for (const Follow::RunInfo& run : std::as_const(update.started))
                    if (!run.ended())
                        m_running.insert(run.run);
                for (const Follow::Occurrence& o : std::as_const(update.occurrences))
                    ++m_metrics.occurrences[o.kind];
                for (const Follow::RunInfo& run : std::as_const(update.ended)) {
                    m_running.erase(run.run);
                    ++m_metrics.finished[{run.module, run.status}];
                    if (run.start.isValid() && run.end.isValid()) {
                        // A clock set back during a run would give a negative duration; it counts
                        // as zero.
                        const double duration = std::max<double>(0, double(run.start.secsTo(run.end)));
                        ++m_metrics.durationCount;
                        m_metrics.durationSum += duration;
                        // The buckets are cumulative: a run of 3 seconds adds one to each bucket
                        // whose bound is 3 or more. One longer than the last bound appears only in
                        // the count and the sum.
                        for (std::size_t i = 0; i < kDurationBuckets.size(); ++i)
                            if (duration <= kDurationBuckets[i])
                                ++m_metrics.durationBuckets[i];
                    }
                }
            }
            if (failing) {
                say(Texto::tr("log acessível de novo"));
                QJsonObject data;
                data.insert(QStringLiteral("ok"), true);
                publish(event("status", data));
                failing = false;
            }
            if (update.isEmpty())
                continue;
            QJsonArray started, occurrences, ended;
            for (const Follow::RunInfo& run : std::as_const(update.started))
                started.append(runJson(run));
            for (const Follow::Occurrence& o : std::as_const(update.occurrences))
                occurrences.append(occurrenceJson(o, follower->runInfo(o.run)));
            for (const Follow::RunInfo& run : std::as_const(update.ended))
                ended.append(runJson(run));
            QJsonObject data;
            data.insert(QStringLiteral("at"), wallClock(QDateTime::currentDateTime()));
            data.insert(QStringLiteral("started"), started);
            data.insert(QStringLiteral("occurrences"), occurrences);
            data.insert(QStringLiteral("ended"), ended);
            publish(event("update", data));
        } catch (const Follow::LogFileLost& lost) {
            // Let go of the old file; the log at the path is taken anew on the next tick.
            if (follower)
                follower->setDatabase(QSqlDatabase());
            takeAnew = true;
            fail(lost.message());
        } catch (const Db::DbError& error) {
            // No follower means that begin() failed, so the link is dropped and m_open is called
            // again. With a follower the link must stay, because the next tick reopens it.
            if (!follower)
                link.reset();  // opened again from the start
            fail(error.message().simplified());
        } catch (const std::exception& error) {
            fail(errorMessage(error));
        }
    }
    // Released here, on the thread that opened the connection, as Qt requires of its use, and the
    // follower first because it works on the link's database.
    follower.reset();
    link.reset();
}

}  // namespace Sentinela::Web

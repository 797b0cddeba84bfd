#pragma once
// What is new in the log, for every page that follows it: one follower (reading/LogFollower)
// on a thread of its own, with a link of its own, polling the log every interval whatever the
// number of pages, and handing each poll's news, already written as one Server-Sent Event, to
// the server's thread, which sends the same bytes to every page. A poll that finds nothing new
// sends nothing.
//
// Events (the data is JSON):
//   update   {"at", "started": [run], "occurrences": [occurrence with its run's module,
//            configuration and description], "ended": [run]}
//   status   {"ok": false, "reason"} once when the log fails, {"ok": true} when it answers again
//   reset    {"reason"}: the log was taken anew (an SQLite file replaced at its path); what a
//            page holds may be stale, and it reads the monitor again
//
// The feed also counts what it sees for the metrics: runs in progress (those running when it
// started, as the log says, then as they start and end), runs finished by module and status,
// occurrences by kind, the durations of the finished runs, and its polls (their number, the
// failures, the last one's cost and when it ended).
//
// Thread: made and destroyed on the server's thread; metrics() from any thread. The events are
// delivered on the context's thread (never after the context is gone). The destructor stops
// the thread after the poll under way.

#include "LogLink.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace Sentinela::Web {

// The upper bounds, in seconds, of the buckets of the run durations' histogram.
inline constexpr std::array<double, 11> kDurationBuckets{1, 5, 15, 30, 60, 120, 300, 900, 1800, 3600, 7200};

struct FeedMetrics {
    bool following = false;   // the follower took the log and its last poll read it
    qint64 runsInProgress = 0;
    QMap<QPair<QString, QString>, qint64> finished;  // (module, status code) -> runs
    QMap<QString, qint64> occurrences;               // kind code -> occurrences
    std::array<qint64, kDurationBuckets.size()> durationBuckets{};  // runs up to each bound
    qint64 durationCount = 0;
    double durationSum = 0;
    qint64 polls = 0;
    qint64 pollFailures = 0;
    double lastPollSeconds = 0;   // what the last poll took
    qint64 lastPollAgeMs = -1;    // since the last poll that read the log; -1: none yet
    QString lastError;
};

class LiveFeed {
public:
    using Deliver = std::function<void(const QByteArray& event)>;

    LiveFeed(OpenLogLink open, int intervalMs, QObject* context, Deliver deliver);
    ~LiveFeed();
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    FeedMetrics metrics() const;
    int intervalMs() const noexcept { return m_intervalMs; }

private:
    void run();
    void publish(const QByteArray& event);

    OpenLogLink m_open;
    const int m_intervalMs;
    QPointer<QObject> m_context;
    Deliver m_deliver;

    mutable std::mutex m_mutex;  // guards what follows, and the metrics
    std::condition_variable m_wake;
    bool m_stopping = false;
    FeedMetrics m_metrics;
    std::set<qint64> m_running;
    qint64 m_lastPollAt = -1;  // steady clock, ms

    std::thread m_thread;  // last: starts once the rest is in place
};

}  // namespace Sentinela::Web

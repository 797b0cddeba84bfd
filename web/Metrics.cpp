#include "Metrics.h"

#include <cmath>

namespace Sentinela::Web {

namespace {

QByteArray number(double value)
{
    if (std::isnan(value))
        return "NaN";
    return QByteArray::number(value, 'g', 15);
}

void header(QByteArray& out, const char* name, const char* type, const char* help)
{
    out += QByteArray("# HELP ") + name + ' ' + help + '\n';
    out += QByteArray("# TYPE ") + name + ' ' + type + '\n';
}

}  // namespace

QByteArray labelValue(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

QByteArray metricsText(const FeedMetrics& feed, const ServerGauges& server)
{
    QByteArray out;
    header(out, "sentinela_log_up", "gauge", "1 while the follower reads the log, 0 while it fails.");
    out += "sentinela_log_up " + number(feed.following ? 1 : 0) + '\n';

    header(out, "sentinela_runs_in_progress", "gauge", "Runs of the log still running (no end time).");
    out += "sentinela_runs_in_progress " + number(double(feed.runsInProgress)) + '\n';

    header(out, "sentinela_runs_finished_total", "counter", "Runs seen finishing since the server started, by module and status code.");
    for (auto it = feed.finished.cbegin(); it != feed.finished.cend(); ++it)
        out += "sentinela_runs_finished_total{module=\"" + labelValue(it.key().first) + "\",status=\"" +
               labelValue(it.key().second) + "\"} " + number(double(it.value())) + '\n';

    header(out, "sentinela_occurrences_total", "counter", "Occurrences seen written since the server started, by kind code.");
    for (auto it = feed.occurrences.cbegin(); it != feed.occurrences.cend(); ++it)
        out += "sentinela_occurrences_total{kind=\"" + labelValue(it.key()) + "\"} " + number(double(it.value())) + '\n';

    header(out, "sentinela_run_duration_seconds", "histogram", "Durations of the runs seen finishing.");
    for (std::size_t i = 0; i < kDurationBuckets.size(); ++i)
        out += "sentinela_run_duration_seconds_bucket{le=\"" + number(kDurationBuckets[i]) + "\"} " +
               number(double(feed.durationBuckets[i])) + '\n';
    out += "sentinela_run_duration_seconds_bucket{le=\"+Inf\"} " + number(double(feed.durationCount)) + '\n';
    out += "sentinela_run_duration_seconds_sum " + number(feed.durationSum) + '\n';
    out += "sentinela_run_duration_seconds_count " + number(double(feed.durationCount)) + '\n';

    header(out, "sentinela_poll_age_seconds", "gauge", "Seconds since the last poll that read the log (NaN before the first).");
    out += "sentinela_poll_age_seconds " +
           number(feed.lastPollAgeMs < 0 ? std::nan("") : double(feed.lastPollAgeMs) / 1000.0) + '\n';
    header(out, "sentinela_poll_duration_seconds", "gauge", "What the last poll of the log took.");
    out += "sentinela_poll_duration_seconds " + number(feed.lastPollSeconds) + '\n';
    header(out, "sentinela_polls_total", "counter", "Polls of the log that read it.");
    out += "sentinela_polls_total " + number(double(feed.polls)) + '\n';
    header(out, "sentinela_poll_failures_total", "counter", "Polls of the log that failed.");
    out += "sentinela_poll_failures_total " + number(double(feed.pollFailures)) + '\n';
    header(out, "sentinela_poll_interval_seconds", "gauge", "The interval between polls.");
    out += "sentinela_poll_interval_seconds " + number(server.intervalMs / 1000.0) + '\n';

    header(out, "sentinela_viewers", "gauge", "Pages following the live stream.");
    out += "sentinela_viewers " + number(server.viewers) + '\n';
    header(out, "sentinela_reads_busy", "gauge", "Reads of the log waiting or under way.");
    out += "sentinela_reads_busy " + number(server.readsBusy) + '\n';
    return out;
}

}  // namespace Sentinela::Web

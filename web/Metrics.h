#pragma once
// The web server's /metrics page in the Prometheus text format (version 0.0.4): what the live
// feed counted (LiveFeed.h) and the server's own gauges. The counters count what this process
// saw since it started, as every exporter's do; several processes on one log each count the
// same runs, and their rates agree.
//
// A plain function of its arguments; any thread.

#include "LiveFeed.h"

#include <QByteArray>

namespace Sentinela::Web {

struct ServerGauges {
    int viewers = 0;      // pages following the live stream
    int readsBusy = 0;    // reads waiting or under way
    int intervalMs = 0;   // the feed's polling interval
};

QByteArray metricsText(const FeedMetrics& feed, const ServerGauges& server);

// A label value as the format writes it: backslash, double quote and line feed escaped.
QByteArray labelValue(const QString& text);

}  // namespace Sentinela::Web

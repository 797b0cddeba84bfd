/*
 * Renders a feed snapshot and the server's gauges as one Prometheus text page. metricsText()
 * appends the families in a fixed order, with header() writing each family's HELP and TYPE lines
 * before its samples, number() formatting the values and labelValue() escaping label text that
 * comes from the log. Nothing is kept between calls, so the page depends only on the two arguments
 * and the translation in use.
 */
#include "Metrics.h"

#include <QCoreApplication>
#include <cmath>

namespace Sentinela::Web {

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Web::Metrics)
};

}  // namespace

namespace {

QByteArray number(double value)
{
    // Spelled out here so that the page carries the format's own spelling of a missing value.
    if (std::isnan(value))
        return "NaN";
    // Fifteen significant digits keep whole counts below 10^15 exact and without an exponent,
    // while 0.1 still prints as 0.1.
    return QByteArray::number(value, 'g', 15);
}

void header(QByteArray& out, const char* name, const char* type, const QString& help)
{
    out += QByteArray("# HELP ") + name + ' ' + help.toUtf8() + '\n';
    out += QByteArray("# TYPE ") + name + ' ' + type + '\n';
}

}  // namespace

QByteArray labelValue(const QString& text)
{
    QByteArray out;
    // Works on UTF-8 bytes: those of a multi-byte character are all 0x80 or above, so none can be
    // mistaken for one of the three escaped characters. For example, a"b becomes a\"b.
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
    header(out, "sentinela_log_up", "gauge", Texto::tr("1 enquanto o acompanhamento lê o log, 0 enquanto falha."));
    out += "sentinela_log_up " + number(feed.following ? 1 : 0) + '\n';

    header(out, "sentinela_runs_in_progress", "gauge", Texto::tr("Execuções do log ainda em andamento (sem hora de fim)."));
    out += "sentinela_runs_in_progress " + number(double(feed.runsInProgress)) + '\n';

    header(out, "sentinela_runs_finished_total", "counter", Texto::tr("Execuções vistas terminar desde que o servidor começou, por módulo e código de status."));
    // One sample for each pair of module and status; with no pairs yet the family has its two
    // header lines and no samples.
    for (auto it = feed.finished.cbegin(); it != feed.finished.cend(); ++it)
        out += QByteArrayLiteral("sentinela_runs_finished_total{module=\"") + labelValue(it.key().first) + "\",status=\"" +
               labelValue(it.key().second) + "\"} " + number(double(it.value())) + '\n';

    header(out, "sentinela_occurrences_total", "counter", Texto::tr("Ocorrências vistas gravadas desde que o servidor começou, por código de tipo."));
    for (auto it = feed.occurrences.cbegin(); it != feed.occurrences.cend(); ++it)
        out += QByteArrayLiteral("sentinela_occurrences_total{kind=\"") + labelValue(it.key()) + "\"} " + number(double(it.value())) + '\n';

    header(out, "sentinela_run_duration_seconds", "histogram", Texto::tr("Durações das execuções vistas terminar."));
    // The counts are written as stored, without summing here. Buckets in this format are
    // cumulative, so the feed must hand over, for each bound, the number of runs at or below it.
    for (std::size_t i = 0; i < kDurationBuckets.size(); ++i)
        out += QByteArrayLiteral("sentinela_run_duration_seconds_bucket{le=\"") + number(kDurationBuckets[i]) + "\"} " +
               number(double(feed.durationBuckets[i])) + '\n';
    // The +Inf bucket takes in every duration, so it repeats the value of the _count sample below.
    out += QByteArrayLiteral("sentinela_run_duration_seconds_bucket{le=\"+Inf\"} ") + number(double(feed.durationCount)) + '\n';
    out += "sentinela_run_duration_seconds_sum " + number(feed.durationSum) + '\n';
    out += "sentinela_run_duration_seconds_count " + number(double(feed.durationCount)) + '\n';

    header(out, "sentinela_poll_age_seconds", "gauge", Texto::tr("Segundos desde a última leitura que leu o log (NaN antes da primeira)."));
    // A negative age means no successful poll yet and prints NaN; 2500 ms prints 2.5.
    out += "sentinela_poll_age_seconds " +
           number(feed.lastPollAgeMs < 0 ? std::nan("") : double(feed.lastPollAgeMs) / 1000.0) + '\n';
    header(out, "sentinela_poll_duration_seconds", "gauge", Texto::tr("Quanto levou a última leitura do log."));
    out += "sentinela_poll_duration_seconds " + number(feed.lastPollSeconds) + '\n';
    header(out, "sentinela_polls_total", "counter", Texto::tr("Leituras do log que o leram."));
    out += "sentinela_polls_total " + number(double(feed.polls)) + '\n';
    header(out, "sentinela_poll_failures_total", "counter", Texto::tr("Leituras do log que falharam."));
    out += "sentinela_poll_failures_total " + number(double(feed.pollFailures)) + '\n';
    header(out, "sentinela_poll_interval_seconds", "gauge", Texto::tr("O intervalo entre as leituras."));
    // Dividing by 1000.0 keeps the fraction: 1500 ms gives 1.5, where integer division would give
    // 1.
    out += "sentinela_poll_interval_seconds " + number(server.intervalMs / 1000.0) + '\n';

    header(out, "sentinela_viewers", "gauge", Texto::tr("Páginas acompanhando o fluxo ao vivo."));
    out += "sentinela_viewers " + number(server.viewers) + '\n';
    header(out, "sentinela_reads_busy", "gauge", Texto::tr("Leituras do log esperando ou em andamento."));
    out += "sentinela_reads_busy " + number(server.readsBusy) + '\n';
    return out;
}

}  // namespace Sentinela::Web

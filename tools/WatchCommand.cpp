// sentinela watch LOG - tells someone, rather than be watched: follows a log as `tail --summary`
// does and, for every run that ends in error and every run still open after N times the usual
// duration of its configuration, runs a command of the user's or posts JSON to a URL.
//
// Everything runs on the main thread's event loop: a poll of the log on a timer, each delivery
// (a process, an HTTP request) started and then answered by the loop, its retries on timers of
// their own. A delivery that waits, fails or is retried never holds the next poll back.

#include "Commands.h"
#include "QuitOnSignals.h"
#include "LogChecks.h"
#include "LogLocation.h"
#include "Terminal.h"

#include "DbAccess.h"
#include "LogFollower.h"
#include "TailLines.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The texts of this unit, through the translations (Portuguese is the source language).
struct Texto {
    Q_DECLARE_TR_FUNCTIONS(Sentinela::Cli)
};

}  // namespace

namespace Sentinela::Cli {

namespace {

// How many finished runs of a configuration make its usual duration (their median), and the
// fewest that do.
constexpr int kRunsForMedian = 20;
// With fewer usable runs than this medianSeconds() answers -1, and a run of that configuration is
// not called overdue.
constexpr int kFewestForMedian = 3;
// The first retry of a delivery waits this long, each next one twice as long.
constexpr int kFirstRetryMs = 500;
// Holds for one attempt, not for the whole delivery: an HTTP transfer that stalls this long is
// aborted, and a command still running after it is killed. Either one then counts as a failed
// attempt and may be retried.
constexpr int kDeliveryTimeoutMs = 10000;

QString isoText(const QDateTime& moment)
{
    return moment.isValid() ? moment.toString(Qt::ISODate) : QString();
}

// One notice: what is sent, to the command's standard input or as the request's body.
QJsonObject notice(const QString& event, const Follow::RunInfo& run, const QString& log, qint64 seconds,
                   qint64 medianSeconds)
{
    // The keys are what the user's command or server reads, and attempt() itself takes evento and
    // processo back out of this object, so renaming one changes more than the output.
    QJsonObject body{
        {QStringLiteral("evento"), event},
        {QStringLiteral("log"), log},
        {QStringLiteral("processo"), run.run},
        {QStringLiteral("modulo"), run.module},
        {QStringLiteral("configuracao"), run.configuration},
        {QStringLiteral("descricao"), run.description},
        {QStringLiteral("inicio"), isoText(run.start)},
        {QStringLiteral("status"), run.status.trimmed()},
        {QStringLiteral("duracao_segundos"), seconds},
    };
    // A run still open keeps the key fim with a JSON null, so a reader finds the key in both kinds
    // of notice.
    body.insert(QStringLiteral("fim"), run.end.isValid() ? QJsonValue(isoText(run.end)) : QJsonValue());
    // A negative median means that there is none to tell: error notices pass -1 and go out without
    // this key.
    if (medianSeconds >= 0)
        body.insert(QStringLiteral("mediana_segundos"), medianSeconds);
    return body;
}

// Where the notices go: a command of the user's or a URL; or nowhere but the standard output.
struct Delivery {
    // watch() fills either the command or the url. The other stays empty, and send() and attempt()
    // choose the way by whether the url is valid.
    QString command;
    QUrl url;
    bool dryRun = false;
    int attempts = 3;
};

// Turns what the follower reports into notices. Each update goes through take(), which keeps the
// table of open runs, sends the error notices and then looks for overdue runs; send() and
// attempt() carry a notice out. The sets of runs already told last as long as the object, so a run
// gets at most one notice of each kind, whatever is read again.
class Watch {
public:
    // Keeps a reference to the connection, which must outlive this object, and copies of the
    // options and the delivery.
    Watch(LogConnection& connection, const Follow::FollowOptions& options, const Delivery& delivery, double overdueTimes)
        : m_connection(connection), m_follower(connection.db(), options), m_options(options), m_delivery(delivery),
          m_overdueTimes(overdueTimes)
    {
    }

    void start()
    {
        // The follower takes its starting point before the open runs are read. A run that begins
        // between the two is then found by the query and may be reported again by a later poll,
        // which only overwrites its entry in m_open. A database error here is not caught, unlike
        // in tick(), and leaves through watch().
        const Follow::FollowUpdate update = m_follower.start();
        readOpenRuns();
        take(update);
    }

    // One poll; a failing log is said once and opened again on the next tick, as tail does.
    void tick()
    {
        try {
            if (m_failing) {
                // The follower gives up its handle on the old connection before that is reopened,
                // and gets the new one afterwards. Its other state is left in place, as the same
                // object goes on polling.
                m_follower.setDatabase(QSqlDatabase());
                m_connection.reopen();
                m_follower.setDatabase(m_connection.db());
            }
            take(m_follower.poll());
            // Cleared only after a whole poll and its checks went through. A reopening that throws
            // a DbError leaves the flag set, and the next tick tries again without repeating the
            // message.
            if (m_failing) {
                err(Texto::tr("sentinela watch: log acessível de novo\n"));
                m_failing = false;
            }
        } catch (const Db::DbError& error) {
            if (!m_failing)
                err(Texto::tr("sentinela watch: falha ao ler o log (tentando de novo): %1\n")
                        .arg(withKnownReasons(error.message())));
            m_failing = true;
        }
    }

private:
    // The runs open now, however old: each may become overdue (the follower follows them too,
    // and tells when they end).
    void readOpenRuns()
    {
        QSqlQuery query(m_connection.db());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("select PROCESSO, MODULO, CONFIGURACAO, DESCRICAO, INICIO, STATUS "
                                       "from ITC_LOG_PROCESSO where FIM is null")))
            throw Db::DbError(query.lastError().text());
        while (query.next()) {
            Follow::RunInfo run;
            run.run = query.value(0).toLongLong();
            run.module = query.value(1).toString();
            run.configuration = query.value(2).toString();
            run.description = query.value(3).toString();
            run.start = query.value(4).toDateTime();
            run.status = query.value(5).toString();
            // Keyed by run number, so a run that the follower also reports replaces this entry
            // instead of doubling it.
            if (passes(run))
                m_open.insert_or_assign(run.run, run);
        }
    }

    // An empty list lets everything through, and with both lists given a run must match both. A
    // process is matched by the run's description, not by its number. Only the runs of
    // readOpenRuns() are tested here; those of the follower come from the same options given to
    // it.
    bool passes(const Follow::RunInfo& run) const
    {
        return (m_options.modules.isEmpty() || m_options.modules.contains(run.module)) &&
               (m_options.processes.isEmpty() || m_options.processes.contains(run.description));
    }

    void take(const Follow::FollowUpdate& update)
    {
        // A run can begin and end between two polls, so one reported as started may already be
        // over. It then goes straight to ended() and is not kept as open.
        for (const Follow::RunInfo& run : update.started) {
            if (run.ended())
                ended(run);
            else
                m_open.insert_or_assign(run.run, run);
        }
        for (const Follow::RunInfo& run : update.ended)
            ended(run);
        // Comes last, so that runs which ended in this update have left m_open and are not called
        // overdue. It is also done when the update is empty, because a run becomes overdue by time
        // passing, with no change in the log.
        checkOverdue();
    }

    void ended(const Follow::RunInfo& run)
    {
        // Erasing a run that is not in the table does nothing, so ended() may get runs never seen
        // open.
        m_open.erase(run.run);
        m_medians.remove(configurationKey(run));  // one more finished run of its configuration
        // The status is trimmed because the column may come padded with blanks. The set keeps a
        // run reported twice from being told twice.
        if (run.status.trimmed() == QLatin1String("E") && !m_toldError.contains(run.run)) {
            m_toldError.insert(run.run);
            send(notice(QStringLiteral("erro"), run, m_connection.location().describe(), run.start.secsTo(run.end), -1));
        }
    }

    void checkOverdue()
    {
        if (m_overdueTimes <= 0)
            return;
        const QDateTime now = QDateTime::currentDateTime();
        // Sending only starts a delivery and does not touch m_open, so the loop may send while it
        // walks the table. A change that ends or adds runs from here would disturb the walk.
        for (const auto& [number, run] : m_open) {
            if (m_toldOverdue.contains(number) || !run.start.isValid())
                continue;
            const qint64 median = medianSeconds(run);
            if (median < 0)
                continue;
            const qint64 open = run.start.secsTo(now);
            // With a median of 30 s and N = 2, a run open for 60 s is not yet overdue and one open
            // for 61 s is. A median of 0 counts as 1 s, or runs of a very quick configuration
            // would be overdue almost as soon as they began.
            if (double(open) > m_overdueTimes * double(std::max<qint64>(median, 1))) {
                // Noted before sending: the notice counts as told even if its delivery fails in
                // the end, since the retries belong to attempt() and not to the next poll.
                m_toldOverdue.insert(number);
                send(notice(QStringLiteral("atrasada"), run, m_connection.location().describe(), open, median));
            }
        }
    }

    static QString configurationKey(const Follow::RunInfo& run)
    {
        // The null character keeps the two parts apart: without it, module AB with configuration C
        // and module A with configuration BC would share one median.
        return run.module + QChar(0) + run.configuration;
    }

    // The median duration of the configuration's last finished runs (-1: too few to tell); read
    // once, and again after one of them ends.
    qint64 medianSeconds(const Follow::RunInfo& run)
    {
        const QString key = configurationKey(run);
        // A stored -1 is an answer too, so a configuration with too little history is not queried
        // on every poll. ended() drops the entry when a run of it finishes.
        if (const auto known = m_medians.constFind(key); known != m_medians.cend())
            return *known;
        QSqlQuery query(m_connection.db());
        query.setForwardOnly(true);
        // Newest runs first, so the loop below can stop as soon as it has enough. The limit is
        // kept there and not in the SQL, and rows whose dates cannot be read do not count towards
        // it.
        query.prepare(QStringLiteral("select INICIO, FIM from ITC_LOG_PROCESSO where MODULO = :modulo and "
                                     "CONFIGURACAO = :configuracao and FIM is not null order by PROCESSO desc"));
        query.bindValue(QStringLiteral(":modulo"), run.module);
        query.bindValue(QStringLiteral(":configuracao"), run.configuration);
        if (!query.exec())
            throw Db::DbError(query.lastError().text());
        QList<qint64> durations;
        while (durations.size() < kRunsForMedian && query.next()) {
            const QDateTime start = query.value(0).toDateTime();
            const QDateTime end = query.value(1).toDateTime();
            // An end before its start, as after a clock set back, counts as 0 rather than as a
            // negative duration.
            if (start.isValid() && end.isValid())
                durations << std::max<qint64>(0, start.secsTo(end));
        }
        // The loop may stop with rows left, so the query is released before anything else uses the
        // connection.
        query.finish();
        qint64 median = -1;
        if (durations.size() >= kFewestForMedian) {
            std::sort(durations.begin(), durations.end());
            const qsizetype middle = durations.size() / 2;
            // With an odd count the middle one: 10, 20, 40 give 20. With an even count the mean of
            // the two in the middle, in whole seconds: 10, 20, 40, 60 give (20 + 40) / 2 = 30.
            median = durations.size() % 2 ? durations.at(middle) : (durations.at(middle - 1) + durations.at(middle)) / 2;
        }
        m_medians.insert(key, median);
        return median;
    }

    // Returns before the delivery is answered: a dry run prints the target and the JSON, anything
    // else starts the first attempt. The JSON is made once, so every retry carries the same bytes,
    // with the duration as it was when the notice arose.
    void send(const QJsonObject& body)
    {
        const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        if (m_delivery.dryRun) {
            const QString target = m_delivery.url.isValid() ? m_delivery.url.toString() : m_delivery.command;
            out(Texto::tr("enviaria para %1: %2\n").arg(target, QString::fromUtf8(json)));
            return;
        }
        attempt(body, json, 1);
    }

    // One attempt; a failed one is tried again later, the last failure is said.
    void attempt(const QJsonObject& body, const QByteArray& json, int number)
    {
        // Holds copies of the notice and its number, because it runs from the event loop long
        // after attempt() has returned. Both ways of delivery end here when they fail.
        const auto failed = [this, body, json, number](const QString& reason) {
            if (number >= m_delivery.attempts) {
                err(Texto::tr("sentinela watch: o aviso '%1' do processo %2 não foi entregue depois de %3 tentativas: %4\n")
                        .arg(body.value(QStringLiteral("evento")).toString())
                        .arg(body.value(QStringLiteral("processo")).toInteger())
                        .arg(number)
                        .arg(reason));
                return;
            }
            // With 3 attempts the waits are 500 ms and 1000 ms, and the third failure is reported
            // instead. With 20, the longest wait is 500 << 18 = 131072000 ms, still within an int.
            // The timer is tied to m_context, so a retry does not fire once the watch is gone.
            QTimer::singleShot(kFirstRetryMs << (number - 1), &m_context,
                               [this, body, json, number] { attempt(body, json, number + 1); });
        };
        if (m_delivery.url.isValid()) {
            QNetworkRequest request(m_delivery.url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            request.setTransferTimeout(kDeliveryTimeoutMs);
            QNetworkReply* reply = m_network.post(request, json);
            QObject::connect(reply, &QNetworkReply::finished, &m_context, [reply, failed] {
                reply->deleteLater();
                // Is 0 when no HTTP answer came (no connection, a timeout); the reason is then the
                // network's error text and not a status.
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
                    return;
                failed(status > 0 ? Texto::tr("o receptor respondeu %1").arg(status)
                                  : withKnownReasons(reply->errorString()));
            });
            return;
        }
        auto* process = new QProcess(&m_context);
        process->setProgram(QStringLiteral("/bin/sh"));
        process->setArguments({QStringLiteral("-c"), m_delivery.command});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SENTINELA_EVENTO"), body.value(QStringLiteral("evento")).toString());
        env.insert(QStringLiteral("SENTINELA_PROCESSO"), QString::number(body.value(QStringLiteral("processo")).toInteger()));
        process->setProcessEnvironment(env);
        // What the command writes to its error output appears on this program's own. Its standard
        // output is discarded, so it does not mix with the output here.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        // A command killed by the timer below arrives here as a crash exit, not a normal one, and
        // is retried like any other failure.
        QObject::connect(process, &QProcess::finished, &m_context, [process, failed](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status == QProcess::NormalExit && code == 0)
                return;
            failed(status == QProcess::NormalExit ? Texto::tr("o comando terminou com a saída %1").arg(code)
                                                  : Texto::tr("o comando foi interrompido"));
        });
        // Only a failed start is handled here, because finished() does not follow it. The other
        // errors, a crash among them, are left to finished(); acting on them too would count one
        // attempt twice and start two retries.
        QObject::connect(process, &QProcess::errorOccurred, &m_context, [process, failed](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            failed(Texto::tr("o comando não pôde ser executado"));
        });
        process->start();
        // QProcess keeps the data until the child can take it, so nothing waits here. Closing the
        // channel afterwards gives the command its end of input, without which one that reads to
        // the end would hang until killed.
        process->write(json + '\n');
        process->closeWriteChannel();
        // The process is the timer's context: once it is deleted, the timer no longer fires on it.
        QTimer::singleShot(kDeliveryTimeoutMs, process, [process] { process->kill(); });
    }

    LogConnection& m_connection;
    Follow::LogFollower m_follower;
    Follow::FollowOptions m_options;
    Delivery m_delivery;
    double m_overdueTimes;
    QObject m_context;  // owns the deliveries in progress; they end with it
    QNetworkAccessManager m_network;
    // Runs not yet seen to end, by number. checkOverdue() goes through them at every poll.
    std::map<qint64, Follow::RunInfo> m_open;
    // Median by configurationKey(), in seconds, with -1 for too few runs.
    QHash<QString, qint64> m_medians;
    QSet<qint64> m_toldError;
    QSet<qint64> m_toldOverdue;
    bool m_failing = false;
};

int watch(const ParsedArguments& args)
{
    Follow::FollowOptions options;
    options.modules = args.values(QStringLiteral("module"));
    options.processes = args.values(QStringLiteral("process"));
    options.sinceMinutes = positiveInteger(args, QStringLiteral("since"), 0, 60 * 24 * 366);
    // The notices are made from the runs alone, so the follower is not asked for their
    // occurrences.
    options.occurrences = false;
    const int intervalMs = positiveInteger(args, QStringLiteral("interval"), 1000, 3600 * 1000);
    Delivery delivery;
    delivery.dryRun = args.has(QStringLiteral("dry-run"));
    delivery.attempts = positiveInteger(args, QStringLiteral("attempts"), 3, 20);
    const bool byCommand = args.has(QStringLiteral("exec"));
    const bool byUrl = args.has(QStringLiteral("post"));
    // Equal means both or neither: exactly one destination is required, even for a dry run.
    if (byCommand == byUrl)
        throw UsageError(Texto::tr("diga para onde vão os avisos com --exec COMANDO ou --post URL (uma das duas)"));
    if (byCommand) {
        delivery.command = args.value(QStringLiteral("exec"));
        if (delivery.command.trimmed().isEmpty())
            throw UsageError(Texto::tr("o COMANDO de --exec está vazio"));
    } else {
        delivery.url = QUrl(args.value(QStringLiteral("post")), QUrl::StrictMode);
        const QString scheme = delivery.url.scheme().toLower();
        // A URL can be valid and still have no host or another scheme, such as file:, so each is
        // tested apart.
        if (!delivery.url.isValid() || delivery.url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            throw UsageError(Texto::tr("a opção --post espera uma URL http:// ou https://, não '%1'")
                                 .arg(args.value(QStringLiteral("post"))));
    }
    // Stays 0 without --overdue, which turns checkOverdue() off.
    double overdueTimes = 0;
    if (args.has(QStringLiteral("overdue"))) {
        bool ok = false;
        // Read in the C locale, so the decimal mark is a point (1.5) whatever the language of the
        // texts.
        overdueTimes = QLocale::c().toDouble(args.value(QStringLiteral("overdue")), &ok);
        if (!ok || overdueTimes < 1 || overdueTimes > 1000)
            throw UsageError(Texto::tr("a opção --overdue espera um número de 1 a 1000 (vezes a duração de costume), "
                                       "não '%1'")
                                 .arg(args.value(QStringLiteral("overdue"))));
    }
    const LogLocation location = parseLogLocation(args.positional.at(0));

    const std::unique_ptr<LogConnection> connection = openLog(location, LogConnection::Access::ReadOnly);
    requireLog(*connection);
    const QuitOnSignals quit;
    // The order of these locals matters: they are destroyed in reverse, so the timer goes before
    // the watcher its lambda refers to, and the watcher before the connection it uses.
    Watch watcher(*connection, options, delivery, overdueTimes);
    // Deliveries may already start here, but their answers and retries are handled only once
    // exec() runs the loop.
    watcher.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { watcher.tick(); });
    timer.start(intervalMs);
    QCoreApplication::exec();
    return 0;
}

}  // namespace

Command watchCommand()
{
    CommandSyntax syntax;
    syntax.name = QStringLiteral("watch");
    syntax.arguments = QStringLiteral("LOG");
    syntax.summary = Texto::tr("avisa, por um comando ou por uma URL, das execuções com erro ou atrasadas do LOG");
    syntax.description = Texto::tr(
        "Acompanha o LOG como 'sentinela tail --summary' (cada leitura só o que é novo, pelos índices) e manda um "
        "aviso para cada execução que termina com Erro e, com --overdue N, para cada execução ainda aberta há mais "
        "de N vezes a duração de costume da sua configuração (a mediana das suas últimas 20 execuções concluídas, "
        "com pelo menos 3). O aviso é um objeto JSON (evento \"erro\" ou \"atrasada\", log, processo, modulo, "
        "configuracao, descricao, inicio, fim, status, duracao_segundos e, para as atrasadas, mediana_segundos): "
        "com --exec, o COMANDO roda em /bin/sh com o JSON na entrada padrão e SENTINELA_EVENTO e SENTINELA_PROCESSO "
        "no ambiente; com --post, vai no corpo de um POST para a URL (resposta 2xx: entregue). Um aviso que falha é "
        "tentado de novo (meio segundo depois, depois o dobro) e, na última tentativa, dito na saída de erro; "
        "nenhuma entrega segura o acompanhamento do log. Se o banco cair, o comando avisa e continua tentando. "
        "Ctrl-C termina (saída 0).\n\n") +
        logNamingHelp();
    syntax.options = {
        {QStringLiteral("exec"), Texto::tr("COMANDO"), Texto::tr("roda COMANDO (em /bin/sh) para cada aviso, com o JSON na entrada")},
        {QStringLiteral("post"), QStringLiteral("URL"), Texto::tr("manda cada aviso por POST, em JSON, para URL")},
        {QStringLiteral("overdue"), QStringLiteral("N"),
         Texto::tr("também avisa das execuções abertas há mais de N vezes a duração de costume")},
        {QStringLiteral("dry-run"), QString(), Texto::tr("só mostra o que mandaria, sem mandar")},
        {QStringLiteral("attempts"), QStringLiteral("N"), Texto::tr("tentativas de entrega de cada aviso (padrão 3)")},
        {QStringLiteral("module"), Texto::tr("MÓDULO"), Texto::tr("só as execuções deste módulo"), true},
        {QStringLiteral("process"), Texto::tr("PROCESSO"),
         Texto::tr("só as execuções deste processo (a descrição da execução)"), true},
        {QStringLiteral("since"), Texto::tr("MINUTOS"), Texto::tr("também as execuções começadas nos últimos MINUTOS")},
        {QStringLiteral("interval"), QStringLiteral("MS"), Texto::tr("intervalo entre as leituras (padrão 1000)")},
    };
    // watch() takes the first positional argument without a test of its own, relying on this
    // count.
    syntax.minPositional = syntax.maxPositional = 1;
    return {syntax, watch};
}

}  // namespace Sentinela::Cli

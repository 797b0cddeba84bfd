// `sentinela serve` under load, on loopback: VIEWERS pages follow one PostgreSQL log over the
// live stream for SECONDS while 4 threads record runs through the library, and a fifth records a
// probe occurrence every half second. It reports
//   - the database's work during the run: transactions and table scans of the log's database
//     (pg_stat_database, pg_stat_user_tables), against a run with one viewer: the server's share
//     must not grow with the viewers;
//   - the latency of an update: from a probe's GravaOcorrenciaLog returning to each viewer
//     reading it, its median, 99th percentile and worst, in intervals;
//   - the server's memory (VmRSS of the `sentinela serve` process) every 5 s: flat.
//
//   serve_load [VIEWERS [SECONDS [INTERVAL_MS [HOSTS]]]]   (200, 60, 1000, 4; PostgreSQL from SENTINELA_PG_*)
//
// HOSTS 0 leaves only the probe recording: every other scan of the log's tables is the server's.
//
// A load program, not a Google Benchmark: its figures are a whole run's (docs/performance.md).

#include "TestDatabases.h"
#include "sentinela.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Sentinela::Test::PostgresServer;

namespace {

struct Text {
    std::u16string value;
    explicit Text(const QString& s) : value(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())) {}
    operator const char16_t*() const { return value.c_str(); }
};

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct DbWork {
    qint64 transactions = 0;
    qint64 scans = 0;  // sequential and index scans of the log's tables
};

DbWork dbWork(const QString& database)
{
    DbWork work;
    {
        QSqlDatabase db = PostgresServer::open(QStringLiteral("postgres"), QStringLiteral("stats"));
        QSqlQuery q(db);
        q.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
        if (q.exec(QStringLiteral("select xact_commit + xact_rollback from pg_stat_database where datname = '%1'").arg(database)) && q.next())
            work.transactions = q.value(0).toLongLong();
    }
    {
        QSqlDatabase logDb = PostgresServer::open(database, QStringLiteral("stats-log"));
        QSqlQuery q(logDb);
        if (q.exec(QStringLiteral("select coalesce(sum(seq_scan), 0) + coalesce(sum(idx_scan), 0) from pg_stat_user_tables")) && q.next())
            work.scans = q.value(0).toLongLong();
    }
    Sentinela::Test::dropConnection(QStringLiteral("stats-log"));
    Sentinela::Test::dropConnection(QStringLiteral("stats"));
    return work;
}

qint64 rssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A host thread: runs of ten occurrences, a pause between them, until told to stop.
void record(const QString& database, int index, const std::atomic<bool>& stop, std::atomic<qint64>& written)
{
    const QString name = QStringLiteral("host%1").arg(index);
    {
        QSqlDatabase db = PostgresServer::open(database, name);
        auto* conexao = reinterpret_cast<SentinelaConexao*>(&db);
        while (!stop) {
            const int32_t run = IncluiProcesso(conexao, Text(QStringLiteral("CARGA%1.EXE").arg(index)),
                                               Text(QStringLiteral("Carga")), Text(QStringLiteral("Padrão")));
            if (run <= 0)
                break;
            int32_t sequencia = 1;
            for (int i = 0; i < 10 && !stop; ++i) {
                GravaOcorrenciaLog(conexao, run, &sequencia, Text(QStringLiteral("ocorrência %1").arg(i)), Text(QStringLiteral("N")),
                                   Text(QStringLiteral("S")), Text(QStringLiteral("N")));
                ++written;
                QThread::msleep(100);
            }
            EncerraProcesso(conexao, run, Text(QStringLiteral("C")));
        }
    }
    Sentinela::Test::dropConnection(name);
}

struct Viewer {
    std::unique_ptr<QTcpSocket> socket;
    QByteArray pending;
    bool hello = false;
};

struct Figures {
    DbWork work;
    double seconds = 0;
    qint64 written = 0;
    std::vector<double> latenciesMs;
    int probes = 0;
    qint64 missed = 0;
    std::vector<qint64> rss;
    QByteArray metrics;
};

Figures runOnce(const QString& database, int viewers, int seconds, int intervalMs, int hostThreads)
{
    Figures figures;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SENTINELA_SENHA"), PostgresServer::password());
    QProcess serve;
    serve.setProcessEnvironment(env);
    serve.start(QStringLiteral(SENTINELA_COMMAND),
                {QStringLiteral("serve"),
                 QStringLiteral("postgresql://%1@%2:%3/%4").arg(PostgresServer::user(), PostgresServer::host()).arg(PostgresServer::port()).arg(database),
                 QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--interval"), QString::number(intervalMs)});
    if (!serve.waitForStarted(30000) || !serve.waitForReadyRead(30000)) {
        std::fprintf(stderr, "sentinela serve did not start: %s\n", serve.readAllStandardError().constData());
        std::exit(1);
    }
    const QByteArray url = serve.readLine().trimmed();
    const quint16 port = quint16(url.mid(url.lastIndexOf(':') + 1).chopped(1).toUInt());

    // The probes: when each was written (steady clock), and who has seen it.
    std::mutex probeMutex;
    std::vector<qint64> probeAt;
    std::vector<std::vector<qint64>> seenAt(static_cast<size_t>(viewers));

    std::vector<Viewer> pages(static_cast<size_t>(viewers));
    for (int i = 0; i < viewers; ++i) {
        Viewer& v = pages[size_t(i)];
        v.socket = std::make_unique<QTcpSocket>();
        v.socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        QObject::connect(v.socket.get(), &QTcpSocket::connected, [&v] {
            v.socket->write("GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        });
        QObject::connect(v.socket.get(), &QTcpSocket::readyRead, [&, i] {
            Viewer& page = pages[size_t(i)];
            page.pending += page.socket->readAll();
            const qint64 at = nowNs();
            qsizetype end;
            while ((end = page.pending.indexOf("\n\n")) >= 0) {
                const QByteArray event = page.pending.left(end);
                page.pending.remove(0, end + 2);
                if (event.contains("event: hello"))
                    page.hello = true;
                for (qsizetype p = event.indexOf("\"message\":\"sonda "); p >= 0; p = event.indexOf("\"message\":\"sonda ", p + 1)) {
                    const int n = event.mid(p + 17, event.indexOf('"', p + 17) - p - 17).toInt();
                    std::vector<qint64>& seen = seenAt[size_t(i)];
                    if (seen.size() <= size_t(n))
                        seen.resize(size_t(n) + 1, 0);
                    seen[size_t(n)] = at;
                }
            }
        });
    }
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 60000 &&
           std::count_if(pages.begin(), pages.end(), [](const Viewer& v) { return v.hello; }) < viewers)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The follower's first poll, then the measure.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3 * intervalMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const DbWork before = dbWork(database);
    std::atomic<bool> stop{false};
    std::atomic<qint64> written{0};
    std::vector<std::thread> hosts;
    for (int i = 0; i < hostThreads; ++i)
        hosts.emplace_back(record, database, i, std::cref(stop), std::ref(written));
    std::thread probe([&] {
        {
            QSqlDatabase db = PostgresServer::open(database, QStringLiteral("probe"));
            auto* conexao = reinterpret_cast<SentinelaConexao*>(&db);
            const int32_t run = IncluiProcesso(conexao, Text(QStringLiteral("SONDA.EXE")), Text(QStringLiteral("Sonda")),
                                               Text(QStringLiteral("Padrão")));
            int32_t sequencia = 1;
            for (int n = 0; !stop; ++n) {
                GravaOcorrenciaLog(conexao, run, &sequencia, Text(QStringLiteral("sonda %1").arg(n)), Text(QStringLiteral("N")),
                                   Text(QStringLiteral("S")), Text(QStringLiteral("N")));
                {
                    const std::lock_guard lock(probeMutex);
                    probeAt.push_back(nowNs());
                }
                QThread::msleep(500);
            }
            EncerraProcesso(conexao, run, Text(QStringLiteral("C")));
        }
        Sentinela::Test::dropConnection(QStringLiteral("probe"));
    });

    QElapsedTimer run;
    run.start();
    qint64 nextRss = 0;
    while (run.elapsed() < qint64(seconds) * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (run.elapsed() >= nextRss) {
            figures.rss.push_back(rssKb(serve.processId()));
            nextRss += 5000;
        }
    }
    stop = true;
    for (std::thread& t : hosts)
        t.join();
    probe.join();
    figures.seconds = double(run.elapsed()) / 1000.0;
    // The last probes reach the pages.
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 3 * intervalMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const DbWork after = dbWork(database);
    figures.work = {after.transactions - before.transactions, after.scans - before.scans};
    figures.written = written;
    figures.rss.push_back(rssKb(serve.processId()));
    {
        QTcpSocket metrics;
        metrics.connectToHost(QStringLiteral("127.0.0.1"), port);
        metrics.waitForConnected(10000);
        metrics.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        while (metrics.waitForReadyRead(5000))
            figures.metrics += metrics.readAll();
    }

    const std::lock_guard lock(probeMutex);
    figures.probes = int(probeAt.size());
    for (int i = 0; i < viewers; ++i)
        for (size_t n = 0; n < probeAt.size(); ++n) {
            const std::vector<qint64>& seen = seenAt[size_t(i)];
            if (n < seen.size() && seen[n] > 0)
                figures.latenciesMs.push_back(double(seen[n] - probeAt[n]) / 1e6);
            else
                ++figures.missed;
        }
    std::sort(figures.latenciesMs.begin(), figures.latenciesMs.end());
    pages.clear();
    serve.terminate();
    serve.waitForFinished(30000);
    return figures;
}

double percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5))];
}

QByteArray metric(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(name + ' '))
            return line.mid(name.size() + 1);
    return "?";
}

void report(const char* title, const Figures& f, int intervalMs)
{
    std::printf("%s\n", title);
    std::printf("  %.1f s, %lld occurrences recorded by the host threads\n", f.seconds, static_cast<long long>(f.written));
    std::printf("  database: %.1f transactions/s, %.1f table scans/s; the server's polls: %s (interval %d ms)\n",
                double(f.work.transactions) / f.seconds, double(f.work.scans) / f.seconds,
                metric(f.metrics, "sentinela_polls_total").constData(), intervalMs);
    std::printf("  update latency over %zu probe deliveries (%d probes, %lld missed): median %.0f ms, p99 %.0f ms, "
                "worst %.0f ms = %.2f intervals at p99\n",
                f.latenciesMs.size(), f.probes, static_cast<long long>(f.missed), percentile(f.latenciesMs, 0.5),
                percentile(f.latenciesMs, 0.99), f.latenciesMs.empty() ? 0.0 : f.latenciesMs.back(),
                percentile(f.latenciesMs, 0.99) / intervalMs);
    std::printf("  server VmRSS (kB) every 5 s:");
    for (const qint64 kb : f.rss)
        std::printf(" %lld", static_cast<long long>(kb));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int viewers = argc > 1 ? std::atoi(argv[1]) : 200;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const int intervalMs = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int hostThreads = argc > 4 ? std::atoi(argv[4]) : 4;
    if (!PostgresServer::available()) {
        std::fprintf(stderr, "serve_load needs the PostgreSQL test server (source /work/srv/env.sh or scripts/test.sh)\n");
        return 1;
    }
    const QString one = PostgresServer::createDatabase(QStringLiteral("serve_load_one"));
    const QString many = PostgresServer::createDatabase(QStringLiteral("serve_load_many"));
    for (const QString& name : {one, many}) {
        QSqlDatabase db = PostgresServer::open(name, QStringLiteral("ddl"));
        if (!Sentinela::Test::createLogTables(db, Sentinela::LogDatabaseKind::PostgreSQL))
            return 1;
    }
    Sentinela::Test::dropConnection(QStringLiteral("ddl"));
    const Figures single = runOnce(one, 1, seconds, intervalMs, hostThreads);
    report("1 viewer", single, intervalMs);
    const Figures crowd = runOnce(many, viewers, seconds, intervalMs, hostThreads);
    report(QStringLiteral("%1 viewers").arg(viewers).toUtf8().constData(), crowd, intervalMs);
    return 0;
}

// The local journal of a log database (recording/Spool.h), on a file of the build machine's disk:
//   - appendSynced: Journal::append of a typical occurrence (200 characters), the frame written
//     and fdatasync'ed under the file's lock, as hosts get it;
//   - appendUnsynced: the same frame, the same lock and checks, without the fdatasync (what
//     append would cost if it left the data to the page cache);
//   - appendSynced5MB: a 5 MB payload record;
//   - replaySynced: a replay of a journal of 1,000 occurrences, the writer taking each at once:
//     what the journal's own progress costs per entry (a progress frame, fdatasync'ed);
//   - hasEntries: what a recording call pays to learn there is nothing to replay: journaling
//     off (forDatabase answers none), on without a file, and the floor, a stat() of a missing
//     file.
// The folder is SPOOL_BENCH_DIR, else a temporary one (on this machine, the same disk as /tmp).

#include "RatioReporter.h"
#include "SharedFile.h"
#include "Spool.h"
#include "SpoolFormat.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <memory>

namespace {

using namespace Sentinela;

std::unique_ptr<QTemporaryDir> g_dir;

QString folder()
{
    const QString named = qEnvironmentVariable("SPOOL_BENCH_DIR");
    return named.isEmpty() ? g_dir->path() : named;
}

Spool::Occurrence typicalOccurrence(int i)
{
    Spool::Occurrence o;
    o.run = 12345;
    o.sequencia = i;
    o.execucao = {1767225600000 + i, -10800};
    o.descricao = QStringLiteral("Pedido 12345 integrado com sucesso no destino (200 bytes de texto típico de uma "
                                 "ocorrência do log de execução da integração) - item %1")
                      .arg(i);
    o.tipo = QStringLiteral("N");
    o.entradaSaida = QStringLiteral("E");
    o.detalhado = QStringLiteral("S");
    return o;
}

QString freshPath(const char* name)
{
    static int counter = 0;
    return folder() + QStringLiteral("/%1_%2.journal").arg(QLatin1String(name)).arg(++counter);
}

void appendSynced(benchmark::State& state)
{
    const QString path = freshPath("synced");
    Spool::Journal journal = Spool::Journal::atPath(path);
    int i = 0;
    for (auto _ : state)
        journal.append(typicalOccurrence(++i));
    state.SetItemsProcessed(state.iterations());
    Platform::SharedFile::remove(path, nullptr);
}

void appendUnsynced(benchmark::State& state)
{
    const QString path = freshPath("unsynced");
    int error = 0;
    const auto file = Platform::SharedFile::open(path, Platform::SharedFile::Mode::CreateIfMissing, &error);
    qint64 end = 0;
    int i = 0;
    for (auto _ : state) {
        const QByteArray frame = Spool::Format::entryFrame(typicalOccurrence(++i));
        if (!file->lock(0, QDeadlineTimer(5000)) || !file->isNamedBy(path) || file->size() != end ||
            !file->write(end, frame.constData(), frame.size())) {
            state.SkipWithError("the file failed");
            break;
        }
        end += frame.size();
        file->unlock(0);
    }
    state.SetItemsProcessed(state.iterations());
    Platform::SharedFile::remove(path, nullptr);
}

void appendSynced5MB(benchmark::State& state)
{
    const QString path = freshPath("large");
    Spool::Journal journal = Spool::Journal::atPath(path);
    Spool::PayloadRecord payload;
    payload.run = 1;
    payload.descricao = QStringLiteral("XML Envio");
    payload.xml = QByteArray(5 * 1024 * 1024, 'x');
    for (auto _ : state)
        journal.append(payload);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * payload.xml.size());
    Platform::SharedFile::remove(path, nullptr);
}

void replaySynced(benchmark::State& state)
{
    constexpr int kEntries = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath("replay");
        Spool::Journal journal = Spool::Journal::atPath(path);
        for (int i = 0; i < kEntries; ++i)
            journal.append(typicalOccurrence(i));
        state.ResumeTiming();
        const Spool::ReplayResult result = journal.replay([](const Spool::Entry&) { return true; }, QDeadlineTimer::Forever);
        if (result.written != kEntries || !result.empty)
            state.SkipWithError("the replay did not take everything");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

const QString kIdentity = QStringLiteral("QPSQL|db.empresa|5432|integracao");

void hasEntriesOff(benchmark::State& state)
{
    Spool::configure(false, QString());
    for (auto _ : state) {
        const auto journal = Spool::Journal::forDatabase(kIdentity);
        benchmark::DoNotOptimize(journal && journal->hasEntries());
    }
    state.SetItemsProcessed(state.iterations());
}

void hasEntriesOnNoFile(benchmark::State& state)
{
    Spool::configure(true, folder());
    for (auto _ : state) {
        const auto journal = Spool::Journal::forDatabase(kIdentity);
        benchmark::DoNotOptimize(journal && journal->hasEntries());
    }
    Spool::configure(false, QString());
    state.SetItemsProcessed(state.iterations());
}

void statOfMissingFile(benchmark::State& state)
{
    const QByteArray path = (folder() + QStringLiteral("/Sentinela_postgresql_0000000000000000.journal")).toLocal8Bit();
    for (auto _ : state) {
        struct stat info {};
        benchmark::DoNotOptimize(::stat(path.constData(), &info));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(appendSynced)->Name("append/synced")->MinTime(2.0)->UseRealTime();
BENCHMARK(appendUnsynced)->Name("append/unsynced")->MinTime(2.0)->UseRealTime();
BENCHMARK(appendSynced5MB)->Name("append5MB/synced")->MinTime(2.0)->UseRealTime();
BENCHMARK(replaySynced)->Name("replay/synced")->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(hasEntriesOff)->Name("hasEntries/off");
BENCHMARK(hasEntriesOnNoFile)->Name("hasEntries/onWithoutFile");
BENCHMARK(statOfMissingFile)->Name("hasEntries/statFloor");

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_dir = std::make_unique<QTemporaryDir>();
    benchmark::Initialize(&argc, argv);
    SentinelaBench::RatioReporter reporter({{"append/synced", "append/unsynced"},
                                            {"hasEntries/off", "hasEntries/statFloor"},
                                            {"hasEntries/onWithoutFile", "hasEntries/statFloor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_dir.reset();
    return 0;
}

// What the network watch costs a client call when it does not fire: one guard made and ended
// around nothing, with the call's deadline already at hand (as a call has it), against its
// floor - what a guard cannot do without: an uncontended mutex locked and unlocked twice (the
// link and the unlink) and one read of the monotonic clock (the time the guard gives the call).
// On 1 and 4 threads at a time, compared by the guards all threads make per second together
// (they share the watch's one lock). A deadline that is forever watches nothing: no lock at all.
// For scale: a Firebird round trip on loopback costs some tens of microseconds.

#include "NetworkWatch.h"
#include "RatioReporter.h"

#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <mutex>

using Sentinela::Db::NetworkWatch;

namespace {

void guard(benchmark::State& state)
{
    const QDeadlineTimer deadline(600000);
    for (auto _ : state) {
        const NetworkWatch::Guard watched(deadline, []() noexcept {});
        benchmark::DoNotOptimize(&watched);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(guard)->Name("guard")->Threads(1)->Threads(4)->UseRealTime();

void guardForever(benchmark::State& state)
{
    const QDeadlineTimer deadline(QDeadlineTimer::Forever);
    for (auto _ : state) {
        const NetworkWatch::Guard watched(deadline, []() noexcept {});
        benchmark::DoNotOptimize(&watched);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(guardForever)->Name("guardForever");

std::mutex g_floorMutex;

void floor(benchmark::State& state)
{
    const QDeadlineTimer deadline(600000);
    for (auto _ : state) {
        g_floorMutex.lock();
        g_floorMutex.unlock();
        benchmark::DoNotOptimize(deadline.remainingTimeNSecs());
        g_floorMutex.lock();
        g_floorMutex.unlock();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(floor)->Name("floor")->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SentinelaBench::RatioReporter reporter({{"guard/real_time/threads:1", "floor/real_time/threads:1"}},
                                           {{"guard/real_time/threads:4", "floor/real_time/threads:4"},
                                            {"guard/real_time/threads:4", "guard/real_time/threads:1"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

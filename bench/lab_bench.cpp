// The battle lab's throughput: automatic battles of the shipped levels' mix, drawing off, played by
// worker processes of tamberlune-lab (each launches the game once and plays battle after battle).
// Figures: "battles_per_minute_per_core" with one worker (goal at least 2000) and
// "scaling_efficiency", the rate of eight workers over eight times the rate of one (goal at least
// 0.8); the wall time includes starting the workers, as a lab run does. The argument is the battles
// each worker plays: 42 (a small run, where a worker's start weighs most) and 125 (a 1000-battle run
// over eight workers).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "proj.linux/lab/LabPool.h"

namespace {

const std::vector<std::string> kLevels = {"101010101", "101010102", "101010103", "101010104",
                                          "101010105", "101010106", "101010107"};

// Battles per second for `workers` processes over `perWorker` battles each.
double battlesPerSecond(int workers, int perWorker, int& failures) {
    const std::string work = std::filesystem::temp_directory_path() / ("lab_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    std::vector<lab::Job> jobs;
    for (int i = 0; i < workers * perWorker; ++i)
        jobs.push_back({kLevels[i % kLevels.size()], static_cast<long>(1 + i / kLevels.size())});
    lab::PoolOptions o;
    o.workerCommand = {TAMBERLUNE_LAB_PROGRAM, "--worker", "--worker-writable", work};
    o.jobs = workers;
    o.battleTimeout = 300;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<lab::BattleResult> results = lab::runPool(jobs, {}, o);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(work);
    for (const lab::BattleResult& r : results) failures += r.status != "ended";
    return results.size() / seconds;
}

void BM_LabBattles(benchmark::State& state) {
    double one = 0, eight = 0;
    int failures = 0;
    for (auto _ : state) {
        const int perWorker = static_cast<int>(state.range(0));
        one = battlesPerSecond(1, perWorker, failures);
        eight = battlesPerSecond(8, perWorker, failures);
    }
    state.counters["battles_per_minute_per_core"] = one * 60;
    state.counters["battles_per_minute_8_workers"] = eight * 60;
    state.counters["scaling_efficiency"] = eight / (8 * one);
    state.counters["failures"] = failures;
}
BENCHMARK(BM_LabBattles)->Arg(42)->Arg(125)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

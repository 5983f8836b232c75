// The zip+base32 decode of a large table against plain zlib inflate of the same stream. The decode
// should cost little more than the inflate itself, and grow linearly with the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <map>
#include <random>
#include <string>

#include <zlib.h>

#include "bench/BenchFigures.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/script/JsonUtil.h"

namespace {

// A data table of about `bytes` bytes: rows of ids, names and numbers, compressing about 9:1 like
// the game's tables.
std::string tableText(std::size_t bytes) {
    std::mt19937 gen(20261223);
    auto rng = [&gen] { return static_cast<unsigned>(gen()); };
    static const char* const kWords[] = {"attack", "fangyu", "health", "recover", "hitrate", "block", "critical",
                                         "zhan", "tu", "da", "she", "mo", "hong", "lan", "lv", "huang"};
    std::string s = "[";
    s.reserve(bytes + 256);
    char row[256];
    for (int id = 0; s.size() < bytes; ++id) {
        const int n = std::snprintf(row, sizeof row,
                                    "%s{\"id\":%d,\"name\":\"role_%u\",\"pro\":\"%s\",\"value\":%u,\"rate\":%u.5,"
                                    "\"skill\":[%u,%u],\"desc\":\"%s %s %s\"}",
                                    id ? "," : "", id, rng() % 100, kWords[rng() % 16], rng() % 20 * 50, rng() % 10,
                                    rng() % 30, rng() % 30, kWords[rng() % 4], kWords[rng() % 4], kWords[rng() % 4]);
        s.append(row, static_cast<std::size_t>(n));
    }
    return s + "]";
}

struct Fixture {
    std::string text;     // the JSON text
    std::string zipped;   // its zlib stream
    std::string encoded;  // the zip+base32 text of it
};

const Fixture& fixture(std::size_t megabytes) {
    static std::map<std::size_t, Fixture> cache;
    auto it = cache.find(megabytes);
    if (it != cache.end()) return it->second;
    Fixture f;
    f.text = tableText(megabytes << 20);
    f.zipped = JsonUtil::compression(f.text);
    f.encoded = base32_encode(reinterpret_cast<const unsigned char*>(f.zipped.data()), f.zipped.size(), kBase32ModeRfc);
    return cache.emplace(megabytes, std::move(f)).first->second;
}

void setCounters(benchmark::State& state, const Fixture& f) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
    state.counters["text_MB"] = static_cast<double>(f.text.size()) / (1 << 20);
    state.counters["zipped_MB"] = static_cast<double>(f.zipped.size()) / (1 << 20);
}

// zlib's one-shot inflate into a buffer already of the right size: the floor for any decoder.
void BM_ZlibInflate(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    std::string out(f.text.size(), '\0');
    for (auto _ : state) {
        uLongf n = out.size();
        const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                                  reinterpret_cast<const Bytef*>(f.zipped.data()), f.zipped.size());
        if (rc != Z_OK || n != f.text.size()) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state, f);
}

// The same into a freshly allocated buffer each time, as any decoder that returns a new text must:
// at 40 MB the allocation comes straight from the kernel and its page faults show.
void BM_ZlibInflateFreshBuffer(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string out(f.text.size(), '\0');
        uLongf n = out.size();
        const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                                  reinterpret_cast<const Bytef*>(f.zipped.data()), f.zipped.size());
        if (rc != Z_OK || n != f.text.size()) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    setCounters(state, f);
}

void BM_UnencryptWithZipAndBase32(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string plain = JsonUtil::unencryptWithZipAndBase32(f.encoded);
        if (plain.size() != f.text.size()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(plain.data());
    }
    setCounters(state, f);
}

// The machine is shared, so the fastest of the repetitions is the figure to compare.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The two halves of the decode, to see where its time goes.
void BM_Base32Decode(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string zipped = base32_decode(f.encoded.data(), f.encoded.size(), kBase32ModeRfc);
        benchmark::DoNotOptimize(zipped.data());
    }
    setCounters(state, f);
}

void BM_Uncompress2(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string plain = JsonUtil::uncompress2(f.zipped.data(), static_cast<int>(f.zipped.size()));
        benchmark::DoNotOptimize(plain.data());
    }
    setCounters(state, f);
}

// The two goals as ratios, from runs interleaved in the same iterations so that the load of a
// shared machine weighs on both sides alike: the decode against plain inflate at 4 MB, and the
// decode of 40 MB against the decode of 4 MB.
void BM_GoalRatios(benchmark::State& state) {
    const Fixture& small = fixture(4);
    const Fixture& large = fixture(40);
    std::string out(small.text.size(), '\0');
    using Clock = std::chrono::steady_clock;
    double inflate4 = 0, decode4 = 0, decode40 = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        uLongf n = out.size();
        uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(small.zipped.data()),
                   small.zipped.size());
        benchmark::DoNotOptimize(out.data());
        const auto t1 = Clock::now();
        std::string a = JsonUtil::unencryptWithZipAndBase32(small.encoded);
        benchmark::DoNotOptimize(a.data());
        const auto t2 = Clock::now();
        std::string b = JsonUtil::unencryptWithZipAndBase32(large.encoded);
        benchmark::DoNotOptimize(b.data());
        const auto t3 = Clock::now();
        if (n != small.text.size() || a.size() != small.text.size() || b.size() != large.text.size()) {
            state.SkipWithError("decode failed");
        }
        inflate4 += std::chrono::duration<double>(t1 - t0).count();
        decode4 += std::chrono::duration<double>(t2 - t1).count();
        decode40 += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["decode4_over_inflate4"] = decode4 / inflate4;
    state.counters["decode40_over_decode4"] = decode40 / decode4;
    state.counters["goal_decode4_over_inflate4"] = bench::fixed(1.4);
    state.counters["goal_decode40_over_decode4"] = bench::fixed(11);
}

}  // namespace

BENCHMARK(BM_GoalRatios)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Base32Decode)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Uncompress2)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_ZlibInflate)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_ZlibInflateFreshBuffer)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_UnencryptWithZipAndBase32)->Arg(4)->Arg(40)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();

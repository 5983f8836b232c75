// Reads of the numeric property system against a plain map lookup of the same key.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "bench/BenchFigures.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/ModelBase.h"

namespace {

const char* const kKeys[] = {"myNums", "level", "beadType", "proColor", "zhiye",
                             "areaID", "camp", "addZhiye_1", "addZhiye_2", "addZhiye_3"};
const std::string kReadKey = "proColor";

// A blue hero of camp 1 with four parts on attack and one global entry in each table.
ModelBase* makeModel() {
    static bool partsAdded = false;
    if (!partsAdded) {
        for (const char* part : {"weapon", "armor", "ring", "amulet"}) ModelBase::addProPart(part);
        partsAdded = true;
    }
    auto* m = new ModelBase();
    m->setBeadType(1);
    m->setBeadColor(2);
    m->setZhiye(3);
    m->setMyAreaID(4);
    m->setIntValueDic("camp", 1, true);
    for (const char* k : {"addZhiye_1", "addZhiye_2", "addZhiye_3"}) m->setIntValueDic(k, -1, true);
    m->setAttack(1200, true);
    int i = 0;
    for (const char* part : {"weapon", "armor", "ring", "amulet"}) {
        m->setAddProNumValue(part, 1, 10 + i, true);
        m->setAddProNum(part, 1, 2.5f * static_cast<float>(++i), true);
    }
    m->setProNum(1, 110.0f, true);
    m->setProNumValue(1, 7, true);
    BuffModel::resetGlobalTables();
    BuffModel::setGlobalProNum(1, 2, 0, 0, 1, 1, 120.0f, true);
    BuffModel::setGlobalProNumValue(1, 0, 3, 0, 1, 1, 15, true);
    BuffModel::setGlobalBuffHuiheNumValue(1, 0, 0, 0, 1, 17, 2, true);
    return m;
}

void BM_GetBaseProNumValue(benchmark::State& state) {
    ModelBase* m = makeModel();
    for (auto _ : state) benchmark::DoNotOptimize(m->getBaseProNumValue(1));
    m->release();
}
BENCHMARK(BM_GetBaseProNumValue);

// The common case outside global buffs: the same model with empty global tables.
void BM_GetBaseProNumValueNoGlobals(benchmark::State& state) {
    ModelBase* m = makeModel();
    BuffModel::resetGlobalTables();
    for (auto _ : state) benchmark::DoNotOptimize(m->getBaseProNumValue(1));
    m->release();
}
BENCHMARK(BM_GetBaseProNumValueNoGlobals);

void BM_GetIntValueDic(benchmark::State& state) {
    ModelBase* m = makeModel();
    for (auto _ : state) benchmark::DoNotOptimize(m->getIntValueDic(kReadKey));
    m->release();
}
BENCHMARK(BM_GetIntValueDic);

// The same read on a plain map holding the same keys as the model's integer map.
void BM_PlainMapLookup(benchmark::State& state) {
    std::map<std::string, int> plain;
    int v = 0;
    for (const char* k : kKeys) plain[k] = ++v;
    for (auto _ : state) {
        auto it = plain.find(kReadKey);
        benchmark::DoNotOptimize(it == plain.end() ? 0 : it->second);
    }
}
BENCHMARK(BM_PlainMapLookup);

void BM_DecodeIntOnly(benchmark::State& state) {
    const std::string text = EncryptUtil::getEncryptStr(123456);
    for (auto _ : state) benchmark::DoNotOptimize(EncryptUtil::getIntByString(text));
}
BENCHMARK(BM_DecodeIntOnly);

// The figure itself: the encoded read and the plain lookup in turn within each iteration, a batch
// of each, so that whatever else the machine does weighs on both alike. "ratio" is the encoded
// read's time over the plain lookup's.
void BM_ReadRatio(benchmark::State& state) {
    constexpr int kBatch = 4000;
    using Clock = std::chrono::steady_clock;
    ModelBase* m = makeModel();
    std::map<std::string, int> plain;
    int v = 0;
    for (const char* k : kKeys) plain[k] = ++v;
    double encoded = 0, lookup = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(m->getIntValueDic(kReadKey));
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            auto it = plain.find(kReadKey);
            benchmark::DoNotOptimize(it == plain.end() ? 0 : it->second);
        }
        const auto t2 = Clock::now();
        encoded += std::chrono::duration<double, std::nano>(t1 - t0).count();
        lookup += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double reads = double(state.iterations()) * kBatch;
    state.counters["encoded_ns"] = bench::fixed(encoded / reads);
    state.counters["map_ns"] = bench::fixed(lookup / reads);
    state.counters["ratio"] = bench::fixed(lookup > 0 ? encoded / lookup : 0);
    state.counters["goal_ratio"] = bench::fixed(4);
    m->release();
}
BENCHMARK(BM_ReadRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

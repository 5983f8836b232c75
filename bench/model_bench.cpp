// Reads of the numeric property system against a plain map lookup of the same key.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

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

// Prints as usual and keeps the time per iteration of every run for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                nsPerCall[r.run_name.str()] = r.GetAdjustedRealTime();
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                nsPerCall[r.run_name.str()] = r.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> nsPerCall;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto read = reporter.nsPerCall.find("BM_GetIntValueDic");
    const auto plain = reporter.nsPerCall.find("BM_PlainMapLookup");
    if (read != reporter.nsPerCall.end() && plain != reporter.nsPerCall.end() && plain->second > 0) {
        std::printf("ratio getIntValueDic / std::map lookup: %.2f (goal: at most 4)\n", read->second / plain->second);
    }
    return 0;
}

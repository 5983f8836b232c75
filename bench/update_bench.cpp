// The start-up update: 200 files, 50 MB in all, from the reference server on loopback into an
// empty writable directory, through the road as the game runs it (the version check, the list,
// one file at a time streamed to its ".part" file with its MD5 made on the way, the MD5 check, the
// rename into place and the journal), the frames stepped as fast as they come (one answer a
// frame, so this measures the road's own costs, not the frame rate). In the same run plain curl fetches the same files one after another into
// files of their own. Counters: ratio_to_curl (goal 1.3 or less), the longest and the mean frame
// while downloading (goal under 4 ms: the network never blocks the frame).
#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/WireCodec.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/script/LuaManage.h"
#include "bench/BenchFigures.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"
#include "server/DownloadTree.h"
#include "server/GameApi.h"
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/Store.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 200;
constexpr std::size_t kTotalBytes = 50u * 1024 * 1024;

struct Server {
    std::string dir;
    std::unique_ptr<lune_server::Store> store;
    lune_server::GameData data;
    std::unique_ptr<lune_server::DownloadTree> downloads;
    std::unique_ptr<lune_server::GameApi> api;
    std::unique_ptr<lune_server::GameServer> server;
    std::thread thread;
    std::vector<lune_server::DownloadTree::File> files;

    bool start(std::string& why) {
        char pattern[] = "/tmp/lune-update-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        if (dir.empty()) return false;
        // Incompressible bytes in four directories, as a resource tree spreads its files.
        std::mt19937 rng(7);
        const std::size_t each = kTotalBytes / kFiles;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = dir + "/root/dir" + std::to_string(i % 4) + "/file" + std::to_string(i) + ".png";
            fs::create_directories(fs::path(name).parent_path());
            std::string bytes(each, '\0');
            for (char& c : bytes) c = static_cast<char>(rng());
            std::ofstream(name, std::ios::binary) << bytes;
        }
        store = lune_server::makeSqliteStore(dir + "/tamberlune.sqlite");
        if (!store->open(why) || !data.load(TAMBERLUNE_BENCH_TABLES, why)) return false;
        downloads = std::make_unique<lune_server::DownloadTree>(dir + "/root");
        files = downloads->scan();
        api = std::make_unique<lune_server::GameApi>(*store, data, *downloads, lune_server::ApiConfig{});
        lune_server::ServerSettings settings;
        settings.signSuffix = WireCodec::kDefaultSignSuffix;
        settings.threads = 4;
        server = std::make_unique<lune_server::GameServer>(*api, *downloads, settings);
        if (!server->bind(why)) return false;
        thread = std::thread([this] { server->run(); });
        return true;
    }
    ~Server() {
        if (server && thread.joinable()) {
            server->stop();
            thread.join();
        }
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

std::size_t toFile(char* data, std::size_t size, std::size_t n, void* user) {
    return std::fwrite(data, size, n, static_cast<FILE*>(user));
}

// Plain curl: the same files one after another on one handle, each into a file.
double curlSeconds(const Server& s, const std::string& out) {
    fs::create_directories(out);
    CURL* curl = curl_easy_init();
    const auto t0 = Clock::now();
    for (const auto& f : s.files) {
        const std::string url = s.server->baseUrl() + "download/" + lune_server::DownloadTree::versionedName(f.name, f.md5);
        const std::string path = out + "/" + std::to_string(&f - s.files.data());
        FILE* file = std::fopen(path.c_str(), "wb");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &toFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        curl_easy_perform(curl);
        std::fclose(file);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    curl_easy_cleanup(curl);
    return seconds;
}

// The road from the version check to the complete update, into an empty writable directory.
bool roadSeconds(const Server& s, const std::string& writable, double& seconds, double& maxFrameMs,
                 double& meanFrameMs) {
    std::error_code ec;
    fs::remove_all(writable, ec);
    lune::FileUtils::instance().setWritablePath(writable);
    lune::FileUtils::instance().setSearchPaths({});
    // A launch: no scripts yet (once they run, a version answer is theirs).
    LuaManage::purgeShared();
    LoaderManager::myResData = Json::Value(0);
    HttpParsing::setServerUrl(s.server->baseUrl() + "index.php?");
    LoaderManager* loader = LoaderManager::getInstance();
    lune::Loop& loop = lune::Loop::instance();
    const auto t0 = Clock::now();
    loader->beginLoadRequest(nullptr);
    bool asked = false;
    double worst = 0, sum = 0;
    long frames = 0;
    while (!LoaderManager::myResData.isIntegral() || !asked) {
        const auto f0 = Clock::now();
        loop.step(1.0f / 30);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
        // The list asks first (50 MB): the player agrees at once.
        if (!asked && LoaderManager::newResData.isObject() && loader->downloadTotal() > 0) {
            asked = true;
            lune::Ref<lune::Node> yes(lune::Node::create());
            yes->setTag(1);
            loader->dialogBoxSure(yes.get(), static_cast<int>(lune::TouchEventKind::Ended));
        }
        if (asked) {
            worst = std::max(worst, ms);
            sum += ms;
            ++frames;
        }
        if (std::chrono::duration<double>(Clock::now() - t0).count() > 120) {
            std::fprintf(stderr, "update_bench: the update stalled at file %d of %d (record type %d, asked %d)\n", loader->downloadIndex(),
                         loader->downloadTotal(), int(LoaderManager::myResData.type()), int(asked));
            return false;
        }
    }
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    maxFrameMs = worst;
    meanFrameMs = frames ? sum / frames : 0;
    lune::AutoreleasePool::current().drain();
    if (loader->downloadIndex() != kFiles)
        std::fprintf(stderr, "update_bench: the update ended at file %d of %d\n", loader->downloadIndex(), kFiles);
    return loader->downloadIndex() == kFiles;
}

void BM_StartupUpdate(benchmark::State& state) {
    lune::setLogSink([](const std::string&) {});
    Server s;
    std::string why;
    if (!s.start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    lune::Loop::instance().setClock(lune::ClockKind::Manual);
    double road = 0, curlTime = 0, worst = 0, mean = 0;
    int runs = 0;
    for (auto _ : state) {
        double seconds = 0, maxMs = 0, meanMs = 0;
        if (!roadSeconds(s, s.dir + "/writable/", seconds, maxMs, meanMs)) {
            state.SkipWithError("the update did not complete");
            return;
        }
        const double c = curlSeconds(s, s.dir + "/curl");
        state.SetIterationTime(seconds);
        road += seconds;
        curlTime += c;
        worst = std::max(worst, maxMs);
        mean += meanMs;
        ++runs;
    }
    state.counters["ratio_to_curl"] = bench::fixed(road / curlTime);
    state.counters["ratio_goal"] = bench::fixed(1.3);
    state.counters["update_s"] = bench::fixed(road / runs);
    state.counters["curl_s"] = bench::fixed(curlTime / runs);
    state.counters["frame_ms_max"] = bench::fixed(worst);
    state.counters["frame_ms_mean"] = bench::fixed(mean / runs);
    state.counters["frame_goal_ms"] = bench::fixed(4.0);
}

}  // namespace

BENCHMARK(BM_StartupUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

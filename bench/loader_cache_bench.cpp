// The loader's widget cache on a menu-sized layout (40 rows of a panel, a picture, a button and a
// label: about 200 widgets): handing out a cached instance that is off screen, cloning when every
// instance is on screen, and reading the file when nothing is cached; and holding and letting go
// of a sprite sheet of 100 frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench/BenchFigures.h"
#include "Classes/loader/LoaderManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/ui/Layout.h"

namespace {

using namespace lune;

// The static's initialiser does the set-up once, on the first call: it creates a directory with
// the process id in its name, so that runs side by side don't share files, then points FileUtils
// at it and silences the log. The relative "ui/..." paths used below resolve through the search
// path set here, so a call to this must come before the first load.
const std::string& workDir() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / ("lune-loader-bench-" + std::to_string(getpid())))
                            .string() + "/";
        std::filesystem::create_directories(d + "ui");
        FileUtils::instance().setWritablePath(d + "writable/");
        FileUtils::instance().setSearchPaths({d});
        setLogSink([](const std::string&) {});  // one line per hand-out
        return d;
    }();
    return dir;
}

// Builds and saves the layout on the first call only; later calls return the same relative path.
// Call it before the timed loop, as the benchmarks do, or the building is timed too.
const char* menuFile() {
    static const char* file = [] {
        using B = LayoutBuilder;
        B root = B::panel("root").size(640, 960);
        B list = B::listView("list").position(20, 100).size(600, 760).list(6, ListGravity::Center);
        for (int i = 0; i < 40; ++i) {
            const std::string n = std::to_string(i);
            B row = B::panel("row_" + n).size(600, 90);
            row.add(B::imageView("icon_" + n).position(50, 45));
            row.add(B::button("btn_" + n).position(520, 45).title("Go", "", 22, Rgb::white(), false));
            row.add(B::label("name_" + n).position(250, 45).text("Row number " + n).font("", 20));
            list.add(row);
        }
        root.add(list);
        root.save(workDir() + "ui/menu.ExportJson");
        AutoreleasePool::current().drain();
        return "ui/menu.ExportJson";
    }();
    return file;
}

void BM_HandOutOffScreen(benchmark::State& state) {
    const char* file = menuFile();
    // Fills the cache before timing starts, so the loop doesn't pay for reading the file. The
    // widget is never given a parent, so it stays off screen and can be handed out again on each
    // pass.
    LoaderManager::getUIWidgetByName(file);
    for (auto _ : state) benchmark::DoNotOptimize(LoaderManager::getUIWidgetByName(file));
    state.counters["call_us"] = bench::usPerIteration();
    // Google Benchmark may call this function several times with growing iteration counts, so each
    // call leaves the cache without this file.
    LoaderManager::removeUIWidgetByName(file);
    AutoreleasePool::current().drain();
}
BENCHMARK(BM_HandOutOffScreen)->Unit(benchmark::kMicrosecond);

void BM_CloneWhenAllOnScreen(benchmark::State& state) {
    const char* file = menuFile();
    Node* screen = Node::create();
    // Holds the node through the drains inside the loop; the release after the loop balances it.
    screen->retain();
    for (auto _ : state) {
        // Giving each widget a parent puts it on screen, so the next call finds no free instance
        // and has to clone.
        screen->addChild(LoaderManager::getUIWidgetByName(file));
        // The first round reaches 16 after 16 timed calls. A reset leaves one child in place, so
        // later rounds take 15.
        if (screen->childCount() == 16) {  // keep the cache small: start over
            state.PauseTiming();
            screen->removeAllChildren();
            LoaderManager::removeUIWidgetByName(file);
            // Reads the file again while the clock is stopped, so the next timed call clones
            // instead of reading. The new widget is attached before the drain, so its parent holds
            // it while the old ones go.
            screen->addChild(LoaderManager::getUIWidgetByName(file));
            AutoreleasePool::current().drain();
            state.ResumeTiming();
        }
    }
    state.counters["call_us"] = bench::usPerIteration();
    screen->removeAllChildren();
    screen->release();
    LoaderManager::removeUIWidgetByName(file);
    AutoreleasePool::current().drain();
}
BENCHMARK(BM_CloneWhenAllOnScreen)->Unit(benchmark::kMicrosecond);

void BM_ReadWhenNothingCached(benchmark::State& state) {
    const char* file = menuFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoaderManager::getUIWidgetByName(file));
        // Dropping the entry makes the next pass read the file again. Removal and drain run on the
        // clock, so the figure includes tearing the widgets down.
        LoaderManager::removeUIWidgetByName(file);
        AutoreleasePool::current().drain();
    }
    state.counters["call_us"] = bench::usPerIteration();
}
BENCHMARK(BM_ReadWhenNothingCached)->Unit(benchmark::kMicrosecond);

// 100 frames of 8 x 8 side by side.
void writeSheet() {
    // Keeps repeated calls of the benchmark from writing the files again.
    static bool done = false;
    if (done) return;
    done = true;
    constexpr int kFrames = 100;
    Image img(8 * kFrames, 8, 0xff808080u);
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
    for (int i = 0; i < kFrames; ++i) {
        // Frame i starts at x = 8 * i: f3.png at 24, and the last, f99.png, at 792, ending at the
        // image's width of 800.
        plist << "<key>f" << i << ".png</key><dict><key>frame</key><string>{{" << i * 8
              << ",0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              << "<key>sourceSize</key><string>{8,8}</string></dict>\n";
    }
    plist << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
          << "<string>sheet.png</string></dict></dict></plist>\n";
    img.savePng(workDir() + "ui/sheet.png");
    // The temporary stream closes at the end of this statement, so the plist is complete on disk
    // before it is loaded.
    std::ofstream(workDir() + "ui/sheet.plist") << plist.str();
}

void BM_HoldAndLetGoOfASheet(benchmark::State& state) {
    workDir();
    writeSheet();
    for (auto _ : state) {
        LoaderManager::addSpriteFrameRes("ui/sheet.plist", "ui/sheet.png");
        LoaderManager::removeSpriteFrameRes("ui/sheet.plist", "ui/sheet.png");
        AutoreleasePool::current().drain();
    }
    state.counters["call_us"] = bench::usPerIteration();
    SpriteFrameCache::instance().removeAllSpriteFrames();
    TextureCache::instance().removeAllTextures();
}
BENCHMARK(BM_HoldAndLetGoOfASheet)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that the working directory can be deleted after
// the last benchmark. The early return for a bad argument comes before any benchmark has created
// it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(workDir());
    return 0;
}

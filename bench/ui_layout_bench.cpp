// A menu-sized layout (a list of 40 rows, each a panel with a picture, a button with a title and a
// label: about 200 widgets): reading it from its text, cloning the tree (what the loader does when
// every instance is on screen), and writing it. Time is per whole tree.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchFigures.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/ui/Layout.h"

namespace {

using namespace lune;

// The name is the key by which the layout text refers to the frame, so a frame must be registered
// before a layout using it is read.
void addFrame(const char* name, int w, int h) {
    Texture* t = Texture::create(Image(w, h, 0xff808080u));
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, float(w), float(h))), name);
}

// The text is built on the first call and kept. The frames are registered on that call only, so
// later benchmarks in the same process rely on them still being in the cache.
std::string menuLayout() {
    static std::string text;
    if (!text.empty()) return text;
    addFrame("row_bg.png", 40, 40);
    addFrame("btn.png", 120, 48);
    addFrame("btn_down.png", 120, 48);
    addFrame("icon.png", 64, 64);
    using B = LayoutBuilder;
    B root = B::panel("root").size(640, 960);
    B list = B::listView("list").position(20, 100).size(600, 760).list(6, ListGravity::Center);
    for (int i = 0; i < 40; ++i) {
        // The index keeps names distinct: row 7 holds icon_7, btn_7 and name_7.
        const std::string n = std::to_string(i);
        // The inner rectangle leaves a margin of 10 on each side of the 40 x 40 picture, which has
        // to cover a 600 x 90 row.
        B row = B::panel("row_" + n).size(600, 90).backgroundImage(ImageRef::frame("row_bg.png"), true, Rect(10, 10, 20, 20));
        row.add(B::imageView("icon_" + n).position(50, 45).image(ImageRef::frame("icon.png")));
        row.add(B::button("btn_" + n)
                    .position(520, 45)
                    .images(ImageRef::frame("btn.png"), ImageRef::frame("btn_down.png"), ImageRef())
                    .title("Go", "", 22, Rgb::white(), true));
        row.add(B::label("name_" + n).position(250, 45).text("Row number " + n).font("", 20));
        list.add(row);
    }
    root.add(list);
    text = root.json();
    AutoreleasePool::current().drain();
    return text;
}

void BM_ReadLayout(benchmark::State& state) {
    // Fetched before the loop so that building the text is not timed.
    const std::string text = menuLayout();
    for (auto _ : state) {
        UIWidget* w = LayoutReader::readString(text, "menu");
        benchmark::DoNotOptimize(w);
        // Draining within the iteration frees the tree just read. Its destruction is therefore
        // part of the measured time, and trees do not pile up over the run.
        AutoreleasePool::current().drain();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["tree_ms"] = bench::msPerIteration();
}
BENCHMARK(BM_ReadLayout)->Unit(benchmark::kMillisecond);

void BM_CloneTree(benchmark::State& state) {
    UIWidget* tree = LayoutReader::readString(menuLayout(), "menu");
    // The tree comes back autoreleased, so it has to be retained before the drain or the loop
    // would clone a freed object. The release at the end balances this.
    tree->retain();
    AutoreleasePool::current().drain();
    for (auto _ : state) {
        UIWidget* copy = tree->clone();
        benchmark::DoNotOptimize(copy);
        // As in the reading benchmark, the time covers freeing the copy as well as making it.
        AutoreleasePool::current().drain();
    }
    state.counters["tree_ms"] = bench::msPerIteration();
    tree->release();
}
BENCHMARK(BM_CloneTree)->Unit(benchmark::kMillisecond);

void BM_WriteLayout(benchmark::State& state) {
    UIWidget* tree = LayoutReader::readString(menuLayout(), "menu");
    tree->retain();
    AutoreleasePool::current().drain();
    for (auto _ : state) {
        std::string out = LayoutWriter::write(tree);
        // The string is destroyed at the end of each iteration, so its allocation and release
        // count towards the time.
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["tree_ms"] = bench::msPerIteration();
    tree->release();
}
BENCHMARK(BM_WriteLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

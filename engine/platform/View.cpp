/*
 * Ties a Renderer to the stage, drives the loop frame by frame and writes the screenshots that
 * were asked for. open() creates the renderer, hands it to the stage and makes this view the
 * current one; close() undoes that. Both kinds of view advance through runOneFrame(), which counts
 * drawn frames in framesRun_ and serves the requests due at that count. openView() chooses the
 * kind of view and falls back to a headless one where that is allowed.
 */
#include "engine/platform/View.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/loop/Loop.h"
#include "engine/platform/WindowView.h"
#include "engine/scene/Stage.h"

namespace lune {

namespace {
PlatformView* g_current = nullptr;
}

PlatformView* PlatformView::current() { return g_current; }

PlatformView::~PlatformView() {
    if (g_current == this) g_current = nullptr;
}

bool PlatformView::open(Size frame, const std::string&) {
    // Fractions are cut off, so a width of 0.5 becomes 0 and is refused; 16384 itself is still
    // accepted.
    const int w = int(frame.width), h = int(frame.height);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        log("PlatformView: cannot open a %dx%d frame", w, h);
        return false;
    }
    renderer_ = std::make_unique<Renderer>(w, h);
    Stage& stage = Stage::instance();
    stage.viewport().setFrameSize(Size(float(w), float(h)));
    stage.setRenderer(renderer_.get());
    g_current = this;
    return true;
}

void PlatformView::close() {
    if (!renderer_) return;
    // The stage may have been given another renderer since, which must stay. Its pointer to this
    // one has to go before the renderer is freed.
    if (Stage::instance().renderer() == renderer_.get()) Stage::instance().setRenderer(nullptr);
    renderer_.reset();
    if (g_current == this) g_current = nullptr;
}

bool PlatformView::saveScreenshot(const std::string& path) const {
    if (!renderer_) {
        log("Screenshot: no view is open");
        return false;
    }
    if (!renderer_->target().savePng(path)) {
        log("Screenshot: cannot write \"%s\"", path.c_str());
        return false;
    }
    log("Screenshot: wrote \"%s\" (%dx%d)", path.c_str(), renderer_->width(), renderer_->height());
    return true;
}

void PlatformView::requestScreenshot(const std::string& path, uint64_t frame) {
    if (path.empty()) return;
    // framesRun_ is not reset between runs: after 10 frames, a request for 0 is stored as frame
    // 11. A number already passed is served after the next drawn frame.
    requests_.push_back({path, frame == 0 ? framesRun_ + 1 : frame});
}

void PlatformView::runOneFrame(float dt) {
    Loop& loop = Loop::instance();
    const uint64_t before = loop.frameCount();
    loop.step(dt);
    if (loop.frameCount() == before) return;  // stopped: nothing was drawn
    ++framesRun_;
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (it->frame <= framesRun_) {
            writeRequested(*it);
            it = requests_.erase(it);
        } else {
            ++it;
        }
    }
}

void PlatformView::writePendingScreenshots() {
    for (const Request& r : requests_) writeRequested(r);
    requests_.clear();
}

void PlatformView::writeRequested(const Request& r) {
    if (!saveScreenshot(r.path)) failed_.push_back(r.path);
}

// The base destructor does not call close(), so without this call the stage would keep a pointer
// to the freed renderer.
HeadlessView::~HeadlessView() { close(); }

int HeadlessView::run(int maxFrames) {
    if (!renderer_) return 0;
    Loop& loop = Loop::instance();
    int ran = 0;
    while ((maxFrames <= 0 || ran < maxFrames) && !loop.isEnding()) {
        if (!loop.isAnimating()) break;  // nothing would ever draw again
        runOneFrame(loop.frameInterval());
        ++ran;
    }
    writePendingScreenshots();
    return ran;
}

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

std::unique_ptr<PlatformView> makeView(ViewKind kind) {
    if (kind == ViewKind::Window || (kind == ViewKind::Auto && displayAvailable())) return std::make_unique<WindowView>();
    return std::make_unique<HeadlessView>();
}

std::unique_ptr<PlatformView> openView(ViewKind kind, Size frame, const std::string& title) {
    std::unique_ptr<PlatformView> view = makeView(kind);
    if (view->open(frame, title)) return view;
    // An explicit window request gets no substitute, and a headless view that failed is not tried
    // again.
    if (kind == ViewKind::Window || !view->isWindow()) return nullptr;
    log("PlatformView: no window, running headless");
    // The assignment destroys the failed view, whose destructor closes it, before the new one
    // opens and registers with the stage.
    view = std::make_unique<HeadlessView>();
    return view->open(frame, title) ? std::move(view) : nullptr;
}

}  // namespace lune

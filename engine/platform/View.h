// The platform's view of the game: the framebuffer the stage draws into, the frames it runs, and
// screenshots. HeadlessView runs frames back to back on the manual clock; WindowView (an SDL2
// window) paces them on the real clock and feeds the mouse and keys in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

namespace lune {

class PlatformView {
public:
    virtual ~PlatformView();

    // Makes the framebuffer of the frame size and hands it to the stage (frame size and renderer).
    // False, with a log line, when the view cannot be made.
    virtual bool open(Size frame, const std::string& title);
    virtual void close();
    bool isOpen() const { return renderer_ != nullptr; }

    Renderer* renderer() const { return renderer_.get(); }
    // The last drawn frame (premultiplied; opaque for an opaque clear colour).
    const Image* framebuffer() const { return renderer_ ? &renderer_->target() : nullptr; }

    // Writes the last drawn frame as PNG now.
    bool saveScreenshot(const std::string& path) const;
    // Writes a screenshot once frame `frame` of run() has been drawn (1-based); 0 means after the
    // next frame drawn; a run that ends earlier writes it after its last frame.
    void requestScreenshot(const std::string& path, uint64_t frame = 0);
    std::size_t pendingScreenshots() const { return requests_.size(); }
    // Writes the screenshots still waiting (a run that ends early does this itself).
    void writePendingScreenshots();
    // The paths of requested screenshots that could not be written, in request order.
    const std::vector<std::string>& failedScreenshots() const { return failed_; }
    virtual bool isWindow() const { return false; }

    // Runs frames until the loop is asked to end, `maxFrames` frames have run (0: no limit), or
    // the view is closed by the user. Returns the number of frames run.
    virtual int run(int maxFrames) = 0;

    // The open view, for code that wants a screenshot on demand.
    static PlatformView* current();

protected:
    PlatformView() = default;
    // One frame of the loop, then the screenshots that are due.
    void runOneFrame(float dt);
    virtual void onFramebufferResized() {}

    std::unique_ptr<Renderer> renderer_;
    uint64_t framesRun_ = 0;

private:
    struct Request {
        std::string path;
        uint64_t frame;
    };
    void writeRequested(const Request& r);
    std::vector<Request> requests_;
    std::vector<std::string> failed_;
};

class HeadlessView : public PlatformView {
public:
    HeadlessView() = default;
    ~HeadlessView() override;
    // maxFrames 0 runs until the loop ends; frames of the loop's frame interval.
    int run(int maxFrames) override;
};

// True when a window can be shown (an X11 or Wayland display is named in the environment).
bool displayAvailable();

enum class ViewKind { Auto, Headless, Window };
// A window for Window (or Auto with a display), headless otherwise. Not yet opened.
std::unique_ptr<PlatformView> makeView(ViewKind kind);
// Makes and opens the view: a window for Window (null when it cannot be made), for Auto a window
// when a display is present and it opens, headless otherwise.
std::unique_ptr<PlatformView> openView(ViewKind kind, Size frame, const std::string& title);

}  // namespace lune

// The stage: the running scene, the viewport, and the loop's frame client (process singleton).
// Each frame it visits the running scene through the design-to-frame transform, with the renderer
// when one is set and without one otherwise (visit orders, and so touch priority, stay current;
// a session that draws nothing may leave that walk to the touches, setVisitOrderOnDemand).
#pragma once

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Viewport.h"

namespace lune {

class Renderer;

class Stage : public FrameClient {
public:
    static Stage& instance();

    Viewport& viewport() { return viewport_; }
    const Viewport& viewport() const { return viewport_; }

    // Retains and enters the scene, and makes the stage the loop's frame client. Replacing a scene
    // exits, cleans up and releases the old one first. A null scene is refused.
    void runScene(Scene* scene);
    Scene* runningScene() const { return scene_; }

    // Drawing only happens while a renderer is set; the stage does not own it. Each drawn frame
    // starts by clearing the renderer's target to the clear colour (opaque black by default).
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* renderer() const { return renderer_; }
    void setClearColor(Rgba c) { clearColor_ = c; }
    Rgba clearColor() const { return clearColor_; }

    void onFrameBegin(float dt) override;
    void onFrameDraw() override;

    // Re-numbers the visit orders of the running scene without drawing, when the tree changed
    // since the last traversal.
    void refreshVisitOrder();
    bool isVisitOrderStale() const { return scene_ && visitedGeneration_ != Node::treeGeneration(); }
    // Off by default. On: frames without a renderer do not walk the tree at all; the touch
    // dispatcher renumbers when a touch begins (refreshVisitOrder), so touches pick the same
    // owners, but visit orders read between touches may be out of date until refreshVisitOrder.
    void setVisitOrderOnDemand(bool onDemand) { visitOrderOnDemand_ = onDemand; }
    bool visitOrderOnDemand() const { return visitOrderOnDemand_; }

    uint64_t framesBegun() const { return framesBegun_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    float lastFrameDelta() const { return lastDelta_; }

    // Exits and drops the scene, forgets the renderer, and puts the viewport and counters back
    // to their defaults (tests).
    void reset();

private:
    Stage() = default;
    void traverse(Renderer* r);

    Viewport viewport_;
    Scene* scene_ = nullptr;
    Renderer* renderer_ = nullptr;
    Rgba clearColor_{0, 0, 0, 255};
    uint64_t visitedGeneration_ = 0;
    bool visitOrderOnDemand_ = false;
    uint64_t framesBegun_ = 0;
    uint64_t framesDrawn_ = 0;
    float lastDelta_ = 0;
};

}  // namespace lune

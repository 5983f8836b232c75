#include "engine/scene/Stage.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace lune {

Stage& Stage::instance() {
    // Never destroyed: nodes still in the scene at exit would otherwise reach singletons that
    // are already gone. Tests and teardown call reset().
    static Stage* stage = new Stage();
    return *stage;
}

void Stage::runScene(Scene* scene) {
    if (!LUNE_CHECK(scene != nullptr, "runScene: the scene is null")) return;
    Loop::instance().setFrameClient(this);
    if (scene == scene_) return;
    // Retained before the old scene goes, since the old one may hold the last other reference.
    scene->retain();
    if (Scene* old = scene_) {
        scene_ = nullptr;
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    scene_ = scene;
    if (!scene->isRunning()) scene->onEnter();
}

void Stage::onFrameBegin(float dt) {
    ++framesBegun_;
    lastDelta_ = dt;
}

void Stage::onFrameDraw() {
    ++framesDrawn_;
    if (!renderer_) {
        // Nothing to draw: only the touch order needs a walk, and only when the tree changed.
        if (!visitOrderOnDemand_) refreshVisitOrder();
        return;
    }
    renderer_->clear(clearColor_);
    traverse(renderer_);
}

void Stage::refreshVisitOrder() {
    if (isVisitOrderStale()) traverse(nullptr);
}

void Stage::traverse(Renderer* r) {
    if (!scene_) return;
    // A node may replace the scene during the visit; this reference keeps the tree alive until it
    // returns.
    Ref<Scene> keep(scene_);
    visitedGeneration_ = Node::treeGeneration();
    scene_->visit(r, viewport_.designToFrame());
}

void Stage::reset() {
    if (Scene* old = scene_) {
        scene_ = nullptr;
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    renderer_ = nullptr;
    clearColor_ = Rgba(0, 0, 0, 255);
    viewport_.reset();
    visitedGeneration_ = 0;
    visitOrderOnDemand_ = false;
    framesBegun_ = framesDrawn_ = 0;
    lastDelta_ = 0;
}

}  // namespace lune

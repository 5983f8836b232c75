// Shared pieces of the scene and input tests: a fixture that starts from a fresh loop, stage and
// dispatchers, and nodes that count what happens to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace lune::test {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        liveAtStart_ = Object::liveCount();
    }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        Stage::instance().reset();
        TouchDispatcher::instance().reset();
        KeyDispatcher::instance().reset();
        Loop::instance().reset();
        AutoreleasePool::current().drain();
    }

    // Runs a fresh scene on the stage with a 640 x 960 design area.
    Scene* runScene() {
        Stage::instance().viewport().setFrameSize(Size(640, 960));
        Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
        Scene* s = Scene::create();
        Stage::instance().runScene(s);
        return s;
    }

    std::size_t liveAtStart_ = 0;
    // Outlives TearDown, which still makes nodes of the running scene exit.
    std::vector<std::string> journal;
};

// Records enters, exits and cleanups, optionally into a shared journal.
class ProbeNode : public Node {
public:
    static ProbeNode* create(const std::string& name, std::vector<std::string>* journal = nullptr) {
        auto* n = new ProbeNode();
        n->setName(name);
        n->journal_ = journal;
        return autoreleased(n);
    }
    void onEnter() override {
        Node::onEnter();
        ++enters;
        note("enter ");
    }
    void onExit() override {
        Node::onExit();
        ++exits;
        note("exit ");
    }
    void cleanup() override {
        Node::cleanup();
        ++cleanups;
        note("cleanup ");
    }
    void draw(Renderer*, const Affine&) override { note("draw "); }

    int enters = 0, exits = 0, cleanups = 0;

private:
    void note(const char* what) {
        if (journal_) journal_->push_back(what + name());
    }
    std::vector<std::string>* journal_ = nullptr;
};

// A small framebuffer for tests that need visit() to draw.
inline Renderer* testRenderer() {
    static Renderer* r = new Renderer(8, 8);
    return r;
}

inline std::vector<std::string> namesOf(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n->name());
    return out;
}

}  // namespace lune::test

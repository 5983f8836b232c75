// The application under test: manual stepping at 1/30 s, a seeded generator, a temporary writable
// directory and a captured log. buildRootScene() launches the game's root scene and layer stack.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include "Classes/app/AppDelegate.h"

namespace lune::test {

class AppFixture : public ::testing::Test {
protected:
    static constexpr long kSeed = 20261223;
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override;
    void TearDown() override;

    // Launches the application as the platform would (design resolution, frame rate, root scene).
    void buildRootScene(float frameWidth = 640, float frameHeight = 960);
    void stepFrames(int n);
    void step(float dt);
    const std::string& writable() const { return writable_; }

    LogCapture log;
    TempDir dir;
    std::unique_ptr<AppDelegate> app;

private:
    std::string writable_;
};

}  // namespace lune::test

// The application object the platform calls: seeds the random generator, picks the design
// resolution and runs the root scene.
#pragma once

#include <ctime>

#include "engine/core/Geometry.h"
#include "engine/loop/Application.h"
#include "engine/scene/Viewport.h"

class AppDelegate : public lune::Application {
public:
    // Every random draw of the game goes through lrand48 from this seed.
    explicit AppDelegate(long seed = static_cast<long>(std::time(nullptr)));
    ~AppDelegate() override;

    bool onLaunchFinished() override;
    void onEnteredBackground() override;
    void onWillEnterForeground() override;

    struct DesignChoice {
        lune::Size size;
        lune::FitPolicy policy;
    };
    // 640 x 960 shown whole for screens less tall than 1.48; otherwise 640 wide, stretched exactly.
    static DesignChoice chooseDesignResolution(lune::Size frame);

    long seed() const { return m_seed; }

private:
    long m_seed;
};

// The release entry exported for the host; the library itself never calls it.
extern "C" void Tamberlune_releaseGame();

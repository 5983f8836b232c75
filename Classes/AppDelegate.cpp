#include "AppDelegate.h"

#include <cstdlib>

#include "GameConfig.h"
#include "Manage.h"
#include "engine/audio/Audio.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Stage.h"

AppDelegate::AppDelegate(long seed) : m_seed(seed) { srand48(seed); }

AppDelegate::~AppDelegate() {
    lune::Audio::instance().end();
    // The script-handler manager and the script engine are dropped here once the script host exists.
}

AppDelegate::DesignChoice AppDelegate::chooseDesignResolution(lune::Size frame) {
    const double w = frame.width, h = frame.height;
    // h / w < 1.48 without the rounding of a division: exactly 1.48 takes the second branch.
    if (h * 100.0 < w * 148.0) return {{640.0f, 960.0f}, lune::FitPolicy::ShowAll};
    return {{640.0f, static_cast<float>(h * 640.0 / w)}, lune::FitPolicy::ExactFit};
}

bool AppDelegate::onLaunchFinished() {
    lune::Stage& stage = lune::Stage::instance();
    const DesignChoice choice = chooseDesignResolution(stage.viewport().frameSize());
    stage.viewport().setDesignResolution(choice.size, choice.policy);
    lune::Loop::instance().setFrameInterval(1.0f / static_cast<float>(gameFrameRate));
    stage.runScene(Manage::scene());
    return true;
}

void AppDelegate::onEnteredBackground() {
    lune::Loop::instance().stopAnimation();
    lune::Audio::instance().pauseMusic();
}

void AppDelegate::onWillEnterForeground() {
    lune::Loop::instance().startAnimation();
    lune::Audio::instance().resumeMusic();
    // The grey shader is rebuilt here (EffUtil::reloadGraySprite) once the shader effects exist.
}

extern "C" void Tamberlune_releaseGame() { Manage::deleteGame(); }

// While on screen, claims and swallows every touch, so nothing below it is touched.
#pragma once

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Layer.h"

class BlockLayer : public lune::Layer {
public:
    static BlockLayer* create();
    ~BlockLayer() override;

    void onEnter() override;
    void onExit() override;

private:
    BlockLayer() = default;
    lune::TouchListener* m_listener = nullptr;
};

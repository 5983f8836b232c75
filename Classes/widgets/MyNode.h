// An invisible node that moves a progress bar toward a target fill at a steady pace and then calls
// back (health bars). Moves run on a 1/60 s timer; a full bar takes T seconds, and a short move is
// slowed down so that it lasts M seconds instead of flicking past.
#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/ScrollView.h"

class MyNode : public lune::Node {
public:
    using Callback = std::function<void()>;
    static constexpr float kTick = 1.0f / 60.0f;

    // A new animator moving `bar` from 0 toward `target`, added under "UITOP_layer" so that it lives
    // and ticks; null without a bar. Without the layer stack it is returned unattached (logged) and
    // only moves once the caller adds it to a running node. The bar and scroll view are retained.
    static MyNode* creatMe(lune::ProgressTimer* bar, float target, float fullTime, float longestMove,
                           Callback callback = nullptr, lune::UIScrollView* scrollView = nullptr);
    ~MyNode() override;

    // Starts a move to `target` (0..1); with jump the bar is first set to the target.
    void beginJindu(float target, bool jump = false);
    // Stops the updates for good (the callback is not run).
    void DeleteMe();

    float current() const { return m_current; }
    float target() const { return m_target; }
    int direction() const { return m_direction; }
    float rate() const { return m_rate; }
    bool isActive() const { return m_active; }
    lune::ProgressTimer* bar() const { return m_bar; }

private:
    MyNode() = default;
    void tick(float dt);
    void showFill();

    lune::ProgressTimer* m_bar = nullptr;
    lune::UIScrollView* m_scrollView = nullptr;
    float m_current = 0;
    float m_target = 0;
    int m_direction = 1;
    float m_fullTime = 1;     // T
    float m_longestMove = 0;  // M
    float m_rate = -1;        // fill per second, or -1 for 1 / T
    bool m_active = false;
    Callback m_callback;
};

/*
 * Moves a progress bar's fill towards a target fraction over time, then runs a callback once and
 * removes itself. creatMe retains the bar and the optional scroll view, starts the timer and calls
 * beginJindu, which sets target, speed and direction; tick advances m_current and showFill draws
 * it. Arrival only clears m_active, so the callback runs on the following tick, after the full bar
 * has been set.
 */
#include "Classes/widgets/MyNode.h"

#include <algorithm>
#include <cmath>

#include "Classes/app/LayerManage.h"
#include "engine/core/Log.h"

namespace {
constexpr const char* kTimerKey = "MyNode.tick";
// Sixty steps of 1/60 do not add up to exactly 1 in floats; a fill this close counts as arrived.
constexpr float kArrived = 1e-5f;
}  // namespace

MyNode* MyNode::creatMe(lune::ProgressTimer* bar, float target, float fullTime, float longestMove, Callback callback,
                        lune::UIScrollView* scrollView) {
    if (!bar) {
        lune::log("MyNode: no progress bar to animate");
        return nullptr;
    }
    auto* n = lune::autoreleased(new MyNode());
    n->m_bar = bar;
    bar->retain();
    n->m_scrollView = scrollView;
    if (scrollView) scrollView->retain();
    // A non-positive full time would divide by zero; such a bar simply arrives on the next tick.
    n->m_fullTime = fullTime;
    n->m_longestMove = longestMove;
    n->m_callback = std::move(callback);
    LayerManage* layers = LayerManage::getInstance(false);
    LayerBase* home = layers ? layers->getLayerByName("UITOP_layer") : nullptr;
    // The layer's child list keeps the animator alive; without that layer it lasts only if the
    // caller retains it.
    if (home)
        home->addChild(n);
    else
        lune::log("MyNode: no \"UITOP_layer\" to keep the animator under");
    n->schedule([n](float dt) { n->tick(dt); }, kTimerKey, kTick);
    n->beginJindu(target, false);
    return n;
}

MyNode::~MyNode() {
    lune::releaseAndClear(m_bar);
    lune::releaseAndClear(m_scrollView);
}

void MyNode::beginJindu(float target, bool jump) {
    m_active = true;
    m_target = target;
    m_rate = -1;
    const float d = std::fabs(target - m_current);
    // Short moves are slowed to last m_longestMove seconds. With a full time of 2 and a longest
    // move of 1, going from 0 to 0.25 would take 0.5 s, so the rate becomes 0.25 per second and it
    // takes 1 s.
    if (m_longestMove > 0 && d * m_fullTime < m_longestMove) m_rate = d / m_longestMove;
    if (jump) m_current = target;
    m_direction = target > m_current ? 1 : -1;
}

void MyNode::DeleteMe() {
    unschedule(kTimerKey);
    m_active = false;
}

void MyNode::tick(float dt) {
    if (!m_active) {
        // Without a callback the timer keeps running idle, so a later beginJindu can start another
        // move.
        if (!m_callback) return;
        unschedule(kTimerKey);
        // Moved out first: the callback may start another animator or drop the last reference.
        Callback fn = std::move(m_callback);
        m_callback = nullptr;
        // Holds the node through the callback, since removeFromParent still needs it afterwards.
        retain();
        fn();
        removeFromParent();
        release();
        return;
    }
    float step;
    if (m_rate > 0)
        step = dt * m_rate;
    else
        step = m_fullTime > 0 ? dt / m_fullTime : std::fabs(m_target - m_current);
    m_current += step * float(m_direction);
    const bool passed = m_direction > 0 ? m_current >= m_target - kArrived : m_current <= m_target + kArrived;
    if (passed) {
        m_current = m_target;
        m_active = false;
    }
    showFill();
}

void MyNode::showFill() {
    m_bar->setPercentage(m_current * 100);
    // Only a growing fill resizes the scroll view: at 0.5 with an inner width of 600 it becomes
    // 300 wide, its height unchanged.
    if (m_direction > 0 && m_scrollView) {
        const lune::Size view = m_scrollView->contentSize();
        m_scrollView->setContentSize(lune::Size(m_current * m_scrollView->innerContainerSize().width, view.height));
    }
}

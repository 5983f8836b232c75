/*
 * Blocks touches while it is on stage: entering registers a swallowing listener that claims each
 * touch as it begins, and leaving removes it.
 */
#include "Classes/app/BlockLayer.h"

BlockLayer* BlockLayer::create() { return lune::autoreleased(new BlockLayer()); }

BlockLayer::~BlockLayer() {
    if (m_listener) {
        lune::TouchDispatcher::instance().removeListener(m_listener);
        lune::releaseAndClear(m_listener);
    }
}

void BlockLayer::onEnter() {
    lune::Layer::onEnter();
    if (!m_listener) {
        m_listener = lune::TouchListener::create();
        m_listener->retain();
        m_listener->swallow = true;
        m_listener->onBegan = [](lune::Touch*) { return true; };
    }
    lune::TouchDispatcher::instance().addListener(m_listener, this);
}

void BlockLayer::onExit() {
    // The listener itself stays retained for the next entry; the destructor releases it.
    if (m_listener) lune::TouchDispatcher::instance().removeListener(m_listener);
    lune::Layer::onExit();
}

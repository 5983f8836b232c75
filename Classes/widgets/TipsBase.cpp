/*
 * Stacks nodes downward in a tip and fits a background around them. Each new node hangs from the
 * bottom of the content rectangle, which changeMyRect then measures again, so a placement depends
 * on the nodes added before it. Names map to child tags taken from a counter that only grows, so a
 * removed node's tag is not given out again. Showing and hiding run tagged fades over the tip and
 * the nodes in it, and the end of the hiding fade removes the tip.
 */
#include "Classes/widgets/TipsBase.h"

#include <vector>

#include "Classes/loader/GameVersion.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/resources/TextureCache.h"

using lune::Node;
using lune::Point;
using lune::Rect;
using lune::Size;

TipsBase* TipsBase::create(bool framed, float marginX, float marginY, float gap) {
    auto* t = lune::autoreleased(new TipsBase());
    // Without the picture the tip is an empty sprite: the nodes still show.
    if (lune::Texture* tex = lune::TextureCache::instance().addImage(GameVersion::getResNameByName("ui/common/alphaBlack.png")))
        t->setTexture(tex);
    else
        lune::log("TipsBase: no picture \"ui/common/alphaBlack.png\"");
    t->setAnchorPoint(Point(0, 0));
    // The tip starts fully transparent and appears only through beginShow. Nodes added later copy
    // its current opacity, so they do not stand out before the fade.
    t->setOpacity(0);
    t->m_marginX = marginX;
    t->m_marginY = marginY;
    t->m_gap = gap;
    if (framed) {
        t->m_back = lune::NineSliceSprite::createWithSpriteFrameName("UI_frame_back.png");
        if (t->m_back) {
            t->m_hasBack = true;
            t->m_back->setAnchorPoint(Point(0, 1));
            t->m_back->setPosition(-marginX, marginY);
            t->m_back->setOpacity(t->opacity());
            t->addChild(t->m_back, -1, kBackTag);
        } else {
            lune::log("TipsBase: no frame \"UI_frame_back.png\"; showing without a background");
        }
    }
    t->changeMyRect();
    return t;
}

void TipsBase::setDecoration(Node* node) {
    if (m_decoration) removeChild(m_decoration);
    m_decoration = node;
    if (node) {
        node->setOpacity(opacity());
        addChild(node, 0, kDecorationTag);
    }
    changeMyRect();
}

int TipsBase::addShowObject(Node* node, const std::string& name, int offsetX, int offsetY) {
    if (!node) {
        lune::log("TipsBase: no node to show under \"%s\"", name.c_str());
        return 0;
    }
    node->setOpacity(opacity());
    node->setAnchorPoint(Point(0, 1));
    // The top left corner goes to the bottom of the content. After a first node 40 high with a gap
    // of 5, minY is -45, so the next one starts there, lowered further by offsetY.
    node->setPosition(float(offsetX), m_myRect.minY() - float(offsetY));
    ++m_count;
    addChild(node, 0, m_count);
    // A name used again points to the newer node; the older one stays in the tip and still counts
    // in the rectangle.
    m_nameTags[name] = m_count;
    changeMyRect();
    return m_count;
}

void TipsBase::removeShowObject(const std::string& name) {
    auto it = m_nameTags.find(name);
    if (it == m_nameTags.end()) return;
    if (Node* n = getChildByTag(it->second)) removeChild(n);
    m_nameTags.erase(it);
    changeMyRect();
}

Node* TipsBase::getObjByTagName(const std::string& name) const {
    auto it = m_nameTags.find(name);
    return it == m_nameTags.end() ? nullptr : getChildByTag(it->second);
}

void TipsBase::changeMyRect() {
    bool any = false;
    Rect r;
    for (Node* child : children()) {
        // These two are fitted to the rectangle, so measuring them would make it grow with each
        // call.
        if (child == m_back || child == m_decoration) continue;
        Rect b = child->boundingBox();
        b.origin.y -= m_gap;
        b.size.height += m_gap;
        r = any ? r.unionWith(b) : b;
        any = true;
    }
    // With no nodes the rectangle is zero and the background shrinks to its margins, 20 by 20 for
    // margins of 10.
    m_myRect = any ? r : Rect();
    if (!m_back) return;
    const Size backSize(m_myRect.size.width + 2 * m_marginX, m_myRect.size.height + 2 * m_marginY);
    m_back->setPreferredSize(backSize);
    m_back->setPosition(m_myRect.minX() - m_marginX, m_myRect.maxY() + m_marginY);
    if (m_decoration && m_decoration->contentSize().width > 0)
        m_decoration->setScaleX((backSize.width - 8) / m_decoration->contentSize().width);
}

void TipsBase::fadeAll(float seconds, uint8_t opacity, bool thenRemove) {
    // The fade reaches the tip, its children and their children; nodes nested deeper get no action
    // of their own.
    std::vector<Node*> nodes{this};
    for (Node* child : children()) {
        nodes.push_back(child);
        for (Node* grand : child->children()) nodes.push_back(grand);
    }
    for (Node* n : nodes) {
        // This also cancels a pending removal, since that is part of the tagged sequence:
        // beginShow during a hiding fade keeps the tip.
        n->stopAllActionsByTag(kFadeTag);
        const uint8_t to = n == m_decoration && opacity > 0 ? kDecorationOpacity : opacity;
        lune::Action* a;
        // Only the tip's own action carries the removal, so it happens once, after the tip's fade.
        if (n == this && thenRemove)
            a = lune::act::sequence({lune::act::fadeTo(seconds, to), lune::act::call([this] { deleteShow(); })});
        else
            a = lune::act::fadeTo(seconds, to);
        a->setTag(kFadeTag);
        n->runAction(a);
    }
}

void TipsBase::beginShow() {
    m_fadingOut = false;
    fadeAll(kShowSeconds, 255, false);
}

void TipsBase::outShow() {
    m_fadingOut = true;
    fadeAll(kHideSeconds, 0, true);
}

void TipsBase::deleteShow() { removeFromParent(); }

void TipsBase::deleteMe() {
    // Holds the tip through the cleanup, because its parent may own the last other reference and
    // leaving it would destroy the object in the middle of this method.
    retain();
    stopAllActions();
    for (const auto& [name, tag] : m_nameTags)
        if (Node* n = getChildByTag(tag)) removeChild(n);
    m_nameTags.clear();
    changeMyRect();
    removeFromParent();
    release();
}

void TipsBase::moveEvent(Point point) { setPosition(point); }

/*
 * Leaves tinted ghost sprites behind a role, on a timer scheduled as soon as the streak is made. A
 * step looks up the role's current frame, copies its flip, rotation and scale onto a new sprite,
 * and places it by the followed node's position. Role and followed node stay retained until the
 * streak is destroyed, because the timer reads both.
 */
#include "Classes/effects/EffStreak.h"

#include <cstdio>

#include "Classes/effects/SpriteBase.h"
#include "engine/loop/Actions.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {
std::string frameName(const std::string& role, const std::string& label, int number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "/%04d", number);
    return role + "_" + label + buf;
}
}  // namespace

EffStreak* EffStreak::creatMe(SpriteBase* role, lune::Node* followed, float fadeTime, float interval, lune::Rgb color,
                              lune::Point offset) {
    if (!role || !followed || !followed->parent()) return nullptr;
    auto* s = lune::autoreleased(new EffStreak());
    lune::assignRetained(s->role_, role);
    lune::assignRetained(s->followed_, followed);
    s->fadeTime_ = fadeTime;
    s->interval_ = interval;
    s->color_ = color;
    s->offset_ = offset;
    // At the parent's origin, so that the followed node's position can be used for a ghost
    // unchanged.
    s->setPosition(lune::Point(0, 0));
    followed->parent()->addChild(s, followed->zOrder() - 1);
    s->schedule([s](float dt) { s->step(dt); }, "streak", interval);
    return s;
}

EffStreak::~EffStreak() {
    lune::releaseAndClear(role_);
    lune::releaseAndClear(followed_);
}

std::string EffStreak::ghostFrameName(const SpriteBase* role) {
    const std::string label = role->getCurrentLabel();
    // Role frames count from 1 and names from 0: frame 5 of label "run" asks for "/0004", then for
    // the same number under "run_1".
    const int number = role->getCurrentFrame() - 1;
    std::string name = frameName(role->getRoleName(), label, number);
    if (!lune::SpriteFrameCache::instance().hasSpriteFrame(name) && label.find("_1") == std::string::npos)
        name = frameName(role->getRoleName(), label + "_1", number);
    return name;
}

void EffStreak::step(float) {
    lune::Sprite* ghost = lune::Sprite::createWithSpriteFrameName(ghostFrameName(role_));
    if (!ghost) return;
    ghost->setFlipX(role_->flipX());
    ghost->setRotation(role_->rotation());
    ghost->setScaleX(role_->scaleX());
    ghost->setScaleY(role_->scaleY());
    addChild(ghost);
    ghost->setColor(color_);
    ghost->setPosition(followed_->position() + offset_);
    ghost->runAction(lune::act::fadeOut(fadeTime_));
}

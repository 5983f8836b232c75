/*
 * Shows one of two child pictures according to the item's selected and enabled state, and lets
 * activation through only while a target is set. The state itself lives in the base class; each
 * override that changes it calls the base first and then updateImages, which reads the new state
 * back.
 */
#include "Classes/widgets/MyMenuItem.h"

#include "engine/core/NotificationCenter.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

MyMenuItem* MyMenuItem::create(lune::Node* normal, lune::Node* selected, lune::Object* target, Callback selector) {
    if (!normal) return nullptr;
    auto* item = lune::autoreleased(new MyMenuItem());
    item->target_ = target;
    item->callback_ = std::move(selector);
    for (lune::Node* n : {normal, selected}) {
        if (!n) continue;
        // Both pictures are pinned by their lower-left corner to the item's origin, so swapping
        // them does not shift the image. The item's size comes from the normal one alone.
        n->setAnchorPoint(lune::Point(0, 0));
        n->setPosition(0, 0);
        item->addChild(n);
    }
    item->normal_ = normal;
    item->selectedImg_ = selected;
    item->setContentSize(normal->contentSize());
    item->updateImages();
    return item;
}

MyMenuItem* MyMenuItem::createWithFrames(const std::string& normalFrame, const std::string& selectedFrame,
                                         lune::Object* target, Callback selector) {
    lune::Sprite* normal = lune::Sprite::createWithSpriteFrameName(normalFrame);
    if (!normal) return nullptr;
    lune::Sprite* selected = nullptr;
    if (!selectedFrame.empty() && lune::SpriteFrameCache::instance().hasSpriteFrame(selectedFrame))
        selected = lune::Sprite::createWithSpriteFrameName(selectedFrame);
    return create(normal, selected, target, std::move(selector));
}

void MyMenuItem::setTargetNull() {
    target_ = nullptr;
    callback_ = nullptr;
}

void MyMenuItem::updateImages() {
    // A disabled item shows the normal picture even while selected, and so does an item without a
    // selected picture.
    const bool showSelected = isSelected() && isEnabled() && selectedImg_;
    normal_->setVisible(!showSelected);
    if (selectedImg_) selectedImg_->setVisible(showSelected);
}

void MyMenuItem::selected() {
    lune::MenuItem::selected();
    updateImages();
    lune::NotificationCenter::instance().post("pressBtn", normal_);
}

void MyMenuItem::unselected() {
    lune::MenuItem::unselected();
    updateImages();
}

void MyMenuItem::setEnabled(bool on) {
    lune::MenuItem::setEnabled(on);
    updateImages();
}

void MyMenuItem::activate() {
    // The target acts as the switch: an item created with a null target never fires, even if it
    // has a selector.
    if (!target_) return;
    lune::MenuItem::activate();
}

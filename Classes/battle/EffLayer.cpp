#include "Classes/battle/EffLayer.h"

#include "Classes/effects/EffUtil.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widgets.h"

namespace {
// One step below -1048576, so the flash sorts behind a picture kept at that depth.
constexpr int kBehindWidget = -(1 << 20) - 1;
}  // namespace

EffLayer* EffLayer::create() { return lune::autoreleased(new EffLayer()); }

EffLayer::EffLayer() : LayerBase("EFF_layer"), lineSprites(new lune::Array()) {
    setAnchorPoint({0.5f, 0.5f});
    EventData::addEventListener(this, &EffLayer::creatBtnEff, "pressBtn");
}

EffLayer::~EffLayer() {
    EventData::removeAllEventListener(this);
    lineSprites->release();
}

void EffLayer::dispatcheventDelay(float delay, int id) {
    runAction(lune::act::sequence({lune::act::wait(delay), lune::act::call([id] { EventData::dispatcheventByID(id); })}));
}

void EffLayer::playSoundEff(lune::Node*, const std::string& path) {
    if (LuaManage* host = LuaManage::sharedHD(false)) host->callScript("AudioEngine_playEffect", path);
}

void EffLayer::creatBtnEff(lune::Object* sender) {
    auto* node = dynamic_cast<lune::Node*>(sender);
    if (!node) return;
    // With the game's time standing (the battle's menu) a flash would never fade: none then.
    if (lune::Loop::instance().timeScale() <= 0) return;
    auto* button = dynamic_cast<lune::UIButton*>(node);
    std::string picture;
    lune::Size size;
    lune::Node* host = nullptr;
    if (button) {
        if (!button->isVisible()) return;
        picture = button->normalImage().name;
        size = button->contentSize();
        host = button;
    } else {
        auto* image = dynamic_cast<lune::Sprite*>(node);
        if (!image) return;
        picture = image->pictureName();
        size = image->contentSize();
        host = image->parent();
    }
    if (picture.empty() || picture.find("tab_") != std::string::npos || !host) return;
    if (size.width <= 0 || size.height <= 0) return;  // nothing to scale a flash from
    if (button) button->setPressedOffset({0, -2});

    // The flash stands on the middle of the picture: in a button's own space that is the middle of
    // its size; a menu item's flash sits in the image's parent, offset from the image's anchor.
    const lune::Point anchor = node->anchorPoint();
    lune::Point at(size.width * 0.5f, size.height * 0.5f);
    if (!button)
        at = node->position() + lune::Point((0.5f - anchor.x) * size.width * node->scaleX(),
                                            (0.5f - anchor.y) * size.height * node->scaleY());
    lune::Sprite* flash = picture.find('/') == std::string::npos
                              ? lune::Sprite::createWithSpriteFrameName(picture)
                              : lune::Sprite::create(GameVersion::getResNameByName(picture));
    if (!flash) return;
    flash->setName(kFlashName);
    EffUtil::setColorMatrixFilterViewOne(flash, "witer", kFlashMatrix, true);
    flash->setPosition(at);
    if (!button) flash->setScale(node->scaleX(), node->scaleY());
    // Behind the button's own pictures, which a widget keeps far below its children.
    host->addChild(flash, button ? kBehindWidget : -1);
    const float sx = flash->scaleX() * (size.width + 40) / size.width;
    const float sy = flash->scaleY() * (size.height + 40) / size.height;
    flash->runAction(lune::act::sequence({lune::act::spawn({lune::act::fadeOut(kFlashTime), lune::act::scaleTo(kFlashTime, sx, sy)}),
                                          lune::act::removeSelf()}));
}

void EffLayer::endFlashes(lune::Node* root) {
    if (!root) return;
    std::vector<lune::Node*> flashes;
    std::vector<lune::Node*> todo{root};
    while (!todo.empty()) {
        lune::Node* n = todo.back();
        todo.pop_back();
        for (lune::Node* c : n->children()) {
            if (c->name() == kFlashName) flashes.push_back(c);
            else todo.push_back(c);
        }
    }
    for (lune::Node* f : flashes) f->removeFromParent();
}

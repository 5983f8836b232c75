#include "Classes/guide/UI_talkInfo.h"

#include "Classes/app/LayerManage.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/guide/GuideManage.h"
#include "Classes/guide/UI_Guide.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/MyRect.h"
#include "engine/core/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widgets.h"

UI_talkInfo* UI_talkInfo::s_instance = nullptr;

namespace {

constexpr const char* kLayout = "ui/guide/ui_talkinfo_1.ExportJson";

lune::Size winSize() { return lune::Stage::instance().viewport().designSize(); }

lune::Sprite* picture(const std::string& file) {
    if (lune::Sprite* s = lune::Sprite::create(file)) return s;
    return lune::Sprite::create();
}

RoleModel* leader() {
    PlayerModel* player = PlayerControl::getInstance()->getPlayer();
    LuaDictionary* squad = player ? player->getHuobanInfo() : nullptr;
    return squad ? dynamic_cast<RoleModel*>(squad->objectForKey(std::string("1"))) : nullptr;
}

}  // namespace

UI_talkInfo* UI_talkInfo::getInstance(bool create) {
    if (!s_instance && create) lune::autoreleased(new UI_talkInfo());
    return s_instance;
}

UI_talkInfo::UI_talkInfo() {
    s_instance = this;
    setAnchorPoint({0, 0});
    talkLayer = lune::Layer::create();
    talkLayer->retain();
    if (LayerManage* layers = LayerManage::getInstance(); layers && layers->uieffLayer) layers->uieffLayer->addChild(talkLayer);
    lune::UILayer* ui = lune::UILayer::createFullScreen();
    talkLayer->addChild(ui);
    talkWidget = LoaderManager::getUIWidgetByName(kLayout);
    if (talkWidget) {
        talkWidget->retain();
        talkWidget->setVisible(false);
        ui->addWidget(talkWidget);
    } else {
        lune::log("talk dialog: the layout %s cannot be read", kLayout);
    }
}

UI_talkInfo::~UI_talkInfo() {
    if (listener) {
        lune::TouchDispatcher::instance().removeListener(listener);
        lune::releaseAndClear(listener);
    }
    if (talkWidget) {
        // The cached tree goes back as it was found: hidden, in its place, without portraits.
        talkWidget->setVisible(false);
        talkWidget->setPosition(0, 0);
        for (const char* name : {"view_role_1", "view_role_2"}) {
            if (lune::UIWidget* w = talkWidget->findWidgetByName(name)) w->removeChildByTag(kTagRole);
        }
        talkWidget->removeFromParent();
        lune::releaseAndClear(talkWidget);
    }
    talkLayer->removeFromParent();
    lune::releaseAndClear(talkLayer);
    if (guideData) lune::releaseAndClear(guideData);
    if (s_instance == this) s_instance = nullptr;
}

void UI_talkInfo::onEnter() {
    lune::Layer::onEnter();
    if (!listener) {
        listener = lune::TouchListener::create();
        listener->retain();
        listener->swallow = false;
        listener->onBegan = [this](lune::Touch* t) {
            touchPoint = convertToNodeSpace(t->location());
            if (!guideData) return true;
            return guideData->getIntValueDic("guideType") != 2;
        };
        listener->onEnded = [this](lune::Touch* t) {
            if (isRunning() && isShown() && completesAt(t->location())) UI_Guide::checkNextGuide(0, std::string());
        };
    }
    lune::TouchDispatcher::instance().addListener(listener, this);
}

void UI_talkInfo::onExit() {
    if (listener) lune::TouchDispatcher::instance().removeListener(listener);
    lune::Layer::onExit();
}

bool UI_talkInfo::completesAt(lune::Point world) const {
    if (!guideData) return true;
    if (guideData->getIntValueDic("finishType") > 0) return false;
    if (guideData->hasPath()) return false;
    LuaArray* rects = guideData->getRectArr();
    if (rects->count() == 1) {
        auto* r = dynamic_cast<MyRect*>(rects->getObjectAtIndex(0));
        return r && r->getRect().contains(world);
    }
    return true;
}

void UI_talkInfo::setShown(bool shown) {
    setVisible(shown);
    talkLayer->setVisible(shown);
    if (!shown && talkWidget) talkWidget->setVisible(false);
}

bool UI_talkInfo::isShown() const { return isVisible() && talkLayer->isVisible(); }

void UI_talkInfo::takeOffScreen() {
    setShown(false);
    removeFromParent();
}

void UI_talkInfo::updataData() {
    lune::Ref<UI_talkInfo> keep(this);
    LayerManage* layers = LayerManage::getInstance();
    if (!parent() && layers && layers->alertLayer) layers->alertLayer->addChild(this, kZOrder);
    if (!talkLayer->parent() && layers && layers->uieffLayer) layers->uieffLayer->addChild(talkLayer);
    GuideData* step = GuideManage::getInstance()->getNowGuideData();
    if (step != guideData) {
        if (step) step->retain();
        if (guideData) guideData->release();
        guideData = step;
    }
    if (!guideData) return;
    LuaManage* host = LuaManage::sharedHD(false);
    if (host) host->callScript("AudioEngine_playEffect", "sound/effect/S_click_1.mp3");
    updataMask();
    if (!talkWidget) return;
    talkWidget->setVisible(true);
    const bool right = guideData->getIntValueDic("talkerPos") == 2;
    if (lune::UIWidget* w = talkWidget->findWidgetByName("Panel_left")) w->setVisible(!right);
    if (lune::UIWidget* w = talkWidget->findWidgetByName("Panel_right")) w->setVisible(right);

    const std::string talker = guideData->getStringInfoDic("s_talker");
    std::string name = talker;
    if (talker == "self") {
        PlayerModel* player = PlayerControl::getInstance()->getPlayer();
        name = player ? player->getShowName() : std::string();
    } else if (talker == "leader") {
        RoleModel* role = leader();
        name = role ? role->getShowName() : std::string();
    }
    if (name.empty()) name = " ";
    std::string line = guideData->getStringInfoDic("s_talk");
    if (line.empty()) line = " ";
    for (int k = 1; k <= 2; ++k) {
        if (auto* l = dynamic_cast<lune::UILabel*>(talkWidget->findWidgetByName("Label_name_" + std::to_string(k)))) l->setText(name);
        if (auto* l = dynamic_cast<lune::UILabel*>(talkWidget->findWidgetByName("Label_info_" + std::to_string(k)))) {
            l->setFontName("font/angsa.ttf");
            l->setText(line);
        }
    }
    showPortrait(right ? 2 : 1);

    const int pos = guideData->getIntValueDic("talkPos");
    const lune::Size w = winSize();
    if (pos <= 1) talkWidget->setPosition(0, 0);
    else if (pos == 2) talkWidget->setPosition(0, w.height * 0.5f - 100);
    else if (pos == 3) talkWidget->setPosition(0, w.height - 330 - 20);
}

void UI_talkInfo::showPortrait(int side) {
    lune::UIImageView* views[2] = {dynamic_cast<lune::UIImageView*>(talkWidget->findWidgetByName("view_role_1")),
                                   dynamic_cast<lune::UIImageView*>(talkWidget->findWidgetByName("view_role_2"))};
    for (lune::UIImageView* v : views) {
        if (!v) continue;
        v->removeChildByTag(kTagRole);
        v->loadTexture("ui/common/maskBlack.png", lune::ImageSource::File);
        v->loadTexture("ui/common/alphaBlack.png", lune::ImageSource::File);
    }
    const std::string pic = guideData->getStringInfoDic("s_talkPic");
    if (pic.empty()) return;
    if (pic.find('.') != std::string::npos) {
        for (lune::UIImageView* v : views) {
            if (v) v->loadTexture("ui/guide/" + pic, lune::ImageSource::File);
        }
        return;
    }
    std::string role, colour;
    if (pic == "leader") {
        if (RoleModel* r = leader()) role = r->getStringValueDic("roleName");
    } else if (LuaManage* host = LuaManage::sharedHD(false)) {
        if (auto text = host->callScriptFor<std::string>("MonsterModel_getBeadResNameByID", pic)) role = *text;
        if (auto text = host->callScriptFor<std::string>("MonsterModel_getBeadResColorByID", pic)) colour = *text;
    }
    if (role.find('.') != std::string::npos) {
        for (lune::UIImageView* v : views) {
            if (v) v->loadTexture(role, lune::ImageSource::Frame);
        }
        return;
    }
    lune::UIImageView* view = views[side - 1];
    if (!view || role.empty()) return;
    SpriteBase* sprite = SpriteBase::create();
    sprite->setTag(kTagRole);
    sprite->setRoleName(role, colour);
    sprite->gotoAndStop("standby", 1);
    const lune::Size vs = view->contentSize();
    sprite->setPosition(vs.width / 2, 0);
    view->addChild(sprite);
    const std::string sound = guideData->getStringInfoDic("s_insertmap");
    if (!sound.empty()) {
        if (LuaManage* host = LuaManage::sharedHD(false))
            host->callScript("AudioEngine_playEffect", "sound/sound/" + sound);
    }
}

void UI_talkInfo::updataMask() {
    if (!guideData) return;
    const lune::Size w = winSize();
    if (maskHolder) {
        maskHolder->removeAllChildren();
    } else {
        maskHolder = lune::Node::create();
        addChild(maskHolder);
    }
    LuaArray* rects = guideData->getRectArr();
    if (rects->count() == 0) {
        if (!dimSprite) {
            dimSprite = picture("ui/common/maskBlack.png");
            dimSprite->setAnchorPoint({0, 0});
            dimSprite->setScale(w.width / 10, w.height / 10);
            dimSprite->setOpacity(180);
            addChild(dimSprite);
        }
        dimSprite->setVisible(true);
        return;
    }
    if (dimSprite) dimSprite->setVisible(false);
    if (rects->count() > 1) return;
    auto* r = dynamic_cast<MyRect*>(rects->getObjectAtIndex(0));
    if (!r) return;
    UI_Guide::drawHole(maskHolder, r->getRect());
}

#include "Classes/combat/RoleHead_fight.h"

#include <algorithm>

#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/BattleRules.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/combat/Tips_skill.h"
#include "Classes/effects/EffBase.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/AutoreleasePool.h"
#include "Classes/guide/UI_Guide.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widgets.h"

namespace {
constexpr int kSilenced = 20;

}  // namespace

RoleHead_fight* RoleHead_fight::create(lune::UIWidget* roundLabel, lune::UILoadingBar* strip) {
    RoleHead_fight* h = lune::autoreleased(new RoleHead_fight());
    h->roundLabel = roundLabel;
    h->strip = strip;
    return h;
}

RoleHead_fight::~RoleHead_fight() {
    // Callbacks registered for this head would otherwise reach a destroyed object.
    EventData::removeAllEventListener(this);
    if (listener) {
        lune::TouchDispatcher::instance().removeListener(listener);
        listener->release();
    }
    // The tip hangs from the UI layer and not from this head, so it has to be taken off
    // explicitly.
    if (tips) {
        tips->removeFromParent();
        tips->release();
    }
    if (role) role->release();
}

lune::Size RoleHead_fight::shownSize() const {
    if (slotSize.width > 0 && slotSize.height > 0) return slotSize;
    if (headView && headView->contentSize().width > 0)
        return {headView->contentSize().width * headView->scaleX(), headView->contentSize().height * headView->scaleY()};
    return contentSize();
}

lune::Point RoleHead_fight::centre() const {
    const lune::Size s = shownSize();
    return {s.width / 2, s.height / 2};
}

void RoleHead_fight::fitInto(lune::Size slot) {
    slotSize = slot;
    setContentSize(slot);
    if (headView) {
        const lune::Size own = headView->contentSize();
        if (own.width > 0 && own.height > 0 && slot.width > 0 && slot.height > 0) {
            const float k = std::min(slot.width / own.width, slot.height / own.height);
            headView->setScale(k);
            // Centred in the slot when its proportions differ.
            headView->setPosition((slot.width - own.width * k) / 2, (slot.height - own.height * k) / 2);
        }
    }
    if (readyEff) readyEff->setPosition(centre());
}

SkillData* RoleHead_fight::skill() const { return role ? dynamic_cast<SkillData*>(role->getSkillData()) : nullptr; }

void RoleHead_fight::setModel(RoleModel* r) {
    if (r) r->retain();
    if (role) role->release();
    role = r;
    if (headView) {
        headView->removeFromParent();
        headView = nullptr;
    }
    lune::Object* made = nullptr;
    if (LuaManage* h = LuaManage::sharedHD(false); h && role)
        made = h->callScriptFor<lune::Object*>("createdItemViewStatic", role, 1, 1, 0, 0, 0, false).value_or(nullptr);
    headView = dynamic_cast<lune::Node*>(made);
    setAnchorPoint({0, 0});
    if (headView) {
        headView->setAnchorPoint({0, 0});
        headView->setPosition(0, 0);
        addChild(headView);
    }
    if (slotSize.width > 0) fitInto(slotSize);
    changeCDState(nullptr);
}

void RoleHead_fight::setHeadKind(int kind) {
    headKind = kind;
    // Clearing first keeps repeated calls from registering twice. Any kind but 0 leaves the head
    // without event updates, and since headKind starts at 1, a head follows events only after
    // setHeadKind(0).
    EventData::removeAllEventListener(this);
    if (kind != 0) return;
    EventData::addEventListener(this, &RoleHead_fight::changeCDState, "skill_changestage");
    EventData::addEventListener(this, &RoleHead_fight::showBeSkillEff, "showHeadBeSkillEff");
    EventData::addEventListener(this, &RoleHead_fight::cleanwBeSkillEff, "cleanwBeSkillEff");
}

void RoleHead_fight::changeCDState(lune::Object*) {
    SkillData* s = skill();
    if (!s) return;
    const int cd = s->getSkillCD(), current = s->getCurrentCD();
    const int remaining = cd - current;
    // A skill without a cooldown is always ready; its bar stands full.
    if (strip) strip->setPercent(cd > 0 ? static_cast<float>(current) * 100.0f / static_cast<float>(cd) : 100.0f);
    auto setLabel = [this](const std::string& t) {
        if (auto* l = dynamic_cast<lune::UILabel*>(roundLabel)) l->setText(t);
        else if (auto* b = dynamic_cast<lune::UIBitmapLabel*>(roundLabel)) b->setText(t);
    };
    if (remaining != 0) {
        setLabel(std::to_string(remaining));
        if (readyEff) {
            readyEff->removeFromParent();
            readyEff = nullptr;
        }
        return;
    }
    setLabel("Go");
    if (!readyEff) {
        readyEff = EffBase::creatEffView("swf_eff_jinenglengque", this, centre(), 1, 12, true);
        // The ready state holds without its art.
        if (!readyEff) {
            readyEff = lune::Node::create();
            readyEff->setPosition(centre());
            addChild(readyEff);
        }
    }
}

void RoleHead_fight::showBeSkillEff(lune::Object* sender) {
    auto* s = dynamic_cast<SkillData*>(sender);
    if (!s || !role || s->getIntValueDic("inTeamIndex") != role->getIntValueDic("inTeamIndex")) return;
    const std::string once = Fight_skill::effectName(s, "shifang_texiao");
    const std::string lasting = Fight_skill::effectName(s, "chixu_texiao");
    if (!once.empty()) EffBase::creatEffView(once, this, centre(), 1, 12, false);
    if (!lasting.empty()) {
        if (buffEff) buffEff->removeFromParent();
        buffEff = EffBase::creatEffView(lasting, this, centre(), 1, 12, true);
        buffEffName = buffEff ? lasting : "";
    }
}

void RoleHead_fight::cleanwBeSkillEff(lune::Object* sender) {
    auto* buff = dynamic_cast<ModelProBase*>(sender);
    if (!buff || !role || !buffEff) return;
    if (buff->getIntValueDic("inTeamIndex") != role->getIntValueDic("inTeamIndex")) return;
    if (Fight_skill::effectName(buff, "chixu_texiao") != buffEffName) return;
    buffEff->removeFromParent();
    buffEff = nullptr;
    buffEffName.clear();
}

void RoleHead_fight::setMyStateJson(const std::string& json) {
    const Json::Value v = JsonUtil::JsonFromJsonStr(json);
    auto asInt = [&v](const char* k) {
        // Accepts a number or numeric text; a missing key, another type or JSON that is not an
        // object reads as 0.
        const Json::Value& x = v.isObject() ? v[k] : Json::Value();
        if (x.isInt()) return x.asInt();
        if (x.isString()) return std::atoi(x.asCString());
        return 0;
    };
    const int type = asInt("type");
    // The state counts only for a matching colour: type 2 with state 1 gives 1 to a role whose
    // proColor is 2 and 0 to the rest.
    myState = type >= 1 && role && type == role->getIntValueDic("proColor") ? asInt("state") : 0;
}

void RoleHead_fight::showTips() {
    if (!tips) {
        tips = Tips_skill::create();
        tips->retain();
    }
    tips->initBySkillData(skill());
    LayerManage* layers = LayerManage::getInstance(false);
    if (!tips->parent() && layers && layers->uiLayer) layers->uiLayer->addChild(tips, -1);
    tips->beginShow();
    // Where it leaves the rows it lights up in sight.
    tips->moveEvent({0, tips->clearestHeight()});
    UI_Guide::checkNextGuide(30, std::string());
}

bool RoleHead_fight::touchBegan(lune::Point world) {
    BattleRules* fm = BattleRules::getInstance();
    BattleBoard* battle = BattleBoard::current();
    SkillData* s = skill();
    const int enter = fm->getEnterType();
    if (headKind == 1 || !role || !s || !battle) return false;
    if (enter == BattleRules::kEnterPvp || enter == BattleRules::kEnterPvp2) return false;
    if (battle->getAutoSkillArr()->containsObject(s)) return false;
    if (role->getBuffHuiheNumValue(kSilenced) > 0) return false;
    if (fm->getFightState() != BattleRules::kStateInPlay) return false;
    if (fm->getOperateType() != BattleRules::kOperateAuto && battle->getLinkState() != 0) return false;
    const lune::Point p = parent() ? parent()->convertToNodeSpace(world) : world;
    const lune::Size size = shownSize();
    const lune::Point at = position();
    if (p.x < at.x || p.y < at.y || p.x > at.x + size.width || p.y > at.y + size.height) return false;
    showTips();
    return true;
}

void RoleHead_fight::touchEnded() {
    if (tips) tips->outShow();
}

void RoleHead_fight::onEnter() {
    lune::Layer::onEnter();
    // Made once and kept across exits: onExit only unregisters it, and the next onEnter registers
    // the same one again.
    if (!listener) {
        listener = lune::TouchListener::create();
        listener->retain();
        listener->swallow = true;
        listener->onBegan = [this](lune::Touch* t) { return touchBegan(t->location()); };
        listener->onEnded = [this](lune::Touch*) { touchEnded(); };
        // A cancelled touch closes the tip too, or it would stay open.
        listener->onCancelled = [this](lune::Touch*) { touchEnded(); };
    }
    lune::TouchDispatcher::instance().addListener(listener, this);
}

void RoleHead_fight::onExit() {
    if (listener) lune::TouchDispatcher::instance().removeListener(listener);
    lune::Layer::onExit();
}

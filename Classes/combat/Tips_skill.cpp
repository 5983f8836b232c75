#include "Classes/combat/Tips_skill.h"

#include <algorithm>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/BattleRules.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "Classes/guide/UI_Guide.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Stage.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widgets.h"

namespace {

// Buff number asked of the skill's owner in SelectedOk; a value above zero there turns the use
// into a cancel.
constexpr int kSilenced = 20;

std::string languageText(const std::string& key) {
    LuaManage* h = LuaManage::sharedHD(false);
    if (!h) return "";
    auto it = h->languageTexts.find(key);
    return it == h->languageTexts.end() ? std::string() : it->second;
}

std::string scriptText(const char* key) {
    LuaManage* h = LuaManage::sharedHD(false);
    return h ? h->callScriptFor<std::string>("getText", key).value_or(std::string()) : std::string();
}

}  // namespace

// The tip comes back autoreleased, so the caller has to add it to a parent or retain it.
Tips_skill* Tips_skill::create() {
    Tips_skill* t = lune::autoreleased(new Tips_skill());
    t->initMe();
    return t;
}

bool Tips_skill::initMe() {
    ui = lune::UILayer::createFullScreen();
    addChild(ui);
    // A layout that fails to load leaves root null; widget() then finds nothing, and its callers
    // here test for that.
    root = LoaderManager::getUIWidgetByName(kLayoutFile);
    if (root) {
        // A node can have only one parent, so the layout is detached from any earlier one first.
        root->removeFromParent();
        ui->addWidget(root);
    }
    auto titled = [this](const char* name, const char* key, void (Tips_skill::*fn)(lune::Object*)) {
        auto* b = dynamic_cast<lune::UIButton*>(widget(name));
        if (!b) return;
        b->setTitleText(scriptText(key));
        b->setTouchHandler([this, fn](lune::UIWidget* w, lune::TouchEventKind k) {
            if (k == lune::TouchEventKind::Ended) (this->*fn)(w);
        });
    };
    titled("Button_yes", "btnText_useSkill", &Tips_skill::SelectedOk);
    titled("Button_no", "btnText_cancel", &Tips_skill::SelectedCannel);
    return true;
}

Tips_skill::~Tips_skill() {
    // The listeners point at this tip, so they go before it does; a later event must not reach a
    // destroyed object.
    EventData::removeAllEventListener(this);
    if (listener) {
        lune::TouchDispatcher::instance().removeListener(listener);
        listener->release();
    }
    if (skill) skill->release();
}

lune::UIWidget* Tips_skill::widget(const char* name) const { return root ? root->findWidgetByName(name) : nullptr; }

void Tips_skill::initBySkillData(SkillData* s) {
    if (s != skill) {
        // The new skill is retained before the old one is released, and passing the same skill
        // again leaves its count unchanged.
        if (s) s->retain();
        if (skill) skill->release();
        skill = s;
    }
    // Registers once, however often the tip is given a skill.
    if (!listening) {
        EventData::addEventListener(this, &Tips_skill::SelectedCannel, "clearSkillTips");
        EventData::addEventListener(this, &Tips_skill::updataSkillCD, "skill_changestage");
        listening = true;
    }
    if (!skill) return;
    if (auto* name = dynamic_cast<lune::UILabel*>(widget("Label_name"))) name->setText(skill->getSkillName());
    if (!info) {
        lune::UIWidget* bg = widget("bg");
        // The layout's own label only lends its font and position to the HTML label and is then
        // hidden.
        auto* place = dynamic_cast<lune::UILabel*>(widget("Label_info"));
        info = HTMLLabelTTF::create(skill->getSkillInfo(), place ? place->fontName() : "", 24, lune::Rgb(159, 60, 0));
        if (info) {
            info->setAnchorPoint({0, 1});
            info->setLimitSize({360, 0});
            if (place) {
                info->setPosition(place->position());
                place->setVisible(false);
            }
            if (bg) bg->addChild(info, 10);
        }
    }
    updataSkillCD(nullptr);
}

std::string Tips_skill::cooldownLine(const std::string& text, int current, int cooldown) {
    // A text that says where the rounds go ("Ready in {1} rounds") gets the rounds left there;
    // a bare title is followed by the count.
    const std::string::size_type at = text.find("{1}");
    if (at == std::string::npos) return text + ":" + std::to_string(current) + "/" + std::to_string(cooldown);
    std::string line = text;
    line.replace(at, 3, std::to_string(std::max(0, cooldown - current)));
    return line;
}

void Tips_skill::updataSkillCD(lune::Object*) {
    auto* cd = dynamic_cast<lune::UILabel*>(widget("Label_cd"));
    if (!cd || !skill) return;
    cd->setText(cooldownLine(languageText("Skill_cd"), skill->getCurrentCD(), skill->getSkillCD()));
    const bool ready = skill->getCurrentCD() == skill->getSkillCD();
    cd->setColor(ready ? lune::Rgb(0, 200, 0) : lune::Rgb(200, 0, 0));
    cd->setVisible(!ready);
}

void Tips_skill::setGlow(bool on) {
    if (!skill) return;
    // The targets are looked up anew on each call from the skill's camp and target map; no list of
    // glowing beads is kept.
    LuaArray* beads = Fight_skill::getSkillTargetArr(skill->getIntValueDic("camp"), skill->targetMap(), nullptr, nullptr);
    if (!beads) return;
    for (int i = 0; i < beads->count(); ++i) {
        auto* bead = dynamic_cast<Bead*>(beads->getObjectAtIndex(i));
        if (!bead) continue;
        if (on) bead->preSkillEff(0);
        else bead->removePreSkillEff(0);
    }
}

void Tips_skill::beginShow() {
    setGlow(true);
    // Readiness for the buttons and for closing by touch is taken here; updataSkillCD later
    // touches only the label. Without a skill the tip counts as not ready.
    const bool ready = skill && skill->getCurrentCD() == skill->getSkillCD();
    notReady = !ready;
    lune::UIWidget* bg = widget("bg");
    if (bg) bg->setContentSize({bg->contentSize().width, ready ? 320.0f : 250.0f});
    for (const char* name : {"Button_yes", "Button_no"}) {
        if (lune::UIWidget* b = widget(name)) {
            b->setVisible(ready);
            b->setTouchEnabled(ready);
        }
    }
    const lune::Size w = lune::Stage::instance().viewport().designSize();
    // Needs the height set above: y is half of it, 160 for a ready tip and 125 for a cooling one.
    if (bg) bg->setPosition(w.width * 0.5f, bg->contentSize().height * 0.5f);
}

void Tips_skill::moveEvent(lune::Point p) { setPosition(p); }

float Tips_skill::clearestHeight() const {
    const lune::Size w = lune::Stage::instance().viewport().designSize();
    lune::UIWidget* bg = widget("bg");
    const float h = bg ? bg->contentSize().height : 0;
    // Where the panel's foot may stand: the middle of the screen, just above the squad's band,
    // under the top band.
    const float places[] = {w.height * 0.5f, 170.0f, w.height - 110.0f - h};
    LuaArray* beads = skill ? Fight_skill::getSkillTargetArr(skill->getIntValueDic("camp"), skill->targetMap(), nullptr, nullptr)
                            : nullptr;
    float best = places[0];
    int fewest = -1;
    for (float foot : places) {
        int covered = 0;
        for (int i = 0; beads && i < beads->count(); ++i) {
            auto* bead = dynamic_cast<Bead*>(beads->getObjectAtIndex(i));
            if (!bead || !bead->parent()) continue;
            const float y = bead->parent()->convertToWorldSpace(bead->position()).y;
            if (y + gridHeight / 2.0f > foot && y - gridHeight / 2.0f < foot + h) ++covered;
        }
        if (fewest < 0 || covered < fewest) {
            fewest = covered;
            best = foot;
        }
    }
    return best;
}

void Tips_skill::outShow() {
    if (!notReady) return;
    setGlow(false);
    stopAllActions();
    removeFromParent();
}

void Tips_skill::SelectedCannel(lune::Object*) {
    // The clear event can arrive when the tip is already off its parent but still alive; there is
    // nothing left to close then.
    if (!parent()) return;
    // Removal can drop the last reference, so the tip is held until the method ends.
    lune::Ref<Tips_skill> keep(this);
    setGlow(false);
    removeFromParent();
}

void Tips_skill::SelectedOk(lune::Object*) {
    if (!skill) return;
    lune::Ref<Tips_skill> keep(this);
    RoleModel* owner = skill->getMyRoleOwner();
    if (owner && owner->getBuffHuiheNumValue(kSilenced) > 0) {
        SelectedCannel(nullptr);
        return;
    }
    BattleRules* fm = BattleRules::getInstance();
    BattleBoard* battle = BattleBoard::current();
    if (fm->getOperateType() == BattleRules::kOperateAuto) {
        if (battle && !battle->getAutoSkillArr()->containsObject(skill)) battle->getAutoSkillArr()->addObject(skill);
    } else if (battle) {
        BattleSide* side = battle->getSide(1);
        PlayerModel* player = side ? side->getPlayerModel() : nullptr;
        LuaDictionary* squad = player ? player->getHuobanInfo() : nullptr;
        if (RoleModel* role = PlayerModel::roleAt(squad, skill->getIntValueDic("inTeamIndex")))
            Fight_skill::useActiveSkill(role, skill, 0);
    }
    setGlow(false);
    removeFromParent();
    UI_Guide::checkNextGuide(31, std::string());
}

void Tips_skill::onEnter() {
    lune::Layer::onEnter();
    if (!listener) {
        listener = lune::TouchListener::create();
        listener->retain();
        listener->swallow = true;
        // Any touch is taken: a ready tip stays for its buttons, a tip of a cooling skill closes.
        listener->onBegan = [this](lune::Touch*) {
            if (notReady) outShow();
            return true;
        };
    }
    lune::TouchDispatcher::instance().addListener(listener, this);
    if (BattleBoard* battle = BattleBoard::current()) battle->setTipOpen(true);
}

void Tips_skill::onExit() {
    if (listener) lune::TouchDispatcher::instance().removeListener(listener);
    if (BattleBoard* battle = BattleBoard::current()) battle->setTipOpen(false);
    lune::Layer::onExit();
}

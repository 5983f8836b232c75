#include "Classes/battle/UI_play.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/battle/LevelData.h"
#include "Classes/battle/LineEff.h"
#include "Classes/combat/RoleHead_fight.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/ModelControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/MyNode.h"
#include "Classes/widgets/smallAlert.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widgets.h"

// Does not own the display. The constructor fills it and the destructor clears it, so it is
// non-null just while a display exists; creatBeginEff relies on that.
UI_play* UI_play::s_instance = nullptr;

namespace {

// Looked up once, in initMe. A name the layout lacks gets no entry, so widget() gives null for it
// and the helpers below quietly do nothing.
constexpr const char* kBoundNames[] = {
    "topLayer", "nextBg", "nextPos", "valueBg", "icon_box", "icon_money", "label_box", "label_money", "Image_bisha",
    "label_allAttack", "btn_menu", "label_wave", "comboBg", "label_combo", "label_hurt", "LabelBMFont_score",
    "bar_score", "time_bg", "time_bar", "Label_time", "Button_speed", "Button_speedPvp", "aurin_back", "bottomLayer",
    "Button_autoFight", "Image_lockauto", "Image_jingyingbg", "bottomLayer_pvp", "bottomLayer_self",
    "bottomLayer_enemy", "Label_pvpName", "Label_pvpName_0", "Label_myName", "Label_myName_0"};

constexpr float kHealthFullTime = 1.0f;
constexpr float kHealthLongestMove = 0.3f;
// Distance between two neighbouring next-bead icons, and also how far every icon moves in one step
// of the row, so an icon lands exactly where its neighbour stood.
constexpr float kNextStep = 60;

lune::Size winSize() { return lune::Stage::instance().viewport().designSize(); }
// Can be null, so callers test the result before calling into the scripts.
LuaManage* host() { return LuaManage::sharedHD(false); }

// Picks the setter by the widget's real type, so callers need not know whether the layout uses a
// label, a bitmap label or a button. Null and other widget types are ignored.
void setText(lune::UIWidget* w, const std::string& text) {
    if (!w) return;
    if (auto* l = dynamic_cast<lune::UILabel*>(w)) l->setText(text);
    else if (auto* b = dynamic_cast<lune::UIBitmapLabel*>(w)) b->setText(text);
    else if (auto* btn = dynamic_cast<lune::UIButton*>(w)) btn->setTitleText(text);
}

void setPercent(lune::UIWidget* w, float p) {
    if (auto* bar = dynamic_cast<lune::UILoadingBar*>(w)) bar->setPercent(p);
}

void show(lune::UIWidget* w, bool on) {
    if (w) w->setVisible(on);
}

void setTouchable(lune::UIWidget* w, bool on) {
    if (w) w->setTouchEnabled(on);
}

lune::UIWidget* find(lune::UIWidget* in, const std::string& name) { return in ? in->findWidgetByName(name) : nullptr; }

std::string intText(int v) { return std::to_string(v); }

}  // namespace

int UI_play::squadKeyOfSlot(int slot) {
    if (slot == 5) return 13;  // the assisting friend's
    return slot < 5 ? slot : slot - 1;
}

// ---- making ---------------------------------------------------------------------------------------

UI_play* UI_play::getInstance(bool create) {
    // The constructor stores the new object in s_instance, which is why the return below finds it.
    // It is only autoreleased here, so the caller has to add it to the scene to keep it. With
    // create false and no display the result is null.
    if (!s_instance && create) {
        UI_play* hud = lune::autoreleased(new UI_play());
        hud->initMe();
    }
    return s_instance;
}

void UI_play::installInBattle() {
    // Runs when the battle layer asks for its display. The chain drawing goes on the battle's own
    // line layer rather than on the display, and is skipped if that layer is absent.
    FightLayer::setHudBuilder([](FightLayer* battle) -> lune::Node* {
        if (lune::Node* lines = battle->getSubLayer(BattleBoard::kLine)) lines->addChild(LineEff::create());
        return UI_play::getInstance(true);
    });
}

UI_play::UI_play() { s_instance = this; }

UI_play::~UI_play() {
    if (s_instance == this) s_instance = nullptr;
    for (MyNode*& a : animators) {
        if (!a) continue;
        a->DeleteMe();
        a->removeFromParent();
        a->release();
        a = nullptr;
    }
    removeChildByTag(kTagBeginNode);
    EventData::removeAllEventListener(this);
    // The layout's tree is reused by the next battle: the heads, bar effects, preview and Aurin
    // added to it go with this HUD.
    if (root) {
        lune::Ref<lune::UIWidget> keep(root);
        root->removeFromParent();
        LoaderManager::restoreUIWidget(kLayoutFile, root);
    }
}

void UI_play::bind(const std::string& name) {
    if (lune::UIWidget* w = find(root, name)) widgets[name] = w;
}

lune::UIWidget* UI_play::widget(const std::string& name) const {
    // Uses find rather than the index operator, which would add a null entry for an unknown name.
    auto it = widgets.find(name);
    return it == widgets.end() ? nullptr : it->second;
}

std::string UI_play::textOf(lune::UIWidget* w) {
    if (auto* l = dynamic_cast<lune::UILabel*>(w)) return l->text();
    if (auto* b = dynamic_cast<lune::UIBitmapLabel*>(w)) return b->text();
    if (auto* btn = dynamic_cast<lune::UIButton*>(w)) return btn->titleText();
    return "";
}

MyNode* UI_play::healthAnimator(int camp) const { return camp >= 0 && camp <= 2 ? animators[camp] : nullptr; }

bool UI_play::isPvp() const {
    const int e = FightManage::getInstance()->getEnterType();
    return e == FightManage::kEnterPvp || e == FightManage::kEnterPvp2;
}

std::string UI_play::text(const std::string& key) const {
    LuaManage* h = host();
    // A missing script host and a missing key both give an empty text, so a button then shows no
    // title rather than the key.
    if (!h) return "";
    auto it = h->languageTexts.find(key);
    return it == h->languageTexts.end() ? std::string() : it->second;
}

bool UI_play::initMe() {
    FightManage* fm = FightManage::getInstance();
    FightLayer* battle = FightLayer::getInstance(false);
    LevelData* level = fm->getFightLevelData(fm->getEnterType());
    const int levelType = level ? level->getLevelType() : 0;
    goodTimeMs = fm->getIntValueDic("goodTime");

    uiLayer = lune::UILayer::createFullScreen();
    addChild(uiLayer);
    root = LoaderManager::getUIWidgetByName(kLayoutFile);
    if (root) {
        root->removeFromParent();
        uiLayer->addWidget(root);
        for (const char* n : kBoundNames) bind(n);
        for (int i = 1; i <= kHeadSlots; ++i) {
            bind("role_head_" + intText(i));
            bind("energe_back_" + intText(i));
        }
    }
    const lune::Size w = winSize();

    // 1. starting values
    show(widget("Image_bisha"), false);
    setText(widget("label_allAttack"), "");
    show(widget("label_allAttack"), true);
    setPercent(widget("bar_score"), 0);
    setText(widget("LabelBMFont_score"), "0");
    if (lune::UIWidget* t = widget("time_bg")) t->setOpacity(0);
    setPercent(widget("time_bar"), 100);
    setText(widget("Label_time"), " ");
    if (lune::UIWidget* c = widget("comboBg")) c->setOpacity(0);
    if (lune::UIWidget* top = widget("topLayer")) top->setPosition(0, w.height);

    // 2. speed
    auto press = [this](const char* name, void (UI_play::*fn)()) {
        if (auto* b = dynamic_cast<lune::UIButton*>(widget(name)))
            b->setTouchHandler([this, fn](lune::UIWidget*, lune::TouchEventKind k) {
                if (k == lune::TouchEventKind::Ended) (this->*fn)();
            });
    };
    // The layout stands both speed buttons on one place: only the one of this kind of battle is
    // there, so the other cannot take its touches.
    const char* speedName = isPvp() ? "Button_speedPvp" : "Button_speed";
    const char* otherSpeed = isPvp() ? "Button_speed" : "Button_speedPvp";
    show(widget(otherSpeed), false);
    setTouchable(widget(otherSpeed), false);
    show(widget(speedName), true);
    setTouchable(widget(speedName), true);
    press(speedName, &UI_play::speedPressed);
    refreshSpeedTitle();

    // 3. the Aurin
    lune::Object* aurin = nullptr;
    if (LuaManage* h = host()) aurin = h->callScriptFor<lune::Object*>("AurinDataModel_getAurinInFight", nullptr).value_or(nullptr);
    lune::Object* aurinView = nullptr;
    if (aurin && host())
        aurinView = host()->callScriptFor<lune::Object*>("createdItemViewStatic", aurin, 1, 0, 0, 0, 0, false).value_or(nullptr);
    if (auto* view = dynamic_cast<lune::Node*>(aurinView); view && widget("aurin_back")) {
        // The holder is the picture's place: centred in it, a larger picture shrunk to fit.
        lune::UIWidget* holder = widget("aurin_back");
        const lune::Size room = holder->contentSize();
        const lune::Size own = view->contentSize();
        if (own.width > room.width || own.height > room.height) {
            if (own.width > 0 && own.height > 0 && room.width > 0 && room.height > 0)
                view->setScale(std::min(room.width / own.width, room.height / own.height));
        }
        view->setPosition(room.width * 0.5f, room.height * 0.5f);
        holder->addChild(view);
    } else {
        show(widget("aurin_back"), false);
        show(widget("nextBg"), false);
    }

    // 4. automatic play title
    show(widget("bottomLayer"), true);
    refreshAutoTitle();

    // 5. the opening, 0.25 s on
    lune::Node* begin = lune::Node::create();
    addChild(begin, 0, kTagBeginNode);
    begin->runAction(lune::act::sequence({lune::act::wait(kOpeningDelay), lune::act::call([this] { creatBeginEff(); })}));

    // 6. the bands of player-versus-player battles
    if (lune::UIWidget* self = widget("bottomLayer_self")) self->setPosition(0, 0);
    if (lune::UIWidget* enemy = widget("bottomLayer_enemy")) enemy->setPosition(0, w.height - enemy->contentSize().height);

    // 7. timed levels
    auto* nextBg = dynamic_cast<lune::UIImageView*>(widget("nextBg"));
    if (levelType == 3) {
        show(widget("Image_jingyingbg"), true);
        if (nextBg) nextBg->loadTexture(lune::ImageRef::frame("alphaBlack.png"));
    } else {
        show(widget("Image_jingyingbg"), false);
        if (nextBg) nextBg->loadTexture(lune::ImageRef::frame("battle_nextbar_back.png"));
    }
    show(widget("nextPos"), false);

    // 8. buttons by kind of battle
    if (isPvp()) {
        show(widget("topLayer"), false);
        setTouchable(widget("btn_menu"), false);
        show(widget("bottomLayer_pvp"), true);
        show(widget("bottomLayer"), false);
        setTouchable(widget("Button_autoFight"), false);
    } else {
        show(widget("topLayer"), true);
        press("btn_menu", &UI_play::menuPressed);
        show(widget("bottomLayer_pvp"), false);
        show(widget("bottomLayer"), true);
        show(widget("Image_lockauto"), false);
        press("Button_autoFight", &UI_play::autoPressed);
        setupAutoButton();
    }

    // 9, 10. role heads and health bars
    if (!isPvp()) {
        makeRoleHeads(1, widget("bottomLayer"));
        lune::UIWidget* band = widget("bottomLayer");
        setPercent(find(band, "bar_health"), 0);
        setText(find(band, "label_health"), "0/0");
    } else {
        PlayerModel* me = battle && battle->getFightPlayerData(1) ? battle->getFightPlayerData(1)->getPlayerModel() : nullptr;
        PlayerModel* them = battle && battle->getFightPlayerData(2) ? battle->getFightPlayerData(2)->getPlayerModel() : nullptr;
        const std::string myName = me ? me->getStringValueDic("showName") : "";
        const std::string theirName = them ? them->getStringValueDic("showName") : "";
        setText(widget("Label_myName"), myName);
        setText(widget("Label_myName_0"), myName);
        setText(widget("Label_pvpName"), theirName);
        setText(widget("Label_pvpName_0"), theirName);
        makeRoleHeads(1, widget("bottomLayer_self"));
        makeRoleHeads(2, widget("bottomLayer_enemy"));
        const int myPower = me ? me->getFighting() : 0, theirPower = them ? them->getFighting() : 0;
        for (int camp = 1; camp <= 2; ++camp) {
            lune::UIWidget* band = widget(camp == 1 ? "bottomLayer_self" : "bottomLayer_enemy");
            lune::UIWidget* back = find(band, camp == 1 ? "blood_back_self" : "blood_back_enemy");
            setPercent(find(back, "bar_health"), 0);
            setText(find(back, "label_health"), "0/0");
            setText(find(band, "BitmapLabel_fight"), intText(camp == 1 ? myPower : theirPower));
            show(find(band, "Image_fight"), true);
            const bool first = (camp == 1) == !(myPower < theirPower);
            show(find(band, "Image_first"), first);
        }
    }

    EventData::addEventListener(this, &UI_play::backMain, "back_main");
    EventData::addEventListener(this, &UI_play::onShakeBehit, "shake_behit");
    EventData::addEventListener(this, &UI_play::updataNextBeadInfo, "updataNextBeadInfo");
    EventData::addEventListener(this, &UI_play::updataTotalHurt, "updataTotalHurt");
    // The chain's total changes with every bead put on or taken off the chain.
    EventData::addEventListener(this, &UI_play::updataTotalHurt, "changeLine");
    EventData::addEventListener(this, &UI_play::updataHits, "updataHits");
    EventData::addEventListener(this, &UI_play::hideHits, "hideHits");
    EventData::addEventListener(this, &UI_play::passShow, "passShow");
    EventData::addEventListener(this, &UI_play::updataWave, "updataWave");
    return true;
}

void UI_play::setupAutoButton() {
    FightManage* fm = FightManage::getInstance();
    LevelData* level = fm->getFightLevelData(fm->getEnterType());
    auto* autoBtn = widget("Button_autoFight");
    if (fm->getEnterType() == FightManage::kEnterTutorial) {
        show(autoBtn, false);
        setTouchable(autoBtn, false);
        autoAllowed = false;
    } else {
        LuaManage* h = host();
        const bool open = h && h->callScriptFor<bool>("getGongnengIsOpen", "autofight").value_or(false);
        if (open && level && level->getLevelType() == 3) {
            if (autoBtn) EffUtil::garyView(autoBtn, true);
            autoAllowed = false;
            show(widget("Image_lockauto"), true);
            setText(autoBtn, " ");
        } else if (open) {
            if (autoBtn) EffUtil::garyView(autoBtn, false);
            autoAllowed = true;
        } else {
            if (autoBtn) EffUtil::garyView(autoBtn, true);
            autoAllowed = false;
            show(autoBtn, false);
            setTouchable(autoBtn, false);
        }
    }
    if (!autoAllowed) fm->setOperateType(FightManage::kOperateByHand);
}

void UI_play::makeRoleHeads(int camp, lune::UIWidget* band) {
    FightLayer* battle = FightLayer::getInstance(false);
    FightPlayerData* side = battle ? battle->getFightPlayerData(camp) : nullptr;
    PlayerModel* player = side ? side->getPlayerModel() : nullptr;
    LuaDictionary* squad = player ? player->getHuobanInfo() : nullptr;
    // A HUD kept from an earlier battle still holds that battle's heads (they would take its
    // touches): they go before this battle's are made.
    if (band) {
        std::vector<lune::Node*> old;
        for (lune::Node* n : band->children())
            if (dynamic_cast<RoleHead_fight*>(n)) old.push_back(n);
        for (lune::Node* n : old) n->removeFromParent();
    }
    for (int i = 1; i <= kHeadSlots; ++i) {
        lune::UIWidget* back = find(band, "energe_back_" + intText(i));
        lune::UIWidget* slot = find(band, "role_head_" + intText(i));
        lune::UIWidget* round = find(back, "lable_round");
        setText(round, " ");
        const int key = squadKeyOfSlot(i);
        RoleModel* role = squad && band ? PlayerModel::roleAt(squad, key) : nullptr;
        // An empty slot shows nothing, not an empty charge bar.
        show(back, role != nullptr);
        // Slots past the fifth exist only in bands laid out for a large squad.
        if (!role || (i > 5 && !slot)) continue;
        auto* skill = dynamic_cast<SkillData*>(role->getSkillData());
        if (skill) {
            skill->setCurrentCD(0, true);
            skill->setCDIng(true);
            skill->setIntValueDic("inTeamIndex", key, true);
        }
        role->setIntValueDic("inTeamIndex", key, true);
        RoleHead_fight* head = RoleHead_fight::create(round, dynamic_cast<lune::UILoadingBar*>(find(back, "energe_strip")));
        head->setModel(role);
        head->setHeadKind(0);
        if (slot) {
            // The head stands at the slot's position and fills the slot's size (the band's
            // slots are anchored at their lower-left corner, where the head's view starts).
            const lune::Size size = slot->contentSize();
            const lune::Point a = slot->anchorPoint();
            head->setPosition(slot->position() - lune::Point(a.x * size.width, a.y * size.height));
            head->fitInto(size);
        }
        band->addChild(head, 10);
    }
}

// ---- the opening and refreshing -----------------------------------------------------------------

void UI_play::creatBeginEff() {
    removeChildByTag(kTagBeginNode);
    EventData::dispatchevent("creatBeginEff");
    // Tests the static pointer because this object may already be destroyed, in which case reading
    // any member would be invalid. The destructor sets the pointer to null.
    if (!s_instance) return;  // the opening may end the battle at once
    // Subscribed after the opening has been announced, so changes reported before this point are
    // not heard; refreshAll below brings the bars and figures up to date in one go.
    EventData::addEventListener(this, &UI_play::updataHealth, "changeHealth");
    EventData::addEventListener(this, &UI_play::updataFightScore, "updataFightScore");
    openingDone = true;
    refreshAll();
}

void UI_play::refreshAll() {
    // While this is set, updataHealthBar does not raise the low-health warning, and takes down one
    // that is up. It has to be cleared again at the end or the warning would never appear.
    refreshingAll = true;
    updataHealth(nullptr);
    updataWave(nullptr);
    updataFightScore(nullptr);
    updataTotalHurt(nullptr);
    refreshDrops();
    refreshingAll = false;
}

// Gives the world position of the centre of a display element: place 0 is the health bar, 1 the
// box counter, any other value the money counter. When the element is missing or hidden the result
// is false and out is left unchanged, so callers must check it.
bool UI_play::hudPoint(int place, lune::Point& out) const {
    lune::UIWidget* w = nullptr;
    if (place == 0) w = find(widget("bottomLayer"), "bar_health");
    else w = widget(place == 1 ? "label_box" : "label_money");
    if (!w || !w->isVisible()) return false;
    const lune::Size s = w->contentSize();
    out = w->convertToWorldSpace({s.width / 2, s.height / 2});
    return true;
}

void UI_play::refreshDrops() {
    FightManage* fm = FightManage::getInstance();
    setText(widget("label_box"), intText(fm->getIntValueDic("nowDropNum")));
    setText(widget("label_money"), intText(fm->getDropMoneyNum()));
}

// ---- health -------------------------------------------------------------------------------------

void UI_play::updataHealth(lune::Object*) {
    updataHealthBar(1);
    if (isPvp()) updataHealthBar(2);
    // The drop counters are refreshed along with health, as they have no event of their own here.
    refreshDrops();
}

// Updates one side's health text, bar and effects. The text is written even when the bar is
// missing; everything after that needs the bar. Effects are found again by tag on the bar, so
// repeated calls reuse them instead of piling up new ones.
void UI_play::updataHealthBar(int camp) {
    FightLayer* battle = FightLayer::getInstance(false);
    FightPlayerData* side = battle ? battle->getFightPlayerData(camp) : nullptr;
    if (!side) return;
    const bool pvp = isPvp();
    lune::UIWidget* band = pvp ? find(widget(camp == 1 ? "bottomLayer_self" : "bottomLayer_enemy"),
                                      camp == 1 ? "blood_back_self" : "blood_back_enemy")
                               : widget("bottomLayer");
    auto* bar = dynamic_cast<lune::UILoadingBar*>(find(band, "bar_health"));
    const int health = side->getHealth(), maxHealth = side->getMaxHealth();
    char label[48];
    std::snprintf(label, sizeof label, "%d/%d", health, maxHealth);
    setText(find(band, "label_health"), label);
    // A side without maximum health shows an empty bar rather than dividing by zero.
    float r = maxHealth > 0 ? static_cast<float>(health) / static_cast<float>(maxHealth) : 0.0f;
    // Health above the maximum or below zero still gives a bar between empty and full, though the
    // text shows the raw figures.
    r = std::max(0.0f, std::min(1.0f, r));
    if (!bar) return;
    // Index into animators and lastRatio: 1 and 2 for the camps of a player-versus-player battle,
    // 0 for the single bar of other battles.
    const int slot = pvp ? camp : 0;
    // A negative lastRatio means no earlier value, so the first update never counts as a loss of
    // health.
    const bool dropped = lastRatio[slot] >= 0 && r < lastRatio[slot];
    const lune::Size size = bar->contentSize();

    auto* clip = bar->getChildByTag(kTagBarClip);
    if (!clip) {
        // The glow effect is placed for the full bar and cut off by this clip at the filled part:
        // with a bar 200 wide and a ratio of 0.6 the clip is 120 wide. Being a tagged child of the
        // bar, it is made only once.
        clip = lune::ClippingNode::create(size);
        clip->setAnchorPoint({0, 0});
        clip->setContentSize({size.width * r, size.height});
        bar->addChild(clip, 1, kTagBarClip);
        EffBase::creatEffView(pvp ? "swf_eff_xuetiao_duan" : "swf_eff_xuetiao_chang", clip,
                              {size.width / 2, size.height / 2 + 2}, 1, 12, true);
    } else if (dropped) {
        clip->setContentSize({size.width * r, size.height});
    }

    if (!animators[slot]) {
        // Made once per bar and kept for later changes. The array holds a plain pointer, hence the
        // retain, which the destructor releases; it is added to this layer only if it came without
        // a parent.
        animators[slot] = MyNode::creatMe(bar->bar(), 0, kHealthFullTime, kHealthLongestMove);
        if (animators[slot]) {
            animators[slot]->retain();
            if (!animators[slot]->parent()) addChild(animators[slot]);
        }
    }
    if (animators[slot]) animators[slot]->beginJindu(r);
    bar->setPercent(r * 100);

    // Strictly below 30 percent: 0.29 raises the warning, exactly 0.3 removes it. The tag test
    // keeps a warning that is already up from being started again at every further change.
    if (r < 0.3f && !refreshingAll) {
        if (!bar->getChildByTag(kTagWarning)) {
            if (EffBase* warn = EffBase::creatEffView(pvp ? "swf_eff_xuetiao_duan_yujing" : "swf_eff_xuetiao_chang_yujing",
                                                      bar, {size.width / 2, size.height / 2}, 1, 12, true))
                warn->setTag(kTagWarning);
            else {
                lune::Node* mark = lune::Node::create();  // the warning state holds without its art
                bar->addChild(mark, 2, kTagWarning);
            }
        }
    } else {
        bar->removeChildByTag(kTagWarning);
    }
    // Plays a burst at the new end of the bar. The x term comes to r times the width: at 0.6 of
    // 200 it is 100 + 0.1 * 200 = 120. While one burst is still on the bar, further losses add no
    // second one.
    if (dropped && !bar->getChildByTag(kTagBurst)) {
        if (EffBase* burst = EffBase::creatEffView("swf_eff_xuetiao_baodian", bar,
                                                   {size.width / 2 + (r - 0.5f) * size.width, size.height / 2}, 1, 12, false))
            burst->setTag(kTagBurst);
    }
    // Remembered for the next call, whose drop test compares against it.
    lastRatio[slot] = r;
}

// ---- counters -----------------------------------------------------------------------------------

void UI_play::updataWave(lune::Object*) {
    if (isPvp()) return;
    FightLayer* battle = FightLayer::getInstance(false);
    if (!battle) return;
    const int last = Fight_creatBead::getMaxWave();
    char t[48];
    // The wave number is capped at the last wave, so a counter that has moved on to 6 of 5 still
    // reads "5/5".
    std::snprintf(t, sizeof t, "%d/%d", std::min(battle->getFightWave(), last), last);
    setText(widget("label_wave"), t);
}

// Each star range fills half of the bar. With t2 = 1000 and t3 = 3000, a score of 500 gives 25,
// 1000 gives 50, 2000 gives 75 and 3000 gives 100. For a score of zero or more no divisor can be
// zero: the first branch needs t2 above s, and the last is reached only when t3 is above s and s
// is at least t2.
float UI_play::scoreBarPercent(int s, int t2, int t3) {
    float p;
    if (s < t2) p = 100.0f * static_cast<float>(s) / (2.0f * static_cast<float>(t2));
    else if (s >= t3) p = 100;
    else p = 50.0f + 100.0f * static_cast<float>(s - t2) / (2.0f * static_cast<float>(t3 - t2));
    return std::max(0.0f, std::min(100.0f, p));
}

void UI_play::updataFightScore(lune::Object*) {
    if (isPvp()) return;
    FightManage* fm = FightManage::getInstance();
    LevelData* level = fm->getFightLevelData(fm->getEnterType());
    // A negative total is shown as 0, which also keeps the input of scoreBarPercent in range.
    const int s = std::max(0, fm->getTotalScore());
    setText(widget("LabelBMFont_score"), intText(s));
    if (level) setPercent(widget("bar_score"), scoreBarPercent(s, level->getTwoStar(), level->getThreeStar()));
}

// Handles both its own event and "changeLine", so the attack figure follows the chain bead by
// bead.
void UI_play::updataTotalHurt(lune::Object*) {
    if (isPvp()) return;
    FightLayer* battle = FightLayer::getInstance(false);
    const int a = battle ? battle->getAttackNum() : 0;
    // Also taken when there is no battle layer, which is what allows battle to be used without a
    // test further down.
    if (a == 0) {
        setText(widget("label_allAttack"), "");
        show(widget("Image_bisha"), false);
        return;
    }
    setText(widget("label_allAttack"), intText(a));
    // Shown at exactly 12 linked beads; 11 or 13 hide it.
    show(widget("Image_bisha"), battle->getLinkArr()->count() == 12);
}

void UI_play::updataHits(lune::Object*) {
    FightLayer* battle = FightLayer::getInstance(false);
    if (!battle || battle->getHitNums() <= 0) return;
    if (lune::UIWidget* bg = widget("comboBg")) {
        // A fade left over from hideHits would otherwise go on and blank the panel again during a
        // new run of hits.
        bg->stopActionByTag(kTagComboFade);
        bg->setOpacity(255);
    }
    setText(widget("label_combo"), intText(battle->getHitNums()));
    // The sign is turned round: a shown total of 350 reads "-350".
    setText(widget("label_hurt"), intText(-battle->getTotalHurtShown()));
}

void UI_play::hideHits(lune::Object*) {
    lune::UIWidget* bg = widget("comboBg");
    if (!bg) return;
    // Any fade in progress is dropped first, so repeated events restart the wait instead of
    // running several fades together. The tag on the new sequence is what lets updataHits cancel
    // it.
    bg->stopActionByTag(kTagComboFade);
    lune::Action* fade = lune::act::sequence({lune::act::wait(0.2f), lune::act::fadeOut(0.15f)});
    fade->setTag(kTagComboFade);
    bg->runAction(fade);
}

// ---- the clock ----------------------------------------------------------------------------------

void UI_play::onEnter() {
    lune::Layer::onEnter();
    // After the battle layer's own update, so the clock shows this frame's time.
    scheduleUpdateWithPriority(1);
}

void UI_play::onExit() {
    unscheduleUpdate();
    lune::Layer::onExit();
}

// Compares the battle timer's state with the last frame's and starts a fade only on a change;
// starting it every frame would restart the fade without end. The figures themselves are rewritten
// in each running frame.
void UI_play::update(float) {
    FightLayer* battle = FightLayer::getInstance(false);
    const bool running = battle && battle->isTimedMode() && battle->isTimerRunning();
    if (running && !clockShown) showTimeShow();
    if (!running && clockShown) hideTimeShow();
    clockShown = running;
    if (running) updataTimeShow();
}

void UI_play::showTimeShow() {
    if (lune::UIWidget* t = widget("time_bg")) {
        // Ends an opposite fade still under way, so the two do not fight over the opacity.
        t->stopAllActions();
        t->runAction(lune::act::fadeIn(0.2f));
    }
}

void UI_play::hideTimeShow() {
    if (lune::UIWidget* t = widget("time_bg")) {
        t->stopAllActions();
        t->runAction(lune::act::fadeOut(0.2f));
    }
}

void UI_play::updataTimeShow() {
    FightLayer* battle = FightLayer::getInstance(false);
    if (!battle || goodTimeMs <= 0) return;
    // Time left never goes below zero. With 10000 ms allowed and 2500 used, 7500 remain: the bar
    // stands at 75 percent and the text reads "7.500".
    const int left = std::max(0, goodTimeMs - battle->getScoreTime());
    setPercent(widget("time_bar"), static_cast<float>(left) * 100.0f / static_cast<float>(goodTimeMs));
    char t[48];
    // The two stars take their values from the arguments: a minimum width of 1 and three decimals.
    std::snprintf(t, sizeof t, "%*.*lf", 1, 3, left / 1000.0);
    setText(widget("Label_time"), t);
}

// ---- next beads ---------------------------------------------------------------------------------

void UI_play::passShow(lune::Object*) {
    // Builds the icon row only once; an existing nextLayer means later events are ignored and
    // updataNextBeadInfo takes over.
    if (isPvp() || nextLayer) return;
    FightLayer* battle = FightLayer::getInstance(false);
    FightPlayerData* side = battle ? battle->getFightPlayerData(1) : nullptr;
    lune::UIWidget* bg = widget("nextBg");
    if (!side || !bg) return;
    nextLayer = lune::Node::create();
    lune::UIWidget* pos = widget("nextPos");
    nextLayer->setPosition(pos ? pos->position() : lune::Point());
    bg->addChild(nextLayer, 5);
    const std::vector<FightPlayerData::BeadInfo> queued = side->getNextBeadInfos();
    for (std::size_t i = 0; i < queued.size() && i < 3; ++i) {
        lune::Sprite* icon = lune::Sprite::createWithSpriteFrameName(ModelControl::getColorIconByColor(queued[i].colour));
        // An empty sprite stands in for a missing picture, so the row keeps its count and spacing,
        // which runNextBeads calculates with.
        if (!icon) icon = lune::Sprite::create();
        icon->setScale(0.8f);
        // The next bead stands at 0 and the following ones to its left, at -60 and -120.
        icon->setPosition(-kNextStep * static_cast<float>(i), 0);
        nextLayer->addChild(icon);
    }
}

void UI_play::updataNextBeadInfo(lune::Object*) {
    if (isPvp() || !nextLayer) return;
    FightLayer* battle = FightLayer::getInstance(false);
    FightPlayerData* side = battle ? battle->getFightPlayerData(1) : nullptr;
    if (!side) return;
    const std::vector<FightPlayerData::BeadInfo> queued = side->getNextBeadInfos();
    // The bead that newly comes into view is the third in the queue, so a shorter queue has
    // nothing to add.
    if (queued.size() < 3) return;
    // Queued rather than shown at once: several beads may be used up while the row is still
    // moving, and nextBusy makes sure that only one step runs at a time.
    pendingNext.emplace_back(queued[2].colour, queued[2].roleIndex);
    if (!nextBusy) runNextBeads();
}

// Moves the icon row one place to the right and then calls itself again until no bead is waiting.
// Clearing nextBusy on the empty queue is what lets the next event start it anew.
void UI_play::runNextBeads() {
    if (pendingNext.empty() || !nextLayer) {
        nextBusy = false;
        return;
    }
    nextBusy = true;
    const std::pair<int, int> next = pendingNext.front();
    pendingNext.pop_front();
    // A copy taken before the new icon is added: the children change below, and the search for the
    // rightmost icon must cover the old ones only.
    const std::vector<lune::Node*> present(nextLayer->children().begin(), nextLayer->children().end());
    lune::Sprite* icon = lune::Sprite::createWithSpriteFrameName(ModelControl::getColorIconByColor(next.first));
    if (!icon) icon = lune::Sprite::create();
    icon->setScale(0.8f);
    // Counted with the new icon, so after the step it stands one place left of the others.
    icon->setPosition(kNextStep - kNextStep * static_cast<float>(present.size() + 1), 0);
    nextLayer->addChild(icon);
    // The rightmost icon leaves the layer at the same screen place and goes after its move.
    lune::Node* rightmost = nullptr;
    for (lune::Node* n : present)
        if (!rightmost || n->position().x > rightmost->position().x) rightmost = n;
    for (lune::Node* n : present) {
        if (n == rightmost) continue;
        n->runAction(lune::act::moveBy(0.15f, {kNextStep, 0}));
    }
    icon->runAction(lune::act::moveBy(0.15f, {kNextStep, 0}));
    if (rightmost) {
        // Holds a reference across the change of parent; removeFromParent could otherwise release
        // the last one and destroy the icon before it is added again.
        lune::Ref<lune::Node> keep(rightmost);
        // Once out of nextLayer the leaving icon is no longer counted among the children when the
        // next step calculates its positions.
        lune::Node* above = nextLayer->parent() ? nextLayer->parent() : nextLayer;
        const lune::Point world = nextLayer->convertToWorldSpace(rightmost->position());
        rightmost->removeFromParent();
        above->addChild(rightmost, 6);
        rightmost->setPosition(above->convertToNodeSpace(world));
        rightmost->runAction(lune::act::sequence({lune::act::moveBy(0.15f, {kNextStep, 0}), lune::act::removeSelf()}));
    }
    // The wait of 0.2 s is longer than the 0.15 s moves, so the icons have settled before the next
    // step reads their positions. Running it on nextLayer ties the callback to the life of the
    // row.
    nextLayer->runAction(lune::act::sequence({lune::act::wait(0.2f), lune::act::call([this] { runNextBeads(); })}));
}

// ---- buttons ------------------------------------------------------------------------------------

void UI_play::playClick() {
    if (LuaManage* h = host()) h->callScript("AudioEngine_playEffect", "sound/effect/S_click_1.mp3");
}

void UI_play::showWarning(const std::string& feature) {
    std::string warning;
    if (LuaManage* h = host()) warning = h->callScriptFor<std::string>("getOpenModelPro", feature, "warning").value_or("");
    smallAlert::CreatMe(warning);
}

void UI_play::refreshSpeedTitle() {
    const int g = FightManage::getInstance()->getIntValueDic("gameSpeed");
    // Speeds 1 to 3 use the keys "btn_jiasu1" to "btn_jiasu3"; any other value gives an empty
    // title.
    const std::string title = g >= 1 && g <= 3 ? text("btn_jiasu" + intText(g)) : "";
    setText(widget("Button_speed"), title);
    setText(widget("Button_speedPvp"), title);
}

void UI_play::refreshAutoTitle() {
    const bool on = FightManage::getInstance()->getOperateType() == FightManage::kOperateAuto;
    setText(widget("Button_autoFight"), text(on ? "btn_cancelAuto" : "btn_autoFight"));
}

void UI_play::speedPressed() {
    FightManage* fm = FightManage::getInstance();
    bool open2 = false, open3 = false;
    if (LuaManage* h = host()) {
        open2 = h->callScriptFor<bool>("getGongnengIsOpen", "speed2").value_or(false);
        open3 = h->callScriptFor<bool>("getGongnengIsOpen", "speed3").value_or(false);
    }
    const int highest = open3 ? 3 : open2 ? 2 : 0;
    if (highest == 0) {
        showWarning("speed2");
        return;
    }
    playClick();
    const char* remembered = isPvp() ? "pvpSpeed" : "pveSpeed";
    const int g = fm->getIntValueDic("gameSpeed");
    if (g < highest) {
        fm->setIntValueDic(remembered, g + 1, true);
    } else {
        fm->setIntValueDic(remembered, 1, true);
        if (highest == 2) showWarning("speed3");
    }
    fm->setIntValueDic("gameSpeed", fm->getIntValueDic(remembered), true);
    refreshSpeedTitle();
    lune::Loop::instance().setTimeScale(static_cast<float>(fm->getIntValueDic("gameSpeed")));
}

void UI_play::autoPressed() {
    playClick();
    FightManage* fm = FightManage::getInstance();
    // The click is heard in any case, but outside running play and in the tutorial the press
    // changes nothing.
    if (fm->getFightState() != FightManage::kStateInPlay || fm->getEnterType() == FightManage::kEnterTutorial) return;
    if (autoAllowed) {
        if (FightLayer* battle = FightLayer::getInstance(false)) battle->changeOperateType();
        refreshAutoTitle();
        return;
    }
    // Reached with a locked button: levels of type 3 have their own message, other cases get the
    // feature's general one.
    LevelData* level = fm->getFightLevelData(fm->getEnterType());
    if (level && level->getLevelType() == 3) smallAlert::CreatMe(text("autoofight_boss"));
    else showWarning("autofight");
}

void UI_play::menuPressed() {
    playClick();
    if (LuaManage* h = host()) h->callScript("CreateUI_Set", 2, 0, "ALERT_layer");
}

void UI_play::onShakeBehit(lune::Object*) {
    if (isPvp()) return;
    if (LuaManage* h = host()) h->callScript("AudioEngine_playEffect", "sound/effect/S_rolebehit_1.mp3");
}

void UI_play::backMain(lune::Object*) {
    lune::Ref<UI_play> keep(this);
    // The next battle's HUD is a new one, even while this one waits to be destroyed.
    if (s_instance == this) s_instance = nullptr;
    EventData::removeAllEventListener(this);
    removeFromParent();
}

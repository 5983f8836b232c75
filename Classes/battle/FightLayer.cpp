#include "Classes/battle/FightLayer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/EffLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightSkillStage.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/battle/LevelData.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/TurnProgress.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/combat/SkillBubbles.h"
#include "Classes/combat/BuffControl.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffShake.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/guide/GuideManage.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/guide/GuideData.h"
#include "Classes/guide/UI_Guide.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"

FightLayer* FightLayer::s_instance = nullptr;

namespace {

// Empty until setHudBuilder is called; a battle can be built without a HUD.
FightLayer::HudBuilder& hudBuilder() {
    static FightLayer::HudBuilder build;
    return build;
}

std::string enc(int v) { return EncryptUtil::getEncryptStr(v); }
int dec(const std::string& s) { return EncryptUtil::getIntByString(s); }
// The battle's counters are kept as encoded strings, so a change decodes the old number, computes
// the new one and encodes it again. With replace the old value is not read.
void addEnc(std::string& field, int v, bool replace) {
    field = enc(replace ? v : TransformType::AddSaturated(dec(field), v));
}

LuaManage* host() { return LuaManage::sharedHD(true); }
void playEffect(const char* path) { host()->callScript("AudioEngine_playEffect", path); }

// A picture; an empty sprite when the file is missing, so the layout still holds.
lune::Sprite* picture(const std::string& file) {
    if (lune::Sprite* s = lune::Sprite::create(file)) return s;
    return lune::Sprite::create();
}

lune::Size winSize() { return lune::Stage::instance().viewport().designSize(); }

// The cast is unchecked: lists read through this helper must hold nothing but beads.
Bead* beadAt(LuaArray* arr, int i) { return static_cast<Bead*>(arr->getObjectAtIndex(i)); }

// Colours 1 to 4 are the hero colours of BeadColor.h. Heroes of these colours are the ones that
// set nowColor and count in jianNum.
bool isLinkHero(Bead* b) {
    const int colour = b->getBeadColor();
    return b->getBeadType() == Bead::kHero && colour >= 1 && colour <= 4;
}

// What reaching bead b does to the chain in arr, by the chain rule.
Bead::ChainStep chainStepOf(LuaArray* arr, const Bead* b) {
    const int n = arr->count();
    std::vector<Bead::LinkFacts> facts;
    facts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) facts.push_back(beadAt(arr, i)->linkFacts());
    std::vector<const Bead::LinkFacts*> view;
    view.reserve(facts.size());
    for (const Bead::LinkFacts& f : facts) view.push_back(&f);
    return Bead::chainStep(view.data(), view.size(), b->linkFacts());
}

// The value a bead adds to the chain's attack total: attack for a hero, recovery for a healing bead.
int chainValue(Bead* b) {
    BeadModel* m = b->getBeadModel();
    if (!m) return 0;
    if (b->getBeadType() == Bead::kHero) return m->getAttack();
    if (b->getBeadType() == Bead::kHealing) return m->getRecover();
    return 0;
}

constexpr int kTagMapPicture = 1001;
constexpr int kTagMapNext = 1002;
constexpr int kTagBishaDim = 111;
constexpr int kTagGuideHand = 10001;
constexpr int kSceneShakeTag = 998;

// Grey on or off for a bead and what it draws, outside the grey registry: the registry keeps its
// nodes for ever, and a bead leaves the grid while its hint is on.
void greyTree(lune::Node* node, bool on) {
    EffUtil::garyViewOne(node, on);
    for (lune::Node* child : node->children()) greyTree(child, on);
}

}  // namespace

// ---- making and installing ----------------------------------------------------------------------

FightLayer* FightLayer::getInstance(bool create) {
    if (!s_instance && create) {
        // The constructor sets s_instance, so code called from initMe already finds this layer.
        // The layer is autoreleased: the caller has to add it to a parent before the pool drains.
        FightLayer* layer = lune::autoreleased(new FightLayer());
        layer->initMe();
    }
    return s_instance;
}

void FightLayer::setHudBuilder(HudBuilder build) { hudBuilder() = std::move(build); }

void FightLayer::installAsBattleBuilder() {
    FightManage::setBattleBuilder([](FightManage*) {
        LayerManage* layers = LayerManage::getInstance();
        if (!layers || !layers->playLayer) {
            lune::log("FightLayer: no layer stack to put the battle on");
            return;
        }
        // The layer is made before the HUD because the HUD builder receives it, and the HUD is in
        // place before creatFight draws the scenery. With a HUD, the opening waits for the
        // "creatBeginEff" event.
        FightLayer* layer = FightLayer::getInstance(true);
        lune::Node* hud = hudBuilder() ? hudBuilder()(layer) : nullptr;
        if (hud && layers->fightUILayer) layers->fightUILayer->addChild(hud, 0, 101);
        layers->playLayer->addChild(layer);
        layer->creatFight(nullptr);
        // Without a HUD nobody plays its intro: the opening starts at once.
        if (!hud) EventData::dispatchevent("creatBeginEff");
    });
}

FightLayer::FightLayer() {
    s_instance = this;
    BattleBoard::setCurrent(this);
    setAnchorPoint({0, 0});
    fightWave = enc(1);
    round = enc(1);
    chainLength = enc(0);
    attackNum = enc(0);
    nowColor = enc(0);
    jianNum = enc(0);
    linkBeadType = enc(0);
    killNum = enc(0);
    setValue("timeAdd", 100);
    setValue("score_time", 0);
    beginBeadNum = 0;
    TurnProgress::reset();
    FightManage* fm = FightManage::getInstance();
    fm->setIntValueDic("nowDropNum", 0, true);
    fm->setDropMoneyNum(0, true);
    fm->setIntValueDic("pingfen", 0, true);
    lune::SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common/package/battel_line0.plist");
    lune::SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common/package/battel_line1.plist");
    allBeadArr = LuaArray::create();
    allBeadArr->retain();
    linkArr = LuaArray::create();
    linkArr->retain();
    spBeadArr = LuaArray::create();
    spBeadArr->retain();
    spSkillArr = LuaArray::create();
    spSkillArr->retain();
    autoSkillArr = LuaArray::create();
    autoSkillArr->retain();
    enemyDic = LuaDictionary::create();
    enemyDic->retain();
}

FightLayer::~FightLayer() {
    letGo();
    lune::releaseAndClear(allBeadArr);
    lune::releaseAndClear(linkArr);
    lune::releaseAndClear(spBeadArr);
    lune::releaseAndClear(spSkillArr);
    lune::releaseAndClear(autoSkillArr);
    lune::releaseAndClear(enemyDic);
    if (guideSquad) restoreSquad();
    if (playerData) lune::releaseAndClear(playerData);
    if (opponentData) lune::releaseAndClear(opponentData);
    if (listener) lune::releaseAndClear(listener);
}

void FightLayer::letGo() {
    if (letGone) return;
    letGone = true;
    lune::Loop::instance().setTimeScale(1);
    paused = false;
    if (s_instance == this) s_instance = nullptr;
    if (BattleBoard::current() == this) BattleBoard::setCurrent(nullptr);
    if (Fight_skill::getStage() == skillStage) Fight_skill::setStage(nullptr);
    delete skillStage;
    skillStage = nullptr;
    BuffModel::cleanAllGlobalBuff();
    BeadAttack::dropAllLinks();
    if (listener) lune::TouchDispatcher::instance().removeListener(listener);
    // The beads and their models stay until the layer goes, deaf to the next battle's events.
    if (allBeadArr) {
        for (int i = 0; i < allBeadArr->count(); ++i) {
            Bead* b = beadAt(allBeadArr, i);
            if (!b) continue;
            b->stopAllActions();
            EventData::removeAllEventListener(b);
            if (BeadModel* m = b->getBeadModel()) EventData::removeAllEventListener(m);
        }
    }
    Fight_creatBead::deleteGame();
    EffBase::cancelFousEff(0.02f);
    EventData::removeAllEventListener(this);
    // What the battle left on the shared effect layers (banner, effects, numbers, loot in flight)
    // would run its callbacks into the next battle.
    if (LayerManage* layers = LayerManage::getInstance(false)) {
        for (lune::Node* shared : {static_cast<lune::Node*>(layers->effLayer), static_cast<lune::Node*>(layers->fightUIEffLayer)}) {
            if (!shared) continue;
            // One of them may be running the callback that ended the battle: each goes when the
            // frame's pool drains, as this layer does.
            const std::vector<lune::Node*> left(shared->children().begin(), shared->children().end());
            for (lune::Node* n : left) {
                n->retain();
                n->autorelease();
            }
            shared->removeAllChildren();
        }
    }
    lune::SpriteFrameCache::instance().removeSpriteFramesFromFile("ui/common/package/battel_line0.plist");
    lune::SpriteFrameCache::instance().removeSpriteFramesFromFile("ui/common/package/battel_line1.plist");
    FightRecord::finish();
}

void FightLayer::initMe() {
    BuffModel::cleanAllGlobalBuff();
    skillStage = new FightSkillStage(this);
    Fight_skill::setStage(skillStage);
    FightManage* fm = FightManage::getInstance();
    fm->secondTextList().clear();
    levelData = fm->getFightLevelData(fm->getEnterType());
    if (levelData) {
        const std::string music = levelData->getStringValueDic("music");
        host()->callScript("AudioEngine_playMusic", "sound/music/" + music, true);
        host()->callScript("GuideDataModel_checkConditionGuide", 4, levelData->getLevelId());
    }
    FightRecord::begin(FightRecord::nextPath());

    PlayerControl* players = PlayerControl::getInstance();
    PlayerModel* me = players->getPlayer();
    // During a tutorial step the side is the step's squad, which stands in for the player's until the battle closes.
    playerData = me ? FightPlayerData::creatFightPlayerData(me, 1) : nullptr;
    guideSquad = FightPlayerData::takeGuideSquadMade();
    if (playerData) {
        playerData->retain();
        playerData->setLevelData(levelData);
    }
    if (isPvp()) {
        PlayerModel* opponent = players->getPlayerByID(fm->getPkTargetID());
        opponentData = opponent ? FightPlayerData::creatFightPlayerDataWithRoles(opponent, players->getHufaInFight(0, "", opponent), 2) : nullptr;
        if (opponentData) {
            opponentData->retain();
            opponentData->setLevelData(levelData);
        }
        setScale(0.8f);
        if (me && opponent && me->getFighting() < opponent->getFighting()) actSide = 2;
    }

    for (int i = 0; i <= kTop; ++i) {
        lune::Layer* sub = lune::Layer::create();
        sub->setAnchorPoint({0, 0});
        subLayers[i] = sub;
        addChild(sub, i);
    }
    subLayers[kBackground]->setScale(1.0f / scaleX(), 1.0f / scaleY());

    EventData::addEventListener(this, &FightLayer::beginFight, "creatBeginEff");
    EventData::addEventListener(this, &FightLayer::fightPlay, "fight_play");
    EventData::addEventListener(this, &FightLayer::fightWin, "win");
    EventData::addEventListener(this, &FightLayer::fightLost, "lost");
    EventData::addEventListener(this, &FightLayer::fightOver, "fight_over");
    EventData::addEventListener(this, &FightLayer::onShowBehit, "FightLayer_showBehit");
    EventData::addEventListener(this, &FightLayer::updataFightScore, "updataFightScore");
    EventData::addEventListener(this, &FightLayer::outFight, "outFight");
    EventData::addEventListener(this, &FightLayer::enterGuideAutoFight, "enertGuideAutoFight");
    EventData::addEventListener(this, &FightLayer::fightGuideEvent, "enterNextGuide");

    const std::string r = TransformType::IntToString(GRID_HEIGHT - 1);
    fm->setIntValueDic("goodTime", fm->getIntValueDic("goodTime_" + r), true);
    fm->setIntValueDic("greatTime", fm->getIntValueDic("greatTime_" + r), true);
    fm->setIntValueDic("perfectTime", fm->getIntValueDic("perfectTime_" + r), true);
}

void FightLayer::onEnter() {
    lune::Layer::onEnter();
    if (!listener) {
        listener = lune::TouchListener::create();
        listener->retain();
        // Touches are converted to the layer's own space, where the beads are placed, so hits stay
        // right when the layer is scaled or moved.
        listener->onBegan = [this](lune::Touch* t) { return touchBegan(convertToNodeSpace(t->location())); };
        listener->onMoved = [this](lune::Touch* t) { touchMoved(convertToNodeSpace(t->location())); };
        listener->onEnded = [this](lune::Touch* t) { touchEnded(convertToNodeSpace(t->location())); };
        listener->onCancelled = [this](lune::Touch*) { touchCancelled(); };
    }
    // Added on each entry and removed on each exit, while the listener object itself is kept from
    // one entry to the next.
    lune::TouchDispatcher::instance().addListener(listener, this);
    scheduleUpdate();
}

void FightLayer::onExit() {
    unscheduleUpdate();
    if (listener) lune::TouchDispatcher::instance().removeListener(listener);
    // Leaving the screen at teardown comes after the script host is gone: no new host for it.
    if (LuaManage* scripts = LuaManage::sharedHD(false))
        scripts->callScript("AudioEngine_playMusic", "sound/music/M_bg_1.mp3", true);
    lune::Layer::onExit();
}

void FightLayer::creatFight(lune::Object*) {
    if (!levelData) return;
    const std::vector<std::string> parts = TransformType::StringSplit(levelData->getStringValueDic("level_mapBgName"), ",");
    const int m = static_cast<int>(parts.size());
    lune::Node* bg = subLayers[kBackground];
    for (int i = 0; i < m; ++i) {
        if (parts[i].empty()) continue;
        lune::Sprite* s = picture("scene/" + parts[i]);
        s->setAnchorPoint({0, 0});
        s->setPosition(0, 0);
        // The first name is the front part. For "a,b,c" the z orders are 2, 1 and 0 and the tags
        // 100, 99 and none. moveScene scrolls parts by tag, so the last part, which has no tag,
        // stays still.
        if (i < m - 1) bg->addChild(s, m - i - 1, 100 - i);
        else bg->addChild(s, m - i - 1);
    }
    const std::string map = levelData->getStringValueDic("level_mapName");
    if (!map.empty()) {
        lune::Sprite* s = picture("scene/" + map);
        s->setAnchorPoint({0, 0});
        s->setPosition(0, 0);
        // Depth m puts the map in front of the m scenery parts, whose depths end at m - 1. The tag
        // lets moveScene and getScenePicture find it.
        bg->addChild(s, m, kTagMapPicture);
    }
}

FightLayer* FightLayer::awaitingPlayersChain() {
    // Asks for the layer without making one, so a call outside a battle gives null. linkState 0
    // means that no chain is being drawn or carried out.
    FightLayer* l = getInstance(false);
    if (l && FightManage::getInstance()->getFightState() == FightManage::kStateInPlay && l->getActSide() == 1 &&
        l->getLinkState() == 0)
        return l;
    return nullptr;
}

lune::Node* FightLayer::getScenePicture() { return subLayers[kBackground]->getChildByTag(kTagMapPicture); }

// ---- BattleBoard --------------------------------------------------------------------------------

FightPlayerData* FightLayer::getFightPlayerData(int camp) { return camp == 1 ? playerData : camp == 2 ? opponentData : nullptr; }
BattleSide* FightLayer::getSide(int camp) { return getFightPlayerData(camp); }

lune::Node* FightLayer::getSubLayer(SubLayer which) {
    if (which < kBackground || which > kTop) return nullptr;
    return subLayers[which];
}

void FightLayer::addBead(Bead* bead, bool addToLayer) {
    if (!bead) return;
    if (!allBeadArr->containsObject(bead)) {
        allBeadArr->addObject(bead);
        // A monster runs its buffs when the enemies' buffs are asked for; the bead drops the
        // listener with its model.
        if (BeadModel* m = bead->getBeadModel(); m && bead->getBeadType() == Bead::kMonster && bead->getIsMainBead())
            EventData::addEventListener(m, &RoleModel::runBuff, "enemy_run_buff");
    }
    if (addToLayer && !bead->parent()) subLayers[kBeads]->addChild(bead, bead->getRow());
    bead->attack().ensureName(bead);
}

lune::Point FightLayer::getHudPoint(HudPlace place) const {
    lune::Point onHud;
    if (UI_play* hud = UI_play::getInstance(false); hud && hud->hudPoint(place, onHud)) return onHud;
    // Without a HUD, or for a place it cannot give, a fixed spot near the top edge of the screen
    // is used, so loot still has somewhere to fly.
    const lune::Size w = winSize();
    switch (place) {
        case kHudHealthBar: return {w.width * 0.25f, w.height - 60};
        case kHudBoxCounter: return {w.width - 120, w.height - 40};
        default: return {w.width - 60, w.height - 40};
    }
}

void FightLayer::refreshDrops() {
    if (UI_play* hud = UI_play::getInstance(false)) hud->refreshDrops();
}

void FightLayer::enemyRemoved(Bead* monster) {
    if (targetBead == monster) targetBead = nullptr;
    // The kill is counted before the lists let go of the monster, since its model is needed for
    // the ID.
    if (BeadModel* m = monster->getBeadModel()) addKill(m->getMyKemuId());
    // The slot is free once the monster has gone.
    for (int k = 1; k <= 4; ++k) {
        // getNowEnemyNum counts these slots, and once they are empty checkNextWave moves on to the
        // next wave.
        if (enemyDic->objectForKey(k) == monster) enemyDic->removeObjectForKey(k);
    }
    deleteBead(monster);
}

// ---- the opening --------------------------------------------------------------------------------

void FightLayer::beginFight(lune::Object*) {
    if (beginEffNode) {
        beginEffNode->removeFromParent();
        beginEffNode = nullptr;
    }
    beginBeadNum = 0;
    if (playerData) playerData->initBead();
    if (isPvp()) {
        if (opponentData) opponentData->initBead();
    } else {
        creatEnemy();
        for (int k = 1; k <= 4; ++k) {
            if (Bead* e = static_cast<Bead*>(enemyDic->objectForKey(k))) {
                if (BeadModel* m = e->getBeadModel())
                    host()->callScript("GuideDataModel_checkConditionGuide", 6, m->getMyKemuId());
            }
        }
    }
    setZOrdersByRow();
    EventData::dispatchevent("passShow");
    EventData::dispatchevent("updataWave");
    // Nothing ran in: the battle can start at once.
    if (beginBeadNum == 0) EventData::dispatchevent("fight_play");
}

void FightLayer::fightPlay(lune::Object*) {
    if (isFirstPlay) {
        if (playerData) playerData->initFightData();
        if (opponentData) opponentData->initFightData();
        EventData::dispatchevent("changeHealth");
        runAction(lune::act::sequence({lune::act::wait(0.5f), lune::act::call([this] { showBeginEff(); })}));
        isFirstPlay = false;
        return;
    }
    host()->callScript("GuideDataModel_checkGuide", 3);
    if (beginEffNode) {
        beginEffNode->removeFromParent();
        beginEffNode = nullptr;
    }
    lune::SpriteFrameCache::instance().removeSpriteFramesFromFile("ui/common/package/battel_beginEff.plist");
    runAction(lune::act::sequence({lune::act::wait(0.05f), lune::act::call([this] { fightPlayFun(); })}));
}

void FightLayer::showBeginEff() {
    lune::SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common/package/battel_beginEff.plist");
    const lune::Size w = winSize();
    lune::Node* node = lune::Node::create();
    node->setPosition(-250, w.height / 2 + 100);
    auto frame = [](const char* name) {
        // An empty sprite stands in for a missing frame, so the code below can use the result
        // without a null test.
        lune::Sprite* s = lune::Sprite::createWithSpriteFrameName(name);
        return s ? s : lune::Sprite::create();
    };
    lune::Sprite* light = frame("begin_light.png");
    light->runAction(lune::act::forever(lune::act::rotateBy(2, 180)));
    node->addChild(light);
    lune::Sprite* wingR = frame("begin_wing.png");
    wingR->setPosition(30, 0);
    wingR->runAction(lune::act::forever(lune::act::sequence({lune::act::rotateTo(1.3f, -45), lune::act::rotateTo(1.3f, 0)})));
    node->addChild(wingR);
    lune::Sprite* wingL = frame("begin_wing.png");
    wingL->setPosition(-30, 0);
    wingL->setFlipX(true);
    wingL->runAction(lune::act::forever(lune::act::sequence({lune::act::rotateTo(1.3f, 45), lune::act::rotateTo(1.3f, 0)})));
    node->addChild(wingL);
    node->addChild(frame("begin_back_1.png"));
    FightManage* fm = FightManage::getInstance();
    std::string title;
    // Level battles show the level's name; other kinds use a language text, which is empty when
    // the scripts have not supplied it.
    if (fm->getEnterType() == FightManage::kEnterLevel && levelData) title = levelData->getStringInfoDic("level_name");
    else {
        auto& texts = host()->languageTexts;
        auto it = texts.find("title_begin_fight");
        title = it == texts.end() ? std::string() : it->second;
    }
    if (lune::TextLabel* label = lune::TextLabel::create(title, normalFontName, 28)) {
        label->setColor(lune::Rgb(217, 155, 44));
        label->setPosition(0, -113);
        node->addChild(label);
    }
    node->setPosition(w.width / 2, w.height / 2 + 50);
    // Fade in, hold and fade out take 0.3 + 1 + 0.3 = 1.6 s, the same as the wait at the end of
    // this method, so the title is gone when fightPlay goes on. Change the two together.
    for (lune::Node* child : node->children()) {
        child->setOpacity(0);
        child->runAction(lune::act::sequence({lune::act::fadeIn(0.3f), lune::act::wait(1), lune::act::fadeOut(0.3f)}));
    }
    LayerManage* layers = LayerManage::getInstance();
    lune::Node* parent = layers && layers->effLayer ? static_cast<lune::Node*>(layers->effLayer) : this;
    parent->addChild(node);
    beginEffNode = node;
    node->runAction(lune::act::sequence({lune::act::wait(1.6f), lune::act::call([this] { fightPlay(nullptr); })}));
}

void FightLayer::fightPlayFun() {
    FightManage* fm = FightManage::getInstance();
    fm->setFightState(FightManage::kStateInPlay);
    FightRecord::add({"turn", "", "", -1, 0, "", "", 0, 0, "play"});
    // A guided chain shown before the battle was in play is checked against the grid now.
    if (UI_Guide::shownPath()) UI_Guide::checkPathPlayable();
    if (opponentData || fm->getOperateType() == FightManage::kOperateAuto) autoAttack();
    else initFightTimeing();
}

// ---- timing -------------------------------------------------------------------------------------

void FightLayer::initFightTimeing() {
    setValue("score_time", 0);
    setValue("timeAdd", 100);
    timerRunning = true;
    FightManage* fm = FightManage::getInstance();
    timedMode = fm->getFightState() == FightManage::kStateInPlay && !UI_Guide::isMaskShown() && levelData &&
                levelData->getLevelType() == 3;
}

void FightLayer::setPaused(bool on) {
    if (on == paused) return;
    lune::Loop& loop = lune::Loop::instance();
    paused = on;
    if (on) {
        speedBeforePause = loop.timeScale();
        loop.setTimeScale(0);
        // A press flash (the menu button's) would stand white over the HUD until the battle goes on.
        lune::Node* top = this;
        while (top->parent()) top = top->parent();
        EffLayer::endFlashes(top);
    } else {
        loop.setTimeScale(speedBeforePause > 0 ? speedBeforePause : 1);
    }
}

void FightLayer::update(float dt) {
    if (paused) return;
    if (timerRunning && timedMode && !tipOpen && !inSkillTime) {
        const float scale = lune::Loop::instance().timeScale();
        const int ms = TransformType::FloatToInt(dt * 1000.0f / (scale > 0 ? scale : 1.0f));
        int t = TransformType::AddSaturated(getValue("score_time"), ms);
        const int good = FightManage::getInstance()->getIntValueDic("goodTime");
        if (t > good) {
            setValue("score_time", good);
            missMyRound();
            return;
        }
        setValue("score_time", t);
    }
}

void FightLayer::missMyRound() {
    // With the clock stopped, touchBegan refuses new touches in a timed battle and touchEnded
    // cancels a chain still held, so nothing can attack while the miss is shown.
    timerRunning = false;
    setValue("score_time", 0);
    showPingfen(true);
}

void FightLayer::missMyRoundFun() {
    // The chain is dropped before the turn is handed over, so its beads stay on the grid.
    cancelLink();
    enemyAction();
}

void FightLayer::showPingfen(bool miss) {
    const lune::Size w = winSize();
    lune::Sprite* mask = picture("ui/common/maskBlack.png");
    // Covers the screen when the picture is 10 units square: a width of 960 gives a scale of 96.
    mask->setScale(w.width / 10, w.height / 10);
    mask->setAnchorPoint({0, 0});
    mask->setOpacity(150);
    subLayers[kTop]->addChild(mask);
    const int timeAdd = getValue("timeAdd");
    const FightManage* fm = FightManage::getInstance();
    const int t = getValue("score_time");
    const char* word = "ui/common/font_miss.png";
    const char* badgeName = "ui/common/alphaBlack.png";
    // The limits are tested from the shortest up and the first that fits wins. With limits of 1000
    // and 2000 ms, 1000 is perfect, 1001 is great and 2001 is good; times beyond goodTime have
    // already been caught in update.
    if (miss) {
        playEffect("sound/effect/S_miss.mp3");
    } else if (t <= fm->getIntValueDic("perfectTime")) {
        word = "ui/common/font_perfect.png";
        badgeName = "ui/common/icon_chain_4.png";
    } else if (t <= fm->getIntValueDic("greatTime")) {
        word = "ui/common/font_great.png";
        badgeName = "ui/common/icon_chain_3.png";
    } else {
        word = "ui/common/font_good.png";
        badgeName = "ui/common/icon_chain_2.png";
    }
    lune::Sprite* badge = picture(badgeName);
    badge->setAnchorPoint({0.5f, 0.8f});
    badge->setCascadeColorEnabled(true);
    badge->setCascadeOpacityEnabled(true);
    const lune::Size bs = badge->contentSize();
    lune::Sprite* wordSprite = picture(word);
    wordSprite->setAnchorPoint({0.5f, 0});
    wordSprite->setPosition(bs.width / 2, bs.height / 2 + 30);
    badge->addChild(wordSprite);
    if (!miss) {
        char text[32];
        // Width and precision are both 1, so a timeAdd of 150 is shown as "x1.5".
        std::snprintf(text, sizeof text, "x%*.*lf", 1, 1, timeAdd / 100.0);
        if (lune::BitmapLabel* label = lune::BitmapLabel::create(text, "font/font_uiNums.fnt")) {
            label->setPosition(bs.width / 2, bs.height / 2);
            badge->addChild(label);
        }
    }
    badge->setPosition(w.width / 2, w.height / 2 + 100);
    badge->setScale(0.1f);
    subLayers[kTop]->addChild(badge);
    // Keeps the mask alive for the callback below, even if it has been taken off its layer by
    // then.
    lune::Ref<lune::Node> keepMask(mask);
    // The badge takes 0.24 + 0.3 + 0.1 = 0.64 s, and the battle goes on from its callback, so the
    // attack or the lost turn waits until it has been shown.
    badge->runAction(lune::act::sequence({
        lune::act::elasticOut(lune::act::scaleTo(0.24f, 1)),
        lune::act::wait(0.3f),
        lune::act::spawn({lune::act::moveBy(0.1f, {0, 80}), lune::act::fadeOut(0.1f)}),
        lune::act::call([this, miss, keepMask] {
            keepMask->removeFromParent();
            gradeEnded(miss);
        }),
        lune::act::removeSelf(),
    }));
}

void FightLayer::gradeEnded(bool miss) {
    // For a graded chain this is the second call of starAttack. The first stopped the clock and
    // left linkArr untouched, so this one skips the grading and attacks with the timeAdd that was
    // set.
    if (miss) missMyRoundFun();
    else starAttack();
}

// ---- drawing a chain ----------------------------------------------------------------------------

bool FightLayer::checkCanAttack() const {
    // Battles against another player are never drawn by hand. In the others a chain may start when
    // none is under way, it is the player's turn and the battle is running.
    return !isPvp() && linkState == 0 && actSide == 1 &&
           FightManage::getInstance()->getFightState() == FightManage::kStateInPlay;
}

bool FightLayer::touchBegan(lune::Point p) {
    if (paused) return false;
    FightManage* fm = FightManage::getInstance();
    if (!UI_Guide::isMaskShown() && fm->getOperateType() == FightManage::kOperateAuto) return false;
    if (timedMode && !timerRunning) return false;
    if (!checkCanAttack()) return false;
    jianNum = enc(0);
    nowColor = enc(0);
    touchPoint = p;
    Bead* hit = nullptr;
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        if (b->checkTouch(p)) hit = b;
    }
    linkState = 1;
    GuideData* path = UI_Guide::shownPath();
    // A guided chain starts on the path's first cell.
    if (hit && path && hit->getBeadType() != Bead::kMonster && !path->checkInMyGuide(cellOf(hit), 0)) hit = nullptr;
    if (path) showGuideHand(false);
    if (hit) {
        if (hit->getBeadType() == Bead::kMonster) {
            targetBead = hit;
            BeadAttack::showTargetSign(hit);
        } else {
            changeActiveBead(hit, +1, true);
        }
    }
    return true;
}

void FightLayer::touchMoved(lune::Point p) {
    if (linkState != 1) return;
    touchPoint = p;
    GuideData* path = UI_Guide::shownPath();
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        if (!b->checkTouch(p)) continue;
        const int n = linkArr->count();
        if (path && !path->checkInMyGuide(cellOf(b), n)) continue;
        const Bead::ChainStep step = chainStepOf(linkArr, b);
        if (step == Bead::ChainStep::kStepBack) {
            changeActiveBead(beadAt(linkArr, n - 1), -1, true);
            break;
        }
        if (step == Bead::ChainStep::kInChain) break;
        if (step == Bead::ChainStep::kJoin) changeActiveBead(b, +1, true);
    }
    drawDragLine();
}

void FightLayer::drawDragLine() {
    removeDragLine();
    const int n = linkArr->count();
    if (n == 0) return;
    Bead* last = beadAt(linkArr, n - 1);
    const lune::Point from = last->getEffPos_parent();
    const lune::Point d = touchPoint - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    EffBase* line = EffBase::creatEffView("lianjiexian_hui", subLayers[kLine], from, 1, 12, true);
    if (!line) return;
    line->setAnchorPoint({0, 0.5f});
    line->setZOrder(-1);
    // Treats the line effect as 100 units long at scale 1, so a distance of 250 gives a scale of
    // 2.5.
    line->setScale(length / 100.0f, 0.6f);
    // atan2 measures counter-clockwise and the node turns clockwise, hence the minus. The angle is
    // cut to whole degrees: a finger 100 right of and 100 above the bead gives -45.
    line->setRotation(-static_cast<float>(static_cast<int>(std::atan2(d.y, d.x) * 180.0 / M_PI)));
    dragLine = line;
}

void FightLayer::removeDragLine() {
    if (dragLine) {
        dragLine->removeFromParent();
        dragLine = nullptr;
    }
}

void FightLayer::touchEnded(lune::Point p) {
    if (linkState != 1) return;
    const float edge = static_cast<float>(gridWidth * (GRID_WIDTH + 1) + bead_offerX);
    const bool cancelled = (timedMode && !timerRunning) || p.x > edge;
    if (GuideData* path = UI_Guide::shownPath()) {
        showGuideHand(true);
        if (!cancelled && linkArr->count() == path->getRectArr()->count()) {
            lune::Ref<FightLayer> keep(this);
            UI_Guide::checkNextGuide(0, std::string());
            starAttack();
            return;
        }
    } else if (!cancelled) {
        starAttack();
        return;
    }
    playEffect(linkArr->count() == 0 ? "sound/effect/S_lockon.mp3" : "sound/effect/S_cancel.mp3");
    cancelLink();
}

void FightLayer::touchCancelled() { cancelLink(); }

void FightLayer::cancelLink() {
    attackNum = enc(0);
    removeDragLine();
    // The beads' marks are undone only when a chain was being drawn. linkState 2 holds off
    // touchMoved while they are reset, and setCanAttackAble then opens the next chain. In other
    // states the call just empties the chain.
    if (linkState == 1) {
        linkState = 2;
        for (int i = 0; i < allBeadArr->count(); ++i) {
            Bead* b = beadAt(allBeadArr, i);
            b->hideNumTips();
            b->updataInfoShow();
        }
        setCanAttackAble();
    }
    linkArr->removeAllObjects();
    linkBeadType = enc(0);
    EventData::dispatchevent("changeLine");
}

void FightLayer::setCanAttackAble() {
    // Has to come before fightGuide, whose checkCanAttack refuses unless linkState is 0.
    linkState = 0;
    fightGuide();
}

lune::Point FightLayer::cellOf(const Bead* b) { return {static_cast<float>(b->getRow()), static_cast<float>(b->getCol())}; }

void FightLayer::showGuideHand(bool shown) {
    if (UI_Guide* guide = UI_Guide::getInstance(false)) {
        if (lune::Node* hand = guide->getChildByTag(UI_Guide::kTagHand)) hand->setVisible(shown);
    }
}

void FightLayer::restoreSquad() {
    PlayerModel* me = PlayerControl::getInstance()->getPlayer();
    LuaArray* squads = me ? me->get_allTeamInfo() : nullptr;
    if (!me || !squads) return;
    if (LuaDictionary* current = me->getHuobanInfo()) current->removeAllObjects();
    if (squads->count() > 0) squads->removeLastObject();
    const int at = me->getNowTeamID() - 1;
    auto* before = at >= 0 && at < squads->count() ? dynamic_cast<LuaDictionary*>(squads->getObjectAtIndex(at)) : nullptr;
    me->setHuobanInfo(before);
}

void FightLayer::fightGuide() {
    FightManage* fm = FightManage::getInstance();
    if (GuideData* step = GuideManage::getInstance()->getNowGuideData()) {
        timedMode = false;
        const int skillIndex = step->getIntValueDic("skillIndex");
        PlayerModel* me = playerData ? playerData->getPlayerModel() : nullptr;
        LuaDictionary* squad = me ? me->getHuobanInfo() : nullptr;
        if (squad && ((skillIndex >= 1 && skillIndex <= 5) || skillIndex == 13)) {
            // The scripts key the squad by texts ("1", "2", ...).
            lune::Object* entry = squad->objectForKey(std::to_string(skillIndex));
            auto* role = dynamic_cast<RoleModel*>(entry ? entry : squad->objectForKey(skillIndex));
            if (auto* skill = role ? dynamic_cast<SkillData*>(role->getSkillData()) : nullptr) {
                skill->setCurrentCD(skill->getSkillCD(), true);
                skill->setCDIng(false);
                EventData::dispatchevent("skill_changestage", skill, false);
            }
        }
    }
    // The beads show the hints of the step on screen; with none shown nothing stays greyed.
    GuideData* shown = UI_Guide::isMaskShown() ? UI_Guide::getInstance(false)->getGuideData() : nullptr;
    const int type = shown ? shown->getIntValueDic("type") : 0;
    const bool tapAnywhere = type == 1 || type == 2 || (type >= 5 && type <= 11);
    const bool guided = shown && !tapAnywhere && shown->hasPath();
    // Battles without a tutorial step keep their beads as they are.
    const bool hint = shown || guideHinted;
    guideHinted = shown != nullptr;
    for (int i = 0; hint && i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        if (b->getBeadType() == Bead::kMonster) continue;
        if (type == 11) b->preSkillEff(0);
        else b->removePreSkillEff(0);
        bool onPath = false;
        for (int k = 0; guided && k < static_cast<int>(shown->getNodeArr().size()) && !onPath; ++k)
            onPath = shown->checkInMyGuide(cellOf(b), k);
        if (onPath) b->preSkillEff(0);
        b->setZOrder(b->getRow() + (onPath ? 20 : 0));
        greyTree(b, guided && !onPath);
    }
    if (UI_Guide::shownPath() && !UI_Guide::checkPathPlayable()) return;
    if (UI_Guide::isMaskShown()) return;
    if (GuideData* step = GuideManage::getInstance()->getNowGuideData(); step && step->getIntValueDic("uiNameIndex") == 3) return;
    if (levelData && levelData->getLevelType() == 3) return;
    const int before = fm->getOperateType();
    fm->setOperateType(fm->getIntValueDic("recordOperateType"));
    if (before == FightManage::kOperateByHand && fm->getOperateType() == FightManage::kOperateAuto && actSide == 1 &&
        checkCanAttack())
        autoAttack();
}

bool FightLayer::changeActiveBead(Bead* bead, int direction, bool feedback) {
    // A monster reached by the touch is the chain's target, never a part of it.
    if (!bead || bead->getBeadType() == Bead::kMonster) return false;
    if (direction > 0) {
        if (chainStepOf(linkArr, bead) != Bead::ChainStep::kJoin) return false;
        linkArr->addObject(bead);
        countChain();
        if (feedback) bead->showNumTips(linkArr->count() - 1);
    } else {
        if (!linkArr->containsObject(bead)) return false;
        linkArr->removeObject(bead);
        countChain();
        bead->hideNumTips();
    }
    if (feedback) {
        const int n = linkArr->count();
        static const char* kLinkSounds[] = {"1", "2", "3", "4", "5", "6"};
        const std::string which = n >= 1 && n <= 12 ? kLinkSounds[(n - 1) / 2] : "";
        playEffect(("sound/effect/S_link" + which + ".mp3").c_str());
        EventData::dispatchevent("changeLine");
    }
    return true;
}

void FightLayer::countChain() {
    FightManage* fm = FightManage::getInstance();
    const int n = linkArr->count();
    int heroes = 0, colour = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        Bead* b = beadAt(linkArr, i);
        if (isLinkHero(b)) {
            if (colour == 0) colour = b->getBeadColor();
            ++heroes;
        }
        const float value = static_cast<float>(chainValue(b)) * fm->getAttackLinkRate(i + 1);
        total = TransformType::AddSaturated(total, TransformType::FloatToInt(value));
    }
    jianNum = enc(heroes);
    nowColor = enc(colour);
    attackNum = enc(total);
    linkBeadType = enc(n == 0 ? 0 : beadAt(linkArr, n - 1)->getBeadType() == Bead::kHealing ? Bead::kHealing : Bead::kHero);
}

// ---- the attack ---------------------------------------------------------------------------------

void FightLayer::starAttack() {
    FightManage* fm = FightManage::getInstance();
    if (fm->getFightState() != FightManage::kStateInPlay) return;
    attackNum = enc(0);
    removeDragLine();
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        b->updataInfoShow();
        b->hideNumTips();
    }
    const int n = linkArr->count();
    if (timedMode && timerRunning && n > 0) {
        timerRunning = false;
        const int t = getValue("score_time");
        if (t <= fm->getIntValueDic("perfectTime")) setValue("timeAdd", fm->getIntValueDic("perfectRate"));
        else if (t <= fm->getIntValueDic("greatTime")) setValue("timeAdd", fm->getIntValueDic("greatRate"));
        else setValue("timeAdd", fm->getIntValueDic("goodRate"));
        showPingfen(false);
        return;
    }
    if (n > 0) {
        chainLength = enc(n);
        FightRecord::add({"turn", "", "", -1, 0, "", "", 0, 0, "chain " + std::to_string(n)});
        // The chain is kept while its beads are swept (sweeping takes them off the grid's lists).
        lune::Ref<LuaArray> chain(LuaArray::create());
        for (int i = 0; i < n; ++i) chain->addObject(linkArr->getObjectAtIndex(i));
        const float timeRate = static_cast<float>(getValue("timeAdd")) / 100.0f;
        // From the last bead to the first, each is swept as soon as it is set up: every target's
        // attack slot is reset before the first hero (swept last) runs to it.
        for (int i = n; i >= 1; --i) {
            Bead* b = beadAt(chain.get(), i - 1);
            BeadAttack* a = &b->attack();
            if (n >= minLinkNum) {
                a->setNextAttacker(i < n ? beadAt(chain.get(), i) : nullptr);
                a->setAttackRate(fm->getAttackLinkRate(i));
                a->setAttackSocreRateNum(timeRate);
                if (BeadModel* m = b->getBeadModel()) m->setIntValueDic("linkIndex", i, true);
                if (b->getBeadType() == Bead::kHero) {
                    BeadAttack::takeReadySpSkill(b);
                    if (a->getNowSkill() && i != GRID_HEIGHT * GRID_WIDTH && b->getRoleSprite()) {
                        spBeadArr->addObject(b->getRoleSprite());
                        spSkillArr->addObject(a->getNowSkill());
                    }
                }
            }
            sweepBead(b, i - 1);
        }
        if (n < minLinkNum) setCanAttackAble();
    } else {
        setCanAttackAble();
    }
    // A chain started: no bead keeps the glow of a skill tip (the chain's own beads included).
    for (LuaArray* beads : {linkArr, allBeadArr}) {
        for (int i = 0; i < beads->count(); ++i)
            if (auto* b = dynamic_cast<Bead*>(beads->getObjectAtIndex(i))) b->removePreSkillEff(0);
    }
    linkArr->removeAllObjects();
    linkBeadType = enc(0);
    EventData::dispatchevent("changeLine");
    setValue("timeAdd", 100);
}

void FightLayer::sweepBead(Bead* bead, int place) {
    lune::Ref<Bead> keep(bead);
    const bool pvp = isPvp();
    if (bead->getBeadType() == Bead::kHealing) {
        TurnProgress::heroSwept();
        deleteBead(bead);
        BeadAttack::enterAttack(bead);
    } else if (bead->getBeadType() == Bead::kHero) {
        TurnProgress::heroSwept();
        lune::log("add died num---------------    %d", deletNum);
        BeadAttack* a = &bead->attack();
        if (!pvp && place + 1 == GRID_HEIGHT * GRID_WIDTH) BeadAttack::takeSpecialAttack(bead);
        BeadAttack::getAttackTarget(bead);
        if (a->targetCount() > 0) a->targetAt(0)->attack().attackSlot = 0;
        deleteBead(bead);
        if (place == 0) {
            if (a->targetCount() > 0) showAllSkillLabel(bead);
            else BeadAttack::enterAttack(bead);
        }
    } else {
        deleteBead(bead);
    }
    beadRemoved = true;
}

void FightLayer::showAllSkillLabel(Bead* first) {
    lune::Ref<Bead> keep(first);
    if (spBeadArr->count() > 0) {
        const float d = host()->callScriptFor<float>("showAllSpEff", spBeadArr, spSkillArr).value_or(0.0f);
        runAction(lune::act::sequence({lune::act::wait(d), lune::act::call([this, keep] {
                                           spBeadArr->removeAllObjects();
                                           spSkillArr->removeAllObjects();
                                           BeadAttack::enterAttack(keep.get());
                                       })}));
        return;
    }
    BeadAttack::enterAttack(first);
}

void FightLayer::deleteBead(Bead* bead) {
    if (!bead) return;
    lune::Ref<Bead> keep(bead);
    allBeadArr->removeObject(bead);
    FightPlayerData* side = getFightPlayerData(bead->getCamp());
    // Monsters hold no cell of a side and no role from its pool, so leaving the list is enough for
    // them.
    if (!side || bead->getBeadType() == Bead::kMonster) return;
    // "heroIndex" is the pool's role index + 1 ("roleIndex" is the role's place in the squad).
    if (BeadModel* m = bead->getBeadModel()) side->returnRoleToPool(m->getIntValueDic("heroIndex") - 1);
    const int r = bead->getRow(), c = bead->getCol();
    // Clears the cell only if this bead is still in it, so another bead that has taken the place
    // is not removed. The same test guards the extra cells below.
    if (side->getBeadAt(r, c) == bead) side->removeBeadAt(r, c);
    if (LuaArray* subs = bead->getSubBeads()) {
        for (int i = 0; i < subs->count(); ++i) {
            Bead* s = beadAt(subs, i);
            if (side->getBeadAt(s->getRow(), s->getCol()) == s) side->removeBeadAt(s->getRow(), s->getCol());
        }
    }
}

Bead* FightLayer::getEnemyInSlot(int slot) const {
    return enemyDic ? dynamic_cast<Bead*>(enemyDic->objectForKey(slot)) : nullptr;
}

void FightLayer::deleteEnemy(Bead* bead) {
    // A monster whose health ran out stays until the hits aimed at it have landed, but it is no
    // longer the player's focus: the next heroes aim at a living one.
    if (targetBead == bead) targetBead = nullptr;
}

void FightLayer::changeGrid(int camp) {
    if (announceEnd()) return;
    if (beadRemoved) {
        FightPlayerData* side = getFightPlayerData(camp);
        if (!side) side = playerData;
        if (side) side->reHealthShow();
        beadRemoved = false;
        TurnProgress::refillStarted();
        const bool moved = side && side->changeGrid();
        if (!moved) {
            TurnProgress::refillStarted();
            enemyAction();
        }
        setZOrdersByRow();
    }
}

bool FightLayer::announceEnd() {
    const int state = FightManage::getInstance()->getFightState();
    // True tells the caller to stop its step, because the battle is decided. This may be asked
    // several times; fightOver acts on the first event and ignores later ones.
    if (state != FightManage::kStateWon && state != FightManage::kStateLost) return false;
    EventData::dispatchevent("fight_over");
    return true;
}

// ---- the other side's turn ----------------------------------------------------------------------

void FightLayer::enemyAction() {
    actSide = opponentData && actSide == 2 ? 1 : 2;
    hideHitHurtLabel();
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        if (b->getBeadType() == Bead::kMonster) {
            b->hideChain();
        } else {
            // A new bead's role may transform (once); its "change" action reports to the attack
            // sequence, whose end of it shows the new role.
            b->attack().listenToRole();
            b->changeBody();
        }
    }
    TurnProgress::buffPhaseStarted();
    FightManage* fm = FightManage::getInstance();
    if (!(enterType() == FightManage::kEnterFriendBoss && fm->getIntValueDic("") == 1)) checkNextWave();
    if (announceEnd()) return;
    if (creatEnemy()) {
        if (getFightWave() < Fight_creatBead::getMaxWave()) {
            moveScene();
        } else {
            playEffect("sound/effect/S_warning.mp3");
            const lune::Size w = winSize();
            EffBase* warn = EffBase::creatEffView("swf_eff_bossyujing", subLayers[kTop], {w.width / 2, w.height / 2});
            const float d = warn ? warn->getMyLastTime() : 0;
            runAction(lune::act::sequence({lune::act::wait(d), lune::act::call([this] { moveScene(); })}));
        }
        return;
    }
    if (opponentData) {
        if (actSide == 1) setRound(1, false);
        if (announceEnd()) return;
        autoAttack();
        return;
    }
    if (!enemyBuffPhase) {
        enemyBuffPhase = true;
        EventData::dispatchevent("enemy_run_buff");
        if (TurnProgress::buffHitsPending()) return;
    }
    enemyBuffPhase = false;
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        if (b->getBeadType() != Bead::kMonster) b->lockShadow(true);
    }
    enemyAttack();
}

void FightLayer::enemyAttack() {
    Bead* first = nullptr;
    Bead* previous = nullptr;
    for (int k = 1; k <= 4; ++k) {
        Bead* e = static_cast<Bead*>(enemyDic->objectForKey(k));
        if (!e) continue;
        e->attack().setNextAttacker(nullptr);
        if (!e->checkCanAttack()) continue;
        if (previous) previous->attack().setNextAttacker(e);
        else first = e;
        previous = e;
    }
    if (first) BeadAttack::enterAttack(first);
    else actionEnd();
}

void FightLayer::onShowBehit(lune::Object*) { actionEnd(); }

void FightLayer::actionEnd() {
    if (announceEnd()) return;
    actSide = 1;
    setRound(1, false);
    // Asked a second time because setRound runs buffs, and these can decide the battle.
    if (announceEnd()) return;
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        if (b->getBeadType() != Bead::kMonster) b->lockShadow(false);
    }
    setCanAttackAble();
    useQueuedSkillsThenAttack();
}

void FightLayer::useQueuedSkillsThenAttack() {
    FightManage* fm = FightManage::getInstance();
    // By hand there is nothing to start: the clock runs and the next step is a touch.
    if (fm->getOperateType() != FightManage::kOperateAuto) {
        initFightTimeing();
        return;
    }
    float total = 0;
    FightPlayerData* side = playerData;
    PlayerModel* player = side ? side->getPlayerModel() : nullptr;
    for (int i = 0; i < autoSkillArr->count(); ++i) {
        auto* skill = dynamic_cast<SkillData*>(autoSkillArr->getObjectAtIndex(i));
        LuaDictionary* squad = player ? player->getHuobanInfo() : nullptr;
        // The skill names its owner by place in the squad; a skill whose role cannot be found is
        // passed over and adds no time.
        RoleModel* role = skill && squad ? dynamic_cast<RoleModel*>(squad->objectForKey(skill->getIntValueDic("inTeamIndex"))) : nullptr;
        // The durations are added up: skills of 1.5 s and 2 s hold the automatic attack back for
        // 3.5 s.
        if (role) total += Fight_skill::useActiveSkill(role, skill, 0);
    }
    autoSkillArr->removeAllObjects();
    if (total <= 0) {
        autoAttack();
        return;
    }
    runAction(lune::act::sequence({lune::act::wait(total), lune::act::call([this] { autoAttack(); })}));
}

// ---- rounds and waves ---------------------------------------------------------------------------

void FightLayer::setRound(int n, bool replace) {
    if (replace) {
        round = enc(n);
        FightRecord::setRound(n);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    host()->callScript("GuideDataModel_checkGuide", 4);
    addEnc(round, n, false);
    lune::log("round__%d", getRound());
    FightRecord::setRound(getRound());
    FightRecord::add({"round", "", "", -1, 0, "", "", 0, 0, std::to_string(getRound())});
    if (PlayerModel* player = playerData ? playerData->getPlayerModel() : nullptr) {
        PlayerModel::forEachRole(player->getHuobanInfo(), [](int, RoleModel* role) { role->runBuffByType(); });
    }
    Fight_creatBead::updataCreatArr(getRound() + 1);
    enemyBuffPhase = false;
    EventData::dispatchevent("changeround");
    lune::Ref<LuaArray> beads(LuaArray::create());
    for (int i = 0; i < allBeadArr->count(); ++i) beads->addObject(allBeadArr->getObjectAtIndex(i));
    for (int i = 0; i < beads->count(); ++i) {
        Bead* b = beadAt(beads.get(), i);
        if (b->getBeadType() != Bead::kMonster && b->getBeadModel()) b->getBeadModel()->runBuffByType();
    }
    BuffModel::runGlobalBuff();
    const int state = FightManage::getInstance()->getFightState();
    if (state == FightManage::kStateWon || state == FightManage::kStateLost) EventData::dispatchevent("fight_over");
    const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lune::log("setRound Run time: %f", ms);
}

int FightLayer::getRound() const { return dec(round); }

void FightLayer::setFightWave(int n, bool replace) {
    addEnc(fightWave, n, replace);
    // Replacing is silent. The record, the "updataWave" event and the buff clean-up belong to the
    // adding form, which can be called with 0 to run them without changing the number.
    if (replace) return;
    FightRecord::setWave(getFightWave());
    EventData::dispatchevent("updataWave");
    if (playerData) playerData->cleanBuffByWave();
}

int FightLayer::getFightWave() const { return dec(fightWave); }

int FightLayer::getNowEnemyNum() const {
    int n = 0;
    for (int k = 1; k <= 4; ++k) n += enemyDic->objectForKey(k) ? 1 : 0;
    return n;
}

void FightLayer::checkNextWave() {
    // A battle against another player's side has no waves, and a wave is not over while a slot is
    // still taken.
    if (opponentData || getNowEnemyNum() > 0) return;
    setFightWave(1, false);
    FightRecord::add({"wave", "", "", -1, 0, "", "", 0, 0, std::to_string(getFightWave())});
    checkPass();
}

void FightLayer::checkPass() {
    // The wave counter runs one past the last wave: with three waves, clearing the third makes it
    // 4 and the battle is won. enemyAction sees the new state through announceEnd right after
    // this.
    if (getFightWave() > Fight_creatBead::getMaxWave()) EventData::dispatchevent("win");
}

bool FightLayer::creatEnemy() {
    if (opponentData || getNowEnemyNum() > 0) return false;
    if (getFightWave() > Fight_creatBead::getMaxWave()) return false;
    lune::Array* entries = Fight_creatBead::getNowCreatIdArr(getFightWave());
    if (!entries || entries->count() == 0) return false;
    FightManage* fm = FightManage::getInstance();
    std::vector<Bead*> made;
    for (std::size_t i = 0; i < entries->count() && made.size() < 4; ++i) {
        Fight_creatBead* entry = static_cast<Fight_creatBead*>(entries->objectAt(i));
        Bead* e = Bead::creatMe(entry->getCreatID());
        if (!e) {
            // Logged once by the bead; the wave goes on without it.
            FightRecord::add({"error", "", "", -1, 0, "", "", 0, 0, "unknown monster " + entry->getCreatID()});
            continue;
        }
        BeadModel* m = e->getBeadModel();
        m->setRoundID(entry->getEntryIndex());
        m->setDropNums(entry->getDropBoxNum());
        m->setDropMoneyNum(entry->getDropMoneyNum());
        if (enterType() == FightManage::kEnterFriendBoss) {
            m->setMonsterLevel(fm->getFriendBossLevel());
            if (fm->getIntValueDic("isSmallBoss") != 1) m->setHealth(fm->getFriendBossHealth(), true);
            e->updataInfoShow();
            e->updateBlood(true);
        }
        addBead(e, true);
        enemyDic->setObject(e, static_cast<int>(made.size()) + 1);
        BeadAttack::initEnemySkill(e);
        made.push_back(e);
    }
    if (made.empty()) {
        // No monster of this wave could be made: the wave counts as cleared.
        return false;
    }
    const int k = static_cast<int>(made.size());
    const int H = 4 * gridHeight;
    int S = 0;
    for (Bead* e : made) S += static_cast<int>(e->getShowSize().height);
    int g = (H - S) / (k + 1);
    int y = static_cast<int>(165.0f / scaleY() + 60) + g;
    if (g < 0 && k > 1) {
        g = (H - S) / (k - 1);
        y = static_cast<int>(165.0f / scaleY() + 60);
    }
    const float x = getFightWave() >= 2 ? 840.0f : 520.0f;
    for (int i = k - 1; i >= 0; --i) {
        Bead* e = made[i];
        // The column is the wave's own: a move to a grid cell would send the monster to the
        // mirrored cell pushed 300 further right, off the screen.
        e->setRowInColumn(i, 0);
        e->setPosition(x, static_cast<float>(y));
        y += g + static_cast<int>(e->getShowSize().height);
    }
    setZOrdersByRow();
    // The skill bubbles were made before the monsters had their places.
    SkillBubbles::place(this);
    return true;
}

void FightLayer::testNextWave() {
    TurnProgress::waveLeaving(getNowEnemyNum());
    for (int k = 1; k <= 4; ++k) {
        if (Bead* e = static_cast<Bead*>(enemyDic->objectForKey(k))) e->deleteMeByAction();
    }
}

void FightLayer::moveScene() {
    const int w = getFightWave();
    const int m = levelData ? levelData->getIntValueDic("level_mapType") : 0;
    lune::Node* bg = subLayers[kBackground];
    lune::Node* map = bg->getChildByTag(kTagMapPicture);
    lune::Node* next = bg->getChildByTag(kTagMapNext);
    const lune::Size win = winSize();
    if (m == 1 && map) {
        if (next) {
            // Two copies of the map take turns: one that has left the screen on the left is set
            // behind the other, so the scrolling has no end.
            if (map->positionX() + map->contentSize().width < 0) map->setPositionX(next->positionX() + next->contentSize().width);
            if (next->positionX() + next->contentSize().width < 0) next->setPositionX(map->positionX() + map->contentSize().width);
        } else if (map->positionX() + map->contentSize().width - 320 < win.width && levelData) {
            // The second copy is made once the next shift of 320 would bring the map's right end
            // into view. On a screen 960 wide, a map of 1600 at -320 ends at exactly 960 after the
            // shift and needs none; at -640 it would end at 640 and does.
            lune::Sprite* s = picture("scene/" + levelData->getStringValueDic("level_mapName"));
            s->setAnchorPoint({0, 0});
            s->setPosition(map->positionX() + map->contentSize().width, 0);
            bg->addChild(s, map->zOrder(), kTagMapNext);
            next = s;
        }
    }
    // Type 1 maps scroll at every wave. On the others odd waves scroll, with the player's beads
    // running in place, and on type 0 maps even waves leave the scene still and let the monsters
    // run in.
    const bool scroll = (w % 2 == 1) || m == 1;
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        if (b->getBeadType() == Bead::kMonster) {
            b->runAction(lune::act::moveBy(1, {-320, 0}));
            if (w % 2 == 0 && m == 0) b->enterRun();
        } else if (scroll) {
            b->enterRun();
        }
    }
    if (scroll && map) {
        const float mapW = map->contentSize().width;
        map->runAction(lune::act::moveBy(1, {-320, 0}));
        if (next) next->runAction(lune::act::moveBy(1, {-320, 0}));
        for (int tag = 100; tag >= 91; --tag) {
            lune::Node* part = bg->getChildByTag(tag);
            // A part moves in proportion to how much wider than the screen it is, so narrower
            // parts seem further away. With a screen of 960 and a map of 1600, a part of 1280
            // moves 320 x 320 / 640 = 160 while the map moves 320. A map as wide as the screen
            // would divide by zero and is skipped.
            if (!part || mapW - win.width == 0) continue;
            part->runAction(lune::act::moveBy(1, {-320 * (part->contentSize().width - win.width) / (mapW - win.width), 0}));
        }
    }
    // Waits exactly as long as the moves above take; keep the two durations equal.
    runAction(lune::act::sequence({lune::act::wait(1), lune::act::call([this] { moveSceneEnd(); })}));
}

void FightLayer::moveSceneEnd() {
    if (getFightWave() != 1) setRound(1, false);
    if (announceEnd()) return;
    // The wave has walked in: its bubbles are placed against where it stands.
    SkillBubbles::place(this);
    actSide = 1;
    setCanAttackAble();
    for (int i = 0; i < allBeadArr->count(); ++i) {
        if (SpriteBase* role = beadAt(allBeadArr, i)->getRoleSprite(); role && role->checkHaveActionByLabel("standby"))
            role->gotoAndStop("standby", 1, true);
    }
    useQueuedSkillsThenAttack();
    for (int k = 1; k <= 4; ++k) {
        if (Bead* e = static_cast<Bead*>(enemyDic->objectForKey(k))) {
            if (BeadModel* m = e->getBeadModel())
                host()->callScript("GuideDataModel_checkConditionGuide", 6, m->getMyKemuId());
        }
    }
}

// ---- automatic play and switching ---------------------------------------------------------------

void FightLayer::autoAttack() {
    FightManage* fm = FightManage::getInstance();
    if (fm->getFightState() != FightManage::kStateInPlay) return;
    if (UI_Guide::isMaskShown()) {
        fm->setOperateType(FightManage::kOperateByHand);
        return;
    }
    linkState = 1;
    removeDragLine();
    jianNum = enc(0);
    nowColor = enc(0);
    FightPlayerData* side = actSide == 2 ? opponentData : playerData;
    if (side) {
        for (Bead* b : side->autoLinkLine()) changeActiveBead(b, +1, false);
    }
    starAttack();
}

void FightLayer::changeOperateType() {
    if (isPvp()) return;
    FightManage* fm = FightManage::getInstance();
    if (fm->getOperateType() == FightManage::kOperateAuto) {
        fm->setOperateType(FightManage::kOperateByHand);
        autoSkillArr->removeAllObjects();
        // fightGuide restores the operate type from this record at the next turn; without the
        // entry the player's switch would be undone.
        fm->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
        // Starts the clock when the player could draw now but it is not running; in the middle of
        // an attack the turn loop does this later.
        if (checkCanAttack() && !timerRunning) initFightTimeing();
    } else {
        fm->setOperateType(FightManage::kOperateAuto);
        fm->setIntValueDic("recordOperateType", FightManage::kOperateAuto, true);
        // A running clock shows that the turn is waiting for a chain, so automatic play starts at
        // once. Otherwise the switch takes effect at the next turn.
        if (actSide == 1 && checkCanAttack() && timerRunning) {
            timerRunning = false;
            setValue("score_time", 0);
            autoAttack();
        }
    }
}

void FightLayer::enterGuideAutoFight(lune::Object*) {
    changeOperateType();
    // Must follow changeOperateType, which writes the record itself. Recording hand play means
    // that the automatic play switched on here lasts only until fightGuide next applies the
    // record.
    FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
}

void FightLayer::fightGuideEvent(lune::Object*) { fightGuide(); }

// ---- the end ------------------------------------------------------------------------------------

void FightLayer::fightWin(lune::Object*) {
    FightManage* fm = FightManage::getInstance();
    // Records the end once. The battle is not closed here: attacks under way play on until the
    // loop asks announceEnd.
    if (fm->getFightState() == FightManage::kStateWon) return;
    fm->setFightState(FightManage::kStateWon);
    FightRecord::add({"end", "", "", -1, 0, "", "", 0, 0, "won"});
}

void FightLayer::fightLost(lune::Object*) {
    FightManage* fm = FightManage::getInstance();
    if (fm->getFightState() == FightManage::kStateLost) return;
    // A battle already won is not lost by a hit still on its way.
    if (fm->getFightState() == FightManage::kStateWon) return;
    fm->setFightState(FightManage::kStateLost);
    FightRecord::add({"end", "", "", -1, 0, "", "", 0, 0, "lost"});
}

void FightLayer::fightOver(lune::Object*) {
    if (overAnnounced) return;
    overAnnounced = true;
    timerRunning = false;
    EventData::dispatchevent("clearSkillTips");
    if (playerData) playerData->outFightData();
    if (opponentData) opponentData->outFightData();
    EventData::removeEventListener(this, "fight_over");
    EventData::dispatchevent("changeround");
    updataFightScore(nullptr);
    paused = false;
    host()->callScript("fightOverFun", 0);
    lune::Loop::instance().setTimeScale(1);
}

void FightLayer::updataFightScore(lune::Object*) {
    if (!levelData) return;
    FightManage* fm = FightManage::getInstance();
    const int score = fm->getTotalScore();
    // Two stars unless a limit says otherwise. With limits of 1000 and 3000 a score of 3000 gives
    // 3, 1000 gives 2 and 999 gives 1.
    int stars = 2;
    if (score >= levelData->getThreeStar()) stars = 3;
    else if (score < levelData->getTwoStar()) stars = 1;
    fm->setIntValueDic("pingfen", stars, true);
}

void FightLayer::outFight(lune::Object*) {
    // The layer may be inside one of its own callbacks: it goes when the frame's pool drains. What
    // it holds of the game's shared state it lets go now, before "back_main" may start the next
    // battle (whose tables, records, buffs and sheets the old layer's destruction would undo).
    retain();
    autorelease();
    removeFromParent();
    letGo();
    EventData::dispatchevent("back_main");
}

// ---- friend's boss ------------------------------------------------------------------------------

void FightLayer::friendBossChangeBody(const std::string& bossID, int wave, bool replace) {
    (void)replace;
    Fight_creatBead::initFriendBossCreatInfo(bossID, 1, 1);
    setFightWave(wave, true);
    // Adding 0 keeps the wave number but sends the event, writes the record and cleans the buffs,
    // which the replacing call above leaves out.
    setFightWave(0, false);
    // The old body is dying (its removal waits for the transformation): its slot is the new one's.
    for (int k = 1; k <= 4; ++k) {
        auto* e = static_cast<Bead*>(enemyDic->objectForKey(k));
        // creatEnemy refuses while a slot is taken, so the dying body has to give up its slot
        // first. Living monsters keep theirs.
        if (e && e->getIsDied()) enemyDic->removeObjectForKey(k);
    }
    creatEnemy();
    actSide = 1;
}

void FightLayer::friendBossChangeBodyFun() {
    friendBossChangeBody(FightManage::getInstance()->getStringValueDic("bossid"), 1, true);
}

void FightLayer::friendBossRefight() {
    FightManage* fm = FightManage::getInstance();
    // The earlier end left the state at won or lost, and neither touches nor automatic attacks
    // work until it is back in play.
    fm->setFightState(FightManage::kStateInPlay);
    fm->setTotalHurt(0, true);
    actSide = 1;
    setCanAttackAble();
    // fightOver both set this flag and removed its own listener; the two have to be undone
    // together, or the second end would go unnoticed.
    overAnnounced = false;
    EventData::addEventListener(this, &FightLayer::fightOver, "fight_over");
    if (opponentData || fm->getOperateType() == FightManage::kOperateAuto) autoAttack();
}

// ---- used by the combatants ---------------------------------------------------------------------

void FightLayer::shakeSceen() {
    LayerManage* layers = LayerManage::getInstance();
    if (!layers || !layers->fristLayer) return;
    // One shake at a time, each from the container's rest place: a shake that started inside
    // another would put the battle back where the other had moved it.
    layers->fristLayer->stopActionByTag(kSceneShakeTag);
    layers->fristLayer->setPosition(0, 0);
    lune::Action* shake = EffShake::create(0.7f, 3);
    shake->setTag(kSceneShakeTag);
    layers->fristLayer->runAction(shake);
}

void FightLayer::showBishaBg() {
    // Clears an earlier background first, so that calling twice does not stack dims and strips.
    removeBishaBg();
    const lune::Size w = winSize();
    lune::Sprite* dim = picture("ui/common/maskBlack.png");
    dim->setScale(w.width / 10, w.height / 10);
    dim->setAnchorPoint({0, 0});
    subLayers[kShadow]->addChild(dim, 10, kTagBishaDim);
    // The middle of the grid: 4 rows of 146 give 292, and the offset of 175 makes 467.
    const float y = static_cast<float>(GRID_HEIGHT * gridHeight) / 2 + beadOffY;
    for (int i = 0; i < 2; ++i) {
        lune::Sprite* strip = picture("ui/battel/skillBg.png");
        strip->setAnchorPoint({0, 0.5f});
        const float sw = strip->contentSize().width;
        // Two strips side by side, the second one width to the left. Both slide right by one width
        // in 0.3 s and jump back, which looks like an endless band.
        strip->setPosition(i == 0 ? 0 : -sw, y);
        subLayers[kShadow]->addChild(strip, 11);
        if (sw > 0) {
            strip->runAction(lune::act::forever(lune::act::sequence(
                {lune::act::moveBy(0.3f, {sw, 0}), lune::act::place({i == 0 ? 0 : -sw, y})})));
        }
        bishaStrips[i] = strip;
    }
    EventData::dispatchevent("hideBead");
}

void FightLayer::removeBishaBg() {
    subLayers[kShadow]->removeChildByTag(kTagBishaDim);
    for (lune::Sprite*& s : bishaStrips) {
        if (s) s->removeFromParent();
        s = nullptr;
    }
    // Sent even when no background was up, so listeners must accept it without a "hideBead" before
    // it.
    EventData::dispatchevent("showBead");
}

void FightLayer::setHitNums(int n, bool replace) { hitNums = replace ? n : TransformType::AddSaturated(hitNums, n); }

void FightLayer::setTotalHurt(int n, bool replace) {
    totalHurtShown = replace ? n : TransformType::AddSaturated(totalHurtShown, n);
    EventData::dispatchevent("updataTotalHurt");
}

void FightLayer::hideHitHurtLabel() {
    hitNums = 0;
    totalHurtShown = 0;
    EventData::dispatchevent("hideHits");
}

void FightLayer::setAttackNum(int n, bool replace) {
    addEnc(attackNum, n, replace);
    // The total may not fall below 0, whatever is taken off it.
    if (dec(attackNum) < 0) attackNum = enc(0);
}

int FightLayer::getAttackNum() const { return dec(attackNum); }
int FightLayer::getNowColor() const { return dec(nowColor); }
int FightLayer::getJianNum() const { return std::max(0, dec(jianNum)); }
int FightLayer::getLinkBeadType() const { return dec(linkBeadType); }
int FightLayer::getChainLength() const { return dec(chainLength); }

int FightLayer::getKillNum() const { return dec(killNum); }

void FightLayer::addKill(const std::string& kemuID) {
    addEnc(killNum, 1, false);
    if (dec(killNum) < 0) killNum = enc(0);
    std::string& count = killByKemuID[kemuID];
    // A new ID starts with an empty string, which is counted as 0 and not passed to the decoder.
    count = enc(TransformType::AddSaturated(count.empty() ? 0 : dec(count), 1));
}

int FightLayer::getKillByKemuID(const std::string& kemuID) const {
    const auto it = killByKemuID.find(kemuID);
    return it == killByKemuID.end() ? 0 : dec(it->second);
}

LuaArray* FightLayer::getNowBeadByInfo(int camp, int type, int colour, int job, int area) {
    LuaArray* out = LuaArray::create();
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        BeadModel* m = b->getBeadModel();
        // Beads on their way out and the extra cells of large ones are skipped, so a bead is
        // listed once.
        if (!m || b->getIsDeleting() || !b->getIsMainBead()) continue;
        // For monsters the camp is ignored. In the filters below, 0 means any colour, job or area.
        if (type == Bead::kMonster) {
            if (b->getBeadType() != Bead::kMonster) continue;
        } else {
            if (b->getCamp() != camp || b->getBeadType() != type) continue;
        }
        if (colour != 0 && b->getBeadColor() != colour) continue;
        if (job != 0 && m->getZhiye() != job) continue;
        if (area != 0 && m->getMyAreaID() != area) continue;
        out->addObject(b);
    }
    return out;
}

// ---- small helpers ------------------------------------------------------------------------------

void FightLayer::setZOrdersByRow() {
    for (int i = 0; i < allBeadArr->count(); ++i) {
        Bead* b = beadAt(allBeadArr, i);
        // Monsters stand in their own column, above the heroes' rows (and above a hero lunging at
        // them), so a skill bubble that reaches over the grid is read over the beads.
        if (b->parent()) b->setZOrder(b->getRow() + (b->getBeadType() == Bead::kMonster ? kMonsterZ : 0));
    }
}

int FightLayer::enterType() const { return FightManage::getInstance()->getEnterType(); }
bool FightLayer::isPvp() const {
    const int t = enterType();
    return t == FightManage::kEnterPvp || t == FightManage::kEnterPvp2;
}

int FightLayer::getValue(const std::string& key) const {
    // Keys are encoded as well as values, so reading and writing must encode the key in the same
    // way. A key that was never set reads as 0.
    const auto it = valueMap.find(EncryptUtil::getEncryptStr(key));
    return it == valueMap.end() ? 0 : EncryptUtil::getIntByString(it->second);
}

void FightLayer::setValue(const std::string& key, int value) {
    valueMap[EncryptUtil::getEncryptStr(key)] = EncryptUtil::getEncryptStr(value);
}

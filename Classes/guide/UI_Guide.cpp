#include "Classes/guide/UI_Guide.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Classes/app/BlockLayer.h"
#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/LineEff.h"
#include "Classes/combat/Bead.h"
#include "Classes/effects/EffBase.h"
#include "Classes/guide/GuideManage.h"
#include "Classes/guide/UI_talkInfo.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "Classes/widgets/MyRect.h"
#include "engine/core/Log.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

UI_Guide* UI_Guide::s_instance = nullptr;

namespace {

lune::Size winSize() { return lune::Stage::instance().viewport().designSize(); }

lune::Sprite* picture(const std::string& file) {
    if (lune::Sprite* s = lune::Sprite::create(file)) return s;
    return lune::Sprite::create();
}

bool isTapAnywhere(int type) { return type == 1 || type == 2 || (type >= 5 && type <= 11); }

bool hasTalk(GuideData* step) {
    const std::string talk = step->getStringInfoDic("s_talk");
    return !talk.empty() && talk != "null";
}

lune::Rect rectAt(LuaArray* arr, int i) {
    auto* r = dynamic_cast<MyRect*>(arr->getObjectAtIndex(i));
    return r ? r->getRect() : lune::Rect();
}

lune::Point centreOf(const lune::Rect& r) { return {r.midX(), r.midY()}; }

// The cell's centre on screen (the battle layer's space is the world's unless it is scaled).
lune::Point cellCentre(int row, int col) {
    const lune::Point p = Bead::getPosByNode(row, col, 1);
    if (FightLayer* battle = FightLayer::getInstance(false); battle && battle->parent()) return battle->convertToWorldSpace(p);
    return p;
}

void forEachBelow(lune::Node* node, const std::function<void(lune::Node*)>& fn) {
    for (lune::Node* child : node->children()) {
        fn(child);
        forEachBelow(child, fn);
    }
}

}  // namespace

// ---- making and showing ---------------------------------------------------------------------

UI_Guide* UI_Guide::getInstance(bool create) {
    if (!s_instance && create) lune::autoreleased(new UI_Guide());
    return s_instance;
}

UI_Guide::UI_Guide() : tipsHolder(lune::Node::create()) {
    s_instance = this;
    tipsHolder->retain();
    setAnchorPoint({0, 0});
}

UI_Guide::~UI_Guide() {
    pauseBattle(false);
    if (listener) {
        lune::TouchDispatcher::instance().removeListener(listener);
        lune::releaseAndClear(listener);
    }
    tipsHolder->removeFromParent();
    lune::releaseAndClear(tipsHolder);
    if (guideData) lune::releaseAndClear(guideData);
    if (s_instance == this) s_instance = nullptr;
    if (UI_talkInfo* talk = UI_talkInfo::getInstance(false)) talk->takeOffScreen();
}

void UI_Guide::onEnter() {
    lune::Layer::onEnter();
    if (!listener) {
        listener = lune::TouchListener::create();
        listener->retain();
        listener->swallow = true;
        listener->onBegan = [this](lune::Touch* t) { return claimsTouchAt(t->location()); };
        listener->onEnded = [this](lune::Touch*) {
            if (!guideData || !isRunning()) return;
            if (isTapAnywhere(guideData->getIntValueDic("type")) || guideData->getRectArr()->count() == 0)
                nextGuide(0, std::string());
        };
    }
    lune::TouchDispatcher::instance().addListener(listener, this);
}

void UI_Guide::onExit() {
    if (listener) lune::TouchDispatcher::instance().removeListener(listener);
    lune::Layer::onExit();
}

void UI_Guide::setStep(GuideData* step) {
    if (step == guideData) return;
    areasFromCells = false;
    if (step) step->retain();
    if (guideData) guideData->release();
    guideData = step;
}

void UI_Guide::pauseBattle(bool on) {
    if (on == battlePaused) return;
    LayerManage* layers = LayerManage::getInstance();
    if (!layers || !layers->fristLayer) {
        battlePaused = false;
        return;
    }
    forEachBelow(layers->fristLayer, [on](lune::Node* n) { on ? n->pause() : n->resume(); });
    battlePaused = on;
}

void UI_Guide::updataData(GuideData* step) {
    if (!Debug_haveGuide) return;
    lune::Ref<UI_Guide> keep(this);
    if (!step) step = GuideManage::getInstance()->getNowGuideData();
    if (!step) {
        setStep(nullptr);
        pauseBattle(false);
        removeFromParent();
        return;
    }
    setStep(step);
    LayerManage* layers = LayerManage::getInstance();
    const int block = step->getIntValueDic("chixuTime");
    if (block > 0 && layers && layers->uitopLayer) {
        BlockLayer* blocker = BlockLayer::create();
        layers->uitopLayer->addChild(blocker);
        lune::Ref<BlockLayer> held(blocker);
        layers->uitopLayer->runAction(lune::act::sequence(
            {lune::act::wait(static_cast<float>(block) / 1000.0f), lune::act::call([held] { held->removeFromParent(); })}));
    }
    // A step that stops asking for the pause lets the battle go on.
    pauseBattle(step->getIntValueDic("allTiaojianType") == 6);
    if (step->getIntValueDic("deleteTips") == 1) tipsHolder->removeAllChildren();
    removeAllChildren();
    creatMask();
    if (!guideData) return;  // the step was broken: the tutorial has ended
    if (!parent() && layers && layers->uieffLayer2) layers->uieffLayer2->addChild(this, kZOrder);
    lune::log("guide info : %d,%d", step->getIntValueDic("ID"), step->getIntValueDic("step"));
    shownAt = lune::Loop::instance().elapsed();
    UI_talkInfo* talk = UI_talkInfo::getInstance(true);
    talk->updataData();
    talk->setShown(hasTalk(step));
}

// ---- drawing ------------------------------------------------------------------------------------

bool UI_Guide::areasFromPath() {
    LuaArray* rects = guideData->getRectArr();
    rects->removeAllObjects();
    const int type = guideData->getIntValueDic("type");
    const int gw = gridWidth, gh = gridHeight;
    FightLayer* battle = FightLayer::getInstance(false);
    const std::vector<lune::Point>& cells = guideData->getNodeArr();
    for (const lune::Point& cell : cells) {
        const int row = static_cast<int>(cell.x), col = static_cast<int>(cell.y);
        lune::Rect r;
        if (type >= 8 && type <= 10) {
            LuaDictionary* enemies = battle ? battle->getEnemyDic() : nullptr;
            Bead* enemy = enemies ? dynamic_cast<Bead*>(enemies->objectForKey(row + 1)) : nullptr;
            lune::Node* bar = enemy ? enemy->getBloodBar() : nullptr;
            if (!enemy || !bar) {
                abandonTutorial("step " + std::to_string(guideData->getIntValueDic("ID")) + " points at enemy slot " +
                                std::to_string(row + 1) + ", which is empty");
                return false;
            }
            const lune::Point e = enemy->parent() ? enemy->parent()->convertToWorldSpace(enemy->position()) : enemy->position();
            const float bw = bar->contentSize().width * bar->scaleX(), bh = bar->contentSize().height * bar->scaleY();
            if (type == 8) r = lune::Rect(e.x + bw / 2 - 22, e.y - 30, 45, 40);
            else if (type == 9) r = lune::Rect(e.x - bw / 2, e.y - bh - 40, bw, 40);
            else r = lune::Rect(e.x - bw / 2, e.y, bw, 30);
        } else {
            if (row < 0 || row >= GRID_HEIGHT || col < 0 || col >= GRID_WIDTH) {
                abandonTutorial("step " + std::to_string(guideData->getIntValueDic("ID")) + " names the cell " +
                                std::to_string(row) + "_" + std::to_string(col) + ", which is off the grid");
                return false;
            }
            const lune::Point c = cellCentre(row, col);
            const float L = c.x - static_cast<float>(gw / 2), B = c.y - static_cast<float>(gh / 2);
            if (type == 5) r = lune::Rect(L, B, gw, 70);
            else if (type == 6) r = lune::Rect(L, B, 55, 40);
            else if (type == 7) r = lune::Rect(L + 40, B, gw - 50, 40);
            else if (type == 11) {
                const lune::Point g = cellCentre(GRID_HEIGHT - 1, 0);
                r = lune::Rect(g.x - static_cast<float>(gw / 2), g.y - static_cast<float>(gh / 2),
                               static_cast<float>(gw * GRID_WIDTH), static_cast<float>(gh * GRID_HEIGHT));
            } else r = lune::Rect(L, B, gw, gh);
        }
        rects->addObject(MyRect::create(r));
    }
    return checkPathPlayable();
}

bool UI_Guide::checkPathPlayable() {
    UI_Guide* g = s_instance;
    GuideData* step = g ? g->guideData : nullptr;
    if (!step || !step->hasPath() || isTapAnywhere(step->getIntValueDic("type"))) return true;
    // A chain the player is to draw must be one the grid can take, or the player could never go on.
    FightLayer* waiting = FightLayer::awaitingPlayersChain();
    FightPlayerData* side = waiting ? waiting->getFightPlayerData(1) : nullptr;
    if (!side) return true;
    const std::vector<lune::Point>& cells = step->getNodeArr();
    const Bead* previous = nullptr;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int row = static_cast<int>(cells[i].x), col = static_cast<int>(cells[i].y);
        Bead* b = side->getBeadAt(row, col);
        std::string broken;
        if (!b) broken = "has no bead at " + std::to_string(row) + "_" + std::to_string(col);
        else if (!b->checkCanLink(previous) ||
                 (previous && (std::abs(b->getRow() - previous->getRow()) > 1 || std::abs(b->getCol() - previous->getCol()) > 1)))
            broken = "asks for a chain that cannot go on at " + std::to_string(row) + "_" + std::to_string(col);
        if (!broken.empty()) {
            abandonTutorial("step " + std::to_string(step->getIntValueDic("ID")) + " " + broken);
            return false;
        }
        previous = b;
    }
    return true;
}

void UI_Guide::drawHole(lune::Node* parent, const lune::Rect& area) {
    const lune::Size w = winSize();
    lune::RenderTexture* rt = lune::RenderTexture::create(static_cast<int>(w.width), static_cast<int>(w.height));
    if (!rt) return;  // asserted by the engine
    rt->setPosition(w.width / 2, w.height / 2);
    parent->addChild(rt, kMaskZ);
    lune::Ref<lune::Sprite> dim(picture("ui/common/maskBlack.png"));
    dim->setAnchorPoint({0, 0});
    dim->setScale(w.width / 10, w.height / 10);
    dim->setOpacity(180);
    dim->setBlendFunc(lune::BlendFunc::replace());
    lune::Ref<lune::Sprite> hole(picture("ui/common/alphaBlack.png"));
    hole->setAnchorPoint({0, 0});
    hole->setPosition(area.origin);
    hole->setScale(area.size.width / 10, area.size.height / 10);
    hole->setBlendFunc(lune::BlendFunc::clear());
    rt->begin();
    rt->visit(dim.get());
    rt->visit(hole.get());
    rt->end();
}

void UI_Guide::creatMask() {
    const lune::Size w = winSize();
    const int type = guideData->getIntValueDic("type");
    const std::string pic = guideData->getStringInfoDic("s_guidePicName");
    if ((type == 1 || type == 2) && !pic.empty()) {
        lune::Sprite* dim = picture("ui/common/maskBlack.png");
        dim->setScale(w.width / 10, w.height / 10);
        dim->setOpacity(180);
        dim->setPosition(w.width / 2, w.height / 2);
        addChild(dim);
        lune::Sprite* shown = picture("guide/" + pic);
        shown->setPosition(w.width / 2, w.height / 2);
        addChild(shown);
        return;
    }
    LuaArray* rects = guideData->getRectArr();
    // Areas made from cells are made again, where the grid stands now.
    if (guideData->hasPath() && (rects->count() == 0 || areasFromCells)) {
        if (!areasFromPath()) return;
        areasFromCells = true;
    }
    const int n = rects->count();
    if (n > 0) {
        if (n == 1 && guideData->getIntValueDic("guideType") != 2 && !hasTalk(guideData)) drawHole(this, rectAt(rects, 0));
        const bool hand = n > 1 || (areasFromCells && !(type >= 5 && type <= 11));
        if (hand) drawHand();
        else drawArrow(rectAt(rects, 0));
    }
    if (!tipsHolder->parent()) addChild(tipsHolder, kBubbleZ);
}

float UI_Guide::handMoveSeconds(int n) {
    if (n <= 4) return 0.5f;
    return static_cast<float>(12 - n) / 7.0f * 0.3f + 0.2f;
}

void UI_Guide::drawHand() {
    LuaArray* rects = guideData->getRectArr();
    const int n = rects->count();
    std::vector<lune::Point> c;
    for (int i = 0; i < n; ++i) c.push_back(centreOf(rectAt(rects, i)));
    for (int i = 0; i + 1 < n; ++i) {
        const int a = static_cast<int>(std::atan2(c[i + 1].y - c[i].y, c[i + 1].x - c[i].x) * 180.0 / M_PI);
        lune::Node* line = LineEff::getGuideLineByAngle(static_cast<float>(a));
        line->setPosition((c[i].x + c[i + 1].x) / 2, (c[i].y + c[i + 1].y) / 2);
        line->setOpacity(76);
        addChild(line);
    }
    if (n > 1) {
        lune::Sprite* head = picture("ui/common/lineHead.png");
        const float a = static_cast<float>(std::atan2(c[n - 1].y - c[n - 2].y, c[n - 1].x - c[n - 2].x) * 180.0 / M_PI);
        head->setRotation(-a);
        head->setPosition(c[n - 1]);
        head->setOpacity(76);
        addChild(head);
    }
    lune::Sprite* hand = lune::Sprite::createWithSpriteFrameName("guid_hand.png");
    if (!hand) hand = picture("ui/common/guid_hand.png");
    hand->setPosition(c[0]);
    addChild(hand, 2, kTagHand);
    std::vector<lune::FiniteTimeAction*> steps;
    steps.push_back(lune::act::place(c[0]));
    if (n == 1) {
        steps.push_back(lune::act::fadeIn(0.2f));
        steps.push_back(lune::act::wait(0.5f));
        steps.push_back(lune::act::fadeOut(0.2f));
        steps.push_back(lune::act::wait(0.5f));
    } else {
        const float d = handMoveSeconds(n);
        for (int i = 1; i < n; ++i) steps.push_back(lune::act::moveTo(d, c[i]));
    }
    hand->runAction(lune::act::forever(lune::act::sequence(steps)));
}

UI_Guide::ArrowPlace UI_Guide::arrowPlaceFor(const lune::Rect& r, lune::Size arrow, lune::Size win, int arrowPos) {
    float x;
    if (r.minX() < win.width / 4 && r.maxX() < win.width / 4) x = r.maxX() + arrow.width / 2 + 5;
    else if (r.minX() > win.width * 3 / 4 && r.maxX() > win.width * 3 / 4) x = r.minX() - arrow.width / 2 - 5;
    else x = r.midX();
    float y;
    if (arrowPos == 2 || r.maxY() > win.height * 3 / 4) y = r.minY() - arrow.height / 2 - 5;
    else y = r.maxY() + arrow.height / 2 + 5;
    x = static_cast<float>(static_cast<int>(x));
    y = static_cast<float>(static_cast<int>(y));
    const float angle = std::atan2(r.midY() - y, r.midX() - x);
    return {{x, y}, -static_cast<float>(angle * 180.0 / M_PI), angle};
}

void UI_Guide::drawArrow(const lune::Rect& r) {
    const lune::Size win = winSize();
    const std::string tips = guideData->getStringInfoDic("s_tips");
    if (tips.empty()) EffBase::creatEffView("swf_eff_xinshouzhiyin_quan", this, centreOf(r), 1, 12, true);
    EffBase* arrow = EffBase::creatEffView("swf_eff_xinshouzhiyin_jiantou", this, centreOf(r), 1, 12, true);
    lune::Size size = arrow ? arrow->contentSize() : lune::Size(40, 60);
    if (arrow) size = {size.width * arrow->scaleX(), size.height * arrow->scaleY()};
    const ArrowPlace place = arrowPlaceFor(r, size, win, guideData->getIntValueDic("arrowPos"));
    if (arrow) {
        arrow->setPosition(place.position);
        arrow->setRotation(place.rotation);
    }
    if (tips.empty()) return;
    HTMLLabelTTF* label = HTMLLabelTTF::create(tips, normalFontName, 24);
    if (!label) return;
    label->setLimitSize({400, 0});
    const lune::Size ls = label->getContentSize();
    lune::Node* bubble = lune::NineSliceSprite::create("ui/common/small_loading_back.png");
    if (!bubble) bubble = lune::Node::create();
    const lune::Size bs(ls.width + 40, ls.height + 40);
    bubble->setContentSize(bs);
    bubble->setAnchorPoint({0.5f, 0.5f});
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(bs.width / 2, bs.height / 2);
    bubble->addChild(label);
    float bx = static_cast<float>(static_cast<int>(place.position.x - 50 * std::cos(place.angle)));
    float by = static_cast<float>(static_cast<int>(place.position.y - (bs.height / 2 + 50) * std::sin(place.angle)));
    bx = std::max(bs.width / 2, std::min(win.width - bs.width / 2, bx));
    by = std::max(bs.height / 2, std::min(win.height - bs.height / 2, by));
    bubble->setPosition(bx, by);
    if (guideData->getIntValueDic("type") == 1) tipsHolder->addChild(bubble);
    else addChild(bubble, kBubbleZ);
}

// ---- touches ------------------------------------------------------------------------------------

bool UI_Guide::claimsTouchAt(lune::Point world) {
    if (!guideData) return true;
    if (isTapAnywhere(guideData->getIntValueDic("type"))) return true;
    if (guideData->getIntValueDic("guideType") == 2) return false;
    LuaArray* rects = guideData->getRectArr();
    if (rects->count() == 0) return true;
    for (int i = 0; i < rects->count(); ++i) {
        if (rectAt(rects, i).contains(world)) {
            touchedRectIndex = i;
            return false;
        }
    }
    return true;
}

bool UI_Guide::isMaskShown() { return s_instance && s_instance->parent() && s_instance->guideData; }

GuideData* UI_Guide::shownPath() {
    if (!isMaskShown() || !s_instance->guideData->hasPath()) return nullptr;
    return s_instance->guideData;
}

bool UI_Guide::autoTouch() {
    UI_Guide* g = s_instance;
    if (!g || !g->parent() || !g->isRunning() || !g->guideData) return false;
    const double now = lune::Loop::instance().elapsed();
    if (now - g->shownAt < 1.0) return false;
    lune::TouchDispatcher& touches = lune::TouchDispatcher::instance();
    if (touches.isTouchActive()) return false;
    lune::Ref<UI_Guide> keep(g);
    lune::Ref<GuideData> step(g->guideData);
    g->shownAt = now;
    LuaArray* rects = step->getRectArr();
    const lune::Size w = winSize();
    if (step->hasPath() && !isTapAnywhere(step->getIntValueDic("type"))) {
        if (!FightLayer::awaitingPlayersChain() || rects->count() == 0) return false;
        touches.touchBegan(centreOf(rectAt(rects, 0)));
        for (int i = 1; i < rects->count(); ++i) touches.touchMoved(centreOf(rectAt(rects, i)));
        touches.touchEnded(centreOf(rectAt(rects, rects->count() - 1)));
        return true;
    }
    lune::Point at(w.width / 2, w.height / 2);
    if (rects->count() == 1 && !isTapAnywhere(step->getIntValueDic("type"))) at = centreOf(rectAt(rects, 0));
    touches.touchBegan(at);
    touches.touchEnded(at);
    return true;
}

// ---- completing -------------------------------------------------------------------------------

void UI_Guide::checkNextGuide(int request, const std::string& text) {
    if (s_instance) s_instance->nextGuide(request, text);
}

void UI_Guide::nextGuide(int request, const std::string& text) {
    lune::Ref<UI_Guide> keep(this);
    GuideData* awaited = GuideManage::getInstance()->getNormalGuideData();
    setStep(awaited);
    if (!awaited) return;
    (void)awaited->getIntValueDic("overEvent");
    if (awaited->getIntValueDic("overRequest") != request) return;
    const std::string value = awaited->getStringInfoDic("s_overRequestValue");
    if (!value.empty() && value != text) return;
    lune::Ref<GuideData> done(awaited);
    LuaManage* host = LuaManage::sharedHD(false);
    if (host) host->callScript("GuideDataModel_nextGuide", -1);
    GuideData* next = GuideManage::getInstance()->getNormalGuideData();
    setStep(next);
    if (next && next->getIntValueDic("deleteTips") < 1 && tipsHolder->parent() == this) {
        removeAllChildren();
        addChild(tipsHolder, kBubbleZ);
    }
    pauseBattle(false);
    removeFromParent();
    if (UI_talkInfo* talk = UI_talkInfo::getInstance(false)) talk->setShown(false);
    // The battle drops the hints of the step that went.
    EventData::dispatchevent("enterNextGuide");
    if (host) {
        host->callScript("GuideDataModel_checkGuide", 1);
        host->callScript("guideOverEvent", next, done.get());
    }
}

void UI_Guide::clearGuide() {
    UI_Guide* g = s_instance;
    if (!g) return;
    lune::Ref<UI_Guide> keep(g);
    if (g->guideData && g->guideData->getIntValueDic("deleteTips") < 1 && g->tipsHolder->parent() == g) {
        g->removeAllChildren();
        g->addChild(g->tipsHolder, kBubbleZ);
    }
    g->pauseBattle(false);
    g->removeFromParent();
    if (UI_talkInfo* talk = UI_talkInfo::getInstance(false)) talk->setShown(false);
}

void UI_Guide::reSetGuide(int x, int y, int width, int height) {
    if (!guideData) return;
    LuaArray* rects = guideData->getRectArr();
    rects->removeAllObjects();
    areasFromCells = false;
    rects->addObject(MyRect::create(lune::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                               static_cast<float>(height))));
    removeAllChildren();
    creatMask();
    UI_talkInfo::getInstance(true)->updataMask();
}

void UI_Guide::abandonTutorial(const std::string& why) {
    static bool abandoning = false;
    if (abandoning) return;
    abandoning = true;
    lune::log("guide: %s; the tutorial ends", why.c_str());
    // Off the screen first: what the scripts and the battle do next must not find the broken step.
    lune::Ref<GuideData> broken(s_instance ? s_instance->guideData : nullptr);
    if (UI_Guide* g = s_instance) {
        lune::Ref<UI_Guide> keep(g);
        g->setStep(nullptr);
        g->pauseBattle(false);
        g->removeAllChildren();
        g->removeFromParent();
    }
    if (UI_talkInfo* talk = UI_talkInfo::getInstance(false)) talk->setShown(false);
    if (LuaManage* host = LuaManage::sharedHD(false)) {
        host->callScript("GuideDataModel_nextGuide", 0);
        host->callScript("guideOverEvent", nullptr, broken.get());
    }
    // The battle takes back the player's own way of playing.
    EventData::dispatchevent("enterNextGuide");
    abandoning = false;
}

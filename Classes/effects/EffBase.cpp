#include "Classes/effects/EffBase.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "Classes/effects/EffUtil.h"
#include "Classes/effects/FrameNames.h"
#include "Classes/app/GameConfig.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/app/LayerManage.h"
#include "Classes/script/LuaManage.h"
#include "Classes/app/Manage.h"
#include "Classes/effects/MyAnimation.h"
#include "Classes/models/TransformType.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/Stage.h"

using lune::Animation;
using lune::Point;
using lune::SpriteFrame;
using lune::SpriteFrameCache;

namespace {

// Built on first use, so the lookup can be set at any point of start-up.
EffBase::SheetLookup& sheetLookup() {
    static EffBase::SheetLookup lookup;
    return lookup;
}

// Numbering starts at 0 and the first gap ends the run: with frames 0, 1 and 3 loaded, only 0 and
// 1 are taken.
std::vector<SpriteFrame*> swfFrames(const std::string& name) {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    for (int i = 0;; ++i) {
        const std::string f = swfFrameName(name, i);
        if (!cache.hasSpriteFrame(f)) break;
        frames.push_back(cache.spriteFrameByName(f));
    }
    return frames;
}

// Like swfFrames, but number 0 may be absent: frames 1 to 5 give five entries, and the miss at 6
// ends the loop.
std::vector<SpriteFrame*> bmdFrames(const std::string& name) {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    for (int i = 0;; ++i) {
        const std::string f = bmdFrameName(name, i);
        if (!cache.hasSpriteFrame(f)) {
            if (i == 0) continue;  // numbering may start at 1
            break;
        }
        frames.push_back(cache.spriteFrameByName(f));
    }
    return frames;
}

// Loads "<base>.plist" with "<base>.png" (both names mapped) when the list exists and is not
// loaded yet; a sheet that is not there is simply not found.
void loadSheet(const std::string& base) {
    const std::string plist = GameVersion::getResNameByName(base + ".plist");
    const std::string png = GameVersion::getResNameByName(base + ".png");
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    lune::FileUtils& files = lune::FileUtils::instance();
    if (!files.isFileExist(plist)) return;
    const std::string full = files.fullPathForFilename(plist);
    // The sheet may be known to the cache by its mapped name or by its full path, so both are
    // tried before loading.
    if (cache.isSheetLoaded(plist) || cache.isSheetLoaded(full)) return;
    cache.addSpriteFramesWithFile(plist, png);
}

void logMissing(const char* kind, const std::string& name) {
    lune::log("================== %s rosouce errow! begin =================", kind);
    lune::log("================== %s name :%s =================", kind, name.c_str());
    lune::log("================== %s rosouce errow! end =================", kind);
}

// "hero_run" gives "hero"; a name without an underscore comes back whole.
std::string firstPart(const std::string& name) {
    const std::size_t p = name.find('_');
    return p == std::string::npos ? name : name.substr(0, p);
}

struct ScriptAnswers {
    bool remember = false;
    std::unordered_map<std::string, std::string> byQuestion;
};

ScriptAnswers& scriptAnswers() {
    static ScriptAnswers answers;
    return answers;
}

std::string askScripts(const char* fn, const std::string& a, const std::string* b) {
    LuaManage* lua = LuaManage::sharedHD(false);
    if (!lua) return "";
    ScriptAnswers& answers = scriptAnswers();
    std::string question;
    if (answers.remember) {
        // Function, then each argument after a separator no table key holds.
        question.reserve(48);
        question.append(fn).push_back('\x1f');
        question.append(a);
        if (b) question.append(1, '\x1f').append(*b);
        if (const auto it = answers.byQuestion.find(question); it != answers.byQuestion.end()) return it->second;
    }
    const std::optional<std::string> out =
        b ? lua->callScriptFor<std::string>(fn, a, *b) : lua->callScriptFor<std::string>(fn, a);
    // A failed call is asked again next time.
    if (answers.remember && out) answers.byQuestion.emplace(std::move(question), *out);
    return out.value_or(std::string());
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

EffBase* EffBase::create() { return lune::autoreleased(new EffBase()); }

EffBase::EffBase() = default;
EffBase::~EffBase() = default;

// Turns a name into a positioned, scaled sprite and hands back its animation and colour; nothing
// is started or attached yet. The position, scale and rate are the caller's, but the name can
// overrule isSwf.
EffBase* EffBase::makeEffect(const std::string& name, lune::Node* parent, Point position, float scale, int fps,
                             bool isSwf, Animation*& animation, std::string& colour) {
    (void)parent;
    bool swf = isSwf;
    float factor = isSwf ? 2.0f : 1.0f;
    // A "swf_" prefix forces the swf path whatever the caller passed. Swf art is drawn at twice
    // the given scale, so a scale of 1.5 becomes 3.
    if (firstPart(name) == "swf" && name.find('_') != std::string::npos) {
        swf = true;
        factor = 2.0f;
    }
    std::string frames = name;
    // The colour part is not in the frame names, so it is cut off for the lookup: "fire_color_3"
    // searches frames of "fire". The script is asked with the full name, which the effect also
    // keeps for the colour filter.
    const std::size_t c = name.find("_color_");
    if (c != std::string::npos) {
        colour = getEffColor(name);
        frames = name.substr(0, c);
    }
    EffBase* eff = create();
    eff->name_ = name;
    eff->setPosition(position);
    eff->setScale(scale * factor);
    // A rate below one frame a second would stretch one frame without end.
    const float delay = 1.0f / static_cast<float>(fps > 0 ? fps : 1);
    animation = swf ? createAnimFormSwf(frames, delay, false, 0, false) : createAnimFormBMD(frames, delay, false);
    return eff;
}

// Shared last step of the three creatEffView forms. A null action leaves a still sprite, and a
// null parent leaves the effect for the caller to attach.
void EffBase::finishEffect(EffBase* eff, lune::Node* parent, Animation* animation, const std::string& colour,
                           lune::Action* action) {
    if (action) eff->runAction(action);
    // Length of one pass, also for a looping effect; 0 without an animation.
    eff->lastTime_ = animation ? animation->duration() : 0;
    if (parent) parent->addChild(eff);
    if (!colour.empty()) EffUtil::setColorMatrixFilterViewOne(eff, eff->name_, colour, true);
    // Takes the untrimmed size of the first frame, so the content size does not depend on how
    // tightly the sheet was packed.
    if (animation && !animation->frames().empty() && animation->frames().front()->spriteFrame())
        eff->setContentSize(animation->frames().front()->spriteFrame()->originalSize());
}

// Form that reports its end to the scripts through eventName. A loop runs until something else
// stops it, keep plays once and leaves the sprite in place without any report, and otherwise
// backFun reports and removes it.
EffBase* EffBase::creatEffView(const std::string& name, lune::Node* parent, Point position, float scale, int fps,
                               bool loop, bool isSwf, bool keep, const std::string& eventName) {
    Animation* animation = nullptr;
    std::string colour;
    EffBase* eff = makeEffect(name, parent, position, scale, fps, isSwf, animation, colour);
    eff->eventName_ = eventName;
    MyAnimation* play = MyAnimation::create(animation, "");
    lune::Action* action = nullptr;
    using namespace lune::act;
    if (loop) {
        // An effect without frames has nothing to repeat.
        if (play && play->duration() > 0) {
            action = forever(play);
            // The tag lets the endless action be found again among the sprite's actions.
            action->setTag(kLoopActionTag);
        }
    } else if (keep) {
        action = play;
    } else {
        action = play ? static_cast<lune::Action*>(sequence({play, callWithTarget([](lune::ActionTarget* t) {
                            static_cast<EffBase*>(t)->backFun();
                        })}))
                      : nullptr;
    }
    finishEffect(eff, parent, animation, colour, action);
    return eff;
}

// Form that calls a method of target at the end. The target is held as a plain pointer, so it has
// to outlive the animation. A loop never reaches the call.
EffBase* EffBase::creatEffView(const std::string& name, lune::Node* parent, Point position, float scale, int fps,
                               bool loop, bool isSwf, bool keep, lune::Object* target, EndMethod method) {
    Animation* animation = nullptr;
    std::string colour;
    EffBase* eff = makeEffect(name, parent, position, scale, fps, isSwf, animation, colour);
    MyAnimation* play = MyAnimation::create(animation, "");
    lune::Action* action = nullptr;
    using namespace lune::act;
    auto callTarget = [target, method](lune::ActionTarget* t) {
        if (target && method) (target->*method)(static_cast<EffBase*>(t));
    };
    if (!play) {
        // nothing to play
    } else if (loop) {
        if (play->duration() > 0) action = forever(play);
    } else if (keep) {
        // A kept effect calls the target but skips backFun, so it stays on its parent and no
        // script hears of it.
        action = sequence({play, callWithTarget(callTarget)});
    } else {
        action = sequence({play, callWithTarget([callTarget](lune::ActionTarget* t) {
                               // backFun takes the effect off its parent, which can drop the last
                               // reference; the hold keeps it alive for the target's method, which
                               // therefore sees an effect already removed.
                               lune::Ref<lune::ActionTarget> hold(t);
                               static_cast<EffBase*>(t)->backFun();
                               callTarget(t);
                           })});
    }
    finishEffect(eff, parent, animation, colour, action);
    return eff;
}

// As the form above, with one more object passed through to the method; the action carries that
// argument, not the lambda.
EffBase* EffBase::creatEffView(const std::string& name, lune::Node* parent, Point position, float scale, int fps,
                               bool loop, bool isSwf, bool keep, lune::Object* target, EndMethodWithObject method,
                               lune::Object* argument) {
    Animation* animation = nullptr;
    std::string colour;
    EffBase* eff = makeEffect(name, parent, position, scale, fps, isSwf, animation, colour);
    MyAnimation* play = MyAnimation::create(animation, "");
    lune::Action* action = nullptr;
    using namespace lune::act;
    auto callTarget = [target, method](lune::ActionTarget* t, lune::Object* arg) {
        if (target && method) (target->*method)(static_cast<EffBase*>(t), arg);
    };
    if (!play) {
        // nothing to play
    } else if (loop) {
        if (play->duration() > 0) action = forever(play);
    } else if (keep) {
        // The argument reaches the method here too, while the effect stays on its parent.
        action = sequence({play, callWithObject(callTarget, argument)});
    } else {
        action = sequence({play, callWithObject(
                                     [callTarget](lune::ActionTarget* t, lune::Object* arg) {
                                         lune::Ref<lune::ActionTarget> hold(t);
                                         static_cast<EffBase*>(t)->backFun();
                                         callTarget(t, arg);
                                     },
                                     argument)});
    }
    finishEffect(eff, parent, animation, colour, action);
    return eff;
}

// ---- frame sequences --------------------------------------------------------------------------

Animation* EffBase::createAnimFormSwf(const std::string& name, float delay, bool isRole, int stage, bool quiet) {
    // Comes before the switch so that each stage sees what the previous one loaded.
    std::vector<SpriteFrame*> frames = swfFrames(name);
    if (!frames.empty()) return Animation::createWithSpriteFrames(frames, delay, 1);
    std::string next = name;
    bool fail = false;
    switch (stage) {
        case 0:
            if (isRole) {
                loadSheet("role/" + firstPart(name));
            } else {
                // The lookup's sheet wins; without one the effect's own name under "effect/" is
                // tried.
                const std::string sheet = effSheetFor(name);
                loadSheet(sheet.empty() ? "effect/" + name : sheet);
            }
            break;
        case 1:
            if (isRole) loadSheet("role/" + name);
            else fail = true;
            break;
        case 2:
            // A name of one character or none stands for no art: it gives an empty animation
            // without a log line.
            if (name.size() <= 1) return Animation::createWithSpriteFrames({}, delay, 1);
            // The suffix is added once; a name that already contains "_1" ends the search here.
            if (name.find("_1") == std::string::npos) next = name + "_1";
            else fail = true;
            break;
        case 3:
            if (isRole) loadSheet("role/" + name);
            else fail = true;
            break;
        default:
            fail = true;
            break;
    }
    if (!fail) return createAnimFormSwf(next, delay, isRole, stage + 1, quiet);
    // Quiet callers get null and can test for it; the others get a log entry and an animation
    // without frames, which has no duration.
    if (quiet) return nullptr;
    // An effect started at stage 0 gives up at stage 1 and is logged as "eff"; a role gives up at
    // stage 2 or 4 and is logged as "action".
    logMissing(stage == 1 || stage == 3 ? "eff" : "action", name);
    return Animation::createWithSpriteFrames({}, delay, 1);
}

// One retry only: if the cache has no frames, a single sheet is loaded and the search repeated.
// With useNameAsSheet the name is also the sheet's path; otherwise the lookup decides, and no
// sheet from it means no load. The result may have no frames.
Animation* EffBase::createAnimFormBMD(const std::string& name, float delay, bool useNameAsSheet) {
    std::vector<SpriteFrame*> frames = bmdFrames(name);
    if (frames.empty()) {
        const std::string sheet = useNameAsSheet ? name : effSheetFor(name);
        if (!sheet.empty()) {
            loadSheet(sheet);
            frames = bmdFrames(name);
        }
        if (frames.empty() && name.size() > 1) lune::log("%s eff can not find", name.c_str());
    }
    return Animation::createWithSpriteFrames(frames, delay, 1);
}

lune::BitmapLabel* EffBase::creatTextEffView(const std::string& text, lune::Node* parent, Point position, float scale) {
    lune::BitmapLabel* label = lune::BitmapLabel::create(text, normalNumPNG);
    if (!label) return nullptr;
    label->setPosition(position);
    label->setScale(scale);
    if (parent) parent->addChild(label);
    return label;
}

// ---- whole-screen zoom --------------------------------------------------------------------------

void EffBase::setFocusEff(Point point, float duration) {
    LayerManage* layers = LayerManage::getInstance(false);
    if (!layers || !layers->getContainerArr()) return;
    const lune::Size win = lune::Stage::instance().viewport().designSize();
    const Point anchor(win.width > 0 ? point.x / win.width : 0, win.height > 0 ? point.y / win.height : 0);
    for (lune::Object* o : *layers->getContainerArr()) {
        auto* layer = dynamic_cast<lune::Node*>(o);
        if (!layer) continue;
        layer->setAnchorPoint(anchor);
        // A zoom still running would fight the new one over the scale.
        layer->stopAllActions();
        layer->runAction(lune::act::scaleTo(duration, 2));
    }
}

// Undoes setFocusEff: stops a zoom still under way and brings each container from wherever it is
// back to scale 1 and position (0, 0) in the same time.
void EffBase::cancelFousEff(float duration) {
    LayerManage* layers = LayerManage::getInstance(false);
    if (!layers || !layers->getContainerArr()) return;
    for (lune::Object* o : *layers->getContainerArr()) {
        auto* layer = dynamic_cast<lune::Node*>(o);
        if (!layer) continue;
        layer->stopAllActions();
        layer->runAction(lune::act::spawn({lune::act::scaleTo(duration, 1), lune::act::moveTo(duration, Point(0, 0))}));
    }
}

// ---- per effect --------------------------------------------------------------------------------

void EffBase::setShowRate(float rate) {
    showRate_ = rate;
    SpriteFrame* f = spriteFrame();
    if (!f || !f->texture()) return;
    const lune::Rect r = f->rect();
    const lune::Rect cut(std::trunc(r.origin.x), std::trunc(r.origin.y), r.size.width * rate, r.size.height);
    // Calls the base class directly; going through setDisplayFrame would call back into this
    // method without end.
    Sprite::setSpriteFrame(SpriteFrame::create(f->texture(), cut, f->isRotated(), f->offset(), cut.size));
    setContentSize(cut.size);
}

// Each new animation frame arrives at full width, so the full frame is set first and then cut
// again by the stored rate.
void EffBase::setDisplayFrame(SpriteFrame* frame) {
    Sprite::setSpriteFrame(frame);
    setShowRate(showRate_);
}

void EffBase::backFun() {
    lune::Ref<EffBase> hold(this);
    stopAllActions();
    if (LuaManage* lua = LuaManage::sharedHD(false)) {
        if (!eventName_.empty()) lua->callScript("respondEvent", eventName_);
        lua->cppCallCustomCBackLuaFun(this, this, Json::Value(-1));
    }
    removeFromParent(true);
}

// Updates run only while the effect is on a scene; onExit ends them.
void EffBase::onEnter() {
    Sprite::onEnter();
    scheduleUpdate();
}

void EffBase::onExit() {
    unscheduleUpdate();
    Sprite::onExit();
}

// Turns the sprite along its path when followDirection_ is set. A step of (0, 5) is a heading of
// 90 degrees and sets the rotation to -90; fractions of a degree are dropped.
void EffBase::update(float) {
    if (!followDirection_) return;
    const Point now = position();
    // (-1000, -1000) marks that no position has been seen yet; the first update then measures a
    // step of zero and leaves the rotation alone.
    if (lastPosition_ == Point(-1000, -1000)) lastPosition_ = now;
    const Point d = now - lastPosition_;
    // Standing still keeps the heading it had.
    if (d.x != 0 || d.y != 0) setRotation(-std::trunc(std::atan2(d.y, d.x) * 180.0f / static_cast<float>(M_PI)));
    lastPosition_ = now;
}

// ---- script facts ------------------------------------------------------------------------------

std::string EffBase::getEffNameByRole(const std::string& role, const std::string& key) {
    return askScripts("RoleResouseModel_getRoleResInfoByKey", role, &key);
}

void EffBase::parseData() { Manage::parseData(); }

void EffBase::setRememberScriptAnswers(bool remember) {
    scriptAnswers().remember = remember;
    scriptAnswers().byQuestion.clear();
}

void EffBase::forgetScriptAnswers() { scriptAnswers().byQuestion.clear(); }

// Replaces the lookup for all effects, including later searches of those already made; sheets
// already loaded stay.
void EffBase::setEffSheetLookup(SheetLookup lookup) { sheetLookup() = std::move(lookup); }

// Empty when no lookup is set. The swf search then falls back to "effect/" and the name, while the
// other search loads nothing.
std::string EffBase::effSheetFor(const std::string& effectName) {
    return sheetLookup() ? sheetLookup()(effectName) : std::string();
}

std::string getEffColor(const std::string& name) {
    return askScripts("ColorConfigModel_getEffColor", name, nullptr);
}

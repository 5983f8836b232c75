/*
 * Drives a role's art from a few entry points: setRoleName settles the kind of art and the
 * recorded attack frames, and gotoAndStop then starts a label on that art, so the name has to be
 * set first. Frame animations and the armature are made on first use, by a play or by
 * checkHaveActionByLabel, and kept for later plays. The two callbacks live on the sprite and are
 * copied into an animation when it is built here and again when a setter runs. Recorded colour
 * effects are put back whenever setDisplayFrame changes the picture.
 */
#include "Classes/effects/SpriteBase.h"

#include <cstdlib>

#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/app/GameConfig.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/script/JsonObject.h"
#include "Classes/effects/MyArmature.h"
#include "Classes/models/TransformType.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"

namespace {
constexpr float kRoleFrameDelay = 1.0f / 12.0f;

// Text without a leading number gives 0, so an empty record field counts as 0.
int toInt(const std::string& text) { return std::atoi(text.c_str()); }

// Armature movements are keyed for 60 frames a second.
float armatureSpeed() { return static_cast<float>(60 / (gameFrameRate > 0 ? gameFrameRate : 30)); }
}  // namespace

SpriteBase* SpriteBase::create() { return lune::autoreleased(new SpriteBase()); }

SpriteBase::SpriteBase() = default;

SpriteBase::~SpriteBase() {
    // The script callbacks' carriers go with the sprite (held here rather than released through
    // whatever target the callbacks name last, which native code may have replaced).
    heldTargets_.clear();
    // This drops the reference addAnima took for each entry. The animation being played has a
    // second one, held by currentAnimation_ and dropped below.
    for (auto& kv : animations_) kv.second->release();
    animations_.clear();
    lune::releaseAndClear(currentAnimation_);
    lune::releaseAndClear(armature_);
}

// ---- values --------------------------------------------------------------------------------------

int SpriteBase::getIntValueDic(const std::string& key) const {
    auto it = intValues_.find(key);
    return it == intValues_.end() ? 0 : it->second;
}

// With absolute false, a stored 3 and a value of 2 give 5; an absent key starts from 0.
void SpriteBase::setIntValueDic(const std::string& key, int value, bool absolute) {
    intValues_[key] = absolute ? value : getIntValueDic(key) + value;
}

std::string SpriteBase::getStringInfoDic(const std::string& key) const {
    auto it = stringInfos_.find(key);
    return it == stringInfos_.end() ? std::string() : it->second;
}

void SpriteBase::setStringInfoDic(const std::string& key, const std::string& text) { stringInfos_[key] = text; }

// ---- role -----------------------------------------------------------------------------------------

void SpriteBase::setRoleName(const std::string& role, const std::string& colour) {
    roleName_ = role;
    if (role.find('.') != std::string::npos) {
        animaType_ = -1;
    } else {
        animaType_ = EffBase::getEffNameByRole(role, "res_type") == "1" ? 1 : 2;
    }
    // The attack frames are kept as whole numbers under their record names, with negative values
    // raised to 0.
    for (const char* key : {"attack_frame", "spattack_frame", "spattack2_frame"}) {
        const int v = toInt(EffBase::getEffNameByRole(role, key));
        setIntValueDic(key, v < 0 ? 0 : v, true);
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // The matrix name is only stored here; it reaches the screen at the end of the next
    // gotoAndStop.
    if (!colour.empty()) {
        const std::string matrix = getEffColor(role + "_color_" + colour);
        if (!matrix.empty()) setStringInfoDic("colorMatrixName", matrix);
    }
}

// Returns null when the clip "<role>_<label>" has no frames. A new animation takes the sprite's
// present callbacks, because the setters reach only animations that already exist, and is stored
// so that the next getAnimaByLabel finds it.
MyAnimation* SpriteBase::buildAnimation(const std::string& label, bool quiet) {
    lune::Animation* anim = EffBase::createAnimFormSwf(roleName_ + "_" + label, kRoleFrameDelay, true, 0, quiet);
    if (!anim || anim->frames().empty()) return nullptr;
    MyAnimation* a = MyAnimation::create(anim, label);
    a->completeCallback = completeCallback_;
    a->frameCallback = frameCallback_;
    addAnima(a);
    return a;
}

// Makes the armature once and reuses it afterwards. The data file is added only if the manager has
// not loaded it yet, and that must come before MyArmature::create, which looks the role up in the
// loaded data. On failure armature_ stays null, so the next call tries again.
bool SpriteBase::ensureArmature() {
    if (armature_) return true;
    const std::string file = GameVersion::getResNameByName("armature/" + roleName_ + ".ExportJson");
    lune::ArmatureDataManager& data = lune::ArmatureDataManager::instance();
    if (!data.isFileLoaded(file)) data.addArmatureFile(file);
    MyArmature* a = MyArmature::create(roleName_);
    if (!a) return false;
    a->setName(roleName_);
    addChild(a);
    // A reference of its own keeps the pointer valid even if the child is removed from the sprite.
    lune::assignRetained(armature_, a);
    MyBoneAnimate* anim = a->getAnimation();
    anim->setSpeedScale(armatureSpeed());
    anim->completeCallback = completeCallback_;
    anim->frameCallback = frameCallback_;
    return true;
}

void SpriteBase::gotoAndStop(const std::string& label, int frame, bool loop) {
    // The effect frame is read from the role's record on first use and cached as at least 1. For
    // "attack" the key is "attack_eff_frame"; a record with 0 or no number stores 1, so the record
    // is not asked again.
    const std::string effKey = label + "_eff_frame";
    if (getIntValueDic(effKey) < 1) {
        setIntValueDic(effKey, toInt(EffBase::getEffNameByRole(roleName_, effKey)), true);
        if (getIntValueDic(effKey) < 1) setIntValueDic(effKey, 1, true);
    }
    if (animaType_ == 1) {
        // The local reference keeps the animation alive to the end of this branch, even if its map
        // entry or currentAnimation_ is replaced meanwhile.
        lune::Ref<MyAnimation> a(getAnimaByLabel(label));
        if (!a) a = buildAnimation(label, false);
        if (!a) return;  // the frames are missing (logged by the builder)
        // The old action has to stop before the pointer is overwritten. When the same label is
        // played again it is the same object, which would otherwise be run while still running.
        if (currentAnimation_) stopAction(currentAnimation_);
        lune::assignRetained(currentAnimation_, a.get());
        a->loop = loop;
        currentLabel_ = a->label();
        a->setBeginFrame(frame);
        a->paused = false;
        a->setBeginFrame(a->nowFrame());
        contentRect_ = a->contentRect();
        runAction(a.get());
        const auto& frames = a->animation()->frames();
        // Frames count from 1 and the list from 0, so frame 1 shows frames[0]. With 8 frames, 0
        // and 9 are both out of range: that is logged and no picture is set here.
        if (frame < 1 || frame > static_cast<int>(frames.size())) {
            lune::log("index out of range in getObjectAtIndex()");
        } else if (lune::SpriteFrame* f = frames[frame - 1]->spriteFrame()) {
            setDisplayFrame(f);
        }
        lastTime_ = a->duration();
        totalFrames_ = a->totalFrames();
    } else if (animaType_ == 2) {
        // Armatures play "standby" for "zhanshi", and currentLabel_ then holds "standby" too, so a
        // later stopWithFrame jumps within that movement.
        const std::string move = label == "zhanshi" ? "standby" : label;
        if (!ensureArmature()) return;
        MyBoneAnimate* anim = armature_->getAnimation();
        if (!anim->hasMovement(move)) {
            lune::log("=============anima res resouce error! begin============");
            lune::log("===_myRoleName :%s ====", roleName_.c_str());
            lune::log("===action :%s ====", move.c_str());
            lune::log("=============anima res resouce error! end============");
        }
        // Set again on every play, so a gameFrameRate changed since the armature was made takes
        // effect.
        anim->setSpeedScale(armatureSpeed());
        currentLabel_ = move;
        // play comes first because it sets the label and total that the jump's report passes on.
        // Frame 1 becomes index 0, which gotoAndPlay reports as 1 again.
        anim->play(move, -1, -1, loop ? 1 : 0, 10000);
        anim->gotoAndPlay(frame - 1);
        const lune::Size s = armature_->contentSize();
        contentRect_ = lune::Rect(armature_->position().x, armature_->position().y, s.width, s.height);
        totalFrames_ = anim->totalFrames();
        // The length in seconds: 60 movement frames at a frame rate of 30 have a speed scale of 2,
        // so 60 / (2 * 30) gives 1 second.
        lastTime_ = static_cast<float>(totalFrames_) / (anim->speedScale() * static_cast<float>(gameFrameRate));
    } else {
        // A plain picture has nothing to play and leaves before the colour matrix step below.
        return;
    }
    const std::string matrix = getStringInfoDic("colorMatrixName");
    if (!matrix.empty()) EffUtil::setColorMatrixFilterView(this, matrix, matrix, true);
}

// The jump goes through gotoAndStop, which starts the action and so still sends its frame reports.
// The pause must follow it, since starting a frame animation clears the paused flag.
void SpriteBase::stopWithFrame(int frame) {
    if (frame != -1) gotoAndStop(currentLabel_, frame, false);
    if (animaType_ == 1) {
        if (currentAnimation_) currentAnimation_->paused = true;
    } else if (armature_) {
        armature_->getAnimation()->pause();
    }
}

// A successful check leaves its work behind: the frame animation is stored for the next play, or
// the armature is already attached as a child.
bool SpriteBase::checkHaveActionByLabel(const std::string& label) {
    if (animaType_ == 1) return getAnimaByLabel(label) || buildAnimation(label, true);
    if (animaType_ == 2) {
        if (!ensureArmature()) return false;
        return armature_->getAnimation()->hasMovement(label);
    }
    return false;
}

// Frame animations answer from 1, also when none is playing yet. Armatures answer the engine's
// index, which is 0 on the first frame; without an armature the answer is 0 as well.
int SpriteBase::getCurrentFrame() const {
    if (animaType_ == 1) {
        const int f = currentAnimation_ ? currentAnimation_->nowFrame() : 0;
        return f > 0 ? f : 1;
    }
    return armature_ ? armature_->getAnimation()->currentFrameIndex() : 0;
}

// Adding the stored object again changes nothing, so it keeps a single map reference. Another
// animation with the same label replaces the old one, which lives on while currentAnimation_ still
// holds it.
void SpriteBase::addAnima(MyAnimation* animation) {
    if (!animation) return;
    auto it = animations_.find(animation->label());
    if (it != animations_.end()) {
        if (it->second == animation) return;
        it->second->release();
        animations_.erase(it);
    }
    animation->retain();
    animations_.emplace(animation->label(), animation);
}

// The pointer is borrowed: a caller that keeps it past a replacement of the label needs its own
// reference.
MyAnimation* SpriteBase::getAnimaByLabel(const std::string& label) const {
    auto it = animations_.find(label);
    return it == animations_.end() ? nullptr : it->second;
}

// ---- callbacks -------------------------------------------------------------------------------------

void SpriteBase::holdCallbackTarget(lune::Object* target) {
    // Targets only pile up until the destructor, so the carrier of a replaced callback stays alive
    // too.
    if (target) heldTargets_.emplace_back(target);
}

void SpriteBase::setMyCompleteEventCallFunc(lune::Object* target, RoleActionCallback::Method method) {
    completeCallback_ = RoleActionCallback{target, method};
    // An armature made later gets the callback in ensureArmature.
    if (armature_) armature_->getAnimation()->completeCallback = completeCallback_;
    // Every animation made so far plays with the sprite's callbacks, not only the current one.
    for (auto& kv : animations_) kv.second->completeCallback = completeCallback_;
    // The current animation may have left the map when addAnima replaced its label, so the loop
    // above can miss it.
    if (currentAnimation_) currentAnimation_->completeCallback = completeCallback_;
}

void SpriteBase::setMyFrameEventCallFunc(lune::Object* target, RoleActionCallback::Method method) {
    frameCallback_ = RoleActionCallback{target, method};
    if (armature_) armature_->getAnimation()->frameCallback = frameCallback_;
    for (auto& kv : animations_) kv.second->frameCallback = frameCallback_;
    if (currentAnimation_) currentAnimation_->frameCallback = frameCallback_;
}

// ---- frames ------------------------------------------------------------------------------------------

void SpriteBase::setDisplayFrame(lune::SpriteFrame* frame) {
    Sprite::setSpriteFrame(frame);
    applyRecordedColour();
}

// Puts back up to three recorded effects in a fixed order: colour transform, colour matrix, tint.
// A missing entry reads as empty text and is skipped; without a record nothing happens.
void SpriteBase::applyRecordedColour() {
    const JsonObject* j = EffUtil::recordedEffects(this);
    if (!j || !j->value.isObject()) return;
    const std::string color = j->value.get("color", "").asString();
    if (!color.empty()) EffUtil::setColorTransformViewOne(this, color, true);
    const std::string matrix = j->value.get("colorMatrix", "").asString();
    if (!matrix.empty()) EffUtil::setColorMatrixFilterView(this, matrix, j->value.get("colorMatrixStr", "").asString(), true);
    const std::string tint = j->value.get("colorMatrixColor", "").asString();
    if (!tint.empty()) {
        // The tint is "red_green_blue": "255_128_0" gives 255, 128 and 0. Each part is taken
        // modulo 256, so 300 becomes 44, and a text with fewer than three parts is ignored.
        const std::vector<std::string> parts = TransformType::StringSplit(tint, "_");
        if (parts.size() >= 3) {
            const lune::Rgb c(uint8_t(toInt(parts[0]) % 256), uint8_t(toInt(parts[1]) % 256),
                              uint8_t(toInt(parts[2]) % 256));
            EffUtil::setColorMatrixColorView(this, c, true);
        }
    }
}

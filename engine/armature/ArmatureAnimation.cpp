/*
 * Advances an armature's playback time and turns it into callbacks and bone poses. start() selects
 * a movement and poses frame 0; after that, update() computes the new time, reports the frames it
 * crossed and hands the time to applyPoseAt(), which blends the key frames onto the bones. These
 * steps share the time, the last reported frame and a generation counter. Plays, jumps, pauses and
 * stops bump the counter, which is how an update in progress notices that a callback changed the
 * playback and gives up.
 */
#include "engine/armature/ArmatureAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/core/Log.h"

namespace lune {

namespace {

// Frame marks reached by summing float frame times are treated as reached within this margin,
// so two frames a game frame land on exact frames rather than one update late.
constexpr double kFrameEpsilon = 1e-6;
// One update never advances further than this (a stalled clock or an absurd speed).
constexpr double kMaxAdvance = 1e6;

float lerp(float a, float b, double f) { return float(double(a) + (double(b) - double(a)) * f); }

}  // namespace

ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    return autoreleased(new ArmatureAnimation(armature));
}

ArmatureAnimation::ArmatureAnimation(Armature* armature) : armature_(armature) {}

ArmatureAnimation::~ArmatureAnimation() = default;

const std::string& ArmatureAnimation::currentMovementName() const {
    static const std::string none;
    return movement_ ? movement_->name : none;
}

std::vector<std::string> ArmatureAnimation::movementNames() const {
    std::vector<std::string> names;
    if (data_)
        for (const MovementData& m : data_->movements) names.push_back(m.name);
    return names;
}

int ArmatureAnimation::movementCount() const { return data_ ? int(data_->movements.size()) : 0; }

bool ArmatureAnimation::hasMovement(const std::string& name) const { return movementData(name) != nullptr; }

const MovementData* ArmatureAnimation::movementData(const std::string& name) const {
    return data_ ? data_->movement(name) : nullptr;
}

bool ArmatureAnimation::play(const std::string& movement, int loop) {
    const int index = data_ ? data_->movementIndex(movement) : -1;
    if (index < 0) {
        log("ArmatureAnimation: no movement \"%s\" in \"%s\"", movement.c_str(),
            armature_ ? armature_->name().c_str() : "");
        return false;
    }
    return start(index, loop);
}

bool ArmatureAnimation::playByIndex(int index, int loop) {
    if (index < 0 || index >= movementCount()) {
        log("ArmatureAnimation: no movement %d in \"%s\" (it has %d)", index, armature_ ? armature_->name().c_str() : "",
            movementCount());
        return false;
    }
    return start(index, loop);
}

// Callers have checked that data_ is set and that index is in range. The pose for frame 0 is
// applied at once, while the reports wait for the next update: lastReported_ of -1 makes frame 0
// the first one due.
bool ArmatureAnimation::start(int index, int loop) {
    movement_ = &data_->movements[std::size_t(index)];
    loop_ = loop < 0 ? movement_->loop : loop > 0;
    time_ = 0;
    frameIndex_ = 0;
    lastReported_ = -1;
    paused_ = complete_ = stopped_ = false;
    pendingStart_ = true;
    ++generation_;
    // applyPoseAt() rebuilds this cache when its size differs from the track count, so without
    // clearing, a new movement with as many tracks would drive the old one's bones.
    trackBones_.clear();
    // Bones the new movement does not key go back to rest.
    if (armature_)
        for (Bone* b : armature_->bones()) b->applyRestPose();
    applyPoseAt(0);
    return true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!movement_) {
        log("ArmatureAnimation: gotoAndPlay(%d) with no movement played", frameIndex);
        return;
    }
    // std::clamp needs a duration of at least 1 here, which validateArmature() enforces.
    const int f = std::clamp(frameIndex, 0, movement_->duration - 1);
    time_ = f;
    frameIndex_ = f;
    // After gotoAndPlay(5) this is 4, so the next update begins its reports at frame 5.
    lastReported_ = f - 1;
    paused_ = complete_ = stopped_ = false;
    ++generation_;
    applyPoseAt(time_);
}

void ArmatureAnimation::gotoAndStop(int frameIndex) {
    if (!movement_) {
        log("ArmatureAnimation: gotoAndStop(%d) with no movement played", frameIndex);
        return;
    }
    const int f = std::clamp(frameIndex, 0, movement_->duration - 1);
    time_ = f;
    frameIndex_ = f;
    // Marks the shown frame as reported already, so after resume() the reports go on with f + 1.
    lastReported_ = f;
    paused_ = true;
    complete_ = stopped_ = false;
    ++generation_;
    applyPoseAt(time_);
}

void ArmatureAnimation::pause() {
    paused_ = true;
    ++generation_;
}

// Leaves complete_ and stopped_ alone: a movement that has ended runs again through play() or a
// jump, not through this.
void ArmatureAnimation::resume() { paused_ = false; }

void ArmatureAnimation::stop() {
    stopped_ = true;
    ++generation_;
}

void ArmatureAnimation::setSpeedScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        log("ArmatureAnimation: speed scale %f refused", double(scale));
        return;
    }
    speed_ = scale;
}

void ArmatureAnimation::applyPoseAt(double time) {
    if (!movement_ || !armature_) return;
    if (trackBones_.size() != movement_->tracks.size()) {
        trackBones_.clear();
        for (const BoneTrack& t : movement_->tracks) trackBones_.push_back(armature_->bone(t.bone));
    }
    for (std::size_t i = 0; i < movement_->tracks.size(); ++i) {
        Bone* b = trackBones_[i];
        if (!b) continue;
        const std::vector<BoneKeyFrame>& keys = movement_->tracks[i].keys;
        if (keys.empty()) continue;
        // The last key at or before `time` (the first key before it starts).
        auto next = std::upper_bound(keys.begin(), keys.end(), time + kFrameEpsilon,
                                     [](double t, const BoneKeyFrame& k) { return t < double(k.frame); });
        const BoneKeyFrame& k0 = next == keys.begin() ? keys.front() : *(next - 1);
        // Held without blending: before the first key, from the last key on, and after a key whose
        // tween flag is off.
        if (next == keys.begin() || next == keys.end() || !k0.tween) {
            b->applyPose(k0.position, k0.rotation, k0.scaleX, k0.scaleY, k0.opacity, k0.display);
            continue;
        }
        const BoneKeyFrame& k1 = *next;
        // With keys at frames 0 and 10, time 2.5 gives f = 0.25, so an x going from 0 to 40 lands
        // on 10. The clamp covers a time a hair before k0, which the epsilon above already counts
        // as reached.
        const double f = std::clamp((time - k0.frame) / double(k1.frame - k0.frame), 0.0, 1.0);
        const Point p(lerp(k0.position.x, k1.position.x, f), lerp(k0.position.y, k1.position.y, f));
        const int opacity = int(std::lround(double(k0.opacity) + (double(k1.opacity) - double(k0.opacity)) * f));
        // Rotation blends as a plain number, so 350 to 10 passes through 180. The display index
        // cannot be blended and stays k0's until the next key.
        b->applyPose(p, lerp(k0.rotation, k1.rotation, f), lerp(k0.scaleX, k1.scaleX, f),
                     lerp(k0.scaleY, k1.scaleY, f), uint8_t(std::clamp(opacity, 0, 255)), k0.display);
    }
}

bool ArmatureAnimation::emitMovement(MovementEventType type, uint64_t generation) {
    if (!onMovement_) return true;
    MovementCallback cb = onMovement_;  // the callback may replace itself
    cb(armature_, type, movement_->name);
    return generation == generation_ && armature_ != nullptr;
}

// Records f before the callbacks run, so currentFrameIndex() already gives f inside them.
bool ArmatureAnimation::reportFrame(int f, int finalFrame, uint64_t generation) {
    lastReported_ = f;
    frameIndex_ = f;
    if (onFrame_) {
        FrameCallback cb = onFrame_;
        cb(f);
        if (generation != generation_) return false;
    }
    if (!onFrameEvent_) return true;
    const MovementData* m = movement_;
    for (const FrameEventData& e : m->events) {
        if (e.frame != f) continue;
        FrameEventCallback cb = onFrameEvent_;
        cb(e.bone, e.name, e.frame, finalFrame);
        if (generation != generation_) return false;
    }
    return true;
}

void ArmatureAnimation::update(float dt) {
    if (!armature_ || !movement_ || paused_ || complete_ || stopped_) return;
    if (!std::isfinite(dt) || dt < 0) return;
    // Callbacks may drop the last outside reference to the armature or to this component.
    Ref<Armature> keepArmature(armature_);
    Ref<ArmatureAnimation> keepSelf(this);
    const uint64_t generation = generation_;
    const int n = movement_->duration;

    const double advance = std::min(double(dt) * double(data_->frameRate) * double(speed_), kMaxAdvance);
    double end = time_ + advance;
    // Sums of float frame times land a hair off whole frames; a whole frame is a whole frame.
    if (std::fabs(end - std::round(end)) < kFrameEpsilon) end = std::round(end);
    long wraps = 0;
    bool completes = false;
    if (loop_) {
        // Ten frames, time 8.5 and an advance of 3 give end 11.5: one wrap, end 1.5 and final
        // frame 1. With frame 8 reported last, the loop below reports 9, the loop completion, 0
        // and 1.
        if (end + kFrameEpsilon >= n) {
            wraps = long(std::floor((end + kFrameEpsilon) / n));
            end = std::max(0.0, end - double(wraps) * n);
        }
    } else if (end + kFrameEpsilon >= n - 1) {
        end = n - 1;
        completes = true;
    }
    const int finalFrame = std::min(n - 1, int(std::floor(end + kFrameEpsilon)));

    if (pendingStart_) {
        // Cleared before the callback, since a play() inside it sets the flag again for its own
        // start.
        pendingStart_ = false;
        if (!emitMovement(MovementEventType::Start, generation)) return;
    }
    for (long pass = 0; pass <= wraps; ++pass) {
        const int upTo = pass < wraps ? n - 1 : finalFrame;
        for (int f = lastReported_ + 1; f <= upTo; ++f)
            if (!reportFrame(f, finalFrame, generation)) return;
        if (pass < wraps) {
            if (!emitMovement(MovementEventType::LoopComplete, generation)) return;
            lastReported_ = -1;
        }
    }
    // Reached only when no callback changed the playback, so a jump made in a callback keeps its
    // own time.
    time_ = end;
    frameIndex_ = finalFrame;
    applyPoseAt(time_);
    if (completes) {
        // Set before the event, so the callback sees isComplete() as true and may call play(),
        // which resets it.
        complete_ = true;
        emitMovement(MovementEventType::Complete, generation);
    }
}

}  // namespace lune

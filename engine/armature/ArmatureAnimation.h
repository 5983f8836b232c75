// Playback of an armature's movements, driven by the armature's per-frame update (game time, so
// the global time scale applies).
//
// Time is counted in the movement's frames: an update of dt game seconds advances
// dt × frameRate (the exporter's) × speedScale frames. Frame i of a movement of duration N
// (0 <= i < N) is current from time i to i + 1. A looping movement wraps from N - 1 back to 0; a
// movement played once completes when it reaches frame N - 1 and holds it.
//
// Reports. Every frame index the playhead enters is reported in order through the frame callback,
// followed by the frame events keyed at it, also when one update crosses several frames or wraps
// a loop (N - 1, then the loop-complete event, then 0, 1, ...). play() and gotoAndPlay(i) report
// the movement start and the frame they land on with the next update, before the frames that
// update advances over, so no callback runs inside the caller's play(). gotoAndStop(i) shows
// frame i without reporting it. A callback may play, jump, pause or remove the armature; the
// rest of that update's reports are then dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/core/Object.h"

namespace lune {

class Armature;
class Bone;

enum class MovementEventType { Start, Complete, LoopComplete };

class ArmatureAnimation : public Object {
public:
    using MovementCallback = std::function<void(Armature*, MovementEventType, const std::string& movement)>;
    // (bone name, event name, the frame the event is keyed at, the frame the update ends on)
    using FrameEventCallback =
        std::function<void(const std::string& bone, const std::string& event, int originFrame, int currentFrame)>;
    // Each frame index entered, in order.
    using FrameCallback = std::function<void(int frameIndex)>;

    static ArmatureAnimation* create(Armature* armature);
    ~ArmatureAnimation() override;

    // loop: -1 the movement's own flag, 0 once, 1 looping. False (logged, nothing changes) for an
    // unknown movement.
    bool play(const std::string& movement, int loop = -1);
    bool playByIndex(int index, int loop = -1);
    // Jump within the current movement (clamped to 0 .. duration - 1) and play on from there.
    void gotoAndPlay(int frameIndex);
    // Show frame `frameIndex` and hold it (paused); resume() plays on from it.
    void gotoAndStop(int frameIndex);
    void pause();
    void resume();
    // Ends playback; the pose stays as it is.
    void stop();

    // A movement is running: not paused, not stopped, not completed.
    bool isPlaying() const { return movement_ && !paused_ && !complete_ && !stopped_; }
    bool isPaused() const { return paused_; }
    // A movement played once reached its last frame.
    bool isComplete() const { return complete_; }

    // Multiplies the exporter's frame rate; 0 freezes. Negative or non-finite values are refused.
    void setSpeedScale(float scale);
    float speedScale() const { return speed_; }

    // The current frame index (0-based); -1 before anything was played.
    int currentFrameIndex() const { return frameIndex_; }
    // Playback time in frames (fractional between frames).
    double currentTime() const { return time_; }
    const std::string& currentMovementName() const;
    const MovementData* currentMovement() const { return movement_; }
    // The current movement's raw frame count (0 before anything was played).
    int rawDuration() const { return movement_ ? movement_->duration : 0; }
    bool isLooping() const { return loop_; }

    std::vector<std::string> movementNames() const;
    int movementCount() const;
    bool hasMovement(const std::string& name) const;
    const MovementData* movementData(const std::string& name) const;

    void setMovementEventCallback(MovementCallback cb) { onMovement_ = std::move(cb); }
    void setFrameEventCallback(FrameEventCallback cb) { onFrameEvent_ = std::move(cb); }
    void setFrameCallback(FrameCallback cb) { onFrame_ = std::move(cb); }

    // dt in game seconds. Called by the armature every frame; subclasses extend it.
    virtual void update(float dt);

    Armature* armature() const { return armature_; }
    // Puts every bone in the pose of the current movement at `time` frames.
    void applyPoseAt(double time);

protected:
    explicit ArmatureAnimation(Armature* armature);

private:
    friend class Armature;
    bool start(int index, int loop);
    // Reports frame f: callback, then its events. False when a callback changed the playback.
    bool reportFrame(int f, int finalFrame, uint64_t generation);
    bool emitMovement(MovementEventType type, uint64_t generation);
    void detach() { armature_ = nullptr; }

    Armature* armature_;  // the owner; not retained
    const ArmatureData* data_ = nullptr;
    const MovementData* movement_ = nullptr;
    std::vector<Bone*> trackBones_;  // per track of the movement, null when the bone is gone
    double time_ = 0;
    int frameIndex_ = -1;
    int lastReported_ = -1;
    bool loop_ = false;
    bool paused_ = false;
    bool complete_ = false;
    bool stopped_ = false;
    bool pendingStart_ = false;
    float speed_ = 1;
    uint64_t generation_ = 0;  // bumped by every play, jump, pause and stop

    MovementCallback onMovement_;
    FrameEventCallback onFrameEvent_;
    FrameCallback onFrame_;
};

}  // namespace lune

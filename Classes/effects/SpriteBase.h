// A role on screen: a sprite that plays the role's actions by label ("standby", "attack", "hit",
// ...) from one of two kinds of art, chosen by the role's resource record:
//   1  frame animation: per label the frames "<role>_<label>/NNNN", played by a MyAnimation at
//      12 frames a second;
//   2  armature: "armature/<role>.ExportJson" with the labels as movements, played by a MyArmature
//      child whose animation is a MyBoneAnimate;
//  -1  a plain picture (the role name contains "."): no actions.
// Both kinds report each frame reached and the end of every action with (label, frame, total
// frames), frames counting from 1, through the frame and complete callbacks.
#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Classes/effects/MyAnimation.h"
#include "engine/scene/Sprite.h"

class MyArmature;

class SpriteBase : public lune::Sprite {
public:
    static SpriteBase* create();
    SpriteBase();
    ~SpriteBase() override;

    void setRoleName(const std::string& role, const std::string& colour = "");
    // Plays an action from a frame (1-based). The frame callback receives the begin frame twice
    // before anything plays.
    void gotoAndStop(const std::string& label, int frame = 1, bool loop = false);
    // Shows one frame (-1: the current one, without a jump) and holds it.
    void stopWithFrame(int frame = -1);
    // Whether the role has the action; frame animations are built quietly when they can be.
    bool checkHaveActionByLabel(const std::string& label);
    int getCurrentFrame() const;

    // Stores the animation under its label.
    void addAnima(MyAnimation* animation);
    MyAnimation* getAnimaByLabel(const std::string& label) const;

    void setMyCompleteEventCallFunc(lune::Object* target, RoleActionCallback::Method method);
    void setMyFrameEventCallFunc(lune::Object* target, RoleActionCallback::Method method);
    // A method of the target's class or of one of its bases.
    template <class T, class M>
    void setMyCompleteEventCallFunc(T* target, void (M::*method)(const std::string&, int, int)) {
        static_assert(std::is_base_of_v<M, T>, "the method must belong to the target");
        setMyCompleteEventCallFunc(static_cast<lune::Object*>(static_cast<M*>(target)),
                                   static_cast<RoleActionCallback::Method>(method));
    }
    template <class T, class M>
    void setMyFrameEventCallFunc(T* target, void (M::*method)(const std::string&, int, int)) {
        static_assert(std::is_base_of_v<M, T>, "the method must belong to the target");
        setMyFrameEventCallFunc(static_cast<lune::Object*>(static_cast<M*>(target)),
                                static_cast<RoleActionCallback::Method>(method));
    }
    const RoleActionCallback& completeCallback() const { return completeCallback_; }
    // Keeps an object (a script callback's carrier) alive for as long as the sprite lives.
    void holdCallbackTarget(lune::Object* target);
    const RoleActionCallback& frameCallback() const { return frameCallback_; }

    // Absent keys read 0; absolute false adds the value to the current one.
    int getIntValueDic(const std::string& key) const;
    void setIntValueDic(const std::string& key, int value, bool absolute);
    // Absent keys read the empty text.
    std::string getStringInfoDic(const std::string& key) const;
    void setStringInfoDic(const std::string& key, const std::string& text);

    // The sprite's frame change, then the recorded colour effect again (a new frame may bring a
    // new texture).
    virtual void setDisplayFrame(lune::SpriteFrame* frame);

    int getAnimaType() const { return animaType_; }
    void setAnimaType(int t) { animaType_ = t; }
    lune::Rect getContentRect() const { return contentRect_; }
    void setContentRect(const lune::Rect& r) { contentRect_ = r; }
    std::string getCurrentLabel() const { return currentLabel_; }
    float getLastTime() const { return lastTime_; }
    MyArmature* getMyArmature() const { return armature_; }
    std::string getRoleName() const { return roleName_; }
    int getTotalFrame() const { return totalFrames_; }
    MyAnimation* currentAnimation() const { return currentAnimation_; }

private:
    // The frame animation for a label, built (and stored) when the frames exist; quiet builds
    // log nothing.
    MyAnimation* buildAnimation(const std::string& label, bool quiet);
    bool ensureArmature();
    void applyRecordedColour();

    int animaType_ = 1;
    std::string roleName_;
    std::string currentLabel_;
    std::map<std::string, int> intValues_;
    std::map<std::string, std::string> stringInfos_;
    std::map<std::string, MyAnimation*> animations_;  // retained
    MyAnimation* currentAnimation_ = nullptr;         // retained
    MyArmature* armature_ = nullptr;                  // a child; retained as well
    lune::Rect contentRect_;
    float lastTime_ = 0;
    int totalFrames_ = 0;
    RoleActionCallback completeCallback_;
    RoleActionCallback frameCallback_;
    std::vector<lune::Ref<lune::Object>> heldTargets_;
};

// Effect sprites: one-shot or looping visual effects played from sprite-sheet frames, removed at
// their end with a notice to the scripts; and the frame-sequence builders the roles use.
//
// Frame names: swf frames "<name>/NNNN" (four digits from 0), bmd frames "<name>_NNN.png" (three
// digits from 0). Names beginning with "swf_" always use swf frames and are drawn at twice the
// scale asked for; a name containing "_color_" plays the frames of the part before it, coloured
// by the colour matrix the scripts give for the whole name.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/resources/Animation.h"
#include "engine/scene/Sprite.h"

namespace lune {
class BitmapLabel;
class Node;
}  // namespace lune

class EffBase : public lune::Sprite {
public:
    // The method called when an effect ends: with the effect, or with the effect and an object.
    using EndMethod = void (lune::Object::*)(lune::Node* effect);
    using EndMethodWithObject = void (lune::Object::*)(lune::Node* effect, lune::Object* argument);
    // Tag of the repeat action of a looping effect made with an event name.
    static constexpr int kLoopActionTag = 1;

    static EffBase* create();
    EffBase();
    ~EffBase() override;

    static EffBase* creatEffView(const std::string& name, lune::Node* parent, lune::Point position, float scale = 1,
                                 int fps = 12, bool loop = false, bool isSwf = false, bool keep = false,
                                 const std::string& eventName = "");
    static EffBase* creatEffView(const std::string& name, lune::Node* parent, lune::Point position, float scale, int fps,
                                 bool loop, bool isSwf, bool keep, lune::Object* target, EndMethod method);
    static EffBase* creatEffView(const std::string& name, lune::Node* parent, lune::Point position, float scale, int fps,
                                 bool loop, bool isSwf, bool keep, lune::Object* target, EndMethodWithObject method,
                                 lune::Object* argument);
    template <class T>
    static EffBase* creatEffView(const std::string& name, lune::Node* parent, lune::Point position, float scale, int fps,
                                 bool loop, bool isSwf, bool keep, T* target, void (T::*method)(lune::Node*)) {
        return creatEffView(name, parent, position, scale, fps, loop, isSwf, keep, static_cast<lune::Object*>(target),
                            static_cast<EndMethod>(method));
    }

    // The swf frames of name, searching more sheets stage by stage; none (quiet) or an animation
    // without frames (logged) when they cannot be found.
    static lune::Animation* createAnimFormSwf(const std::string& name, float delay, bool isRole = false, int stage = 0,
                                              bool quiet = false);
    static lune::Animation* createAnimFormBMD(const std::string& name, float delay, bool useNameAsSheet = false);
    // A number label in the game's number font, added to parent.
    static lune::BitmapLabel* creatTextEffView(const std::string& text, lune::Node* parent, lune::Point position,
                                               float scale = 1);

    // Zooms the four container layers to twice their size around a point, and back.
    static void setFocusEff(lune::Point point, float duration);
    static void cancelFousEff(float duration);

    // Only the left `rate` of the frame's width is drawn; kept across frame changes.
    void setShowRate(float rate);
    float showRate() const { return showRate_; }
    virtual void setDisplayFrame(lune::SpriteFrame* frame);
    // Ends the effect: stops it, tells the scripts, removes it from its parent.
    void backFun();

    static std::string getEffNameByRole(const std::string& role, const std::string& key);
    // Off by default. On, the scripts' answers about role resources and effect colours are
    // remembered (cleared when switched and by forgetScriptAnswers): for a session whose tables
    // stay as loaded, which forgets them between battles.
    static void setRememberScriptAnswers(bool remember);
    static void forgetScriptAnswers();
    // Has the scripts load their colour and role resource tables.
    static void parseData();

    float getMyLastTime() const { return lastTime_; }
    const std::string& effName() const { return name_; }
    const std::string& eventName() const { return eventName_; }
    bool followDirection() const { return followDirection_; }
    void setFollowDirection(bool on) { followDirection_ = on; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The sprite sheet holding an effect (the loader's effect map); the loader installs it.
    using SheetLookup = std::function<std::string(const std::string& effectName)>;
    static void setEffSheetLookup(SheetLookup lookup);
    static std::string effSheetFor(const std::string& effectName);

private:
    static EffBase* makeEffect(const std::string& name, lune::Node* parent, lune::Point position, float scale, int fps,
                               bool isSwf, lune::Animation*& animation, std::string& colour);
    static void finishEffect(EffBase* eff, lune::Node* parent, lune::Animation* animation, const std::string& colour,
                             lune::Action* action);

    float showRate_ = 1;
    bool followDirection_ = false;
    lune::Point lastPosition_{-1000, -1000};
    std::string name_;
    std::string eventName_;
    float lastTime_ = 0;
};

// The colour matrix the scripts give for an effect or role-colour name; empty without scripts.
std::string getEffColor(const std::string& name);

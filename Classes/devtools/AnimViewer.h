// The animation resource viewer, a developer tool: lists every role animation, armature role and
// effect the resources hold, and plays a chosen label once or looping at a chosen speed, or frame by
// frame, showing the frame number, the frame events and the hit frame as they fire, the grey,
// colour-matrix and tint effects on the role, and the mirrored view of the other camp.
//
// Keys (window) or `handleKey` (tests): Up/Down item, Left/Right label, Space play once, L loop,
// +/- speed, . next frame, , previous frame, G grey, M next colour matrix, T tint, F mirror.
// Roles play through `SpriteBase`, as the battle plays them, so the events are the battle's own.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"

class SpriteBase;
class MyAnimation;

namespace lune {
class Sprite;
class TextLabel;
}  // namespace lune

class AnimViewer : public lune::Layer {
public:
    enum class Kind { Role, Armature, Effect };
    struct Item {
        Kind kind = Kind::Role;
        std::string name;
        std::vector<std::string> labels;  // actions or movements; an effect has its one name
    };

    // The catalogue from the search paths ("role/*.plist", "armature/*.ExportJson",
    // "effect/*.plist"), the first item shown.
    static AnimViewer* create();
    // For the desktop program's --viewer: loads the content's scripts and tables (the role records
    // name hit frames and colours) from `scripts`, then shows the viewer over the running scene.
    static bool open(const std::string& scripts);
    // What the resources hold, sorted by kind and name.
    static std::vector<Item> scanResources();
    ~AnimViewer() override;

    const std::vector<Item>& items() const { return items_; }
    int selected() const { return selected_; }
    int selectedLabel() const { return label_; }
    const Item* current() const;
    const std::string& currentLabel() const;

    // Choosing shows the label's first frame, held.
    void select(int item);
    void selectLabel(int label);
    void play(bool loop);
    void stepFrame(int delta);  // +1 next, -1 previous; holds the frame
    void setSpeed(float speed);
    float speed() const { return speed_; }
    void setGrey(bool on);
    // 0: none; n: the role's n-th colour matrix from the colour table ("<role>_color_<n>").
    void setColourMatrix(int n);
    void setTint(bool on);
    void setMirrored(bool on);
    void handleKey(int key);

    // What it shows.
    int frame() const { return frame_; }
    int totalFrames() const { return total_; }
    int hitFrame() const;  // 0 when the label has none
    // Every event since the label was chosen: "frame F/T", "hit F", "complete F/T".
    const std::vector<std::string>& events() const { return events_; }
    // The role on show (null for an effect).
    SpriteBase* role() const { return role_; }

    void onEnter() override;

private:
    AnimViewer() = default;
    bool init();
    void buildPanels();
    void showItem();
    void refreshTexts();
    void applyEffects();
    void onFrame(const std::string& label, int frame, int total);
    void onComplete(const std::string& label, int frame, int total);

    std::vector<Item> items_;
    int selected_ = 0;
    int label_ = 0;
    float speed_ = 1;
    bool loop_ = false;
    bool grey_ = false;
    int matrix_ = 0;
    bool tint_ = false;
    bool mirrored_ = false;
    int frame_ = 0;
    int total_ = 0;
    std::vector<std::string> events_;

    lune::Node* stage_ = nullptr;          // where the role stands
    SpriteBase* role_ = nullptr;           // retained
    lune::Sprite* effect_ = nullptr;       // retained
    MyAnimation* effectAnim_ = nullptr;    // retained
    lune::TextLabel* list_ = nullptr;
    lune::TextLabel* title_ = nullptr;
    lune::TextLabel* status_ = nullptr;
    lune::TextLabel* eventText_ = nullptr;
    int keyListener_ = 0;
};

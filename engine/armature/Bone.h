// One bone of an armature: a node placed relative to its parent bone, showing one of its displays
// (sprite frames) through a sprite child. Child bones are child nodes, so the node tree carries
// the hierarchy's transforms, opacity and colour.
#pragma once

#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/scene/Sprite.h"

namespace lune {

class Bone : public Node {
public:
    static Bone* create(const BoneData& data);
    ~Bone() override;

    // The bone's rest data (name, parent, rest pose, displays).
    const BoneData& data() const { return data_; }
    const std::string& boneName() const { return data_.name; }
    Bone* parentBone() const { return dynamic_cast<Bone*>(parent()); }

    // The sprite that shows the current display (hidden when none is shown).
    Sprite* displaySprite() const { return sprite_; }
    int displayCount() const { return int(displays_.size()); }
    int displayIndex() const { return displayIndex_; }
    const DisplayData* display(int index) const;
    // Shows display `index` (-1 shows nothing). With force the choice sticks: movements stop
    // changing this bone's display until releaseDisplay(). False (nothing changes) when the index
    // names no display.
    bool changeDisplayByIndex(int index, bool force = false);
    // Shows the display drawn from `frame`, adding it to the bone's displays when it is new.
    // False when the sprite-frame cache has no such frame.
    bool changeDisplayByName(const std::string& frame, bool force = false);
    bool isDisplayForced() const { return forced_; }
    void releaseDisplay() { forced_ = false; }

    // Back to the rest pose of the data (position, rotation, scale, opacity, display).
    void applyRestPose();
    // Pose from a movement; the display index is skipped while the display is forced.
    void applyPose(Point position, float rotation, float scaleX, float scaleY, uint8_t opacity, int display);

private:
    explicit Bone(const BoneData& data);
    void showDisplay(int index);

    BoneData data_;
    std::vector<DisplayData> displays_;
    Sprite* sprite_ = nullptr;
    int displayIndex_ = -1;
    bool forced_ = false;
};

}  // namespace lune

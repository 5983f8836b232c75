// The armature node: bones built from loaded armature data (ArmatureDataManager), drawn as a tree
// of bone nodes with sprite displays, and an animation component that plays its movements.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/scene/Node.h"

namespace lune {

class Armature : public Node {
public:
    // Bones from the loaded data of that name, posed at the first frame of the first movement.
    // Null, logging "AnimationData not exist! ", when no data of that name is loaded.
    static Armature* create(const std::string& name);
    // An empty armature named "new_armature".
    static Armature* create();

    ~Armature() override;

    // Empty name: the empty "new_armature". False when named data is missing (logged) or the
    // armature is set up already.
    virtual bool init(const std::string& name);

    ArmatureAnimation* animation() const { return animation_; }
    // Null for the empty armature.
    const ArmatureData* data() const { return data_.get(); }

    Bone* bone(const std::string& name) const;
    // Parents before children, in the data's order.
    const std::vector<Bone*>& bones() const { return bones_; }

    // The union of the visible displays' rectangles, in this node's space.
    Rect displayBounds() const;

    // Steps the animation (scheduled every frame while the armature runs).
    void update(float dt) override;

protected:
    Armature();
    // The animation component; subclasses supply their own kind.
    virtual ArmatureAnimation* createAnimation();

private:
    std::shared_ptr<const ArmatureData> data_;
    ArmatureAnimation* animation_ = nullptr;
    std::vector<Bone*> bones_;
    std::map<std::string, Bone*> byName_;
    bool initialised_ = false;
};

}  // namespace lune

// The armature node of armature-animated roles: the engine's armature with a MyBoneAnimate as its
// animation. Drawn with the standard program, updated every frame, cascading opacity and colour.
#pragma once

#include <string>

#include "Classes/effects/MyBoneAnimate.h"
#include "engine/armature/Armature.h"

class MyArmature : public lune::Armature {
public:
    // With a name, the bones of the loaded armature data of that name (null, logging
    // "AnimationData not exist! ", when it is not loaded); without, the empty "new_armature".
    static MyArmature* create(const std::string& name = "");

    MyBoneAnimate* getAnimation() const { return static_cast<MyBoneAnimate*>(animation()); }

protected:
    lune::ArmatureAnimation* createAnimation() override { return MyBoneAnimate::create(this); }

private:
    MyArmature() = default;
};

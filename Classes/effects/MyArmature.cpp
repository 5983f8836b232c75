/*
 * Creation releases a node whose init failed and returns null, so callers must check the result.
 */
#include "Classes/effects/MyArmature.h"

MyArmature* MyArmature::create(const std::string& name) {
    auto* a = new MyArmature();
    if (!a->init(name)) {
        a->release();
        return nullptr;
    }
    a->setCascadeOpacityEnabled(true);
    a->setCascadeColorEnabled(true);
    return lune::autoreleased(a);
}

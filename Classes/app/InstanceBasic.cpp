/*
 * Keeps one lazily made array that each singleton joins in its constructor and leaves in deleteMe.
 */
#include "Classes/app/InstanceBasic.h"

namespace {
lune::Array* g_instanceArr = nullptr;
}

lune::Array* InstanceBasic::getInstanceArr() {
    if (!g_instanceArr) g_instanceArr = new lune::Array();
    return g_instanceArr;
}

void InstanceBasic::destroyInstanceArr() {
    if (!g_instanceArr) return;
    lune::Array* arr = g_instanceArr;
    // The global is cleared first, so a getInstanceArr call made during the clean-up builds a new
    // array instead of using this one.
    g_instanceArr = nullptr;
    arr->removeAll();
    arr->release();
}

InstanceBasic::InstanceBasic() { getInstanceArr()->add(this); }

InstanceBasic::~InstanceBasic() = default;

void InstanceBasic::deleteMe(lune::Object*) {
    // Keep ourselves alive across the registry removal, then drop the creating reference.
    retain();
    if (g_instanceArr) g_instanceArr->remove(this);
    release();
    release();
}

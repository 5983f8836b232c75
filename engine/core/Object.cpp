/*
 * Manages object lifetime by a count that starts at one for the creator; the release() that brings
 * it to zero deletes the object. The count is a plain integer, unlike the atomic ids and live
 * total, so two threads must not retain or release one object at once.
 */
#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"

namespace lune {

namespace {
std::atomic<std::size_t> g_live{0};
std::atomic<uint32_t> g_nextId{1};
Object::ScriptForgetHook g_scriptForget = nullptr;
}  // namespace

Object::Object() : id_(g_nextId.fetch_add(1, std::memory_order_relaxed)) {
    g_live.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object() {
    // Derived parts are already destroyed here, so the hook can use only what Object itself holds,
    // such as its ids.
    if (scriptId_ != 0 && g_scriptForget) g_scriptForget(this);
    g_live.fetch_sub(1, std::memory_order_relaxed);
}

void Object::setScriptForgetHook(ScriptForgetHook hook) { g_scriptForget = hook; }

void Object::retain() {
    LUNE_ASSERT(refs_ > 0, "retain of a destroyed object");
    ++refs_;
}

void Object::release() {
    LUNE_ASSERT(refs_ > 0, "release of a destroyed object");
    if (--refs_ == 0) delete this;
}

Object* Object::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

std::size_t Object::liveCount() { return g_live.load(std::memory_order_relaxed); }

}  // namespace lune

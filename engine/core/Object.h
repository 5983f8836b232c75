// Reference-counted base of every engine and game object.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lune {

class Object {
public:
    Object();
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void retain();
    // Drops one reference; the object is destroyed when the count reaches zero.
    void release();
    // Hands one reference to the current autorelease pool, which releases it at the end of the frame.
    Object* autorelease();

    unsigned refCount() const { return refs_; }
    // A process-unique id, stable for the object's life (script registries key on it).
    uint32_t objectId() const { return id_; }

    // Number of engine objects alive in the process (tests check lifetimes with it).
    static std::size_t liveCount();

    // The id under which scripts know this object; 0 until it is first handed to a script.
    uint32_t scriptId() const { return scriptId_; }
    void setScriptId(uint32_t id) { scriptId_ = id; }
    // Called from the destructor of every object that scripts know, so the script host can forget it.
    using ScriptForgetHook = void (*)(Object* obj);
    static void setScriptForgetHook(ScriptForgetHook hook);

private:
    unsigned refs_ = 1;
    uint32_t id_;
    uint32_t scriptId_ = 0;
};

// Typed helper for create functions: autoreleases and returns the same pointer.
template <class T>
T* autoreleased(T* obj) {
    if (obj) obj->autorelease();
    return obj;
}

// Assigns a retained pointer field: retains the new value, releases the old one.
template <class T>
void assignRetained(T*& field, T* value) {
    if (field == value) return;
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

template <class T>
void releaseAndClear(T*& field) {
    if (field) {
        T* old = field;
        field = nullptr;
        old->release();
    }
}

// Owning smart handle: retains on construction and copy, releases on destruction.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit by design
    Ref(const Ref& o) : p_(o.p_) { if (p_) p_->retain(); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~Ref() { if (p_) p_->release(); }
    Ref& operator=(const Ref& o) { Ref t(o); swap(t); return *this; }
    Ref& operator=(Ref&& o) noexcept { Ref t(static_cast<Ref&&>(o)); swap(t); return *this; }
    void swap(Ref& o) noexcept { T* t = p_; p_ = o.p_; o.p_ = t; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { Ref t; swap(t); }

private:
    T* p_ = nullptr;
};

}  // namespace lune

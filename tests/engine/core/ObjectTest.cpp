/*
 * Pins down the ownership rules of the reference-counted objects and of the containers that hold
 * them. Small objects bump a counter when destroyed, so a test can tell exactly which release or
 * pool drain ended a life. A new object starts with one reference, which its creator must release,
 * hand to the autorelease pool or pass on to another owner. Tests that create autoreleased objects
 * drain the pool before they end, so that nothing is left over for the next one.
 */
#include <gtest/gtest.h>

#include "engine/core/Array.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Dictionary.h"
#include "engine/core/Geometry.h"
#include "engine/core/String.h"
#include "tests/support/LogCapture.h"

using namespace lune;

namespace {

// Counts its own destruction in an int owned by the test, which must outlive the object.
struct Probe : Object {
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }
    int* destroyed_;
};

}  // namespace

TEST(ObjectTest, AutoreleasedObjectLivesUntilDrain) {
    int destroyed = 0;
    // Other objects may be alive already, so the live count is compared with this starting value
    // and not with zero.
    const auto before = Object::liveCount();
    autoreleased(new Probe(&destroyed));
    EXPECT_EQ(Object::liveCount(), before + 1);
    AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Object::liveCount(), before);
}

TEST(ObjectTest, RetainedObjectSurvivesDrain) {
    int destroyed = 0;
    Probe* p = autoreleased(new Probe(&destroyed));
    p->retain();
    AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 0);
    // The drain gave up the creation reference, leaving the one from retain().
    EXPECT_EQ(p->refCount(), 1u);
    p->release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTest, ObjectAutoreleasedDuringDrainWaitsForNextDrain) {
    int destroyed = 0;
    struct Chain : Object {
        Chain(Object* next) : next_(next) {}
        // Runs inside the drain that destroys the Chain and puts the next object into the pool at
        // that moment. A drain that also handled new entries would destroy it at once; the test
        // requires it to wait.
        ~Chain() override { next_->autorelease(); }
        Object* next_;
    };
    Probe* inner = new Probe(&destroyed);
    autoreleased(new Chain(inner));
    AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 0);
    AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTest, ObjectIdsAreUnique) {
    Ref<String> a(String::create("a")), b(String::create("b"));
    EXPECT_NE(a->objectId(), b->objectId());
    AutoreleasePool::current().drain();
}

TEST(ArrayTest, RetainsElementsAndReleasesOnRemoval) {
    int destroyed = 0;
    Ref<Array> arr(Array::create());
    Probe* p = new Probe(&destroyed);
    arr->add(p);
    arr->add(p);
    // Each add retains, so the count goes 1, 2, 3 and this release leaves 2, both held by the
    // array. remove() then drops one occurrence, and removeLast() the final reference.
    p->release();
    EXPECT_EQ(arr->count(), 2u);
    arr->remove(p);
    EXPECT_EQ(arr->count(), 1u);
    EXPECT_EQ(destroyed, 0);
    arr->removeLast();
    EXPECT_EQ(destroyed, 1);
    arr->removeLast();  // empty: nothing happens
    arr->removeAt(5);
    EXPECT_EQ(arr->count(), 0u);
    AutoreleasePool::current().drain();
}

TEST(ArrayTest, DestroyingArrayReleasesEverything) {
    int destroyed = 0;
    // Held by a plain pointer instead of a Ref, so that the release below is the one that destroys
    // it.
    Array* arr = new Array();
    for (int i = 0; i < 3; ++i) {
        Probe* p = new Probe(&destroyed);
        arr->add(p);
        p->release();
    }
    arr->release();
    EXPECT_EQ(destroyed, 3);
}

TEST(DictionaryTest, ReplacingMovesEntryToEndButSameObjectKeepsOrder) {
    Ref<Dictionary> d(Dictionary::create());
    Ref<String> x(String::create("x")), y(String::create("y")), z(String::create("z"));
    // Not necessarily 1, since create() may leave a reference waiting in the pool; the test just
    // needs the count to return to this value.
    const unsigned xRefs = x->refCount();
    d->setObject(x.get(), 1);
    d->setObject(y.get(), 2);
    // Setting the same object under the same key must leave the order at 1, 2.
    d->setObject(y.get(), 2);
    auto keys = d->allKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].number, 1);
    // A different object under key 1 removes the old entry and appends the new one, so the order
    // becomes 2, 1.
    d->setObject(z.get(), 1);
    keys = d->allKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].number, 2);
    EXPECT_EQ(keys[1].number, 1);
    EXPECT_EQ(d->objectForKey(intptr_t{1}), z.get());
    EXPECT_EQ(x->refCount(), xRefs);  // the replaced value was released
    AutoreleasePool::current().drain();
}

TEST(DictionaryTest, KeyKindIsFixedByFirstKeyEvenAfterEmptying) {
    test::LogCapture log;
    Ref<Dictionary> d(Dictionary::create());
    Ref<String> v(String::create("v"));
    EXPECT_EQ(d->objectForKey("a"), nullptr);
    EXPECT_TRUE(log.lines().empty());  // never keyed: no log
    d->setObject(v.get(), "a");
    // Emptying the dictionary does not forget that its keys are strings, so the integer key below
    // is refused and the count stays 0.
    d->removeAll();
    d->setObject(v.get(), 3);
    EXPECT_TRUE(log.hasLine("Assert failed: this dictionary doesn't use integer as key."));
    EXPECT_EQ(d->count(), 0u);
    EXPECT_EQ(d->objectForKey(intptr_t{3}), nullptr);
    EXPECT_TRUE(log.hasLine("Assert failed: this dictionary does not use integer as key."));

    Ref<Dictionary> n(Dictionary::create());
    n->setObject(v.get(), 1);
    n->setObject(v.get(), "b");
    EXPECT_TRUE(log.hasLine("Assert failed: this dictionary doesn't use string as key."));
    EXPECT_EQ(n->objectForKey("b"), nullptr);
    EXPECT_TRUE(log.hasLine("Assert failed: this dictionary does not use string as key."));
    AutoreleasePool::current().drain();
}

TEST(GeometryTest, AffineInverseAndConcat) {
    // The transform passed to concat() is applied first, so the chain reads from right to left:
    // scale, rotate, translate.
    Affine t = Affine::translation(10, 5).concat(Affine::rotationDegrees(90)).concat(Affine::scaling(2, 3));
    Point p(1, 1);
    Point q = t.apply(p);
    // scale -> (2,3); clockwise 90 deg -> (3,-2); translate -> (13,3)
    EXPECT_TRUE(q.nearlyEquals({13, 3}));
    EXPECT_TRUE(t.inverse().apply(q).nearlyEquals(p));
}

TEST(DictionaryTest, ReplacingWithAValueOnlyTheOldValueHolds) {
    int destroyed = 0;
    struct Holder : Object {
        explicit Holder(Object* o) : inner(o) {}
        ~Holder() override { inner->release(); }
        Object* inner;
    };
    Ref<Dictionary> d(Dictionary::create());
    Probe* inner = new Probe(&destroyed);
    Holder* outer = new Holder(inner);  // takes over inner's only reference
    d->setObject(outer, "k");
    outer->release();
    // Dropping the old value destroys the Holder, which releases inner. The dictionary must
    // therefore retain the new value before releasing the old: inner goes from 1 to 2 and back to
    // 1. In the other order it would reach 0 and be destroyed while being stored.
    d->setObject(inner, "k");
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(d->objectForKey("k"), inner);
    d->removeAll();
    EXPECT_EQ(destroyed, 1);
    AutoreleasePool::current().drain();
}

/*
 * Checks the array and dictionary that scripts use, covering key handling, indexed reads and
 * object lifetime, through return values, reference counts and captured log lines. A dictionary is
 * walked in two steps: count() takes a snapshot of the keys, and objectBtIndex() then reads by
 * position in that snapshot. A count() call therefore has to come before an indexed read that
 * expects a value. Local Refs keep the objects alive during a test, and the fixture drains the
 * autorelease pool once the test body has ended.
 */
#include <gtest/gtest.h>

#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/String.h"
#include "tests/support/LogCapture.h"

using lune::Ref;
using lune::String;

namespace {

// Adds one to an outside counter when it is destroyed, which shows the moment the last reference
// goes. The int must outlive the object, because the destructor writes through the pointer.
struct Counted : lune::Object {
    explicit Counted(int* d) : destroyed(d) {}
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};

class LuaContainersTest : public ::testing::Test {
protected:
    // The local Refs of the test body are already gone here, so the drain drops the references the
    // pool still holds.
    void TearDown() override { lune::AutoreleasePool::current().drain(); }
    lune::test::LogCapture log;
};

}  // namespace

TEST_F(LuaContainersTest, SsPrefixedTextKeyIsTheSameKey) {
    Ref<LuaDictionary> d(LuaDictionary::create());
    Ref<String> v(String::create("v"));
    // Stored with the prefix and removed without it, then the other way round, so storing, looking
    // up and removing must each strip "ss_".
    d->setObject(v.get(), "ss_7");
    EXPECT_EQ(d->objectForKey("7"), v.get());
    EXPECT_EQ(d->objectForKey("ss_7"), v.get());
    d->removeObjectForKey("7");
    EXPECT_EQ(d->count(), 0);
    d->setObject(v.get(), "7");
    d->removeObjectForKey("ss_7");
    EXPECT_EQ(d->count(), 0);
    // Only the leading prefix goes: the stored key is the text "ss_1".
    d->setObject(v.get(), "ss_ss_1");
    EXPECT_EQ(d->objectForKey("ss_ss_1"), v.get());
    EXPECT_EQ(d->objectForKey("1"), nullptr);
    // dictionary() gives the engine dictionary underneath, where the lookup does not strip the
    // prefix, so the stored key itself is visible.
    EXPECT_EQ(d->dictionary()->objectForKey(std::string("ss_1")), v.get());
}

TEST_F(LuaContainersTest, SnapshotOrderFollowsReplacement) {
    Ref<LuaDictionary> d(LuaDictionary::create());
    Ref<String> x(String::create("x")), y(String::create("y")), z(String::create("z"));
    d->setObject(x.get(), 1);
    d->setObject(y.get(), 2);
    // A different object under key 1 moves that key to the end: the order 1, 2 becomes 2, 1, so
    // index 0 gives y and index 1 gives z.
    d->setObject(z.get(), 1);
    ASSERT_EQ(d->count(), 2);
    EXPECT_EQ(d->objectBtIndex(0), y.get());
    EXPECT_EQ(d->objectBtIndex(1), z.get());
}

TEST_F(LuaContainersTest, SnapshotIsStableDuringAWalk) {
    Ref<LuaDictionary> d(LuaDictionary::create());
    Ref<String> a(String::create("a")), b(String::create("b")), c(String::create("c"));
    d->setObject(a.get(), "a");
    d->setObject(b.get(), "b");
    // Fixes the walk to the keys "a" and "b"; the indexed reads below use this list until count()
    // is called again.
    ASSERT_EQ(d->count(), 2);
    d->setObject(c.get(), "c");    // added during the walk: not seen
    d->removeObjectForKey("a");     // removed during the walk: gives none
    EXPECT_EQ(d->objectBtIndex(0), nullptr);
    // The removed key keeps its slot in the snapshot, so "b" stays at index 1 and a running loop
    // skips nothing.
    EXPECT_EQ(d->objectBtIndex(1), b.get());
    EXPECT_EQ(d->objectBtIndex(2), nullptr);
    EXPECT_TRUE(log.hasLine("Assert failed: index out of range in getObjectAtIndex()"));
    // Takes a new snapshot with the keys "b" and "c", which puts c at index 1.
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(d->objectBtIndex(1), c.get());
}

TEST_F(LuaContainersTest, OutOfRangeReadsLogAndGiveNone) {
    Ref<LuaDictionary> d(LuaDictionary::create());
    EXPECT_EQ(d->objectBtIndex(0), nullptr);  // before any count
    EXPECT_EQ(d->count(), 0);
    EXPECT_EQ(d->objectBtIndex(0), nullptr);
    // One line comes from the read without a snapshot and one from the read of an empty snapshot.
    EXPECT_EQ(log.countContaining("index out of range in getObjectAtIndex()"), 2u);

    Ref<LuaArray> arr(LuaArray::create());
    Ref<String> v(String::create("v"));
    arr->addObject(v.get());
    log.clear();
    // With one element only index 0 is valid, so 1 is the first position past the end.
    for (int bad : {-1, 1, 100}) EXPECT_EQ(arr->getObjectAtIndex(bad), nullptr) << bad;
    EXPECT_EQ(log.countContaining("index out of range in getObjectAtIndex()"), 3u);
    EXPECT_EQ(arr->getObjectAtIndex(0), v.get());
}

TEST_F(LuaContainersTest, MixedKeyKindsAreRefusedWithTheEngineLogs) {
    Ref<LuaDictionary> d(LuaDictionary::create());
    Ref<String> v(String::create("v"));
    d->setObject(v.get(), 5);
    d->setObject(v.get(), "name");
    // Storing logs "doesn't" and looking up logs "does not", so the wording tells which of the two
    // calls was refused.
    EXPECT_TRUE(log.contains("this dictionary doesn't use string as key."));
    EXPECT_EQ(d->objectForKey("name"), nullptr);
    EXPECT_TRUE(log.contains("this dictionary does not use string as key."));
    EXPECT_EQ(d->count(), 1);
}

TEST_F(LuaContainersTest, ArrayHoldsDuplicatesAndRemovesFirstOccurrence) {
    Ref<LuaArray> arr(LuaArray::create());
    Ref<String> v(String::create("v")), w(String::create("w"));
    arr->addObject(v.get());
    arr->addObject(w.get());
    arr->addObject(v.get());
    EXPECT_EQ(arr->count(), 3);
    // Takes out the first match only: v, w, v becomes w, v, so containsObject() still finds v.
    arr->removeObject(v.get());
    ASSERT_EQ(arr->count(), 2);
    EXPECT_EQ(arr->getObjectAtIndex(0), w.get());
    EXPECT_TRUE(arr->containsObject(v.get()));
    // With two elements, 7 and -1 are both out of range and must leave the array as it is.
    arr->removeObjectAtIndex(7);
    arr->removeObjectAtIndex(-1);
    EXPECT_EQ(arr->count(), 2);
    arr->removeObjectAtIndex(0);
    EXPECT_EQ(arr->getObjectAtIndex(0), v.get());
    arr->removeLastObject();
    // The array is already empty here, and the call must leave the count at 0.
    arr->removeLastObject();
    EXPECT_EQ(arr->count(), 0);
    EXPECT_FALSE(arr->containsObject(nullptr));
}

TEST_F(LuaContainersTest, ObjectHeldOnlyByContainerDiesWithIt) {
    int destroyed = 0;
    // Made with new and not create(), so the test owns the one reference and release() destroys at
    // a known point, without waiting for a drain.
    auto* arr = new LuaArray();
    auto* dict = new LuaDictionary();
    auto* a = new Counted(&destroyed);
    auto* b = new Counted(&destroyed);
    arr->addObject(a);
    dict->setObject(b, "k");
    // After these two releases the containers hold the last references, so the counter must still
    // be 0.
    a->release();
    b->release();
    EXPECT_EQ(destroyed, 0);
    arr->release();
    EXPECT_EQ(destroyed, 1);
    dict->release();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(LuaContainersTest, AutoreleasedContainerIsGoneAfterTheFrame) {
    const auto before = lune::Object::liveCount();
    // No Ref takes the result, so the container lives only until the pool is drained.
    LuaArray::create();
    LuaDictionary::create();
    EXPECT_GT(lune::Object::liveCount(), before);
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(lune::Object::liveCount(), before);
}

TEST_F(LuaContainersTest, StoringTheHeldObjectAgainKeepsItsPlace) {
    Ref<LuaDictionary> d(LuaDictionary::create());
    Ref<String> x(String::create("x")), y(String::create("y"));
    d->setObject(x.get(), "a");
    d->setObject(y.get(), "b");
    // Read after the first store, so the number already includes the dictionary's own reference.
    const auto refs = x->refCount();
    d->setObject(x.get(), "a");
    EXPECT_EQ(x->refCount(), refs);  // no second reference
    ASSERT_EQ(d->count(), 2);
    EXPECT_EQ(d->objectBtIndex(0), x.get());
    EXPECT_EQ(d->objectBtIndex(1), y.get());
    // Another object under the key releases the old one.
    d->setObject(y.get(), "a");
    EXPECT_EQ(x->refCount(), refs - 1);
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(d->objectBtIndex(0), y.get());  // "b"
    EXPECT_EQ(d->objectBtIndex(1), y.get());  // "a", now last
    // None is never stored.
    d->setObject(nullptr, "c");
    EXPECT_EQ(d->count(), 2);
    EXPECT_EQ(d->objectForKey("c"), nullptr);
}

TEST_F(LuaContainersTest, TheFirstKeyFixesTheKindForLife) {
    // One row for each key kind, so that the same steps run with the kinds swapped.
    struct Case {
        bool intFirst;
        const char* storeLog;   // storing the other kind
        const char* lookupLog;  // looking the other kind up
    };
    const Case cases[] = {
        {true, "Assert failed: this dictionary doesn't use string as key.",
         "Assert failed: this dictionary does not use string as key."},
        {false, "Assert failed: this dictionary doesn't use integer as key.",
         "Assert failed: this dictionary does not use integer as key."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intFirst ? "integer first" : "text first");
        // Each row needs a new dictionary, because a kind once fixed cannot be changed.
        Ref<LuaDictionary> d(LuaDictionary::create());
        Ref<String> v(String::create("v"));
        // A dictionary that never held a key finds nothing, silently, under either kind.
        log.clear();
        EXPECT_EQ(d->objectForKey(3), nullptr);
        EXPECT_EQ(d->objectForKey("3"), nullptr);
        d->removeObjectForKey(3);
        d->removeObjectForKey("3");
        EXPECT_TRUE(log.lines().empty());

        if (c.intFirst) d->setObject(v.get(), 3); else d->setObject(v.get(), "3");
        d->removeAllObjects();  // emptying keeps the kind
        // Cleared before the store and again before the lookup, so each expected line can only
        // come from the call just made.
        log.clear();
        if (c.intFirst) d->setObject(v.get(), "3"); else d->setObject(v.get(), 3);
        EXPECT_TRUE(log.hasLine(c.storeLog));
        EXPECT_EQ(d->count(), 0);
        log.clear();
        EXPECT_EQ(c.intFirst ? d->objectForKey("3") : d->objectForKey(3), nullptr);
        EXPECT_TRUE(log.hasLine(c.lookupLog));
        // The own kind still works.
        if (c.intFirst) d->setObject(v.get(), 3); else d->setObject(v.get(), "3");
        EXPECT_EQ(c.intFirst ? d->objectForKey(3) : d->objectForKey("3"), v.get());
    }
}

/*
 * Exercises the keyed store of ModelProBase: encoded numbers and texts, plain info texts, and held
 * objects, arrays and dictionaries. Values go in through the setters and are read back both
 * through the getters and from the raw maps, which shows the encoding. Ownership is followed by
 * draining the autorelease pool, so that the store's own reference is what keeps an object alive,
 * and by counting destroyed probes. The fixture makes a fresh store for each test and releases it
 * at the end.
 */
#include <gtest/gtest.h>

#include "Classes/models/EncryptUtil.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/models/ModelProBase.h"
#include "engine/core/AutoreleasePool.h"
#include "tests/support/LogCapture.h"

namespace {

// Adds one to a counter outside itself when destroyed, so a test can see the release without
// touching a dead object. The counter must outlive the probe.
struct Probe : lune::Object {
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }
    int* destroyed_;
};

// A store owned by the test, released at the end.
struct StoreTest : ::testing::Test {
    ModelProBase* store = new ModelProBase();
    ~StoreTest() override {
        // A test that releases the store itself sets the pointer to null, which prevents a second
        // release here.
        if (store) store->release();
        lune::AutoreleasePool::current().drain();
    }
};

}  // namespace

TEST_F(StoreTest, IntegerSetterStoresOrAdds) {
    struct Step {
        int value;
        bool replace;
        int expected;
    };
    // The steps build on each other: the first addition finds no entry and starts from 0, then 5 +
    // 3 = 8, replaced by 2, then 2 - 10 = -8.
    const Step steps[] = {{5, false, 5}, {3, false, 8}, {2, true, 2}, {-10, false, -8}, {0, true, 0}};
    for (const Step& s : steps) {
        store->setIntValueDic("count", s.value, s.replace);
        EXPECT_EQ(store->getIntValueDic("count"), s.expected) << s.value << " " << s.replace;
    }
}

TEST_F(StoreTest, AddingSaturatesInsteadOfWrapping) {
    store->setIntValueDic("big", 2147483000, true);
    // The sum would be 2147484000, past the largest int, so it stays at 2147483647.
    store->setIntValueDic("big", 1000, false);
    EXPECT_EQ(store->getIntValueDic("big"), 2147483647);
}

TEST_F(StoreTest, ValuesAreHeldEncoded) {
    store->setIntValueDic("gold", 250, true);
    store->setStringValueDic("myID", "h1001");
    store->setStringInfoDic("showName", "Ayla");
    EXPECT_EQ(store->intValueMap().at("gold"), EncryptUtil::getEncryptStr(250));
    EXPECT_EQ(store->stringValueMap().at("myID"), EncryptUtil::getEncryptStr("h1001"));
    EXPECT_EQ(store->stringInfoMap().at("showName"), "Ayla");
    EXPECT_EQ(store->getIntValueDic("gold"), 250);
    EXPECT_EQ(store->getStringValueDic("myID"), "h1001");
    EXPECT_EQ(store->getStringInfoDic("showName"), "Ayla");
}

TEST_F(StoreTest, MissingKeysReadAsZeroOrEmpty) {
    EXPECT_EQ(store->getIntValueDic("nothing"), 0);
    EXPECT_EQ(store->getStringValueDic("nothing"), "");
    EXPECT_EQ(store->getStringInfoDic("nothing"), "");
    EXPECT_EQ(store->getObjValueDic("nothing"), nullptr);
    EXPECT_EQ(store->getArrayValueDic("nothing"), nullptr);
    EXPECT_EQ(store->getDicValueDic("nothing"), nullptr);
    store->setIntValueDic("zero", 0, true);
    // A stored zero is a non-empty encoded text; only the raw map tells it from a missing key, as
    // both read as 0.
    EXPECT_FALSE(store->intValueMap().at("zero").empty());
    EXPECT_EQ(store->getIntValueDic("zero"), 0);
}

TEST_F(StoreTest, SentinelValueIsLost) {
    store->setIntValueDic("a", 1588007116, true);
    store->setIntValueDic("b", 1588007115, true);
    // This one number is taken for no value when read back, while its neighbour just below
    // survives.
    EXPECT_EQ(store->getIntValueDic("a"), 0);
    EXPECT_EQ(store->getIntValueDic("b"), 1588007115);
}

TEST_F(StoreTest, DictionariesAreMadeOnFirstUse) {
    EXPECT_EQ(store->objValueDic(), nullptr);
    EXPECT_EQ(store->arrayValueDic(), nullptr);
    EXPECT_EQ(store->dicValueDic(), nullptr);
    store->setArrayValueDic("list", LuaArray::create());
    EXPECT_NE(store->arrayValueDic(), nullptr);
    EXPECT_EQ(store->objValueDic(), nullptr);
    EXPECT_EQ(store->dicValueDic(), nullptr);
    store->setDicValueDic("map", LuaDictionary::create());
    EXPECT_NE(store->dicValueDic(), nullptr);
    store->setObjValueDic("gone", nullptr);
    ASSERT_NE(store->objValueDic(), nullptr);
    // Storing null still makes the dictionary, and the store holds the only reference to it.
    EXPECT_EQ(store->objValueDic()->refCount(), 1u);
}

TEST_F(StoreTest, ObjectsAreKeptReplacedAndRemoved) {
    int destroyed = 0;
    Probe* first = lune::autoreleased(new Probe(&destroyed));
    store->setObjValueDic("owner", first);
    // Gives up the pool's reference, so from here the store alone keeps the probe alive.
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(store->getObjValueDic("owner"), first);

    Probe* second = lune::autoreleased(new Probe(&destroyed));
    store->setObjValueDic("owner", second);
    // The second probe is still in the pool as well, so the count of one can only come from the
    // first.
    EXPECT_EQ(destroyed, 1);  // the replaced one was released
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(store->getObjValueDic("owner"), second);

    store->setObjValueDic("owner", nullptr);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(store->getObjValueDic("owner"), nullptr);
}

TEST_F(StoreTest, ArraysAndDictionariesComeBackByKey) {
    LuaArray* array = LuaArray::create();
    LuaDictionary* dic = LuaDictionary::create();
    store->setArrayValueDic("skills", array);
    store->setDicValueDic("parts", dic);
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(store->getArrayValueDic("skills"), array);
    EXPECT_EQ(store->getDicValueDic("parts"), dic);
    // Each kind has its own dictionary, so a key used for a dictionary is not found among the
    // arrays.
    EXPECT_EQ(store->getArrayValueDic("parts"), nullptr);
}

TEST_F(StoreTest, NoneIsRefusedAsArrayOrDictionary) {
    lune::test::LogCapture log;
    store->setArrayValueDic("skills", nullptr);
    store->setDicValueDic("parts", nullptr);
    EXPECT_EQ(store->getArrayValueDic("skills"), nullptr);
    EXPECT_EQ(store->getDicValueDic("parts"), nullptr);
    // Each refused null is reported once, and neither call leaves an entry behind.
    EXPECT_EQ(log.countContaining("Assert failed:"), 2u);
}

TEST_F(StoreTest, DestructionReleasesEverythingHeld) {
    int destroyed = 0;
    store->setObjValueDic("o", lune::autoreleased(new Probe(&destroyed)));
    LuaArray* array = LuaArray::create();
    array->addObject(lune::autoreleased(new Probe(&destroyed)));
    store->setArrayValueDic("a", array);
    // Someone else keeps the dictionary of dictionaries alive past the store.
    LuaDictionary* inner = LuaDictionary::create();
    inner->setObject(lune::autoreleased(new Probe(&destroyed)), "x");
    store->setDicValueDic("d", inner);
    // This reference keeps the outer dictionary alive after the store is gone, so its contents can
    // still be examined.
    lune::Ref<LuaDictionary> outside(store->dicValueDic());
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(destroyed, 0);

    store->release();
    store = nullptr;
    // One probe was held directly, one inside the array and one inside the inner dictionary; all
    // three must go although the outer dictionary survives.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(outside->count(), 0);  // emptied before it was let go
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Integers read again come back as stored now, however they were changed: through the setter, by
// adding, through the raw map (erased, replaced, a whole map assigned), with more keys read in turn
// than are remembered, with keys too long to remember, and with keys that share their first bytes.
TEST_F(StoreTest, IntegersReadAgainFollowEveryChange) {
    store->setIntValueDic("proColor", 3, true);
    EXPECT_EQ(store->getIntValueDic("proColor"), 3);
    store->setIntValueDic("proColor", 4, true);
    EXPECT_EQ(store->getIntValueDic("proColor"), 4);
    store->setIntValueDic("proColor", 2, false);
    EXPECT_EQ(store->getIntValueDic("proColor"), 6);
    store->intValueMap().erase("proColor");
    EXPECT_EQ(store->getIntValueDic("proColor"), 0);
    store->intValueMap()["proColor"] = EncryptUtil::getEncryptStr(9);
    EXPECT_EQ(store->getIntValueDic("proColor"), 9);
    ModelProBase* other = new ModelProBase();
    other->setIntValueDic("proColor", 11, true);
    store->intValueMap() = other->intValueMap();
    other->release();
    EXPECT_EQ(store->getIntValueDic("proColor"), 11);

    const std::string longKey(40, 'k');
    const std::vector<std::string> keys = {"a", "ab", "abc", "proColo", "proColor2", "", longKey, longKey + "x", "beadType",
                                           // same length and first byte as a remembered key; as long as an empty slot's mark
                                           "proCoXor", std::string(255, 'z')};
    for (std::size_t i = 0; i < keys.size(); ++i) store->setIntValueDic(keys[i], static_cast<int>(i) + 100, true);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(store->getIntValueDic(keys[i]), static_cast<int>(i) + 100) << "\"" << keys[i] << "\" round " << round;
        }
        EXPECT_EQ(store->getIntValueDic("proColor"), 11);
        EXPECT_EQ(store->getIntValueDic("absent"), 0);
        store->setIntValueDic(keys[round], 1000 + round, true);
        EXPECT_EQ(store->getIntValueDic(keys[round]), 1000 + round);
        store->setIntValueDic(keys[round], static_cast<int>(round) + 100, true);
    }
    // A key read from a buffer that then holds another key.
    std::string buffer = "proColor";
    EXPECT_EQ(store->getIntValueDic(buffer), 11);
    buffer = "beadType";
    EXPECT_EQ(store->getIntValueDic(buffer), 108);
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

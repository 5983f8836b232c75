/*
 * Pins how ModelBase stores its numbers and derives effective values from them. A base number is
 * raised by the percentages and flat numbers of the registered parts, then by the model's own
 * percentage and flat number, into which the global BuffModel tables also flow. Many setters take
 * a flag: true replaces the stored value, false adds to it. The part list and the global tables
 * are process-wide, so tests use fresh part names and the fixture resets the tables before and
 * after each test. Health and the defence value are clamped against their effective maximum, which
 * therefore has to be set first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/ModelBase.h"
#include "tests/support/LogCapture.h"

namespace {

// proPartList is process-wide and only grows, so every test uses part names of its own.
std::string freshPart(const char* stem) {
    // The counter lives as long as the process, so names stay unique across tests and also when
    // the tests are repeated in one run.
    static int serial = 0;
    return std::string(stem) + "#" + std::to_string(++serial);
}

// Owns one model, created by new and given up with release(). The tables are cleared on both
// sides, so a test neither inherits global entries nor leaves them to other suites.
struct ModelTest : ::testing::Test {
    ModelBase* model = new ModelBase();
    ModelTest() { BuffModel::resetGlobalTables(); }
    ~ModelTest() override {
        model->release();
        BuffModel::resetGlobalTables();
    }
    // A hero of camp 1 with no extra jobs.
    void makeHero(int colour, int job, int area) {
        model->setBeadType(1);
        model->setBeadColor(colour);
        model->setZhiye(job);
        model->setMyAreaID(area);
        model->setIntValueDic("camp", 1, true);
        // -1 means no extra job. Leaving the keys out would not do the same: a missing key reads
        // as 0, which counts as job 0 and adds the matching global entries once more for each key.
        for (const char* k : {"addZhiye_1", "addZhiye_2", "addZhiye_3"}) model->setIntValueDic(k, -1, true);
    }
};

// Looks up the base number in the map itself, past the formula, so tests can tell what was stored
// from what is effective. The map is keyed by the encoded index, hence the encoding before the
// search; an absent entry gives 0.
int storedBase(const ModelBase& m, int index) {
    const auto& map = m.baseProMap();
    auto it = map.find(EncryptUtil::getEncryptStr(index));
    return it == map.end() ? 0 : EncryptUtil::getIntByString(it->second);
}

}  // namespace

TEST_F(ModelTest, InitialValues) {
    EXPECT_EQ(model->getMyNums(), 0);
    EXPECT_EQ(model->getMyLevel(), 1);
    EXPECT_EQ(model->getBaseProNumValue(ModelBase::kProReflectScale), 100);
    EXPECT_EQ(model->getBaseProNumValue(ModelBase::kProLifestealScale), 100);
    // Health and the defence value start with no text at all, not with an encoded zero, and still
    // read as 0.
    EXPECT_TRUE(model->healthText().empty());
    EXPECT_TRUE(model->defenseValueText().empty());
    EXPECT_EQ(model->getHealth(), 0);
    EXPECT_EQ(model->getDefenseValue(), 0);
    EXPECT_EQ(model->intValueMap().size(), 2u);
    // The two entries are the scales read as 100 above, since a base number that is not stored
    // reads as 0.
    EXPECT_EQ(model->baseProMap().size(), 2u);
    EXPECT_TRUE(model->stringValueMap().empty());
    EXPECT_TRUE(model->proValueMap().empty());
    EXPECT_TRUE(model->proPercentMap().empty());
}

TEST_F(ModelTest, NothingStoredReadsNeutral) {
    for (int k : {1, 2, 3, 4, 5, 10, 12, 13, 17, 99}) {
        EXPECT_EQ(model->getBaseProNumValue(k), 0) << k;
        // An absent percentage reads as 100 and an absent flat number as 0, so the formula leaves
        // a base number without bonuses as it is.
        EXPECT_FLOAT_EQ(model->getProNum(k), 100.0f) << k;
        EXPECT_EQ(model->getProNumValue(k), 0) << k;
        EXPECT_EQ(model->getBuffHuiheNumValue(k), 0) << k;
    }
}

TEST_F(ModelTest, EffectiveValueFormula) {
    const std::string part = freshPart("weapon");
    // A part has to be registered before its bonuses enter the formula.
    ModelBase::addProPart(part);
    makeHero(2, 1, 1);
    model->setBaseProNumValue(1, 200, true);
    // The part's 10 percent is taken of the base 200, while the model's 150 percent applies to the
    // sum that already includes the part. Another order of these steps would give another number.
    model->setAddProNum(part, 1, 10.0f, true);
    model->setAddProNumValue(part, 1, 5, true);
    model->setProNum(1, 150.0f, true);
    model->setProNumValue(1, 7, true);
    // 200 + 20 = 220; + 5 = 225; 225 * 150 / 100 + 7 = 344.5 -> 344
    EXPECT_EQ(model->getBaseProNumValue(1), 344);
    EXPECT_EQ(model->getAttack(), 344);
    EXPECT_EQ(model->getDefense(), 0);
}

TEST_F(ModelTest, NegativeResultsTruncateTowardZero) {
    makeHero(2, 1, 1);
    model->setBaseProNumValue(2, -7, true);
    // The cut is toward zero, so a negative result moves up; rounding down would give -4.
    model->setProNum(2, 50.0f, true);  // -3.5 -> -3
    EXPECT_EQ(model->getBaseProNumValue(2), -3);
}

TEST_F(ModelTest, PartAddedTwiceCountsTwice) {
    const std::string part = freshPart("ring");
    makeHero(1, 1, 1);
    model->setBaseProNumValue(1, 100, true);
    model->setAddProNum(part, 1, 10.0f, true);
    model->setAddProNumValue(part, 1, 5, true);
    // The bonuses are stored already, but the formula only visits names on the part list.
    EXPECT_EQ(model->getBaseProNumValue(1), 100);  // not yet a part
    ModelBase::addProPart(part);
    EXPECT_EQ(model->getBaseProNumValue(1), 115);
    ModelBase::addProPart(part);
    EXPECT_EQ(std::count(ModelBase::proPartList().begin(), ModelBase::proPartList().end(), part), 2);
    // Each listing contributes its 10 percent and its 5 again. Both percentages are taken of the
    // base, 100 + 10 + 5 + 10 + 5 = 130; compounding them would give 131.
    EXPECT_EQ(model->getBaseProNumValue(1), 130);
}

TEST_F(ModelTest, AddingToBaseStartsFromTheEffectiveValue) {
    makeHero(1, 1, 1);
    model->setBaseProNumValue(1, 40, true);
    model->setProNumValue(1, 10, true);
    ASSERT_EQ(model->getAttack(), 50);
    // Add mode takes the effective value, 40 + 10 = 50, adds 10 and stores 60 as the new base. The
    // flat 10 then applies again on reading, which gives 70.
    model->setAttack(10, false);
    EXPECT_EQ(storedBase(*model, 1), 60);
    EXPECT_EQ(model->getAttack(), 70);
}

TEST_F(ModelTest, AddModeSetters) {
    const std::string part = freshPart("helm");
    struct Step {
        const char* what;
        float value;
        bool replace;
        float expected;
    };
    // Each row applies to the same index of one kind of entry, in order.
    const Step steps[] = {
        {"proValue", 5, false, 5},   {"proValue", 3, false, 8},   {"proValue", 2, true, 2},
        {"huihe", 4, false, 4},      {"huihe", -1, false, 3},     {"huihe", 9, true, 9},
        {"percent", 20, false, 120}, {"percent", 20, false, 140}, {"percent", 90, true, 90},
        {"addValue", 6, false, 6},   {"addValue", 6, false, 12},  {"addValue", 1, true, 1},
        {"addPercent", 2.5f, true, 2.5f}, {"addPercent", 1.0f, false, 3.0f}, {"addPercent", -0.5f, false, 2.5f},
    };
    // The rows of one kind build on each other, so their order matters. A percentage starts from
    // its neutral 100, hence 100 + 20 = 120. For a part's percentage, the old value loses its
    // fraction before the addition: 2.5 counts as 2 and 2 + 1 = 3, then 3 - 0.5 = 2.5.
    for (const Step& s : steps) {
        const std::string what = s.what;
        float got = 0;
        if (what == "proValue") {
            // The table holds floats for every kind; the rows for int setters contain whole
            // numbers, so the cast loses nothing.
            model->setProNumValue(4, static_cast<int>(s.value), s.replace);
            got = static_cast<float>(model->getProNumValue(4));
        } else if (what == "huihe") {
            model->setBuffHuiheNumValue(17, static_cast<int>(s.value), s.replace);
            got = static_cast<float>(model->getBuffHuiheNumValue(17));
        } else if (what == "percent") {
            model->setProNum(4, s.value, s.replace);
            got = model->getProNum(4);
        } else if (what == "addValue") {
            model->setAddProNumValue(part, 4, static_cast<int>(s.value), s.replace);
            got = static_cast<float>(model->getAddProNumValue(part, 4));
        } else {
            model->setAddProNum(part, 4, s.value, s.replace);
            got = model->getAddProNum(part, 4);
        }
        EXPECT_FLOAT_EQ(got, s.expected) << s.what << " " << s.value << " " << s.replace;
    }
}

TEST_F(ModelTest, NumbersAndKeysAreHeldEncoded) {
    const std::string part = freshPart("boots");
    model->setProNumValue(5, 11, true);
    model->setProNum(5, 120.0f, true);
    model->setAddProNumValue(part, 5, 3, true);
    model->setAddProNum(part, 5, 2.5f, true);
    const std::string key = EncryptUtil::getEncryptStr(5);
    // Here the key is encoded as well as the number, so a lookup with the plain index finds
    // nothing.
    EXPECT_EQ(model->proValueMap().at(key), EncryptUtil::getEncryptStr(11));
    EXPECT_EQ(model->proPercentMap().at(key), EncryptUtil::getEncryptStr(120.0f));
    // The maps for parts use a readable key, the part name followed by "_5", and encode only the
    // number.
    EXPECT_EQ(model->addProValueMap().at(part + "_5"), EncryptUtil::getEncryptStr(3));
    EXPECT_EQ(model->addProPercentMap().at(part + "_5"), EncryptUtil::getEncryptStr(2.5f));
}

TEST_F(ModelTest, HealthAndDefenceValueAreClamped) {
    struct Case {
        int maximum, start, value;
        bool replace;
        int expected;
    };
    const Case cases[] = {
        {300, 3, -5, false, 0},    {300, 0, 500, true, 300},   {300, 100, 50, false, 150},
        {300, 290, 50, false, 300}, {300, 0, -7, true, -7},    {300, 10, -3, false, 7},
        {0, 0, 5, true, 0},
    };
    // In add mode the result is held between 0 and the maximum: 3 - 5 becomes 0 and 290 + 50
    // becomes 300. In replace mode only the upper limit applies, so 500 becomes 300 but -7 is
    // kept.
    for (const Case& c : cases) {
        // The maximum goes first because setHealth clamps against it; the start value then
        // overwrites whatever the previous row left behind.
        model->setMaxHealth(c.maximum, true);
        model->setHealth(c.start, true);
        model->setHealth(c.value, c.replace);
        EXPECT_EQ(model->getHealth(), c.expected) << "health " << c.start << " " << c.value << " " << c.replace;

        model->setMaxDefenseValue(c.maximum, true);
        model->setDefenseValue(c.start, true);
        // The defence value runs through the same rows to show that it follows the same rules with
        // its own maximum.
        model->setDefenseValue(c.value, c.replace);
        EXPECT_EQ(model->getDefenseValue(), c.expected) << "defence " << c.start << " " << c.value;
    }
}

TEST_F(ModelTest, HealthFollowsTheEffectiveMaximum) {
    makeHero(2, 1, 1);
    model->setMaxHealth(300, true);
    model->setProNum(3, 50.0f, true);  // effective maximum 150
    model->setHealth(200, true);
    // The limit is 300 * 50 / 100 = 150, taken after the percentage and not from the stored 300.
    EXPECT_EQ(model->getHealth(), 150);
}

TEST_F(ModelTest, LoweringTheMaximumLowersHealth) {
    model->setMaxHealth(300, true);
    model->setHealth(250, true);
    model->setMaxHealth(200, true);
    // Lowering the maximum pulls health down at once, without a call to setHealth.
    EXPECT_EQ(model->getHealth(), 200);
    model->setMaxHealth(300, false);  // 500
    EXPECT_EQ(model->getMaxHealth(), 500);
    // A higher maximum does not heal: health stays at 200 while the maximum goes from 200 to 500.
    EXPECT_EQ(model->getHealth(), 200);
    model->setMaxHealth(-600, false);  // -100
    // Health follows the maximum even below zero here; the lower limit of 0 belongs to adding to
    // health, not to this adjustment.
    EXPECT_EQ(model->getHealth(), -100);
}

TEST_F(ModelTest, ShowNameWithGrade) {
    struct Case {
        int type, jie;
        std::string shown;
    };
    const Case cases[] = {
        {0, 2, "Ayla +2"}, {3, 1, "Ayla +1"}, {0, 0, "Ayla"}, {0, -1, "Ayla"},
        {1, 5, "Ayla"},    {2, 3, "Ayla"},    {4, 12, "Ayla"},
    };
    model->setShowName("Ayla");
    // The suffix appears only for types 0 and 3 and only with a grade above 0; otherwise the plain
    // name is shown.
    for (const Case& c : cases) {
        model->setType(c.type);
        model->setIntValueDic("jieLv", c.jie, true);
        EXPECT_EQ(model->getShowNameWithJie(), c.shown) << c.type << " " << c.jie;
    }
}

TEST_F(ModelTest, WellKnownKeys) {
    // Each setter is a shorthand for a fixed key. Reading through the generic getter pins the key
    // names, some of which differ from the method name, such as "kemuID" for setMyKemuId.
    model->setMyID("r101");
    model->setRoleName("knight");
    model->setMyKemuId("k7");
    model->setViewName("icon_k");
    model->setBigViewName("img_k");
    model->setZhuangshengId("z2");
    model->setMyInfo("a knight");
    EXPECT_EQ(model->getStringValueDic("myID"), "r101");
    EXPECT_EQ(model->getMyID(), "r101");
    EXPECT_EQ(model->getStringValueDic("roleName"), "knight");
    EXPECT_EQ(model->getStringValueDic("kemuID"), "k7");
    EXPECT_EQ(model->getStringValueDic("iconName"), "icon_k");
    EXPECT_EQ(model->getStringValueDic("imgName"), "img_k");
    EXPECT_EQ(model->getStringValueDic("zhuanshengID"), "z2");
    // The info text lives in a map of its own and is read with getStringInfoDic, not with the
    // other strings.
    EXPECT_EQ(model->getStringInfoDic("info"), "a knight");

    // Plain function pointers rather than member pointers: one compiler's vptr check misreads calls
    // through member pointers.
    struct IntKey {
        const char* key;
        void (*set)(ModelBase&, int);
        int (*get)(const ModelBase&);
    };
    // "proColor" stands here twice because setBeadColor and setShuxing write the same entry;
    // setting one changes the other.
    const IntKey keys[] = {
        {"beadType", [](ModelBase& m, int v) { m.setBeadType(v); }, [](const ModelBase& m) { return m.getBeadType(); }},
        {"proColor", [](ModelBase& m, int v) { m.setBeadColor(v); }, [](const ModelBase& m) { return m.getBeadColor(); }},
        {"proColor", [](ModelBase& m, int v) { m.setShuxing(v); }, [](const ModelBase& m) { return m.getShuxing(); }},
        {"zhiye", [](ModelBase& m, int v) { m.setZhiye(v); }, [](const ModelBase& m) { return m.getZhiye(); }},
        {"areaID", [](ModelBase& m, int v) { m.setMyAreaID(v); }, [](const ModelBase& m) { return m.getMyAreaID(); }},
        {"modelType", [](ModelBase& m, int v) { m.setType(v); }, [](const ModelBase& m) { return m.getType(); }},
        {"myNums", [](ModelBase& m, int v) { m.setMyNums(v); }, [](const ModelBase& m) { return m.getMyNums(); }},
        {"level", [](ModelBase& m, int v) { m.setMyLevel(v); }, [](const ModelBase& m) { return m.getMyLevel(); }},
        {"price", [](ModelBase& m, int v) { m.setSalePrice(v); }, [](const ModelBase& m) { return m.getSalePrice(); }},
        {"maxLevel", [](ModelBase& m, int v) { m.setMaxLevel(v); }, [](const ModelBase& m) { return m.getMaxLevel(); }},
        {"starLv", [](ModelBase& m, int v) { m.setQuality(v); }, [](const ModelBase& m) { return m.getQuality(); }},
    };
    // Counting on from 10 gives each row a value of its own, so a number left by an earlier row,
    // as with the shared "proColor", cannot pass for a fresh one. It also stays clear of the
    // initial 0 and 1.
    int v = 10;
    for (const IntKey& k : keys) {
        k.set(*model, ++v);
        EXPECT_EQ(k.get(*model), v) << k.key;
        EXPECT_EQ(model->getIntValueDic(k.key), v) << k.key;
    }

    struct FlagKey {
        const char* key;
        void (*set)(ModelBase&, int, bool);
        int (*get)(const ModelBase&);
    };
    const FlagKey flagged[] = {
        {"nowExp", [](ModelBase& m, int v, bool r) { m.setMyNowExp(v, r); }, [](const ModelBase& m) { return m.getMyNowExp(); }},
        {"nextExp", [](ModelBase& m, int v, bool r) { m.setMyNextExp(v, r); }, [](const ModelBase& m) { return m.getMyNextExp(); }},
        {"eatExp", [](ModelBase& m, int v, bool r) { m.setMyExp(v, r); }, [](const ModelBase& m) { return m.getMyExp(); }},
        {"needMoney", [](ModelBase& m, int v, bool r) { m.setEatMoney(v, r); }, [](const ModelBase& m) { return m.getEatMoney(); }},
        {"fightValue", [](ModelBase& m, int v, bool r) { m.setFighting(v, r); }, [](const ModelBase& m) { return m.getFighting(); }},
    };
    for (const FlagKey& k : flagged) {
        k.set(*model, 30, true);
        // The second call adds, so the result is 30 + 12 = 42; a setter that ignored the flag
        // would leave 12.
        k.set(*model, 12, false);
        EXPECT_EQ(k.get(*model), 42) << k.key;
        EXPECT_EQ(model->getIntValueDic(k.key), 42) << k.key;
    }
}

TEST_F(ModelTest, ProIndexAccessors) {
    struct Acc {
        int index;
        void (*set)(ModelBase&, int, bool);
        int (*get)(const ModelBase&);
    };
    const Acc accs[] = {
        {1, [](ModelBase& m, int v, bool r) { m.setAttack(v, r); }, [](const ModelBase& m) { return m.getAttack(); }},
        {2, [](ModelBase& m, int v, bool r) { m.setDefense(v, r); }, [](const ModelBase& m) { return m.getDefense(); }},
        {3, [](ModelBase& m, int v, bool r) { m.setMaxHealth(v, r); }, [](const ModelBase& m) { return m.getMaxHealth(); }},
        {4, [](ModelBase& m, int v, bool r) { m.setRecover(v, r); }, [](const ModelBase& m) { return m.getRecover(); }},
        {12, [](ModelBase& m, int v, bool r) { m.setMaxDefenseValue(v, r); }, [](const ModelBase& m) { return m.getMaxDefenseValue(); }},
        {13, [](ModelBase& m, int v, bool r) { m.setDefenseRecover(v, r); }, [](const ModelBase& m) { return m.getDefenseRecover(); }},
    };
    int v = 100;
    for (const Acc& a : accs) {
        // Replace mode stores v unchanged as the base number of the given index, which ties each
        // named accessor to its slot.
        a.set(*model, v, true);
        EXPECT_EQ(storedBase(*model, a.index), v) << a.index;
        EXPECT_EQ(a.get(*model), model->getBaseProNumValue(a.index)) << a.index;
        // The flat bonus shows that the named getter returns the effective value, v + 1, and not
        // the stored base.
        model->setProNumValue(a.index, 1, true);
        EXPECT_EQ(a.get(*model), v + 1) << a.index;
        v += 100;
    }
}

TEST_F(ModelTest, ItemLists) {
    // The capture has to exist before the reads outside the list, whose assertion messages are
    // counted below.
    lune::test::LogCapture log;
    EXPECT_EQ(model->getHaveProCont(), 0);
    // The list keeps the order of insertion and does not drop duplicates, so type 3 takes up both
    // position 0 and position 2.
    model->setProType(3);
    model->setProType(1);
    model->setProType(3);
    EXPECT_EQ(model->getHaveProCont(), 3);
    EXPECT_EQ(model->getProType(0), 3);
    EXPECT_EQ(model->getProType(1), 1);
    EXPECT_EQ(model->getProType(2), 3);
    EXPECT_EQ(model->proTypeList()[1], EncryptUtil::getEncryptStr(1));
    // A position past the end or below zero gives 0 and logs one message; the test goes on after
    // both.
    EXPECT_EQ(model->getProType(3), 0);
    EXPECT_EQ(model->getProType(-1), 0);
    EXPECT_EQ(log.countContaining("Assert failed: index out of range in getProType()"), 2u);

    // The three tables share the index but are separate: writing index 1 in one does not show in
    // the others, and an index without an entry reads as 0.
    model->setStartPro(1, 50);
    model->setUpPro(1, 7);
    model->setUpJieProMap(1, 300);
    EXPECT_EQ(model->getStartPro(1), 50);
    EXPECT_EQ(model->getUpPro(1), 7);
    EXPECT_EQ(model->getUpJieProMap(1), 300);
    EXPECT_EQ(model->getStartPro(2), 0);
    EXPECT_EQ(model->startProMap().at(EncryptUtil::getEncryptStr(1)), EncryptUtil::getEncryptStr(50));
}

TEST_F(ModelTest, GlobalTablesReachMatchingModels) {
    makeHero(2, 3, 4);
    model->setAttack(100, true);
    // A 0 among the conditions matches anything. This entry asks for colour 2 and the next one for
    // job 3, and the hero made above meets both.
    BuffModel::setGlobalProNum(1, 2, 0, 0, 1, 1, 120.0f, true);
    BuffModel::setGlobalProNumValue(1, 0, 3, 0, 1, 1, 6, true);
    EXPECT_FLOAT_EQ(model->getProNum(1), 120.0f);
    EXPECT_EQ(model->getProNumValue(1), 6);
    // Both entries work together: 100 * 120 / 100 + 6 = 126.
    EXPECT_EQ(model->getAttack(), 126);
    model->setIntValueDic("camp", 2, true);
    // The entries are looked up at each read and not copied into the model, so changing the camp
    // is enough to lose them.
    EXPECT_EQ(model->getAttack(), 100);
}

// Extra jobs add their job-only entries; a missing "addZhiye_" key counts as job 0.
TEST_F(ModelTest, ExtraJobs) {
    makeHero(2, 3, 4);
    BuffModel::setGlobalProNumValue(1, 0, 0, 0, 1, 1, 5, true);  // every hero of camp 1
    BuffModel::setGlobalProNumValue(1, 0, 5, 0, 1, 1, 40, true); // job 5
    BuffModel::setGlobalProNum(1, 0, 5, 0, 1, 1, 110.0f, true);
    BuffModel::setGlobalProNum(1, 0, 0, 0, 1, 1, 102.0f, true);
    struct Case {
        int extra1, extra2, extra3;
        bool missing;
        int value;
        float percent;
    };
    const Case cases[] = {
        {-1, -1, -1, false, 5, 102.0f},
        {5, -1, -1, false, 45, 112.0f},
        {5, 5, -1, false, 85, 122.0f},
        {0, -1, -1, false, 10, 104.0f},
        {0, 0, 0, true, 20, 108.0f},  // all three keys missing
    };
    // The hero's own job 3 matches just the entries for any job, 5 and 102. Each extra job 5 adds
    // 40 and the 10 points above 100, so two of them give 5 + 80 = 85 and 102 + 20 = 122. Extra
    // job 0 adds the general entries again: 5 + 5 = 10, and three times over 5 + 15 = 20.
    for (const Case& c : cases) {
        if (c.missing) {
            // The keys must be erased here because makeHero and the earlier rows have stored them;
            // writing 0 would not test a missing key.
            for (const char* k : {"addZhiye_1", "addZhiye_2", "addZhiye_3"}) model->intValueMap().erase(k);
        } else {
            model->setIntValueDic("addZhiye_1", c.extra1, true);
            model->setIntValueDic("addZhiye_2", c.extra2, true);
            model->setIntValueDic("addZhiye_3", c.extra3, true);
        }
        EXPECT_EQ(model->getProNumValue(1), c.value) << c.extra1 << c.extra2 << c.extra3 << c.missing;
        EXPECT_FLOAT_EQ(model->getProNum(1), c.percent) << c.extra1 << c.extra2 << c.extra3 << c.missing;
    }
}

TEST_F(ModelTest, HugeValuesDoNotOverflow) {
    makeHero(2, 3, 4);
    model->setAttack(2000000000, true);
    model->setProNum(1, 1000.0f, true);
    model->setProNumValue(1, 2000000000, true);
    // 2000000000 * 10 + 2000000000 is far above int, and the result stops at the upper limit.
    EXPECT_EQ(model->getAttack(), 2147483647);
    model->setAttack(2000000000, false);
    // Adding starts from the effective value, already at the limit, so the new base stops there
    // too.
    EXPECT_EQ(storedBase(*model, 1), 2147483647);
    model->setProNum(1, -1000.0f, true);
    model->setProNumValue(1, -2000000000, true);
    // A negative percentage turns the large base round, and the sum stops at the lower limit.
    EXPECT_EQ(model->getAttack(), -2147483648);
}

// The formula runs in single precision: percentages that binary cannot hold exactly land on the
// whole number a float gives (double would fall just short and truncate one lower).
TEST_F(ModelTest, PercentagesAreReckonedInSinglePrecision) {
    makeHero(2, 1, 1);
    model->setAttack(1000, true);
    model->setProNum(1, 100.7f, true);
    // 100.7f lies slightly below 100.7. Multiplied by 1000 in float, the product rounds to 100700
    // and gives 1007; in double it stays just under and is cut to 1006.
    EXPECT_EQ(model->getAttack(), 1007);
    EXPECT_EQ(int(1000 * double(100.7f) / 100), 1006);  // what double arithmetic would give

    // The same through a part's percentage (0.7 % of 1000).
    const std::string part = freshPart("precision");
    ModelBase::addProPart(part);
    // Back to the neutral percentage, so that only the part's 0.7 percent affects the result.
    model->setProNum(1, 100.0f, true);
    model->setAddProNum(part, 1, 0.7f, true);
    EXPECT_EQ(model->getAttack(), 1007);
    EXPECT_EQ(int(1000 + 1000 * double(0.7f) / 100), 1006);
}

// Reading what was never stored, of every kind, leaves every map as it was.
TEST_F(ModelTest, ReadsNeverInsert) {
    makeHero(2, 1, 1);
    const std::string part = freshPart("reads");
    // The part must be registered, or the formula would not look up its entries and an insertion
    // there would go unnoticed.
    ModelBase::addProPart(part);
    model->setAttack(10, true);
    model->setProType(1);
    // Collects the size of each map and list in a fixed order, so one comparison covers them
    // together. A container missing from this list is not watched.
    auto sizes = [&] {
        return std::vector<std::size_t>{model->intValueMap().size(),     model->stringValueMap().size(),
                                        model->stringInfoMap().size(),   model->baseProMap().size(),
                                        model->addProValueMap().size(),  model->addProPercentMap().size(),
                                        model->proValueMap().size(),     model->proPercentMap().size(),
                                        model->buffHuiheMap().size(),    model->proTypeList().size(),
                                        model->startProMap().size(),     model->upProMap().size(),
                                        model->upJieProMap().size()};
    };
    const std::vector<std::size_t> before = sizes();
    // Index 1 is left out because its base number is stored above; these indexes have no entry
    // anywhere.
    for (int k : {2, 3, 12, 17, 99, -1}) {
        EXPECT_EQ(model->getBaseProNumValue(k), 0);
        EXPECT_EQ(model->getProNumValue(k), 0);
        EXPECT_FLOAT_EQ(model->getProNum(k), 100.0f);
        EXPECT_EQ(model->getAddProNumValue(part, k), 0);
        EXPECT_FLOAT_EQ(model->getAddProNum(part, k), 0.0f);
        EXPECT_EQ(model->getAddProNumValue("never-added", k), 0);
        EXPECT_EQ(model->getBuffHuiheNumValue(k), 0);
        EXPECT_EQ(model->getStartPro(k), 0);
        EXPECT_EQ(model->getUpPro(k), 0);
        EXPECT_EQ(model->getUpJieProMap(k), 0);
    }
    EXPECT_EQ(model->getIntValueDic("missing"), 0);
    EXPECT_EQ(model->getStringValueDic("missing"), "");
    EXPECT_EQ(model->getStringInfoDic("missing"), "");
    EXPECT_EQ(model->getObjValueDic("missing"), nullptr);
    EXPECT_EQ(model->getArrayValueDic("missing"), nullptr);
    EXPECT_EQ(model->getDicValueDic("missing"), nullptr);
    EXPECT_EQ(model->getShowNameWithJie(), "");
    EXPECT_EQ(model->getHealth(), 0);
    EXPECT_EQ(model->getDefenseValue(), 0);
    EXPECT_EQ(sizes(), before);
    // The containers for objects, arrays and dictionaries are still null, so a failed lookup does
    // not create them either.
    EXPECT_EQ(model->objValueDic(), nullptr);
    EXPECT_EQ(model->arrayValueDic(), nullptr);
    EXPECT_EQ(model->dicValueDic(), nullptr);
}

// Adding to health or the defence value saturates at the int limits instead of wrapping round.
TEST_F(ModelTest, AddingToHealthAndDefenceSaturates) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int maximum, start, value, expected;
    };
    const Case cases[] = {
        {kMax, kMax, kMax, kMax},      // would wrap to -2
        {kMax, kMax - 1, 10, kMax},
        {kMax, kMin, -1, 0},           // a negative store, then more damage: 0, not a wrap to the top
        {kMax, kMin, kMin, 0},
        {kMax, -5, kMax, kMax - 5},
        {300, kMin, kMax, 0},          // kMin + kMax = -1, raised to 0
    };
    // Adding first stops at the int limits and is then clamped to 0 and the maximum. With kMin and
    // -1 the sum stays at kMin and is raised to 0; wrapping would have reached kMax and passed for
    // full health.
    for (const Case& c : cases) {
        model->setMaxHealth(c.maximum, true);
        // Replace mode stores a negative start value as it is, which the rows starting from kMin
        // and -5 depend on.
        model->setHealth(c.start, true);
        model->setHealth(c.value, false);
        EXPECT_EQ(model->getHealth(), c.expected) << "health " << c.start << " + " << c.value;
        model->setMaxDefenseValue(c.maximum, true);
        model->setDefenseValue(c.start, true);
        model->setDefenseValue(c.value, false);
        EXPECT_EQ(model->getDefenseValue(), c.expected) << "defence " << c.start << " + " << c.value;
    }
}

// A derived model may declare virtual operations of the same names; ModelBase keeps using its own.
namespace {
// Declares its getters virtual under names ModelBase already uses. They hide the base operations
// and do not override them, so calls made inside ModelBase or through a ModelBase reference still
// reach the base versions.
struct SquadLikeModel : ModelBase {
    virtual int getMaxHealth() const { return 999; }
    virtual int getHealth() const { return 1; }
};
}  // namespace

TEST(ModelBaseSlots, OwnOperationsIgnoreDerivedOnesOfTheSameName) {
    SquadLikeModel* squad = new SquadLikeModel();
    ModelBase& base = *squad;
    base.setMaxHealth(300, true);
    base.setHealth(500, true);
    // The 500 is capped at 300, which shows that setHealth asks ModelBase's own maximum; the
    // derived one would have allowed up to 999.
    EXPECT_EQ(base.getHealth(), 300);
    EXPECT_EQ(base.getMaxHealth(), 300);
    // Through the derived pointer the same names resolve to the derived versions, so the static
    // type decides which answer a caller gets.
    EXPECT_EQ(squad->getMaxHealth(), 999);
    EXPECT_EQ(squad->getHealth(), 1);
    squad->release();
}

/*
 * Checks the spawn table that Fight_creatBead builds from a monster list and a parallel list of
 * drops, and the LevelData object that holds one level's settings. The table lives in static
 * members, so its tests share it and must clear it around themselves; each initialisation replaces
 * the last, and expectWave then reads one wave back entry by entry. Both classes keep their fields
 * as encoded text, which the Raw structs expose for comparison with EncryptUtil. Object counts are
 * compared after draining the autorelease pool, and colour draws are made repeatable by seeding
 * the random generator.
 */
#include <gtest/gtest.h>

#include <json/reader.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/models/EncryptUtil.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/battle/LevelData.h"
#include "engine/core/AutoreleasePool.h"

namespace {

// A parse failure is reported with the text and errors but does not stop the test, since an ASSERT
// cannot be used in a function that returns a value.
Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errs;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errs)) << text << ": " << errs;
    return v;
}

// What one spawn entry should read back as.
struct Expected {
    // Position in the whole monster list, not inside the wave: in a list with rounds 2, 1, 3, 1,
    // wave 1 holds the indexes 1 and 3.
    int index;
    std::string id;
    int round;
    int num;
    int boxes;
    int money;
};

// Needs at least one entry expected in the wave, because a wave without entries gives a null array
// and not an empty one. A failing ASSERT leaves this helper only; the calling test goes on.
void expectWave(int wave, const std::vector<Expected>& entries) {
    lune::Array* arr = Fight_creatBead::getNowCreatIdArr(wave);
    ASSERT_NE(arr, nullptr) << "wave " << wave;
    ASSERT_EQ(arr->count(), entries.size()) << "wave " << wave;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // The array hands back base objects, so the cast also checks the type of what the table
        // stored.
        auto* e = dynamic_cast<Fight_creatBead*>(arr->objectAt(k));
        ASSERT_NE(e, nullptr);
        const Expected& x = entries[k];
        EXPECT_EQ(e->getEntryIndex(), x.index) << "wave " << wave << " #" << k;
        EXPECT_EQ(e->getCreatID(), x.id) << "wave " << wave << " #" << k;
        EXPECT_EQ(e->getCreatRound(), x.round) << "wave " << wave << " #" << k;
        EXPECT_EQ(e->getMyNum(), x.num) << "wave " << wave << " #" << k;
        EXPECT_EQ(e->getDropBoxNum(), x.boxes) << "wave " << wave << " #" << k;
        EXPECT_EQ(e->getDropMoneyNum(), x.money) << "wave " << wave << " #" << k;
    }
}

// The wave table is process-wide: every test starts and ends without one.
class WaveTableTest : public ::testing::Test {
protected:
    // The pool is drained before the count is taken. Objects still waiting for release from
    // earlier work would otherwise be in the baseline and vanish later, upsetting the exact
    // comparison in the ownership test.
    void SetUp() override {
        Fight_creatBead::deleteGame();
        lune::AutoreleasePool::current().drain();
        liveBefore = lune::Object::liveCount();
    }
    void TearDown() override {
        Fight_creatBead::deleteGame();
        lune::AutoreleasePool::current().drain();
    }
    // Number of live objects before the test built anything, the reference for the leak checks.
    std::size_t liveBefore = 0;
};

TEST_F(WaveTableTest, TwoWavesCountEveryMonsterButSpawnOneEntryEach) {
    Fight_creatBead::initAllCreatInfo(
        parse(R"([{"creatID": "m1", "round": 1}, {"creatID": "m2", "round": 2, "num": 3}])"), Json::Value());
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 2);
    // The total adds up the "num" values, 1 + 3 = 4, while wave 2 still holds a single entry whose
    // count is 3.
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 4);
    EXPECT_EQ(Fight_creatBead::allCreatDic->count(), 2u);
    expectWave(1, {{0, "m1", 1, 1, 0, 0}});
    expectWave(2, {{1, "m2", 2, 3, 0, 0}});
}

TEST_F(WaveTableTest, EntriesKeepListOrderInsideTheirWave) {
    // The waves are deliberately out of order and interleaved: "a" at index 0 and "e" at index 4
    // must meet in wave 2, in that order.
    Fight_creatBead::initAllCreatInfo(parse(R"([
        {"creatID": "a", "round": 2}, {"creatID": "b", "round": 1}, {"creatID": "c", "round": 3},
        {"creatID": "d", "round": 1}, {"creatID": "e", "round": 2}])"),
                                      Json::Value());
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 3);
    expectWave(1, {{1, "b", 1, 1, 0, 0}, {3, "d", 1, 1, 0, 0}});
    expectWave(2, {{0, "a", 2, 1, 0, 0}, {4, "e", 2, 1, 0, 0}});
    expectWave(3, {{2, "c", 3, 1, 0, 0}});
}

TEST_F(WaveTableTest, WavesAreKeyedByTheEncodedWaveNumber) {
    Fight_creatBead::initAllCreatInfo(parse(R"([{"creatID": "m", "round": 7}])"), Json::Value());
    ASSERT_EQ(Fight_creatBead::allCreatDic->keyKind(), lune::Dictionary::KeyKind::Text);
    const auto keys = Fight_creatBead::allCreatDic->allKeys();
    ASSERT_EQ(keys.size(), 1u);
    // This comparison relies on the encoding being repeatable: the same number must give the same
    // text each time, or a wave could not be matched by its key.
    EXPECT_EQ(keys[0].text, EncryptUtil::getEncryptStr(7));
    EXPECT_NE(keys[0].text, "7");
    // The highest wave number is kept encoded as well and has to be decoded before use.
    EXPECT_EQ(EncryptUtil::getIntByString(Fight_creatBead::_maxWave), 7);
}

TEST_F(WaveTableTest, CountsBelowOneReadAsOne) {
    struct Case {
        const char* num;  // JSON text of "num", or null for missing
        int expected;
    };
    // Missing, null, empty, zero and negative counts all become 1. Numbers written as text are
    // accepted, and fractions are cut off, so 2.9 gives 2.
    const Case cases[] = {{nullptr, 1}, {"0", 1}, {"-4", 1}, {"null", 1}, {"\"\"", 1},
                          {"\"5\"", 5}, {"2.9", 2}, {"6", 6}};
    for (const Case& c : cases) {
        std::string text = R"([{"creatID": "m", "round": 1)";
        if (c.num) text += std::string(R"(, "num": )") + c.num;
        text += "}]";
        Fight_creatBead::initAllCreatInfo(parse(text), Json::Value());
        expectWave(1, {{0, "m", 1, c.expected, 0, 0}});
        EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), c.expected) << text;
    }
}

// The total stops at the limits of int instead of wrapping: 2147483647 + 5 stays at INT_MAX.
TEST_F(WaveTableTest, MonsterTotalSaturates) {
    Fight_creatBead::initAllCreatInfo(
        parse(R"([{"creatID": "a", "round": 1, "num": 2147483647}, {"creatID": "b", "round": 1, "num": 5}])"),
        Json::Value());
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), INT_MAX);
    // With true the value replaces the total, with false it is added. So -10 plus INT_MIN is held
    // at INT_MIN, and 3 followed by 4 gives 7.
    Fight_creatBead::setAllCreatEnemy(-10, true);
    Fight_creatBead::setAllCreatEnemy(INT_MIN, false);
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), INT_MIN);
    Fight_creatBead::setAllCreatEnemy(3, true);
    Fight_creatBead::setAllCreatEnemy(4, false);
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 7);
}

// A "value_money" element sets the money; another id with a positive amount adds one box, however
// large the amount. In the first case p1 with 2 gives one box and p2 with 0 gives none.
TEST_F(WaveTableTest, DropsCountMoneyAndBoxes) {
    struct Case {
        const char* drops;  // ifwin[0]
        int boxes;
        int money;
    };
    // Repeated money does not add up: 10 and then 30 read as 30. The amount "3" given as text
    // still counts as a box, and an object with named members in place of the list yields nothing.
    const Case cases[] = {
        {R"([{"id": "value_money", "howmuch": 50}, {"id": "p1", "howmuch": 2}, {"id": "p2", "howmuch": 0}])", 1, 50},
        {"null", 0, 0},
        {"[]", 0, 0},
        {R"([{"id": "p1", "howmuch": 1}, {"id": "p2", "howmuch": "3"}, {"id": "p3", "howmuch": -1}])", 2, 0},
        {R"([{"id": "value_money", "howmuch": 10}, {"id": "value_money", "howmuch": 30}])", 0, 30},
        {R"([{"id": "p1"}, 5, "x", {"howmuch": 2}])", 1, 0},
        {R"({"id": "value_money", "howmuch": 50})", 0, 0},
    };
    for (const Case& c : cases) {
        // The case text is wrapped in brackets so that it becomes the drop list of monster 0, the
        // only monster here.
        Fight_creatBead::initAllCreatInfo(parse(R"([{"creatID": "m", "round": 1}])"),
                                          parse(std::string("[") + c.drops + "]"));
        SCOPED_TRACE(c.drops);
        expectWave(1, {{0, "m", 1, 1, c.boxes, c.money}});
    }
}

TEST_F(WaveTableTest, DropListsRunParallelToTheMonsters) {
    // Drops are matched by list index, across wave borders. Monster "a" takes the 7, "b" meets a
    // null, and "c" lies past the end of the shorter list; the last two simply get no drops.
    Fight_creatBead::initAllCreatInfo(
        parse(R"([{"creatID": "a", "round": 1}, {"creatID": "b", "round": 1}, {"creatID": "c", "round": 2}])"),
        parse(R"([[{"id": "value_money", "howmuch": 7}], null])"));
    expectWave(1, {{0, "a", 1, 1, 0, 7}, {1, "b", 1, 1, 0, 0}});
    expectWave(2, {{2, "c", 2, 1, 0, 0}});
}

TEST_F(WaveTableTest, DropsThatAreNotAListGiveNothing) {
    const char* info = R"([{"creatID": "m", "round": 1}])";
    // The member "00" is not accepted as position 0: a key has to be the plain decimal form of its
    // number for the object to be read as a list.
    for (const char* ifwin : {"null", "0", "\"x\"", R"({"first": [{"id": "value_money", "howmuch": 50}]})",
                              R"({"00": [{"id": "value_money", "howmuch": 50}]})"}) {
        Fight_creatBead::initAllCreatInfo(parse(info), parse(ifwin));
        SCOPED_TRACE(ifwin);
        expectWave(1, {{0, "m", 1, 1, 0, 0}});
    }
}

// A JSON list that went through a script table comes back as an object keyed "0", "1", ...: it is
// read as the list it was, in the order of the numbers, not of the member names.
TEST_F(WaveTableTest, ObjectsKeyedByPositionsReadAsLists) {
    std::string info = "{";
    std::string ifwin = "{";
    // Eleven elements are needed to tell the two orders apart: sorted by name, "10" comes between
    // "1" and "2", which would put m10 third. The round i / 4 + 1 sends 0 to 3 to wave 1, 4 to 7
    // to wave 2 and 8 to 10 to wave 3. Rounds and amounts are written as text, and the drop lists
    // are keyed by position too.
    for (int i = 0; i < 11; ++i) {
        const std::string k = "\"" + std::to_string(i) + "\"";
        if (i) info += ",", ifwin += ",";
        info += k + R"(: {"creatID": "m)" + std::to_string(i) + R"(", "round": ")" + std::to_string(i / 4 + 1) + "\"}";
        ifwin += k + R"(: {"0": {"id": "value_money", "howmuch": ")" + std::to_string(10 * i) + R"("}, "1": {"id": "p", "howmuch": "1"}})";
    }
    info += "}";
    ifwin += "}";
    Fight_creatBead::initAllCreatInfo(parse(info), parse(ifwin));
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 3);
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 11);
    expectWave(1, {{0, "m0", 1, 1, 1, 0}, {1, "m1", 1, 1, 1, 10}, {2, "m2", 1, 1, 1, 20}, {3, "m3", 1, 1, 1, 30}});
    expectWave(2, {{4, "m4", 2, 1, 1, 40}, {5, "m5", 2, 1, 1, 50}, {6, "m6", 2, 1, 1, 60}, {7, "m7", 2, 1, 1, 70}});
    expectWave(3, {{8, "m8", 3, 1, 1, 80}, {9, "m9", 3, 1, 1, 90}, {10, "m10", 3, 1, 1, 100}});

    // A named member makes it an object after all: no monsters.
    Fight_creatBead::initAllCreatInfo(parse(R"({"0": {"creatID": "a", "round": 1}, "x": {"creatID": "b", "round": 1}})"),
                                      Json::Value());
    // One stray key rejects the whole object, so even the monster under "0" is not spawned.
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 0);
    EXPECT_EQ(Fight_creatBead::getNowCreatIdArr(1), nullptr);
}

TEST_F(WaveTableTest, FriendsBossIsASingleWave) {
    // The arguments 4 and 5 show up in none of the fields checked below: the entry has index 0,
    // count 1 and no drops, just like a plain monster.
    Fight_creatBead::initFriendBossCreatInfo("boss9", 4, 5);
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 1);
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 1);
    EXPECT_EQ(Fight_creatBead::allCreatDic->count(), 1u);
    expectWave(1, {{0, "boss9", 1, 1, 0, 0}});
    EXPECT_EQ(Fight_creatBead::getNowCreatIdArr(2), nullptr);
}

TEST_F(WaveTableTest, EachInitialisationStartsAfresh) {
    Fight_creatBead::initAllCreatInfo(
        parse(R"([{"creatID": "a", "round": 3, "num": 4}, {"creatID": "b", "round": 1}])"),
        parse(R"([[{"id": "value_money", "howmuch": 9}]])"));
    lune::Array* firstNow = Fight_creatBead::nowCreatArr;
    ASSERT_NE(firstNow, nullptr);
    // Keeps the old array alive across the next initialisation. If it were freed, the new array
    // could be given the same address, and the check that the two pointers differ would mean
    // nothing.
    firstNow->retain();
    // A leftover drop that the next initAllCreatInfo has to clear.
    Fight_creatBead::dropDic["left"] = "over";

    Fight_creatBead::initAllCreatInfo(parse(R"([{"creatID": "z", "round": 1}])"), Json::Value());
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 1);
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 1);
    EXPECT_EQ(Fight_creatBead::allCreatDic->count(), 1u);
    EXPECT_EQ(Fight_creatBead::getNowCreatIdArr(3), nullptr);
    expectWave(1, {{0, "z", 1, 1, 0, 0}});
    EXPECT_TRUE(Fight_creatBead::dropDic.empty());
    ASSERT_NE(Fight_creatBead::nowCreatArr, nullptr);
    EXPECT_NE(Fight_creatBead::nowCreatArr, firstNow);
    EXPECT_TRUE(Fight_creatBead::nowCreatArr->empty());
    firstNow->release();

    // The boss table resets the same way (drops table aside).
    Fight_creatBead::dropDic["kept"] = "yes";
    // Unlike initAllCreatInfo, this call leaves dropDic alone, so a caller who needs it empty must
    // clear it separately.
    Fight_creatBead::initFriendBossCreatInfo("boss", 0, 0);
    EXPECT_EQ(Fight_creatBead::allCreatDic->count(), 1u);
    expectWave(1, {{0, "boss", 1, 1, 0, 0}});
    EXPECT_EQ(Fight_creatBead::dropDic.count("kept"), 1u);

    // An empty list is a valid table with no waves: the highest wave and the total go back to 0
    // instead of keeping the boss's 1.
    Fight_creatBead::initAllCreatInfo(parse("[]"), Json::Value());
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 0);
    EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 0);
    EXPECT_EQ(Fight_creatBead::getNowCreatIdArr(1), nullptr);
}

TEST_F(WaveTableTest, UnknownWavesHaveNoEntries) {
    EXPECT_EQ(Fight_creatBead::getNowCreatIdArr(1), nullptr);  // before any table
    Fight_creatBead::initAllCreatInfo(
        parse(R"([{"creatID": "a", "round": 1}, {"creatID": "b", "round": 3}])"), Json::Value());
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 3);
    // The highest wave is 3 although wave 2 has no monsters, so code that walks from 1 to
    // getMaxWave must expect null for a gap. Zero, negative and too large numbers give null as
    // well.
    for (int wave : {0, 2, 4, -1}) EXPECT_EQ(Fight_creatBead::getNowCreatIdArr(wave), nullptr) << wave;
    EXPECT_NE(Fight_creatBead::getNowCreatIdArr(3), nullptr);
    Fight_creatBead::deleteGame();
    EXPECT_EQ(Fight_creatBead::getNowCreatIdArr(1), nullptr);
}

TEST_F(WaveTableTest, MalformedAnswersGiveNoMonstersOrEmptyFields) {
    // The last case is a single monster object not wrapped in a list; its member names are not
    // positions, so it is not taken as one monster.
    for (const char* info : {"null", "5", R"({"creatID": "m", "round": 1})"}) {
        Fight_creatBead::initAllCreatInfo(parse(info), Json::Value());
        SCOPED_TRACE(info);
        EXPECT_EQ(Fight_creatBead::allCreatDic->count(), 0u);
        EXPECT_EQ(Fight_creatBead::getMaxWave(), 0);
        EXPECT_EQ(Fight_creatBead::getAllCreatEnemy(), 0);
    }
    // Elements that are not objects become entries with nothing set (wave 0, never asked for).
    Fight_creatBead::initAllCreatInfo(parse(R"([7, {"creatID": 12, "round": "2"}])"), Json::Value());
    // The bare 7 still uses up index 0, which keeps later indexes in line with the source list.
    // Its count is 1 because a missing "num" reads as 1. The second element shows a numeric id
    // turned into text and a text round turned into a number.
    expectWave(0, {{0, "", 0, 1, 0, 0}});
    expectWave(2, {{1, "12", 2, 1, 0, 0}});
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 2);
}

TEST_F(WaveTableTest, TheTableOwnsItsEntriesUntilDeleted) {
    Fight_creatBead::initAllCreatInfo(
        parse(R"([{"creatID": "a", "round": 1}, {"creatID": "b", "round": 2}, {"creatID": "c", "round": 2}])"),
        Json::Value());
    // Draining drops the references the pool held. Entries that can still be read afterwards are
    // therefore held by the table itself.
    lune::AutoreleasePool::current().drain();
    // Still readable after the frame's pool has drained.
    expectWave(2, {{1, "b", 2, 1, 0, 0}, {2, "c", 2, 1, 0, 0}});
    EXPECT_GT(lune::Object::liveCount(), liveBefore);

    // Reinitialising frees the old table's entries and arrays.
    Fight_creatBead::initAllCreatInfo(parse(R"([{"creatID": "z", "round": 1}])"), Json::Value());
    // Without this drain, objects of either table still waiting in the pool would be counted as
    // live.
    lune::AutoreleasePool::current().drain();
    // Now: dictionary, its one wave array, one entry, nowCreatArr.
    EXPECT_EQ(lune::Object::liveCount(), liveBefore + 4);

    // Besides freeing the objects, deleteGame has to null both static pointers; a repeated call or
    // a later lookup would otherwise touch freed memory.
    Fight_creatBead::deleteGame();
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(lune::Object::liveCount(), liveBefore);
    EXPECT_EQ(Fight_creatBead::allCreatDic, nullptr);
    EXPECT_EQ(Fight_creatBead::nowCreatArr, nullptr);
    Fight_creatBead::deleteGame();  // a second end of battle is harmless
}

// Reads the raw (encoded) member text of an entry.
struct RawEntry : Fight_creatBead {
    using Fight_creatBead::creatID;
    using Fight_creatBead::creatRound;
    using Fight_creatBead::dropMoneyNum;
    using Fight_creatBead::myNum;
    using Fight_creatBead::reserved1;
};

TEST(SpawnEntry, FieldsAreHeldEncodedAndRoundTrip) {
    // Created with new and not put in the pool, so the test owns the one reference and gives it up
    // with release at the end.
    auto* e = new RawEntry();
    // An unset number is held as the encoded form of 0, not as empty text.
    EXPECT_EQ(e->reserved1, EncryptUtil::getEncryptStr(0));
    // A bare entry has count 0. The minimum of 1 seen in the wave tests is applied when the table
    // is filled, not by this getter.
    EXPECT_EQ(e->getMyNum(), 0);
    EXPECT_EQ(e->getMyWeight(), 0);
    EXPECT_EQ(e->getCreatID(), "");
    e->setCreatRound(12);
    e->setCreatID("m1003");
    e->setDropMoneyNum(250);
    // The flag works as it does for the monster total: true replaces, false adds, so 3 and then 2
    // give 5.
    e->setMyNum(3, true);
    e->setMyNum(2, false);
    EXPECT_EQ(e->getCreatRound(), 12);
    EXPECT_EQ(e->getCreatID(), "m1003");
    EXPECT_EQ(e->getDropMoneyNum(), 250);
    EXPECT_EQ(e->getMyNum(), 5);
    EXPECT_EQ(e->creatRound, EncryptUtil::getEncryptStr(12));
    EXPECT_EQ(e->creatID, EncryptUtil::getEncryptStr("m1003"));
    // Looks for the plain id anywhere in the stored text, which also catches an encoding that
    // merely wraps it.
    EXPECT_EQ(e->creatID.find("m1003"), std::string::npos);
    EXPECT_NE(e->dropMoneyNum, "250");
    // Adding INT_MAX to the 5 already there must stop at INT_MAX and not overflow.
    e->setMyNum(INT_MAX, false);
    EXPECT_EQ(e->getMyNum(), INT_MAX);
    e->release();
}

// Exposes the raw (encoded) member texts of a level.
struct RawLevel : LevelData {
    using LevelData::allColorWeight;
    using LevelData::levelId;
    using LevelData::levelType;
    using LevelData::pingfen;
    using LevelData::samllChapterPos;
    using LevelData::threeStar;
};

// A fresh level per test, since gtest builds a new fixture object for each. The destructor gives
// up the reference from new and then drains the pool, which also lets go of autoreleased levels
// made in the test.
struct LevelTest : ::testing::Test {
    RawLevel* level = new RawLevel();
    ~LevelTest() override {
        level->release();
        lune::AutoreleasePool::current().drain();
    }
    // The total is set on its own and is not computed from the five weights, so a test can make it
    // disagree with their sum.
    void setWeights(int fen, int hong, int lv, int lan, int huang, int total) {
        level->setFen(fen);
        level->setHong(hong);
        level->setLv(lv);
        level->setLan(lan);
        level->setHuang(huang);
        level->setAllColorWeight(total);
    }
};

TEST_F(LevelTest, IntegerFieldsRoundTrip) {
    struct Field {
        const char* name;
        // Setter and getter are held as member pointers, which lets one loop drive the whole table
        // of fields.
        void (LevelData::*set)(int);
        int (LevelData::*get)() const;
    };
    const Field fields[] = {
        {"levelType", &LevelData::setLevelType, &LevelData::getLevelType},
        {"levelChapter", &LevelData::setLevelChapter, &LevelData::getLevelChapter},
        {"bigLevel", &LevelData::setBigLevel, &LevelData::getBigLevel},
        {"level", &LevelData::setLevel, &LevelData::getLevel},
        {"twoStar", &LevelData::setTwoStar, &LevelData::getTwoStar},
        {"threeStar", &LevelData::setThreeStar, &LevelData::getThreeStar},
        {"exp", &LevelData::setExp, &LevelData::getExp},
        {"money", &LevelData::setMoney, &LevelData::getMoney},
        {"needEnergy", &LevelData::setNeedEnergy, &LevelData::getNeedEnergy},
        {"maxConst", &LevelData::setMaxConst, &LevelData::getMaxConst},
        {"reConstGold", &LevelData::setReConstGold, &LevelData::getReConstGold},
        {"fen", &LevelData::setFen, &LevelData::getFen},
        {"hong", &LevelData::setHong, &LevelData::getHong},
        {"lv", &LevelData::setLv, &LevelData::getLv},
        {"lan", &LevelData::setLan, &LevelData::getLan},
        {"huang", &LevelData::setHuang, &LevelData::getHuang},
        {"allColorWeight", &LevelData::setAllColorWeight, &LevelData::getAllColorWeight},
        {"pingfen", &LevelData::setPingfen, &LevelData::getPingfen},
    };
    // Runs before anything is set, to pin down 0 as the starting value.
    for (const Field& f : fields) EXPECT_EQ(std::invoke(f.get, *level), 0) << f.name;
    // Distinct values per field, so a getter reading a neighbour's member shows up.
    int value = 101;
    // All fields are written, 101 to 118 in table order, before one is read back. A setter that
    // overwrote another field's storage would show up too.
    for (const Field& f : fields) std::invoke(f.set, *level, value++);
    value = 101;
    for (const Field& f : fields) EXPECT_EQ(std::invoke(f.get, *level), value++) << f.name;
    // Sign and both int limits have to survive the trip through encoded text.
    for (int v : {0, -7, INT_MAX, INT_MIN}) {
        level->setThreeStar(v);
        EXPECT_EQ(level->getThreeStar(), v);
    }
}

TEST_F(LevelTest, TextFieldsRoundTrip) {
    struct Field {
        const char* name;
        void (LevelData::*set)(const std::string&);
        std::string (LevelData::*get)() const;
    };
    const Field fields[] = {
        {"levelId", &LevelData::setLevelId, &LevelData::getLevelId},
        {"chapterBgIconName", &LevelData::setChapterBgIconName, &LevelData::getChapterBgIconName},
        {"exploreBgIconName", &LevelData::setExploreBgIconName, &LevelData::getExploreBgIconName},
        {"samllChapterPos", &LevelData::setSamllChapterPos, &LevelData::getSamllChapterPos},
    };
    for (const Field& f : fields) EXPECT_EQ(std::invoke(f.get, *level), "") << f.name;
    // Each field gets a text made from its own name, such as "v_levelId", so mixed-up storage is
    // visible in the failure message.
    for (const Field& f : fields) std::invoke(f.set, *level, std::string("v_") + f.name);
    for (const Field& f : fields) EXPECT_EQ(std::invoke(f.get, *level), std::string("v_") + f.name) << f.name;
    // A comma in the value must come back unchanged and not act as a separator.
    level->setSamllChapterPos("120,340");
    EXPECT_EQ(level->getSamllChapterPos(), "120,340");
}

TEST_F(LevelTest, FieldsAreHeldEncoded) {
    // Numeric fields are encoded from construction on, so decoding one that was never set still
    // gives 0.
    EXPECT_EQ(level->pingfen, EncryptUtil::getEncryptStr(0));
    EXPECT_FALSE(level->pingfen.empty());
    level->setLevelType(3);
    level->setThreeStar(4500);
    level->setLevelId("L1_2");
    level->setAllColorWeight(100);
    EXPECT_EQ(level->levelType, EncryptUtil::getEncryptStr(3));
    EXPECT_NE(level->threeStar, "4500");
    EXPECT_EQ(level->threeStar.find("4500"), std::string::npos);
    EXPECT_EQ(level->levelId.find("L1_2"), std::string::npos);
    // Decoding the raw text directly must give the same value as the getter, for text here and for
    // a number in the next line.
    EXPECT_EQ(EncryptUtil::getStrByString(level->levelId), "L1_2");
    EXPECT_EQ(EncryptUtil::getIntByString(level->allColorWeight), 100);
}

// These getters have no setter of their own here; they read values stored under fixed keys, so the
// spelling of the key matters. Music is stored without the "level_" prefix, and the level name
// goes in through setStringInfoDic, not setStringValueDic.
TEST_F(LevelTest, KeyedValuesLiveInTheStore) {
    level->setStringValueDic("level_mapName", "map_forest");
    level->setStringValueDic("level_mapBgName", "bg_forest");
    level->setIntValueDic("level_mapType", 2, true);
    level->setStringValueDic("music", "battle1.mp3");
    level->setStringInfoDic("level_name", "Misty Wood");
    EXPECT_EQ(level->getMapName(), "map_forest");
    EXPECT_EQ(level->getMapBgName(), "bg_forest");
    EXPECT_EQ(level->getMapType(), 2);
    EXPECT_EQ(level->getMusic(), "battle1.mp3");
    EXPECT_EQ(level->getLevelName(), "Misty Wood");
}

TEST_F(LevelTest, CreateIsAutoreleased) {
    LevelData* made = LevelData::create();
    // The pool holds the reference, so the test must not release this level itself.
    EXPECT_TRUE(lune::AutoreleasePool::current().contains(made));
    EXPECT_EQ(made->getPingfen(), 0);
}

TEST_F(LevelTest, OneWeightHoldingTheTotalAlwaysWins) {
    struct Case {
        int fen, hong, lv, lan, huang, total;
        int color;
    };
    // The colour numbers do not follow the order of the weights: hong is 1, lan 2, lv 3, huang 4
    // and fen 5. The last row gives huang no weight but a total of 30, and 4 still wins because
    // the other four leave the whole range over. The first row checks that a total of 0 is
    // handled.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 4},       // nothing weighted: yellow
        {0, 0, 0, 0, 50, 50, 4},     // yellow's share is what the four leave over
        {30, 0, 0, 0, 0, 30, 5},
        {0, 30, 0, 0, 0, 30, 1},
        {0, 0, 30, 0, 0, 30, 3},
        {0, 0, 0, 30, 0, 30, 2},
        {0, 0, 0, 0, 0, 30, 4},
    };
    srand48(20261223);
    for (const Case& c : cases) {
        setWeights(c.fen, c.hong, c.lv, c.lan, c.huang, c.total);
        // With one possible outcome, each of the 500 draws must agree; a single wrong one would
        // mean an error at the edge of a range.
        for (int i = 0; i < 500; ++i) ASSERT_EQ(level->getNowColor(), c.color) << c.total << " draw " << i;
    }
}

TEST_F(LevelTest, ColoursFollowTheWeights) {
    // The weights add up to the total of 100, so each weight is directly the percentage expected
    // for its colour.
    setWeights(10, 20, 30, 25, 15, 100);
    srand48(7);
    const int draws = 4000;
    // Slot 0 stays unused so that colours 1 to 5 can index the array directly.
    int counts[6] = {};
    for (int i = 0; i < draws; ++i) {
        const int c = level->getNowColor();
        // These bounds must be an ASSERT: going on with a colour outside 1 to 5 would write to the
        // wrong slot or past the array.
        ASSERT_GE(c, 1);
        ASSERT_LE(c, 5);
        ++counts[c];
    }
    // colour -> expected share: 5 fen, 1 hong, 3 lv, 2 lan, 4 the rest.
    const double expected[6] = {0, 0.20, 0.25, 0.30, 0.15, 0.10};
    for (int c = 1; c <= 5; ++c) {
        // For a share of 0.30 over 4000 draws the standard deviation is about 0.007, so 0.03
        // leaves roughly four deviations of room while still telling neighbouring shares, 0.05
        // apart, from each other.
        EXPECT_NEAR(static_cast<double>(counts[c]) / draws, expected[c], 0.03) << "colour " << c;
    }
    // The same seed gives the same sequence.
    srand48(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(level->getNowColor());
    // Seeding again restarts the sequence. The replay matches only if getNowColor takes its
    // randomness from the generator that srand48 seeds.
    srand48(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(level->getNowColor(), first[static_cast<std::size_t>(i)]);
}

}  // namespace

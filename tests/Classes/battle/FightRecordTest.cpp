// The battle's record: one sorted JSON object per line, the same bytes for the same events, the
// totals split by the side that lost health, and the idle time the runner watches.
#include "tests/support/AppFixture.h"

#include <fstream>
#include <sstream>

#include "Classes/battle/FightRecord.h"
#include "engine/loop/Loop.h"

namespace lune::test {
namespace {

class FightRecordTest : public AppFixture {
protected:
    void TearDown() override {
        FightRecord::finish();
        AppFixture::TearDown();
    }
    void playSome() {
        FightRecord::add({"hit", "1:hero:h1#1", "2:monster:m1#2", 3, -150, "", "", 0, 0, "", 1, 2});
        FightRecord::setRound(2);
        FightRecord::add({"hit", "2:monster:m1#2", "1:hero:h1#1", 0, -20, "sk_bite", "", 0, 0, "", 2, 1});
        FightRecord::add({"death", "1:hero:h1#1", "2:monster:m1#2", -1, 0, "", "", 2, 15, "", 1, 2});
        FightRecord::add({"hit", "", "2:monster:m1#2", 0, 30, "", "burn", 0, 0, "", 0, 2});
    }
};

TEST_F(FightRecordTest, LinesAreSortedJsonAndRepeatByteForByte) {
    const std::string a = dir.path() + "/a.jsonl", b = dir.path() + "/b.jsonl";
    ASSERT_TRUE(FightRecord::begin(a));
    playSome();
    FightRecord::finish();
    ASSERT_TRUE(FightRecord::begin(b));
    playSome();
    FightRecord::finish();
    const std::string text = readFileText(a);
    EXPECT_EQ(text, readFileText(b));
    // Keys come out in alphabetical order, and empty texts such as skill or buff are left out.
    EXPECT_EQ(text,
              "{\"actor\":\"1:hero:h1#1\",\"damage\":-150,\"event\":\"hit\",\"hit\":3,\"round\":1,\"target\":\"2:monster:m1#2\",\"wave\":1}\n"
              "{\"actor\":\"2:monster:m1#2\",\"damage\":-20,\"event\":\"hit\",\"hit\":0,\"round\":2,\"skill\":\"sk_bite\",\"target\":\"1:hero:h1#1\",\"wave\":1}\n"
              "{\"actor\":\"1:hero:h1#1\",\"drop\":2,\"event\":\"death\",\"money\":15,\"round\":2,\"target\":\"2:monster:m1#2\",\"wave\":1}\n"
              "{\"buff\":\"burn\",\"damage\":30,\"event\":\"hit\",\"hit\":0,\"round\":2,\"target\":\"2:monster:m1#2\",\"wave\":1}\n");
}

TEST_F(FightRecordTest, TotalsFollowTheSideThatLostHealth) {
    ASSERT_TRUE(FightRecord::begin(""));
    playSome();
    const FightRecord* r = FightRecord::current();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->damageDealt(), 150);  // a heal of the monster is no damage
    EXPECT_EQ(r->damageTaken(), 20);
    EXPECT_EQ(r->round(), 2);
    EXPECT_EQ(r->events(), 4);
}

// What a monster reflects is lost by the attacker's side: taken when it hits the player's hero,
// dealt when it hits the other player's; absorbed and stolen health is no damage.
TEST_F(FightRecordTest, ReflectedDamageCountsForTheSideItHurts) {
    ASSERT_TRUE(FightRecord::begin(""));
    FightRecord::add({"hit", "1:hero:h1#1", "2:monster:m1#2", 0, -100, "", "", 0, 0, "", 1, 2});
    FightRecord::add({"reflect", "2:monster:m1#2", "1:hero:h1#1", -1, -30, "", "", 0, 0, "", 2, 1});
    FightRecord::add({"absorb", "2:monster:m1#2", "1:hero:h1#1", -1, 40, "", "", 0, 0, "", 2, 1});
    FightRecord::add({"steal", "1:hero:h1#1", "2:monster:m1#2", -1, 10, "", "", 0, 0, "", 1, 2});
    FightRecord::add({"reflect", "1:monster:m2#3", "2:hero:h2#4", -1, -7, "", "", 0, 0, "", 1, 2});
    const FightRecord* r = FightRecord::current();
    EXPECT_EQ(r->damageDealt(), 107);
    EXPECT_EQ(r->damageTaken(), 30);
}

TEST_F(FightRecordTest, IdleTimeCountsFromTheLastEventThatMovesOn) {
    ASSERT_TRUE(FightRecord::begin(""));
    Loop::instance().setFrameInterval(0.5f);
    Loop::instance().stepFrames(4);
    // Four frames of 0.5 s put this event at 2.0 s. Six more reach 5.0 s, hence 3.0 idle; had the
    // error event counted, the result would be 0.
    FightRecord::add({"hit", "a", "2:b", 0, -1, "", "", 0, 0, ""});
    Loop::instance().stepFrames(6);
    FightRecord::add({"error", "", "", -1, 0, "", "", 0, 0, "unknown monster x"});  // moves nothing on
    EXPECT_DOUBLE_EQ(FightRecord::current()->idleSeconds(Loop::instance().elapsed()), 3.0);
}

TEST_F(FightRecordTest, WithoutARecordNothingHappensAndAnUnwritablePathStillCounts) {
    FightRecord::add({"hit", "a", "2:b", 0, -5, "", "", 0, 0, ""});
    EXPECT_EQ(FightRecord::current(), nullptr);
    // begin reports the failure but still leaves a current record, so the totals work without a
    // file.
    EXPECT_FALSE(FightRecord::begin("/nonexistent/dir/x.jsonl"));
    FightRecord::add({"hit", "a", "2:b", 0, -5, "", "", 0, 0, ""});
    EXPECT_EQ(FightRecord::current()->damageDealt(), 5);
}

}  // namespace
}  // namespace lune::test

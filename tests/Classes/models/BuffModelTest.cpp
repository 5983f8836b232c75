#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "engine/core/AutoreleasePool.h"

namespace {

struct GlobalTablesTest : ::testing::Test {
    GlobalTablesTest() { BuffModel::resetGlobalTables(); }
    ~GlobalTablesTest() override { BuffModel::resetGlobalTables(); }
};

}  // namespace

TEST_F(GlobalTablesTest, EmptyTablesChangeNothing) {
    const int beads[][6] = {{1, 2, 3, 4, 1, 1}, {0, 0, 0, 0, 2, 3}, {4, 5, 1, 9, 2, 17}};
    for (const auto& b : beads) {
        EXPECT_FLOAT_EQ(BuffModel::getGlobalProNum(b[0], b[1], b[2], b[3], b[4], b[5]), 100.0f);
        EXPECT_FLOAT_EQ(BuffModel::getGlobalProNumOnly(b[0], b[1], b[2], b[3], b[4], b[5]), 0.0f);
        EXPECT_EQ(BuffModel::getGlobalProNumValue(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
        EXPECT_EQ(BuffModel::getGlobalProNumValueOnly(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
        EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValue(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
        EXPECT_EQ(BuffModel::getGlobalBuffHuiheNumValueOnly(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
    }
}

TEST_F(GlobalTablesTest, ColourEntryReachesOnlyThatColourAndCamp) {
    BuffModel::setGlobalProNum(1, 2, 0, 0, 1, 1, 120.0f, true);
    struct Case {
        int t, c, j, a, camp, p;
        float expected;
    };
    const Case cases[] = {
        {1, 2, 3, 4, 1, 1, 120.0f},  // blue hero of camp 1
        {1, 1, 3, 4, 1, 1, 100.0f},  // red hero
        {1, 2, 3, 4, 2, 1, 100.0f},  // other camp
        {4, 2, 3, 4, 1, 1, 100.0f},  // monster
        {1, 2, 3, 4, 1, 2, 100.0f},  // other property
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(BuffModel::getGlobalProNum(c.t, c.c, c.j, c.a, c.camp, c.p), c.expected)
            << c.t << c.c << c.j << c.a << c.camp << c.p;
    }
}

TEST_F(GlobalTablesTest, AddingToMissingPercentStartsFromHundred) {
    BuffModel::setGlobalProNum(1, 0, 0, 0, 1, 1, 10.0f, false);
    const auto& table = BuffModel::globalPercentTable();
    ASSERT_EQ(table.count("1_0_0_0_1_1"), 1u);
    EXPECT_DOUBLE_EQ(EncryptUtil::getFloatByString(table.at("1_0_0_0_1_1")), 110.0);
    BuffModel::setGlobalProNum(1, 0, 0, 0, 1, 1, -30.0f, false);
    EXPECT_DOUBLE_EQ(EncryptUtil::getFloatByString(table.at("1_0_0_0_1_1")), 80.0);
    BuffModel::setGlobalProNum(1, 0, 0, 0, 1, 1, 150.0f, true);
    EXPECT_DOUBLE_EQ(EncryptUtil::getFloatByString(table.at("1_0_0_0_1_1")), 150.0);
}

TEST_F(GlobalTablesTest, PercentEntriesCombineAsChanges) {
    BuffModel::setGlobalProNum(1, 0, 0, 0, 1, 1, 150.0f, true);  // all heroes
    BuffModel::setGlobalProNum(1, 2, 0, 0, 1, 1, 80.0f, true);   // blue heroes
    EXPECT_FLOAT_EQ(BuffModel::getGlobalProNum(1, 2, 3, 4, 1, 1), 130.0f);
    EXPECT_FLOAT_EQ(BuffModel::getGlobalProNum(1, 1, 3, 4, 1, 1), 150.0f);
    BuffModel::setGlobalProNum(1, 0, 3, 0, 1, 1, 110.0f, true);  // job 3
    BuffModel::setGlobalProNum(1, 0, 0, 4, 1, 1, 105.0f, true);  // area 4
    EXPECT_FLOAT_EQ(BuffModel::getGlobalProNum(1, 2, 3, 4, 1, 1), 145.0f);
    EXPECT_FLOAT_EQ(BuffModel::getGlobalProNumOnly(1, 2, 3, 4, 1, 1), 10.0f);
    EXPECT_FLOAT_EQ(BuffModel::getGlobalProNumOnly(1, 9, 3, 9, 1, 1), 10.0f);  // colour, area ignored
    EXPECT_FLOAT_EQ(BuffModel::getGlobalProNumOnly(1, 2, 5, 4, 1, 1), 0.0f);
}

// The value and round tables share the combining rule; one table of cases checks both.
TEST_F(GlobalTablesTest, FlatAndRoundEntriesSumOverTheFourGroups) {
    using Setter = void (*)(int, int, int, int, int, int, int, bool);
    using Getter = int (*)(int, int, int, int, int, int);
    struct Table {
        Setter set;
        Getter combined, only;
    };
    const Table tables[] = {
        {&BuffModel::setGlobalProNumValue, &BuffModel::getGlobalProNumValue, &BuffModel::getGlobalProNumValueOnly},
        {&BuffModel::setGlobalBuffHuiheNumValue, &BuffModel::getGlobalBuffHuiheNumValue,
         &BuffModel::getGlobalBuffHuiheNumValueOnly},
    };
    for (const Table& tb : tables) {
        BuffModel::resetGlobalTables();
        tb.set(1, 0, 0, 0, 1, 17, 1, true);    // type
        tb.set(1, 0, 3, 0, 1, 17, 10, true);   // job 3
        tb.set(1, 2, 0, 0, 1, 17, 100, true);  // colour 2
        tb.set(1, 0, 0, 4, 1, 17, 1000, true); // area 4
        tb.set(1, 2, 3, 4, 1, 17, 99999, true); // exact key: never read by the combined rule
        struct Case {
            int c, j, a;
            int combined, only;
        };
        const Case cases[] = {
            {2, 3, 4, 1111, 10}, {1, 3, 4, 1011, 10}, {2, 5, 4, 1101, 0}, {2, 3, 7, 111, 10}, {5, 5, 5, 1, 0},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(tb.combined(1, c.c, c.j, c.a, 1, 17), c.combined) << c.c << c.j << c.a;
            EXPECT_EQ(tb.only(1, c.c, c.j, c.a, 1, 17), c.only) << c.c << c.j << c.a;
            EXPECT_EQ(tb.combined(1, c.c, c.j, c.a, 2, 17), 0);
        }
        tb.set(1, 0, 3, 0, 1, 17, 5, false);
        EXPECT_EQ(tb.only(1, 0, 3, 0, 1, 17), 15);
        tb.set(1, 0, 6, 0, 1, 17, -4, false);
        EXPECT_EQ(tb.only(1, 0, 6, 0, 1, 17), -4);
    }
}

TEST_F(GlobalTablesTest, WritesGoToExactlyTheGivenKey) {
    BuffModel::setGlobalProNumValue(3, 5, 0, 0, 2, 4, 7, true);
    ASSERT_EQ(BuffModel::globalValueTable().size(), 1u);
    EXPECT_EQ(BuffModel::globalValueTable().begin()->first, "3_5_0_0_2_4");
    EXPECT_EQ(BuffModel::globalValueTable().begin()->second, EncryptUtil::getEncryptStr(7));
}

// Keys longer than 19 characters stay whole, so large or negative parts never collide.
TEST_F(GlobalTablesTest, LongKeysAreNotCut) {
    EXPECT_EQ(BuffModel::globalKey(1, 2, 3, 4, 1, 1), "1_2_3_4_1_1");
    EXPECT_EQ(BuffModel::globalKey(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN),
              "-2147483648_-2147483648_-2147483648_-2147483648_-2147483648_-2147483648");
    BuffModel::setGlobalProNumValue(1, 0, 0, 0, 1, 1000000001, 5, true);
    BuffModel::setGlobalProNumValue(1, 0, 0, 0, 1, 1000000002, 9, true);
    EXPECT_EQ(BuffModel::getGlobalProNumValue(1, 3, 3, 3, 1, 1000000001), 5);
    EXPECT_EQ(BuffModel::getGlobalProNumValue(1, 3, 3, 3, 1, 1000000002), 9);
}

TEST_F(GlobalTablesTest, SumsSaturate) {
    BuffModel::setGlobalProNumValue(1, 0, 0, 0, 1, 1, INT_MAX, true);
    BuffModel::setGlobalProNumValue(1, 0, 2, 0, 1, 1, INT_MAX, true);
    EXPECT_EQ(BuffModel::getGlobalProNumValue(1, 1, 2, 1, 1, 1), INT_MAX);
    BuffModel::setGlobalProNumValue(1, 0, 2, 0, 1, 1, 1, false);
    EXPECT_EQ(BuffModel::getGlobalProNumValueOnly(1, 1, 2, 1, 1, 1), INT_MAX);
}

TEST(BuffModelTest, IsAKeyedStore) {
    BuffModel* buff = BuffModel::create();
    buff->setIntValueDic("camp", 2, true);
    EXPECT_EQ(buff->getIntValueDic("camp"), 2);
    lune::AutoreleasePool::current().drain();
}

// A 0 colour, job or area names the type-wide entry again, and every read adds it again: the
// game's own rule, the same for the percent, value and round reads and the job-only ones.
TEST_F(GlobalTablesTest, TheTypeWideEntryCountsAgainForEveryZeroPart) {
    BuffModel::setGlobalProNumValue(0, 0, 0, 0, 1, 3, 100, true);  // a side's maximum health +100
    BuffModel::setGlobalProNum(3, 0, 0, 0, 1, 4, 120.0f, true);    // heal beads' recovery +20 %
    BuffModel::setGlobalBuffHuiheNumValue(1, 0, 0, 0, 1, 17, 2, true);
    struct Case {
        const char* name;
        double got, want;
    };
    const Case cases[] = {
        {"value, three zero parts", double(BuffModel::getGlobalProNumValue(0, 0, 0, 0, 1, 3)), 400},
        {"value, job only with job 0", double(BuffModel::getGlobalProNumValueOnly(0, 0, 0, 0, 1, 3)), 100},
        {"percent, heal bead without job or area", BuffModel::getGlobalProNum(3, 5, 0, 0, 1, 4), 160},
        {"percent, job only with job 0", BuffModel::getGlobalProNumOnly(3, 5, 0, 0, 1, 4), 20},
        {"rounds, no job", double(BuffModel::getGlobalBuffHuiheNumValue(1, 2, 0, 3, 1, 17)), 4},
        {"rounds, every part given", double(BuffModel::getGlobalBuffHuiheNumValue(1, 2, 4, 3, 1, 17)), 2},
        {"rounds, job only with job 0", double(BuffModel::getGlobalBuffHuiheNumValueOnly(1, 2, 0, 3, 1, 17)), 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4) << c.name;
}

/*
 * Runs a pointer set beside std::set through a long mixed sequence of inserts and erases, then
 * pins how it treats null, repeated inserts and repeated erases.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/script/PointerSet.h"

namespace lune::script {
namespace {

TEST(PointerSetTest, AgreesWithAnOrderedSetUnderRandomInsertAndErase) {
    PointerSet set;
    std::set<const void*> reference;
    // A fixed seed replays the same sequence in each run, so the step printed by a failure can be
    // reached again.
    std::mt19937 rng(7);
    static char pool[512];
    for (int step = 0; step < 20000; ++step) {
        // Only 512 addresses for 20000 steps, so inserting present pointers and erasing absent
        // ones happens often.
        const void* p = &pool[rng() % sizeof pool];
        if (rng() % 3 == 0) {
            set.erase(p);
            reference.erase(p);
        } else {
            set.insert(p);
            reference.insert(p);
        }
        ASSERT_EQ(set.size(), reference.size()) << step;
    }
    for (std::size_t i = 0; i < sizeof pool; ++i) {
        EXPECT_EQ(set.contains(&pool[i]), reference.count(&pool[i]) == 1) << i;
    }
}

TEST(PointerSetTest, NullIsNeverAMember) {
    PointerSet set;
    set.insert(nullptr);
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(nullptr));
    int x = 0;
    set.insert(&x);
    set.insert(&x);
    EXPECT_EQ(set.size(), 1u);
    set.erase(&x);
    set.erase(&x);
    EXPECT_FALSE(set.contains(&x));
    set.clear();
    EXPECT_EQ(set.size(), 0u);
}

}  // namespace
}  // namespace lune::script

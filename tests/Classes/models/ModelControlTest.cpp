/*
 * Checks the name lookups of ModelControl and its clearing of one part's bonuses on a model. The
 * lookups are static calls compared with literal texts, while the clearing case fills a ModelBase
 * through its setters, clears by part name and reads the same entries back.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/models/ModelBase.h"
#include "Classes/models/ModelControl.h"

TEST(ModelControlTest, IconNames) {
    // Jobs 0 and 6, just outside the named range, give an empty name instead of falling back to
    // some picture.
    const char* jobs[] = {"", "cut.png", "stab.png", "strike.png", "bow.png", "magic.png", ""};
    for (int job = 0; job <= 6; ++job) EXPECT_EQ(ModelControl::getZhiyeIconByType(job), jobs[job]) << job;
    const char* colours[] = {"pre_xue.png", "pre_hong.png", "pre_lan.png", "pre_lv.png", "pre_huang.png", "pre_xue.png", ""};
    for (int c = 0; c <= 6; ++c) EXPECT_EQ(ModelControl::getColorIconByColor(c), colours[c]) << c;
    EXPECT_EQ(ModelControl::getColorIconByColor(-1), "");
    EXPECT_EQ(ModelControl::getAreaIconByType(3), "area_3.png");
    EXPECT_EQ(ModelControl::getAreaIconByType(-2), "area_-2.png");
}

TEST(ModelControlTest, ClearingAPartClearsEveryKeyContainingIt) {
    ModelBase* m = new ModelBase();
    m->setAddProNumValue("equip", 1, 10, true);
    m->setAddProNumValue("myequipment", 3, 20, true);  // merely contains the name: cleared too
    m->setAddProNumValue("gem", 1, 5, true);
    m->setAddProNum("equip", 2, 12.5f, true);
    m->setAddProNum("gem", 2, 7.0f, true);
    ModelControl::clearProByPart(m, "equip");
    EXPECT_EQ(m->getAddProNumValue("equip", 1), 0);
    EXPECT_EQ(m->getAddProNumValue("myequipment", 3), 0);
    EXPECT_EQ(m->getAddProNumValue("gem", 1), 5);
    EXPECT_EQ(m->getAddProNum("equip", 2), 0.0f);
    EXPECT_EQ(m->getAddProNum("gem", 2), 7.0f);
    EXPECT_EQ(m->addProValueMap().size(), 3u);  // set to 0, not removed
    // A null model must be accepted; the call passes simply by returning.
    ModelControl::clearProByPart(nullptr, "equip");
    m->release();
}

/*
 * Checks a single role: its starting values, the short texts that configure its shields, reflect,
 * absorb and weak point, and the ownership of what is stored in it. A text is split at
 * underscores, and one with the wrong number of fields is ignored as a whole. Colours count from 1
 * in the texts and from 0 in the role. A recording view stands where the bead's display would be,
 * so the tests see both the resulting numbers and the order of redraw requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/LuaArray.h"
#include "engine/core/AutoreleasePool.h"

namespace {

// Records what the role asked its bead to redraw, in order.
struct RecordingView : RoleModel::BadgeView {
    std::vector<std::string> calls;
    void updataShowShied() override { calls.push_back("shield"); }
    void updataFanShangShow() override { calls.push_back("fan"); }
    void updataXiXueShow() override { calls.push_back("xixue"); }
    void updataWeakPoint() override { calls.push_back("weak"); }
    // Keeps the number in the entry, because the state passed to the view differs from the one the
    // role reports.
    void setWeakPointState(int state) override { calls.push_back("state" + std::to_string(state)); }
};

// Counts its own destruction.
struct Tracked : ModelProBase {
    // The counter belongs to the test, so a tracked object has to be destroyed before that test
    // returns.
    int* gone;
    explicit Tracked(int* g) : gone(g) {}
    ~Tracked() override { ++*gone; }
};

struct RoleTest : ::testing::Test {
    RoleModel* role = new RoleModel();
    // The role keeps a pointer to this view; the destructor releases the role in its body, before
    // the members go.
    RecordingView view;
    RoleTest() {
        BuffModel::resetGlobalTables();
        // Bead and view are separate arguments, so redraw requests can be recorded without any
        // bead.
        role->setOwnerBead(nullptr, &view);
    }
    ~RoleTest() override {
        role->release();
        lune::AutoreleasePool::current().drain();
    }
    // Reads the colours front first, the order in which removeNowShildColor takes them away.
    std::vector<int> shields() const {
        std::vector<int> out;
        for (int i = 0; i < role->getShildColorCount(); ++i) out.push_back(role->getShildColorAt(i));
        return out;
    }
};

}  // namespace

TEST_F(RoleTest, NewRoleValues) {
    EXPECT_EQ(role->getBeadColor(), -1);
    EXPECT_EQ(role->getMyLevel(), 0);  // a role starts at level 0, not ModelBase's 1
    for (const char* key : {"modelType", "nowExp", "eatExp", "maxLevel", "needMoney"}) {
        EXPECT_EQ(role->getIntValueDic(key), 0) << key;
        EXPECT_FALSE(role->intValueMap().at(key).empty()) << key;  // stored, not merely missing
    }
    EXPECT_EQ(role->getWeakPoint(), -1);
    EXPECT_EQ(role->getNowShildColor(), 0);
    EXPECT_EQ(role->getShildColorCount(), 0);
    EXPECT_EQ(role->getMaxHealth(), 0);
    EXPECT_EQ(role->getHealth(), 0);
    EXPECT_FALSE(role->healthText().empty());
    EXPECT_EQ(role->getBaseProNumValue(ModelBase::kProReflectScale), 100);
    // The part dictionary and both buff lists exist from the start and are empty. The other
    // containers stay null until they are made, so callers have to expect null there.
    ASSERT_NE(role->getAllPartDic(), nullptr);
    EXPECT_EQ(role->getAllPartDic()->count(), 0);
    EXPECT_EQ(role->get_equipeDic(), nullptr);
    ASSERT_NE(role->getBuffArr(), nullptr);
    ASSERT_NE(role->getTiaojianBuffArr(), nullptr);
    EXPECT_EQ(role->getBuffArr()->count() + role->getTiaojianBuffArr()->count(), 0);
    EXPECT_EQ(role->get_enemySkillArr(), nullptr);
    EXPECT_EQ(role->get_teshu_skillDataArr(), nullptr);
    EXPECT_EQ(role->get_sumingSkillArr(), nullptr);
    EXPECT_EQ(role->getOwnerBead(), nullptr);
    EXPECT_EQ(role->getSkillData(), nullptr);
}

TEST_F(RoleTest, ShieldTextSetsRateAndColoursFrontFirst) {
    // 50 is the rate, and each digit after the underscore is one colour, lowered by one: 3 and 2
    // become 2 and 1.
    role->setShildColorArr("50_32");
    EXPECT_EQ(role->getShildRate(), 50);
    EXPECT_EQ(shields(), (std::vector<int>{2, 1}));
    EXPECT_EQ(role->getNowShildColor(), 2);
    // Drops the front colour, 2, so 1 becomes the current one. No redraw is requested, as the
    // recorded calls below show.
    EXPECT_TRUE(role->removeNowShildColor());
    EXPECT_EQ(role->getNowShildColor(), 1);
    // A new text replaces the list, it does not extend it.
    role->setShildColorArr("70_545");
    EXPECT_EQ(shields(), (std::vector<int>{4, 3, 4}));
    EXPECT_EQ(role->getShildRate(), 70);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"shield", "shield"}));  // once per accepted text
    // Anything but digits in the colour field is passed over.
    role->setShildColorArr("30_2 x3");
    EXPECT_EQ(shields(), (std::vector<int>{1, 2}));
    role->removeNowShildColor();
    role->removeNowShildColor();
    // With the list empty, removal reports false and the current colour reads 0.
    EXPECT_FALSE(role->removeNowShildColor());
    EXPECT_EQ(role->getNowShildColor(), 0);
}

TEST_F(RoleTest, DefenceTextsWithAnotherFieldCountChangeNothing) {
    role->setShildColorArr("50_32");
    // Forgets the redraw of the accepted text, so any call still recorded at the end would come
    // from a rejected one.
    view.calls.clear();
    // Two fields for shields, reflect and absorb, three for the weak point; "60_2_" has three.
    for (const char* text : {"", "50", "50_32_1", "60_2_"}) {
        role->setShildColorArr(text);
        role->setFangshangInfo(text);
        role->setXiXueInfo(text);
    }
    for (const char* text : {"", "50", "50_9", "50_9_1_1", "1_9_1_"}) role->setWeakPointInfo(text);
    EXPECT_EQ(shields(), (std::vector<int>{2, 1}));
    EXPECT_EQ(role->getShildRate(), 50);
    EXPECT_EQ(role->getFangTarget(), 0);
    EXPECT_EQ(role->getXixueTarget(), 0);
    EXPECT_EQ(role->getWeakPoint(), -1);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(RoleTest, ReflectAndAbsorbTargetsAreColoursOrJobs) {
    struct Case {
        const char* text;
        int rate, type, target;
    };
    // Rates read as percents: "30%" and "0.3" are both 30. Targets above 5 are jobs.
    const Case cases[] = {{"30%_3", 30, 1, 2}, {"0.3_5", 30, 1, 4}, {"0.45_7", 45, 2, 1}, {"100%_11", 100, 2, 5}};
    for (const Case& c : cases) {
        // A new role for each case, because a trigger that is already set ignores further texts.
        RoleModel* r = RoleModel::create();
        r->setFangshangInfo(c.text);
        EXPECT_EQ(r->getFangRate(), c.rate) << c.text;
        EXPECT_EQ(r->getFangTargetType(), c.type) << c.text;
        EXPECT_EQ(r->getFangTarget(), c.target) << c.text;
        r->setXiXueInfo(c.text);
        EXPECT_EQ(r->getXixueRate(), c.rate) << c.text;
        EXPECT_EQ(r->getXixueTargetType(), c.type) << c.text;
        EXPECT_EQ(r->getXixueTarget(), c.target) << c.text;
    }
}

TEST_F(RoleTest, SetTriggersAreNotOverwritten) {
    role->setFangshangInfo("0.3_7");
    // The first text wins as a whole: neither rate nor target of the second gets through. Shield
    // texts behave differently and replace the earlier list.
    role->setFangshangInfo("0.5_2");
    EXPECT_EQ(role->getFangRate(), 30);
    EXPECT_EQ(role->getFangTarget(), 1);
    role->setXiXueInfo("0.2_4");
    role->setXiXueInfo("0.9_8");
    EXPECT_EQ(role->getXixueRate(), 20);
    EXPECT_EQ(role->getXixueTarget(), 3);
    // "2" without a percent sign is a factor, giving 200, and target 9 is job 3.
    role->setWeakPointInfo("2_9_0");
    role->setWeakPointInfo("3_7_1");
    EXPECT_EQ(role->getWeakPoint(), 3);
    EXPECT_EQ(role->getWeakPointRate(), 200);
    // Ignored texts ask for no redraw. For the weak point the state is passed on before the redraw
    // request, and a state of 0 reaches the view as 1.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"fan", "xixue", "state1", "weak"}));
}

TEST_F(RoleTest, WeakPointStateOneIsShownFromTheStart) {
    role->setWeakPointInfo("150%_8_1");
    EXPECT_EQ(role->getWeakPointRate(), 150);
    EXPECT_EQ(role->getWeakPoint(), 2);
    EXPECT_EQ(role->getWeakPointState(), 1);
    // The role reports state 1 as written in the text, while the view is given one more, 2.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"state2", "weak"}));
}

TEST_F(RoleTest, WithoutAnOwnerBeadTheTextsStillConfigure) {
    // Takes away the view set by the fixture; the setters must cope with null and still store
    // their values.
    role->setOwnerBead(nullptr, nullptr);
    role->setShildColorArr("40_5");
    role->setWeakPointInfo("0.5_10_0");
    EXPECT_EQ(role->getNowShildColor(), 4);
    EXPECT_EQ(role->getWeakPoint(), 4);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(RoleTest, StoredObjectsLiveWithTheRoleAndGoWithIt) {
    int gone = 0;
    auto tracked = [&gone] { return lune::autoreleased(new Tracked(&gone)); };
    ModelProBase* normal = tracked();
    ModelProBase* shield = tracked();
    ModelProBase* buff = tracked();
    ModelProBase* enemySkill = tracked();
    ModelProBase* equipment = tracked();
    // The role has to take its own reference to each object stored here, since the pool's goes
    // with the drain below.
    role->setSkillData(normal);
    role->setShieldSkill(shield);
    role->getBuffArr()->addObject(buff);
    role->creat_enemySkillArr();
    role->get_enemySkillArr()->addObject(enemySkill);
    role->initEquipeDic();
    LuaDictionary* equip = role->get_equipeDic();
    equip->setObject(equipment, "weapon");
    // A second call must keep the dictionary and its contents, unlike creat_enemySkillArr, which
    // empties its list.
    role->initEquipeDic();
    EXPECT_EQ(role->get_equipeDic(), equip);  // made once
    EXPECT_EQ(equip->count(), 1);
    lune::AutoreleasePool::current().drain();  // only the role keeps them now
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(role->getSkillData(), normal);
    EXPECT_EQ(role->getShieldSkill(), shield);

    // Someone else keeps the skill list and the shield skill: the list outlives the role but is
    // emptied with it, and the skill keeps only the outside reference.
    LuaArray* kept = role->get_enemySkillArr();
    kept->retain();
    shield->retain();
    role->release();
    // The fixture's destructor releases role, so it needs a live one again. Ending the old role
    // inside the test also lets the tracked objects write to gone while it still exists.
    role = new RoleModel();
    EXPECT_EQ(kept->count(), 0);
    EXPECT_EQ(shield->refCount(), 1u);
    // Four of the five are destroyed with the role, among them the enemy skill whose list is still
    // held outside. The shield skill waits for the release below.
    EXPECT_EQ(gone, 4);
    kept->release();
    shield->release();
    EXPECT_EQ(gone, 5);
}

TEST_F(RoleTest, EnemySkillListIsEmptiedWhenMadeAgain) {
    role->creat_enemySkillArr();
    LuaArray* list = role->get_enemySkillArr();
    list->addObject(ModelProBase::create());
    // Keeps the same list object and only empties it, so pointers fetched earlier remain usable.
    role->creat_enemySkillArr();
    EXPECT_EQ(role->get_enemySkillArr(), list);
    EXPECT_EQ(list->count(), 0);
}

TEST_F(RoleTest, ShieldColoursAreHeldEncoded) {
    struct Peek : RoleModel {
        // Makes the stored texts visible, which the public getters only return decoded.
        const std::vector<std::string>& raw() const { return shildColorArr; }
        const std::string& rawRate() const { return shildRate; }
    };
    Peek* peek = new Peek();
    peek->setShildColorArr("50_3");
    ASSERT_EQ(peek->raw().size(), 1u);
    // Comparing with a second encoding works only because equal numbers give equal texts.
    EXPECT_EQ(peek->raw()[0], EncryptUtil::getEncryptStr(2));
    EXPECT_NE(peek->raw()[0], "2");
    EXPECT_EQ(peek->rawRate(), EncryptUtil::getEncryptStr(50));
    EXPECT_EQ(peek->getShildColorAt(0), 2);
    // An index outside the list, past the end or negative, reads as 0.
    EXPECT_EQ(peek->getShildColorAt(1), 0);
    EXPECT_EQ(peek->getShildColorAt(-1), 0);
    peek->release();
}

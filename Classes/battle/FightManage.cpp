#include "Classes/battle/FightManage.h"

#include <limits>

#include "Classes/battle/BeadColor.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/script/EventData.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/app/GameConfig.h"
#include "Classes/battle/LevelData.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/script/LuaManage.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/TransformType.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/JsonText.h"
#include "engine/loop/Loop.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

FightManage* FightManage::s_instance = nullptr;

namespace {

constexpr const char* kFriendBossAndPvpLevel = "101010001";
constexpr const char* kLoadedEvent = "enterFightByEndLoad";

// The static sits inside the function so that it exists on first use, even when the setter runs
// during start-up of other globals. It stays empty until set, and callers test it before calling
// it.
FightManage::GuideStepIndex& guideStepIndex() {
    static FightManage::GuideStepIndex query;
    return query;
}

FightManage::BattleBuilder& battleBuilder() {
    static FightManage::BattleBuilder build;
    return build;
}

// Replace or add, on an encoded integer field.
void setEncoded(std::string& field, int value, bool replace) {
    // With replace false the value is a difference: a stored 40 and a value of 5 are decoded,
    // summed and encoded again as 45. The sum goes through AddSaturated because overflow in a
    // plain int addition is undefined.
    field = EncryptUtil::getEncryptStr(replace ? value : TransformType::AddSaturated(EncryptUtil::getIntByString(field), value));
}

int readEncoded(const std::string& field) { return EncryptUtil::getIntByString(field); }

bool isPvp(int enterType) { return enterType == FightManage::kEnterPvp || enterType == FightManage::kEnterPvp2; }

}  // namespace

FightManage* FightManage::getInstance() {
    if (!s_instance) s_instance = new FightManage();
    return s_instance;
}

// Unlike getInstance this creates nothing, so it gives null before the first getInstance call and
// after the instance is destroyed.
FightManage* FightManage::current() { return s_instance; }

BattleRules* BattleRules::getInstance() { return FightManage::getInstance(); }
BattleRules* BattleRules::current() { return FightManage::current(); }

// Every encoded field starts as the encoding of 0 or of an empty string, so a getter called before
// any setter still decodes a proper value.
FightManage::FightManage()
    : totalScore_(EncryptUtil::getEncryptStr(0)),
      totalHurt_(EncryptUtil::getEncryptStr(0)),
      dropMoneyNum_(EncryptUtil::getEncryptStr(0)),
      operateType_(EncryptUtil::getEncryptStr(0)),
      enterType_(EncryptUtil::getEncryptStr(0)),
      pkResurt_(EncryptUtil::getEncryptStr(0)),
      friendBossID_(EncryptUtil::getEncryptStr(std::string())),
      friendBossLevel_(EncryptUtil::getEncryptStr(0)),
      friendBossHealth_(EncryptUtil::getEncryptStr(0)) {
    setIntValueDic("recordOperateType", kOperateByHand, true);
    // initFight overwrites gameSpeed from pveSpeed or pvpSpeed, so a lasting change of speed
    // belongs in one of those two keys.
    setIntValueDic("gameSpeed", 1, true);
    setIntValueDic("pveSpeed", 1, true);
    setIntValueDic("pvpSpeed", 2, true);
}

// The listeners are registered with this pointer and have to go before the object does. The
// comparison keeps the destruction of another instance from clearing the shared pointer.
FightManage::~FightManage() {
    EventData::removeAllEventListener(this);
    if (s_instance == this) s_instance = nullptr;
}

// ---- values ------------------------------------------------------------------------------------

int FightManage::getIntValueDic(const std::string& key) const {
    // The key is stored encoded too, so the lookup depends on getEncryptStr giving the same text
    // for the same key every time. An absent key reads as 0 and cannot be told from a stored 0.
    const auto it = valueMap_.find(EncryptUtil::getEncryptStr(key));
    return it == valueMap_.end() ? 0 : EncryptUtil::getIntByString(it->second);
}

void FightManage::setIntValueDic(const std::string& key, int value, bool replace) {
    // Adding to an absent key starts from 0, so adding 3 creates the entry with 3.
    const int stored = replace ? value : TransformType::AddSaturated(getIntValueDic(key), value);
    valueMap_[EncryptUtil::getEncryptStr(key)] = EncryptUtil::getEncryptStr(stored);
}

int FightManage::getTeshuPro(const std::string& key, int a, int b) const {
    // The two numbers are appended directly to the key: "min" with 2 and 5 reads the entry
    // "min25". setTeshuPro must build its key in the same way.
    return getIntValueDic(key + TransformType::IntToString(a) + TransformType::IntToString(b));
}

void FightManage::setTeshuPro(const std::string& key, int a, int b, int value) {
    setIntValueDic(key + TransformType::IntToString(a) + TransformType::IntToString(b), value, true);
}

// In this map only the text is encoded and the key is plain, unlike in the integer map. An absent
// key gives an empty string.
std::string FightManage::getStringValueDic(const std::string& key) const {
    const auto it = textValueMap_.find(key);
    return it == textValueMap_.end() ? std::string() : EncryptUtil::getStrByString(it->second);
}

void FightManage::setStringValueDic(const std::string& key, const std::string& text) {
    textValueMap_[key] = EncryptUtil::getEncryptStr(text);
}

int FightManage::getTotalScore() const { return readEncoded(totalScore_); }
void FightManage::setTotalScore(int value, bool replace) { setEncoded(totalScore_, value, replace); }
int FightManage::getTotalHurt() const { return readEncoded(totalHurt_); }
void FightManage::setTotalHurt(int value, bool replace) { setEncoded(totalHurt_, value, replace); }
int FightManage::getDropMoneyNum() const { return readEncoded(dropMoneyNum_); }
void FightManage::setDropMoneyNum(int value, bool replace) { setEncoded(dropMoneyNum_, value, replace); }
int FightManage::getOperateType() const { return readEncoded(operateType_); }
void FightManage::setOperateType(int type) { setEncoded(operateType_, type, true); }
int FightManage::getEnterType() const { return readEncoded(enterType_); }
void FightManage::setEnterType(int type) { setEncoded(enterType_, type, true); }
int FightManage::getPkResurt() const { return readEncoded(pkResurt_); }
void FightManage::setPkResurt(int result) { setEncoded(pkResurt_, result, true); }
std::string FightManage::getFriendBossID() const { return EncryptUtil::getStrByString(friendBossID_); }
void FightManage::setFriendBossID(const std::string& id) { friendBossID_ = EncryptUtil::getEncryptStr(id); }
int FightManage::getFriendBossLevel() const { return readEncoded(friendBossLevel_); }
void FightManage::setFriendBossLevel(int level) { setEncoded(friendBossLevel_, level, true); }
int FightManage::getFriendBossHealth() const { return readEncoded(friendBossHealth_); }
void FightManage::setFriendBossHealth(int health) { setEncoded(friendBossHealth_, health, true); }

// Null means either that no level was set for this enter type or that a null one was, which
// happens when levelById finds nothing.
LevelData* FightManage::getFightLevelData(int enterType) const {
    const auto it = fightLevelDataMap_.find(enterType);
    return it == fightLevelDataMap_.end() ? nullptr : it->second;
}

void FightManage::setFightLevelData(int enterType, LevelData* level) { fightLevelDataMap_[enterType] = level; }

void FightManage::setPkResurtData(const std::string& jsonText) { lune::parseJsonText(jsonText, pkResurtData_); }

// ---- formulas ----------------------------------------------------------------------------------

float FightManage::chance(float v, int job, int property) const {
    // The lower bound first: a lower bound above the upper one gives the upper one.
    const float low = static_cast<float>(getTeshuPro("min", job, property)) / 100.0f;
    // The bounds are percents for one job and property. With min 20 and max 95, a chance of 1.25
    // becomes 0.95 and one of 0.1 becomes 0.2. An unset max reads as 0 and leaves no positive
    // chance.
    const float high = static_cast<float>(getTeshuPro("max", job, property)) / 100.0f;
    float p = v;
    if (p < low) p = low;
    if (p > high) p = high;
    return p;
}

namespace {
// A / (A + B) of two property numbers, in single precision. Two ratings that cancel out make an
// infinite share, which the bounds then hold (the upper one for A > 0, the lower one for A < 0);
// only two ratings of 0 share nothing (0, not 0 / 0, which would slip past both bounds).
float share(int a, int b) {
    const float sum = static_cast<float>(a) + static_cast<float>(b);
    if (sum != 0.0f) return static_cast<float>(a) / sum;
    if (a == 0) return 0.0f;
    return a > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}
}  // namespace

// The chance worked out here is that of hitting, so a draw above it is a dodge. A base of 20
// percent with ratings 300 against 100 gives 0.2 + 0.75 = 0.95, and a draw of 0.97 dodges. The
// bounds are those of the attacker's job. Without both fighters the hit is normal and nothing is
// drawn.
int FightManage::getIsShanbi(const ModelBase* attacker, const ModelBase* defender) const {
    if (!attacker || !defender) return kHitNormal;
    const float r = bead::drawUnit();
    const float v = static_cast<float>(getIntValueDic("baseHitRate")) / 100.0f +
                    share(attacker->getBaseProNumValue(ModelBase::kProHitRate),
                          defender->getBaseProNumValue(ModelBase::kProUnhitRate));
    const float p = chance(v, attacker->getZhiye(), ModelBase::kProHitRate);
    return r > p ? kHitDodged : kHitNormal;
}

// Works like the dodge test: the chance is that of getting past the block, so a higher attacker
// rating means fewer blocks and a draw above the chance is blocked.
int FightManage::getIsBlock(const ModelBase* attacker, const ModelBase* defender) const {
    if (!attacker || !defender) return kHitNormal;
    const float v = static_cast<float>(getIntValueDic("baseBlockRate")) / 100.0f +
                    share(attacker->getBaseProNumValue(ModelBase::kProUnblock),
                          defender->getBaseProNumValue(ModelBase::kProBlock));
    const float p = chance(v, attacker->getZhiye(), ModelBase::kProUnblock);
    const float r = bead::drawUnit();
    return r > p ? kHitBlocked : kHitNormal;
}

// Here the base rate is subtracted and the comparison is turned round: a draw below the chance is
// critical. Ratings 300 against 100 with a base of 50 percent give 0.75 - 0.5 = 0.25 before the
// bounds.
int FightManage::getIsBaoji(const ModelBase* attacker, const ModelBase* defender) const {
    if (!attacker || !defender) return kHitNormal;
    const float v = share(attacker->getBaseProNumValue(ModelBase::kProCritical),
                          defender->getBaseProNumValue(ModelBase::kProUncritical)) -
                    static_cast<float>(getIntValueDic("baseCriticalRate")) / 100.0f;
    const float p = chance(v, attacker->getZhiye(), ModelBase::kProCritical);
    const float r = bead::drawUnit();
    return r < p ? kHitCritical : kHitNormal;
}

int FightManage::getAttackResurt(const ModelBase* attacker, const ModelBase* defender) const {
    // The tests stop at the first special result, so a dodged hit cannot be blocked and a blocked
    // one cannot be critical. This relies on kHitNormal being 0, which the conditions read as
    // undecided. Changing the order would change the odds of each result.
    if (const int dodged = getIsShanbi(attacker, defender)) return dodged;
    if (const int blocked = getIsBlock(attacker, defender)) return blocked;
    return getIsBaoji(attacker, defender);
}

// Scales the damage by the percent that goes with the result: with blockValue 50 a hurt of 80
// becomes 40, with baojiValue 150 it becomes 120. An unset percent reads as 0 and wipes out the
// damage. Any other result code leaves hurt unchanged.
int FightManage::getEndHurt(int hurt, int result) const {
    switch (result) {
        case kHitDodged:
            return 0;
        case kHitBlocked:
            return TransformType::FloatToInt(static_cast<float>(getIntValueDic("blockValue")) / 100.0f * static_cast<float>(hurt));
        case kHitCritical:
            return TransformType::FloatToInt(static_cast<float>(getIntValueDic("baojiValue")) / 100.0f * static_cast<float>(hurt));
        default:
            return hurt;
    }
}

// Each chain length has its own entry: for n = 3 a stored attackLinkRate_3 of 120 gives 1.2. A
// length without an entry gives 0, not 1.
float FightManage::getAttackLinkRate(int n) const {
    return static_cast<float>(getIntValueDic("attackLinkRate_" + TransformType::IntToString(n))) / 100.0f;
}

int FightManage::getAttackScore(int chainLength, int damage) const {
    const float base = static_cast<float>(getIntValueDic("baseScore")) / 100.0f;
    const float rate = static_cast<float>(getIntValueDic("attackScore_" + TransformType::IntToString(chainLength))) / 100.0f;
    const float d = static_cast<float>(damage);
    // The chain bonus is a share of the base score. Damage 200 with base 50 percent and rate 20
    // percent gives 100 + 20 = 120; a chain length without an entry earns the base part alone.
    return TransformType::FloatToInt(d * base + d * rate * base);
}

int FightManage::getNowColor() const {
    // The colour weights are stored per number of cells, and initFight can change GRID_HEIGHT, so
    // the suffix is built anew on each call. A new grid size needs its own set of weight entries.
    const std::string cells = TransformType::IntToString(GRID_HEIGHT * GRID_WIDTH);
    const float r = bead::drawUnit();
    return bead::colorForDraw(r, getIntValueDic("allColroWeight_" + cells), getIntValueDic("colorFen_" + cells),
                              getIntValueDic("colorHong_" + cells), getIntValueDic("colorLv_" + cells),
                              getIntValueDic("colorLan_" + cells));
}

// ---- starting a battle ---------------------------------------------------------------------------

void FightManage::setGuideStepIndex(GuideStepIndex query) { guideStepIndex() = std::move(query); }

// Replaces any earlier builder. It has to be in place when the loaded event arrives, because
// initFightByLoaded does nothing with an empty one.
void FightManage::setBattleBuilder(BattleBuilder build) { battleBuilder() = std::move(build); }

LevelData* FightManage::levelById(const std::string& id) {
    LuaManage* host = LuaManage::sharedHD(true);
    return dynamic_cast<LevelData*>(host->callScriptFor<lune::Object*>("LevelDataModel_getLevelData", id).value_or(nullptr));
}

void FightManage::enterFight(const Json::Value& answer) {
    // Each step checks for an object before indexing, since JsonCpp does not allow a text key on
    // an array, number or string. A malformed answer thus ends in null values and still goes on to
    // initFight.
    const Json::Value& data = answer.isObject() ? answer["data"] : Json::Value::nullSingleton();
    const Json::Value& id = data.isObject() ? data["id"] : Json::Value::nullSingleton();
    LevelData* level = levelById(TransformType::JsonToStr(id));
    Fight_creatBead::initAllCreatInfo(data.isObject() ? data["info"] : Json::Value::nullSingleton(),
                                      data.isObject() ? data["ifwin"] : Json::Value::nullSingleton());
    // Stops this object from answering further in_game events until it is registered for them
    // again.
    EventData::removeEventListener(this, "in_game");
    setEnterType(kEnterLevel);
    // The step query may be empty, and calling an empty std::function throws, so it is tested
    // first. Step 3 replaces the enter type just set, which must happen before initFight reads it.
    if (const GuideStepIndex& guide = guideStepIndex(); guide && guide() == 3) setEnterType(kEnterTutorial);
    initFight(level);
}

void FightManage::initFriendBossFight(int bossLevel, int bossHealth) {
    setFriendBossLevel(bossLevel);
    setFriendBossHealth(bossHealth);
    setEnterType(kEnterFriendBoss);
    initFight(levelById(kFriendBossAndPvpLevel));
}

// Only kEnterPvp and kEnterPvp2 get the PvP speed and grid in initFight; any other enterType
// passed here is set up by the rules of that type.
void FightManage::initPvPFight(const std::string& targetID, int enterType) {
    setPkTargetID(targetID);
    setEnterType(enterType);
    initFight(levelById(kFriendBossAndPvpLevel));
}

void FightManage::initFight(LevelData* level) {
    // The timed kind never played before is played by hand, whatever the player chose last.
    if (level && level->getLevelType() == 3 && level->getPingfen() <= 0) setOperateType(kOperateByHand);
    else setOperateType(getIntValueDic("recordOperateType"));
    setTotalHurt(0, true);
    setTotalScore(0, true);
    const int enterType = getEnterType();
    setFightLevelData(enterType, level);
    setFightState(kStatePrepared);

    setIntValueDic("gameSpeed", getIntValueDic(isPvp(enterType) ? "pvpSpeed" : "pveSpeed"), true);
    lune::Loop::instance().setTimeScale(static_cast<float>(getIntValueDic("gameSpeed")));

    LuaManage* host = LuaManage::sharedHD(true);
    if (enterType == kEnterTutorial || isPvp(enterType)) {
        GRID_HEIGHT = 4;
        host->callScript("setFightGridOffY", -1);
        if (isPvp(enterType)) beadOffY = 190;
    } else {
        host->callScript("setFightGridByLevel", -1);
    }
    if (gridSetHook) gridSetHook();

    host->callScript("removeUIByName", "UI_Main");
    host->callScript("removeAllLuaSprite");
    lune::ArmatureDataManager::instance().removeAllArmatureFiles();
    lune::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    lune::TextureCache::instance().removeUnusedTextures();

    LoaderManager* loader = LoaderManager::getInstance();
    const Json::Value roles = loader->getNeedLoadAllRoleName();
    EventData::addEventListener(this, &FightManage::initFightByLoaded, kLoadedEvent);
    loader->loadAnimationByListData(roles, kLoadedEvent);
}

void FightManage::initFightByLoaded(lune::Object*) {
    // The listener serves one load only. initFight adds it again for the next battle, and leaving
    // it here would let a later loaded event build from an old registration.
    EventData::removeEventListener(this, kLoadedEvent);
    // The sweep is repeated before the builder runs, to drop what became unused while loading.
    lune::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    lune::TextureCache::instance().removeUnusedTextures();
    if (const BattleBuilder& build = battleBuilder()) build(this);
}

#include "Classes/models/BuffModel.h"

#include <charconv>
#include <climits>

#include "Classes/app/GameConfig.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillStage.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "engine/core/Log.h"

namespace {

// A function-local static is built on the first call, so the table is ready even for code that
// runs during the start-up of another source file.
ModelProBase::TextMap& percentTable() {
    static ModelProBase::TextMap table;
    return table;
}

ModelProBase::TextMap& valueTable() {
    static ModelProBase::TextMap table;
    return table;
}

ModelProBase::TextMap& roundTable() {
    static ModelProBase::TextMap table;
    return table;
}

// Room for six full ints and five separators, so no key is ever cut short (cut keys would collide).
struct Key {
    // The longest int, "-2147483648", takes 11 characters. std::to_chars writes no terminator, so
    // the text has to be read through view() with its size.
    char text[6 * 11 + 5 + 1];
    std::size_t size = 0;

    // Joins the parts in the fixed order of the table keys: (1, 0, 2, 0, 1, 3) becomes
    // "1_0_2_0_1_3", 11 characters. A new order here would change what each stored entry means.
    Key(int t, int c, int j, int a, int camp, int p) {
        char* out = text;
        char* const end = text + sizeof text;
        const int parts[6] = {t, c, j, a, camp, p};
        for (int i = 0; i < 6; ++i) {
            if (i > 0) *out++ = '_';
            out = std::to_chars(out, end, parts[i]).ptr;
        }
        size = static_cast<std::size_t>(out - text);
    }
    std::string_view view() const { return {text, size}; }
};

// The view points into the table's own string, not into the key, so callers may pass a temporary
// key. It holds only until that entry is rewritten or the table is cleared.
std::string_view entry(const ModelProBase::TextMap& table, const Key& key) {
    const auto it = table.find(key.view());
    return it == table.end() ? std::string_view() : std::string_view(it->second);
}

// A missing or empty percent entry reads as 100.
float percentAt(const ModelProBase::TextMap& table, int t, int c, int j, int a, int camp, int p) {
    const std::string_view text = entry(table, Key(t, c, j, a, camp, p));
    if (text.empty()) return 100.0f;
    return static_cast<float>(EncryptUtil::getFloatByString(text));
}

int intAt(const ModelProBase::TextMap& table, int t, int c, int j, int a, int camp, int p) {
    return EncryptUtil::getIntByString(entry(table, Key(t, c, j, a, camp, p)));
}

// The type-wide entry, then the job's, the colour's and the area's. A 0 colour, job or area names
// the type-wide entry again and it is added again (a heal bead, a side's own player model): the
// game counts it that way on purpose, for every read alike.
int combinedInt(const ModelProBase::TextMap& table, int t, int c, int j, int a, int camp, int p) {
    if (table.empty()) return 0;
    long long sum = intAt(table, t, 0, 0, 0, camp, p);
    sum += intAt(table, t, 0, j, 0, camp, p);
    sum += intAt(table, t, c, 0, 0, camp, p);
    sum += intAt(table, t, 0, 0, a, camp, p);
    return TransformType::SaturateToInt(sum);
}

// With replace the value overwrites the entry, otherwise it is added to it, a missing entry
// counting as 0: a stored 5 and a value of -1 leave 4. An entry that returns to 0 stays in the
// table until the tables are reset.
void storeInt(ModelProBase::TextMap& table, int t, int c, int j, int a, int camp, int p, int value, bool replace) {
    const Key key(t, c, j, a, camp, p);
    if (!replace) value = TransformType::AddSaturated(value, EncryptUtil::getIntByString(entry(table, key)));
    std::string encoded = EncryptUtil::getEncryptStr(value);
    const auto it = table.find(key.view());
    if (it != table.end()) {
        it->second = std::move(encoded);
    } else {
        table.emplace(std::string(key.view()), std::move(encoded));
    }
}

}  // namespace

namespace {

int liveBuffs = 0;
// Null until globalBuffArr makes it, so code that only removes buffs checks for null instead of
// creating an empty list.
LuaArray* globalBuffs = nullptr;

// The five ints of each target record of a global buff.
struct Record {
    int t, c, j, a, camp;
};

// Cuts the flat target list into groups of five; a shorter rest is dropped, so 12 ints give two
// records. The test is i + 5 <= size because size - 5 would wrap round for a short list, the size
// being unsigned.
std::vector<Record> recordsOf(const BuffModel* buff) {
    const std::vector<int> flat = Fight_skill::getBuffTargetArr(buff->getIntValueDic("camp"), buff->targetMap());
    std::vector<Record> out;
    for (std::size_t i = 0; i + 5 <= flat.size(); i += 5) out.push_back({flat[i], flat[i + 1], flat[i + 2], flat[i + 3], flat[i + 4]});
    return out;
}

// Maximum health of a whole side lives on the side's own player model.
int tableType(const Record& r, int pro) { return pro == 3 ? 0 : r.t; }

}  // namespace

BuffModel* BuffModel::create() { return lune::autoreleased(new BuffModel()); }

BuffModel::BuffModel() {
    currentCD_ = EncryptUtil::getEncryptStr(0);
    unused_ = EncryptUtil::getEncryptStr(0);
    runRound_ = EncryptUtil::getEncryptStr(0);
    spaceRound_ = EncryptUtil::getEncryptStr(0);
    ++liveBuffs;
    if (developerLogLines()) lune::log("buff nums ++++++++++++++++++++++++ %d", liveBuffs);
}

BuffModel::~BuffModel() {
    setLastingEffect(nullptr);
    --liveBuffs;
    if (developerLogLines()) lune::log("buff nums -------------------------- %d", liveBuffs);
}

int BuffModel::liveBuffNum() { return liveBuffs; }

int BuffModel::getCurrentCD() const { return EncryptUtil::getIntByString(currentCD_); }
void BuffModel::setCurrentCD(int value) { currentCD_ = EncryptUtil::getEncryptStr(value); }
int BuffModel::getRunRound() const { return EncryptUtil::getIntByString(runRound_); }
void BuffModel::setRunRound(int value) { runRound_ = EncryptUtil::getEncryptStr(value); }
int BuffModel::getSpaceRound() const { return EncryptUtil::getIntByString(spaceRound_); }
void BuffModel::setSpaceRound(int value) { spaceRound_ = EncryptUtil::getEncryptStr(value); }
int BuffModel::getRandomValue() const { return EncryptUtil::getIntByString(randomValue_); }
void BuffModel::setRandomValue(int value) { randomValue_ = EncryptUtil::getEncryptStr(value); }
std::string BuffModel::getEnmeyTeyou() const { return EncryptUtil::getStrByString(enmeyTeyou_); }
void BuffModel::setEnmeyTeyou(const std::string& text) { enmeyTeyou_ = EncryptUtil::getEncryptStr(text); }

// The map serves as a sorted set: only the keys are read, and marking a property twice changes
// nothing.
void BuffModel::markPro(int pro) { proMarks_[pro] = "have"; }
bool BuffModel::touches(int pro) const { return proMarks_.count(pro) != 0; }

std::vector<int> BuffModel::touchedPros() const {
    std::vector<int> out;
    out.reserve(proMarks_.size());
    for (const auto& entry : proMarks_) out.push_back(entry.first);
    return out;
}

void BuffModel::setLastingEffect(lune::Object* effect) {
    if (effect == lastingEffect_) return;
    if (lastingEffect_) {
        // Done while the buff still holds its reference, since the stage is handed the old effect.
        // With no stage, only the reference is dropped.
        if (SkillStage* stage = Fight_skill::getStage()) stage->removeLastingEffect(lastingEffect_);
    }
    lune::assignRetained(lastingEffect_, effect);
}

bool BuffModel::checkBuffRun() const {
    return Fight_skill::checkSatisfactory(owner_, getIntValueDic("camp"), static_cast<float>(getRandomValue()),
                                          conditionItems, conditionDirections, conditionValueTypes, conditionValues);
}

void BuffModel::countDownOneRun() {
    setCurrentCD(TransformType::AddSaturated(getCurrentCD(), -1));
    const int run = TransformType::AddSaturated(getRunRound(), -1);
    setRunRound(run);
    const int spacing = getSpaceRound();
    // The run count is 0 or negative here. With a spacing of 2 it goes -1, -2, -3, and the flag is
    // false, true, false; a test for a remainder of 1 would fail, as C++ gives -1. The spacing is
    // checked first, which also avoids dividing by zero.
    tick_ = spacing <= 0 || run % spacing == 0;
}

// Matches what is left of this buff's share in the round table. A buff of 3 rounds after 2 runs
// gives back 1. An endless one after 4 runs has a run count of -4 and gives back 99999 - 4 =
// 99995.
int BuffModel::roundsToTakeBack() const {
    const int remaining = getCurrentCD();
    const int run = getRunRound();
    // A buff that never runs out set the state to kEndless, also when it is taken off before its
    // first run (remaining and run count both still 0).
    if (remaining < 0 || (remaining == 0 && run == 0)) return TransformType::AddSaturated(kEndless, run);
    return remaining;
}

// --- global buffs ---

LuaArray* BuffModel::globalBuffArr() {
    if (!globalBuffs) globalBuffs = new LuaArray();
    return globalBuffs;
}

// Keeps each buff in the list at most once. It does not write the tables; addGlobalBuff does both.
void BuffModel::setBuff(lune::Object* buff) {
    if (buff && !globalBuffArr()->containsObject(buff)) globalBuffArr()->addObject(buff);
}

// Changes the list alone. Calling it in place of deleteGlobalBuff would leave the buff's numbers
// in the tables, and deleteGlobalBuff would then ignore the buff.
void BuffModel::removeBuff(lune::Object* buff) {
    if (buff && globalBuffs) globalBuffs->removeObject(buff);
}

void BuffModel::addGlobalBuff(lune::Object* obj) {
    auto* buff = dynamic_cast<BuffModel*>(obj);
    // Written once: a second add of the same buff would be taken back only once.
    if (!buff || globalBuffArr()->containsObject(buff)) return;
    // Keeps the buff alive while event listeners and the stage run in the middle of this method.
    lune::Ref<BuffModel> hold(buff);
    const std::vector<Record> records = recordsOf(buff);
    const int rounds = buff->getCurrentCD();
    for (int p : buff->touchedPros()) {
        for (const Record& r : records) {
            const int t = tableType(r, p);
            setGlobalProNum(t, r.c, r.j, r.a, r.camp, p, buff->getAddValuePercent(p), false);
            setGlobalProNumValue(t, r.c, r.j, r.a, r.camp, p, buff->getAddValue(p), false);
            if (rounds < 1) {
                setGlobalBuffHuiheNumValue(t, r.c, r.j, r.a, r.camp, p, kEndless, true);
            } else {
                setGlobalBuffHuiheNumValue(t, r.c, r.j, r.a, r.camp, p, rounds, false);
            }
        }
        // Sent once all records of this property are written, so a listener that reads the tables
        // sees its full change. Properties with higher numbers are not written yet at this point.
        if (p == 3) EventData::dispatchevent("changeHealth");
    }
    const std::string effect = Fight_skill::effectName(buff, "beishifang_texiao");
    SkillStage* stage = Fight_skill::getStage();
    if (!effect.empty() && stage) {
        lune::Ref<LuaArray> beads(Fight_skill::getSkillTargetArr(buff->getIntValueDic("camp"), buff->targetMap(), nullptr, nullptr));
        for (int i = 0; i < beads->count(); ++i) {
            if (stage->beadModel(beads->getObjectAtIndex(i))) stage->showEffectOnBead(beads->getObjectAtIndex(i), effect, true);
        }
    }
    // From here on deleteGlobalBuff accepts the buff and can take its numbers back.
    setBuff(buff);
}

void BuffModel::deleteGlobalBuff(lune::Object* obj) {
    auto* buff = dynamic_cast<BuffModel*>(obj);
    // Only a buff that was written can be taken back.
    if (!buff || !globalBuffs || !globalBuffs->containsObject(buff)) return;
    lune::Ref<BuffModel> hold(buff);
    // Worked out again from the camp and the target map, not remembered from the add. If either
    // changed in between, the subtraction would hit other keys and the old entries would keep the
    // buff's numbers.
    const std::vector<Record> records = recordsOf(buff);
    // Read before the loop, as one amount for every key the buff touched.
    const int takeBack = buff->roundsToTakeBack();
    for (int p : buff->touchedPros()) {
        for (const Record& r : records) {
            const int t = tableType(r, p);
            setGlobalProNum(t, r.c, r.j, r.a, r.camp, p, -buff->getAddValuePercent(p), false);
            setGlobalProNumValue(t, r.c, r.j, r.a, r.camp, p, -buff->getAddValue(p), false);
            setGlobalBuffHuiheNumValue(t, r.c, r.j, r.a, r.camp, p, -takeBack, false);
        }
        if (p == 3) EventData::dispatchevent("changeHealth");
    }
    removeBuff(buff);
    // Comes after the tables are restored, so the beads are refreshed without this buff's numbers.
    if (SkillStage* stage = Fight_skill::getStage()) stage->refreshAllBeadInfo();
}

void BuffModel::runOneGlobalBuff(lune::Object* obj) {
    auto* buff = dynamic_cast<BuffModel*>(obj);
    if (!buff) return;
    lune::Ref<BuffModel> hold(buff);
    const std::vector<Record> records = recordsOf(buff);
    for (int p : buff->touchedPros()) {
        // The shared counters and the buff's own count fall by one together. That keeps
        // roundsToTakeBack right: a buff with 1 round left brings both to 0, and its deletion then
        // takes back 0 rounds.
        for (const Record& r : records) setGlobalBuffHuiheNumValue(tableType(r, p), r.c, r.j, r.a, r.camp, p, -1, false);
    }
    buff->countDownOneRun();
    // Only a buff with a round limit lands on 0. One that started at 0 or below goes straight to
    // -1 or lower and stays until it is deleted.
    if (buff->getCurrentCD() == 0) deleteGlobalBuff(buff);
}

void BuffModel::runGlobalBuff() {
    LuaArray* list = globalBuffArr();
    lune::log("all globalBuffArr nums is  %d", list->count());
    // A snapshot: running one may delete it from the list.
    lune::Ref<LuaArray> snapshot(LuaArray::create());
    for (int i = 0; i < list->count(); ++i) snapshot->addObject(list->getObjectAtIndex(i));
    for (int i = snapshot->count() - 1; i >= 0; --i) runOneGlobalBuff(snapshot->getObjectAtIndex(i));
}

void BuffModel::runGlobalBuff(lune::Object* /*payload*/) { runGlobalBuff(); }

// Each buff is deleted in the regular way, so listeners and the stage hear of it, and each
// deletion shortens the list, which ends the loop. The reset afterwards clears entries left at
// their neutral values and any written directly through the setters.
void BuffModel::cleanAllGlobalBuff() {
    if (globalBuffs) {
        while (globalBuffs->count() > 0) deleteGlobalBuff(globalBuffs->getObjectAtIndex(globalBuffs->count() - 1));
    }
    resetGlobalTables();
}

std::string BuffModel::globalKey(int t, int c, int j, int a, int camp, int p) {
    return std::string(Key(t, c, j, a, camp, p).view());
}

float BuffModel::getGlobalProNum(int t, int c, int j, int a, int camp, int p) {
    const auto& table = percentTable();
    if (table.empty()) return 100.0f;
    // As combinedInt: the four entries, a 0 part naming the type-wide one again.
    float sum = 100.0f + (percentAt(table, t, 0, 0, 0, camp, p) - 100.0f);
    sum += percentAt(table, t, 0, j, 0, camp, p) - 100.0f;
    sum += percentAt(table, t, c, 0, 0, camp, p) - 100.0f;
    sum += percentAt(table, t, 0, 0, a, camp, p) - 100.0f;
    return sum;
}

// Returns a difference, not a percentage: a job entry of 90 gives -10, and no entry gives 0.
// Colour and area are ignored, and job 0 reads the type-wide entry.
float BuffModel::getGlobalProNumOnly(int t, int /*c*/, int j, int /*a*/, int camp, int p) {
    const auto& table = percentTable();
    if (table.empty()) return 0.0f;
    return percentAt(table, t, 0, j, 0, camp, p) - 100.0f;
}

void BuffModel::setGlobalProNum(int t, int c, int j, int a, int camp, int p, float value, bool replace) {
    auto& table = percentTable();
    const Key key(t, c, j, a, camp, p);
    // A missing entry starts from 100, so adding 20 stores 120, and adding -20 later brings it
    // back to 100.
    if (!replace) value += percentAt(table, t, c, j, a, camp, p);
    std::string encoded = EncryptUtil::getEncryptStr(value);
    const auto it = table.find(key.view());
    if (it != table.end()) {
        it->second = std::move(encoded);
    } else {
        table.emplace(std::string(key.view()), std::move(encoded));
    }
}

int BuffModel::getGlobalProNumValue(int t, int c, int j, int a, int camp, int p) {
    return combinedInt(valueTable(), t, c, j, a, camp, p);
}

int BuffModel::getGlobalProNumValueOnly(int t, int /*c*/, int j, int /*a*/, int camp, int p) {
    const auto& table = valueTable();
    return table.empty() ? 0 : intAt(table, t, 0, j, 0, camp, p);
}

void BuffModel::setGlobalProNumValue(int t, int c, int j, int a, int camp, int p, int value, bool replace) {
    storeInt(valueTable(), t, c, j, a, camp, p, value, replace);
}

int BuffModel::getGlobalBuffHuiheNumValue(int t, int c, int j, int a, int camp, int p) {
    return combinedInt(roundTable(), t, c, j, a, camp, p);
}

int BuffModel::getGlobalBuffHuiheNumValueOnly(int t, int /*c*/, int j, int /*a*/, int camp, int p) {
    const auto& table = roundTable();
    return table.empty() ? 0 : intAt(table, t, 0, j, 0, camp, p);
}

void BuffModel::setGlobalBuffHuiheNumValue(int t, int c, int j, int a, int camp, int p, int value, bool replace) {
    storeInt(roundTable(), t, c, j, a, camp, p, value, replace);
}

// Leaves the list of global buffs alone. A buff still listed would later subtract its numbers from
// fresh entries, which is why cleanAllGlobalBuff deletes the buffs first.
void BuffModel::resetGlobalTables() {
    percentTable().clear();
    valueTable().clear();
    roundTable().clear();
}

// These are references to the live tables, so later writes and resets show through them.
const ModelProBase::TextMap& BuffModel::globalPercentTable() { return percentTable(); }
const ModelProBase::TextMap& BuffModel::globalValueTable() { return valueTable(); }
const ModelProBase::TextMap& BuffModel::globalRoundTable() { return roundTable(); }

/*
 * Turns the server's monster list and its parallel drop list into spawn entries and files them by
 * wave in a static table. Both initialisers go through resetTable first, then create entries, fill
 * them and hand them to addToWave; getNowCreatIdArr reads a wave back, and deleteGame lets the
 * table go. Because the table, the highest wave and the monster total are static, there is one set
 * for the whole program, and starting another battle replaces it. Numbers and ids are kept as
 * encoded text and decoded on each read.
 */
#include "Classes/battle/Fight_creatBead.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"

// Both containers are owning references: resetTable retains them and deleteGame releases them.
lune::Dictionary* Fight_creatBead::allCreatDic = nullptr;
lune::Array* Fight_creatBead::nowCreatArr = nullptr;
std::string Fight_creatBead::_maxWave;  // empty reads as 0
std::string Fight_creatBead::allCreatEnemy;
std::map<std::string, std::string> Fight_creatBead::dropDic;

namespace {

// A member of a JSON object, or null for anything that is not an object (jsoncpp would throw).
const Json::Value& member(const Json::Value& v, const char* key) {
    // Static because a reference to it is returned and has to stay valid after the call.
    static const Json::Value none;
    if (!v.isObject()) return none;
    const Json::Value* found = v.find(key, key + std::strlen(key));
    return found ? *found : none;
}

// The decimal number a member name spells ("0", "1", ..., "10"; no sign, no leading zero), or -1.
int64_t positionKey(const char* b, const char* e) {
    const std::ptrdiff_t n = e - b;
    // Nine digits at most keep the value at or below 999999999, well inside int64_t. Refusing "01"
    // means two different names can't spell the same position.
    if (n <= 0 || n > 9 || (n > 1 && *b == '0')) return -1;
    int64_t v = 0;
    for (const char* p = b; p != e; ++p) {
        if (*p < '0' || *p > '9') return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

// The items of a list: an array's elements, or the members of an object keyed by positions, as a
// JSON array becomes once it has been through a script table ("0", "1", ...), in the order of those
// numbers ("10" after "9"). Anything else holds no items.
std::vector<const Json::Value*> listItems(const Json::Value& v) {
    // The pointers lead into v, so the result is usable only while v lives and stays unchanged.
    std::vector<const Json::Value*> items;
    if (v.isArray()) {
        items.reserve(v.size());
        for (const Json::Value& item : v) items.push_back(&item);
        return items;
    }
    if (!v.isObject()) return items;
    std::vector<std::pair<int64_t, const Json::Value*>> keyed;
    keyed.reserve(v.size());
    for (auto it = v.begin(); it != v.end(); ++it) {
        const char* e = nullptr;
        const char* b = it.memberName(&e);
        const int64_t key = positionKey(b, e);
        // Nothing has been added to items yet, so a single named member makes the whole object
        // count as empty.
        if (key < 0) return items;  // a named member: an object, not a list
        keyed.emplace_back(key, &*it);
    }
    // jsoncpp walks members in text order, "1", "10", "2", so they are sorted by number here. Only
    // the order survives, not the keys: members "1" and "2" end up as items 0 and 1.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items.reserve(keyed.size());
    for (const auto& k : keyed) items.push_back(k.second);
    return items;
}

}  // namespace

Fight_creatBead* Fight_creatBead::create() { return lune::autoreleased(new Fight_creatBead()); }

// Each field starts as the encoding of 0 or of empty text, so the getters have proper encoded text
// to decode before any setter has run.
Fight_creatBead::Fight_creatBead() {
    const std::string zero = EncryptUtil::getEncryptStr(0);
    for (std::string* f : {&entryIndex, &reserved1, &dropBoxNum, &reserved2, &dropMoneyNum, &creatRound,
                           &reserved3, &myWeight, &myNum}) {
        *f = zero;
    }
    creatID = EncryptUtil::getEncryptStr(std::string());
}

Fight_creatBead::~Fight_creatBead() = default;

int Fight_creatBead::getEntryIndex() const { return EncryptUtil::getIntByString(entryIndex); }
int Fight_creatBead::getDropBoxNum() const { return EncryptUtil::getIntByString(dropBoxNum); }
int Fight_creatBead::getDropMoneyNum() const { return EncryptUtil::getIntByString(dropMoneyNum); }
void Fight_creatBead::setDropMoneyNum(int value) { dropMoneyNum = EncryptUtil::getEncryptStr(value); }
int Fight_creatBead::getCreatRound() const { return EncryptUtil::getIntByString(creatRound); }
void Fight_creatBead::setCreatRound(int value) { creatRound = EncryptUtil::getEncryptStr(value); }
std::string Fight_creatBead::getCreatID() const { return EncryptUtil::getStrByString(creatID); }
void Fight_creatBead::setCreatID(const std::string& id) { creatID = EncryptUtil::getEncryptStr(id); }
int Fight_creatBead::getMyWeight() const { return EncryptUtil::getIntByString(myWeight); }
int Fight_creatBead::getMyNum() const { return EncryptUtil::getIntByString(myNum); }

void Fight_creatBead::setMyNum(int value, bool replace) {
    if (!replace) value = TransformType::AddSaturated(getMyNum(), value);
    myNum = EncryptUtil::getEncryptStr(value);
}

// Has to run before addToWave, which uses allCreatDic without testing it. An existing dictionary
// is emptied in place rather than replaced, so its address stays the same from one battle to the
// next.
void Fight_creatBead::resetTable() {
    setAllCreatEnemy(0, true);
    lune::assignRetained(nowCreatArr, lune::Array::create());
    if (allCreatDic) {
        allCreatDic->removeAll();
    } else {
        lune::assignRetained(allCreatDic, lune::Dictionary::create());
    }
    setMaxWave(0);
}

// The entry's round must be set beforehand, as it decides the wave. The key is the encoded round,
// and getNowCreatIdArr encodes the wave number again to find it, so the lookup relies on equal
// numbers encoding to equal text.
void Fight_creatBead::addToWave(Fight_creatBead* entry) {
    const std::string key = EncryptUtil::getEncryptStr(entry->getCreatRound());
    auto* wave = dynamic_cast<lune::Array*>(allCreatDic->objectForKey(key));
    if (!wave) {
        wave = lune::Array::create();
        allCreatDic->setObject(wave, key);
    }
    wave->add(entry);
}

void Fight_creatBead::initAllCreatInfo(const Json::Value& info, const Json::Value& ifwin) {
    resetTable();
    dropDic.clear();

    // Anything but a list holds no monsters; a malformed answer must not take the battle down.
    const std::vector<const Json::Value*> monsters = listItems(info);
    const std::vector<const Json::Value*> dropLists = listItems(ifwin);
    for (std::size_t i = 0; i < monsters.size(); ++i) {
        const Json::Value& item = *monsters[i];
        Fight_creatBead* entry = create();
        entry->entryIndex = EncryptUtil::getEncryptStr(static_cast<int>(i));
        entry->setCreatID(TransformType::JsonToStr(member(item, "creatID")));
        const int round = TransformType::JsonToInt(member(item, "round"));
        entry->setCreatRound(round);
        // Keeps the highest round, not the number of waves: rounds 1, 1 and 3 give 3, although
        // wave 2 has no entries.
        if (getMaxWave() < round) setMaxWave(round);

        int num = TransformType::JsonToInt(member(item, "num"));
        // A count of zero or less becomes one, so each listed monster appears at least once.
        // Counts 2, 0 and 3 add 2 + 1 + 3 = 6 to the total.
        if (num <= 0) num = 1;
        entry->setMyNum(num, true);
        setAllCreatEnemy(num, false);

        // null (or a stray scalar) means no drops
        if (i < dropLists.size() && (dropLists[i]->isArray() || dropLists[i]->isObject())) {
            // Boxes count drop lines, not pieces. Lines of "value_money" 50, an item with howmuch
            // 3 and an item with howmuch 0 give money 50 and one box. If money is listed twice,
            // the later amount stands.
            int boxes = 0;
            for (const Json::Value* d : listItems(*dropLists[i])) {
                const int n = TransformType::JsonToInt(member(*d, "howmuch"));
                if (TransformType::JsonToStr(member(*d, "id")) == "value_money") {
                    entry->setDropMoneyNum(n);
                } else if (n >= 1) {
                    ++boxes;
                }
            }
            entry->dropBoxNum = EncryptUtil::getEncryptStr(boxes);
        }
        addToWave(entry);
    }
    updataCreatArr(1);
}

// The entry keeps the constructor's zeros for its index and drops, and the total is set outright
// to 1 to match the one monster.
void Fight_creatBead::initFriendBossCreatInfo(const std::string& bossID, int /*a*/, int /*b*/) {
    resetTable();
    Fight_creatBead* entry = create();
    entry->setCreatID(bossID);
    entry->setCreatRound(1);
    entry->setMyNum(1, true);
    setMaxWave(1);
    setAllCreatEnemy(1, true);
    addToWave(entry);
}

lune::Array* Fight_creatBead::getNowCreatIdArr(int wave) {
    if (!allCreatDic) return nullptr;
    return dynamic_cast<lune::Array*>(allCreatDic->objectForKey(EncryptUtil::getEncryptStr(wave)));
}

int Fight_creatBead::getMaxWave() { return EncryptUtil::getIntByString(_maxWave); }
void Fight_creatBead::setMaxWave(int value) { _maxWave = EncryptUtil::getEncryptStr(value); }
int Fight_creatBead::getAllCreatEnemy() { return EncryptUtil::getIntByString(allCreatEnemy); }

void Fight_creatBead::setAllCreatEnemy(int value, bool replace) {
    if (!replace) value = TransformType::AddSaturated(getAllCreatEnemy(), value);
    allCreatEnemy = EncryptUtil::getEncryptStr(value);
}

void Fight_creatBead::updataCreatArr(int /*round*/) {}

// The highest wave and the monster total are left as they were; the next resetTable sets them back
// to 0.
void Fight_creatBead::deleteGame() {
    // Emptied before the release, so a holder of the old table no longer keeps the entries alive.
    if (nowCreatArr) nowCreatArr->removeAll();
    lune::releaseAndClear(nowCreatArr);
    if (allCreatDic) allCreatDic->removeAll();
    lune::releaseAndClear(allCreatDic);
}

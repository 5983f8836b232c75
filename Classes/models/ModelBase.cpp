/*
 * Keeps fighting numbers as encoded value text in maps, keyed by the encoded pro index or by part
 * name and index, and works out effective values afresh on every read. A read combines the model's
 * own maps with two sources shared by all models, the part list and BuffModel's global tables, so
 * a change there can show at a model's next read. Health and defence value are stored results
 * instead, checked against their maximum when set, so the maximum has to be set before the value
 * it limits.
 */
#include "Classes/models/ModelBase.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"
#include "engine/core/Log.h"

namespace {

std::vector<std::string>& partList() {
    static std::vector<std::string> parts;
    return parts;
}

int saturate(long long v) { return TransformType::SaturateToInt(v); }
int truncToInt(float v) { return TransformType::FloatToInt(v); }

// The encoded value text of a pro index, on the stack.
struct EncodedIndex {
    // view() points into this object, so the key must outlive its use. A temporary such as
    // EncodedIndex(index).view() lasts to the end of the full expression: long enough for a lookup
    // argument, not for a view kept in a variable.
    char text[EncryptUtil::kIntTextCapacity];
    std::size_t size;
    explicit EncodedIndex(int index) : size(EncryptUtil::encodeIntInto(index, text)) {}
    std::string_view view() const { return {text, size}; }
};

// A part key: the part name, "_" and the index in decimal; on the stack unless the name is long.
class PartKey {
public:
    PartKey(std::string_view part, int index) {
        // The longest 32-bit int, -2147483648, takes 11 characters, so to_chars cannot run out of
        // room.
        char digits[12];
        const auto n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
        const std::size_t total = part.size() + 1 + n;
        char* out = small_;
        // A 62-character name with a one-digit index makes exactly 64 characters and still fits
        // the stack buffer.
        if (total > sizeof small_) {
            big_.resize(total);
            out = big_.data();
        }
        part.copy(out, part.size());
        out[part.size()] = '_';
        std::char_traits<char>::copy(out + part.size() + 1, digits, n);
        view_ = std::string_view(out, total);
    }
    // view_ can point into the object's own buffer, so a copy would hold a view of the original's
    // characters.
    PartKey(const PartKey&) = delete;
    PartKey& operator=(const PartKey&) = delete;
    std::string_view view() const { return view_; }

private:
    char small_[64];
    std::string big_;
    std::string_view view_;
};

float storedFloat(std::string_view text) { return static_cast<float>(EncryptUtil::getFloatByString(text)); }

}  // namespace

ModelBase* ModelBase::create() { return lune::autoreleased(new ModelBase()); }

ModelBase::ModelBase() {
    setIntValueDic("myNums", 0, true);
    setIntValueDic("level", 1, true);
    setBaseProNumValue(kProReflectScale, 100, true);
    setBaseProNumValue(kProLifestealScale, 100, true);
}

ModelBase::~ModelBase() = default;

void ModelBase::addProPart(const std::string& part) { partList().push_back(part); }

// This is the live list: addProPart may move its strings, so keep no iterator or element reference
// across that call.
const std::vector<std::string>& ModelBase::proPartList() { return partList(); }

ModelBase::GlobalSelector ModelBase::globalSelector() const {
    GlobalSelector s{};
    s.type = getIntValueDic("beadType");
    s.colour = getIntValueDic("proColor");
    s.job = getIntValueDic("zhiye");
    s.area = getIntValueDic("areaID");
    s.camp = getIntValueDic("camp");
    s.extraJobs[0] = getIntValueDic("addZhiye_1");
    s.extraJobs[1] = getIntValueDic("addZhiye_2");
    s.extraJobs[2] = getIntValueDic("addZhiye_3");
    return s;
}

int ModelBase::mapInt(const TextMap& map, int index) const {
    if (map.empty()) return 0;
    return EncryptUtil::getIntByString(lookup(map, EncodedIndex(index).view()));
}

void ModelBase::setMapInt(TextMap& map, int index, int value, bool replace) {
    const EncodedIndex key(index);
    if (!replace) {
        value = saturate(static_cast<long long>(value) + EncryptUtil::getIntByString(lookup(map, key.view())));
    }
    store(map, key.view(), EncryptUtil::getEncryptStr(value));
}

// --- pro numbers ---

int ModelBase::proNumValueFor(const GlobalSelector& s, int index, std::string_view encodedIndex) const {
    long long v = EncryptUtil::getIntByString(lookup(proValueMap_, encodedIndex));
    // With an empty value table every global term is 0.
    if (BuffModel::globalValueTable().empty()) return saturate(v);
    v += BuffModel::getGlobalProNumValue(s.type, s.colour, s.job, s.area, s.camp, index);
    // A negative extra job switches its slot off: -1 in addZhiye_2 adds nothing.
    for (int e : s.extraJobs) {
        // A missing extra job reads as 0 and so counts as job 0.
        if (e >= 0) v += BuffModel::getGlobalProNumValueOnly(s.type, s.colour, e, s.area, s.camp, index);
    }
    return saturate(v);
}

float ModelBase::proNumFor(const GlobalSelector& s, int index, std::string_view encodedIndex) const {
    const std::string_view stored = lookup(proPercentMap_, encodedIndex);
    float p = stored.empty() ? 100.0f : storedFloat(stored);
    // With an empty percent table the combined change is 100 - 100 and every job-only change 0.
    if (BuffModel::globalPercentTable().empty()) return p + 0.0f;
    // The global result is itself a percent around 100, so its distance from 100 is added: 120
    // stored and 110 global give 130, not 132.
    p = p + (BuffModel::getGlobalProNum(s.type, s.colour, s.job, s.area, s.camp, index) - 100.0f);
    for (int e : s.extraJobs) {
        if (e >= 0) p += BuffModel::getGlobalProNumOnly(s.type, s.colour, e, s.area, s.camp, index);
    }
    return p;
}

// Example: base 200, part percents 10, part values 30, getProNum 120 and getProNumValue 5 give t =
// 220, whole = 250 and a result of 250 * 120 / 100 + 5 = 305.
int ModelBase::baseProNumValueFor(const GlobalSelector& s, int index) const {
    const EncodedIndex key(index);
    const int b = EncryptUtil::getIntByString(lookup(baseProMap_, key.view()));
    long long sumV = 0;
    float sumP = 0.0f;
    if (!addProValueMap_.empty() || !addProPercentMap_.empty()) {
        // Only listed parts are looked up: a value stored under a name never passed to addProPart
        // has no effect here.
        for (const std::string& part : partList()) {
            const PartKey partKey(part, index);
            sumV += EncryptUtil::getIntByString(lookup(addProValueMap_, partKey.view()));
            sumP += storedFloat(lookup(addProPercentMap_, partKey.view()));
        }
    }
    const float P = proNumFor(s, index, key.view());
    const int V = proNumValueFor(s, index, key.view());
    const float t = static_cast<float>(b) + (static_cast<float>(b) * sumP) / 100.0f;
    // The fraction is dropped here, before the percent applies, and again at the end. Base 5 with
    // part percents 10 gives 5.5, cut to 5; at 150 percent that is 7.5, cut to 7. Scaling 5.5
    // directly would give 8.
    const int whole = truncToInt(t + static_cast<float>(saturate(sumV)));
    return truncToInt(static_cast<float>(whole) * P / 100.0f + static_cast<float>(V));
}

void ModelBase::setBaseProNumValue(int index, int value, bool replace) {
    // With base 100 and a percent of 120, adding 10 stores 130 as the new base, not 110.
    if (!replace) value = saturate(static_cast<long long>(value) + getBaseProNumValue(index));
    store(baseProMap_, EncodedIndex(index).view(), EncryptUtil::getEncryptStr(value));
}

// The all-zero selector is a placeholder, not a real selection. It works because proNumFor and
// proNumValueFor each return before using the selector when their own table is empty; code that
// reads its fields must keep that check first.
ModelBase::GlobalSelector ModelBase::globalSelectorIfNeeded() const {
    // The keys are read only when some global table can use them; empty tables ignore them.
    if (BuffModel::globalPercentTable().empty() && BuffModel::globalValueTable().empty()) return GlobalSelector{};
    return globalSelector();
}

int ModelBase::getBaseProNumValue(int index) const { return baseProNumValueFor(globalSelectorIfNeeded(), index); }

void ModelBase::setProNumValue(int index, int value, bool replace) { setMapInt(proValueMap_, index, value, replace); }

int ModelBase::getProNumValue(int index) const {
    return proNumValueFor(globalSelectorIfNeeded(), index, EncodedIndex(index).view());
}

void ModelBase::setProNum(int index, float value, bool replace) {
    const EncodedIndex key(index);
    if (!replace) {
        // Adding starts from the stored percent alone, without the global changes getProNum
        // includes. An unset percent counts as 100, so adding 20 to it stores 120.
        const std::string_view stored = lookup(proPercentMap_, key.view());
        value += stored.empty() ? 100.0f : storedFloat(stored);
    }
    store(proPercentMap_, key.view(), EncryptUtil::getEncryptStr(value));
}

float ModelBase::getProNum(int index) const {
    return proNumFor(globalSelectorIfNeeded(), index, EncodedIndex(index).view());
}

void ModelBase::setAddProNumValue(std::string_view part, int index, int value, bool replace) {
    const PartKey key(part, index);
    if (!replace) {
        value = saturate(static_cast<long long>(value) +
                         EncryptUtil::getIntByString(lookup(addProValueMap_, key.view())));
    }
    store(addProValueMap_, key.view(), EncryptUtil::getEncryptStr(value));
}

int ModelBase::getAddProNumValue(std::string_view part, int index) const {
    return EncryptUtil::getIntByString(lookup(addProValueMap_, PartKey(part, index).view()));
}

void ModelBase::setAddProNum(std::string_view part, int index, float value, bool replace) {
    const PartKey key(part, index);
    // A stored 10.75 plus 0.5 becomes 10.5. An unset part percent starts from 0, not 100, because
    // it is an addition to the base rather than a scale.
    if (!replace) value += std::trunc(storedFloat(lookup(addProPercentMap_, key.view())));
    store(addProPercentMap_, key.view(), EncryptUtil::getEncryptStr(value));
}

float ModelBase::getAddProNum(std::string_view part, int index) const {
    return storedFloat(lookup(addProPercentMap_, PartKey(part, index).view()));
}

void ModelBase::setBuffHuiheNumValue(int index, int value, bool replace) {
    setMapInt(buffHuiheMap_, index, value, replace);
}

int ModelBase::getBuffHuiheNumValue(int index) const { return mapInt(buffHuiheMap_, index); }

// --- health and defence value ---

int ModelBase::getHealth() const { return EncryptUtil::getIntByString(healthText_); }

// With health 50 and a maximum of 80, adding 40 gives 90, lowered to 80, and adding -60 gives -10,
// raised to 0. The floor belongs to adding only: a negative value stored with replace stays
// negative.
void ModelBase::setHealth(int value, bool replace) {
    int v = value;
    if (!replace) {
        v = saturate(static_cast<long long>(getHealth()) + value);
        if (v < 0) v = 0;
    }
    const int maximum = getMaxHealth();
    if (v > maximum) v = maximum;
    healthText_ = EncryptUtil::getEncryptStr(v);
}

void ModelBase::setMaxHealth(int value, bool replace) {
    setBaseProNumValue(kProMaxHealth, value, replace);
    // Read back after the store, since the effective maximum can differ from the value passed in.
    // Raising the maximum leaves the health as it is.
    const int maximum = getMaxHealth();
    if (getHealth() > maximum) healthText_ = EncryptUtil::getEncryptStr(maximum);
}

int ModelBase::getDefenseValue() const { return EncryptUtil::getIntByString(defenseValueText_); }

// Follows the same steps as setHealth, but setMaxDefenseValue does not lower the stored value; the
// new maximum takes hold at the next call here.
void ModelBase::setDefenseValue(int value, bool replace) {
    int v = value;
    if (!replace) {
        v = saturate(static_cast<long long>(getDefenseValue()) + value);
        if (v < 0) v = 0;
    }
    const int maximum = getMaxDefenseValue();
    if (v > maximum) v = maximum;
    defenseValueText_ = EncryptUtil::getEncryptStr(v);
}

std::string ModelBase::getShowNameWithJie() const {
    std::string name = getShowName();
    const int type = getType();
    const int jie = getIntValueDic("jieLv");
    if ((type == 0 || type == 3) && jie > 0) {
        name += " +";
        name += std::to_string(jie);
    }
    return name;
}

// --- item lists and maps ---

void ModelBase::setProType(int index) { proTypeList_.push_back(EncryptUtil::getEncryptStr(index)); }

int ModelBase::getProType(int i) const {
    // assertSoft comes back after logging, so the return is what keeps the read below inside the
    // list.
    if (i < 0 || static_cast<std::size_t>(i) >= proTypeList_.size()) {
        lune::assertSoft("index out of range in getProType()");
        return 0;
    }
    return EncryptUtil::getIntByString(proTypeList_[static_cast<std::size_t>(i)]);
}

// These three item maps stay apart from the effective values: baseProNumValueFor reads none of
// them, so a caller has to carry their numbers into the base or a part itself.
int ModelBase::getStartPro(int index) const { return mapInt(startProMap_, index); }
void ModelBase::setStartPro(int index, int value) { setMapInt(startProMap_, index, value, true); }
int ModelBase::getUpPro(int index) const { return mapInt(upProMap_, index); }
void ModelBase::setUpPro(int index, int value) { setMapInt(upProMap_, index, value, true); }
int ModelBase::getUpJieProMap(int index) const { return mapInt(upJieProMap_, index); }
void ModelBase::setUpJieProMap(int index, int value) { setMapInt(upJieProMap_, index, value, true); }

#include "Classes/models/BuffModel.h"

#include <charconv>
#include <climits>

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"

namespace {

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
    char text[6 * 11 + 5 + 1];
    std::size_t size = 0;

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

int combinedInt(const ModelProBase::TextMap& table, int t, int c, int j, int a, int camp, int p) {
    if (table.empty()) return 0;
    const long long sum = static_cast<long long>(intAt(table, t, 0, 0, 0, camp, p)) + intAt(table, t, 0, j, 0, camp, p) +
                          intAt(table, t, c, 0, 0, camp, p) + intAt(table, t, 0, 0, a, camp, p);
    return TransformType::SaturateToInt(sum);
}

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

BuffModel* BuffModel::create() { return lune::autoreleased(new BuffModel()); }

BuffModel::BuffModel() = default;

BuffModel::~BuffModel() = default;

std::string BuffModel::globalKey(int t, int c, int j, int a, int camp, int p) {
    return std::string(Key(t, c, j, a, camp, p).view());
}

float BuffModel::getGlobalProNum(int t, int c, int j, int a, int camp, int p) {
    const auto& table = percentTable();
    if (table.empty()) return 100.0f;
    return 100.0f + (percentAt(table, t, 0, 0, 0, camp, p) - 100.0f) + (percentAt(table, t, 0, j, 0, camp, p) - 100.0f) +
           (percentAt(table, t, c, 0, 0, camp, p) - 100.0f) + (percentAt(table, t, 0, 0, a, camp, p) - 100.0f);
}

float BuffModel::getGlobalProNumOnly(int t, int /*c*/, int j, int /*a*/, int camp, int p) {
    const auto& table = percentTable();
    if (table.empty()) return 0.0f;
    return percentAt(table, t, 0, j, 0, camp, p) - 100.0f;
}

void BuffModel::setGlobalProNum(int t, int c, int j, int a, int camp, int p, float value, bool replace) {
    auto& table = percentTable();
    const Key key(t, c, j, a, camp, p);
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

void BuffModel::resetGlobalTables() {
    percentTable().clear();
    valueTable().clear();
    roundTable().clear();
}

const ModelProBase::TextMap& BuffModel::globalPercentTable() { return percentTable(); }
const ModelProBase::TextMap& BuffModel::globalValueTable() { return valueTable(); }
const ModelProBase::TextMap& BuffModel::globalRoundTable() { return roundTable(); }

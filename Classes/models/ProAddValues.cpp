/*
 * Keeps flat and percent additions as encoded text, encoding on write and decoding on read.
 */
#include "Classes/models/ProAddValues.h"

#include "Classes/models/EncryptUtil.h"

namespace {

const std::string& at(const std::map<int, std::string>& map, int pro) {
    // Static, because the returned reference must outlive the call.
    static const std::string none;
    // A lookup with find adds no entry for a missing number.
    const auto it = map.find(pro);
    return it == map.end() ? none : it->second;
}

}  // namespace

int ProAddValues::value(int pro) const { return EncryptUtil::getIntByString(at(values_, pro)); }
void ProAddValues::setValue(int pro, int value) { values_[pro] = EncryptUtil::getEncryptStr(value); }
float ProAddValues::percent(int pro) const {
    return static_cast<float>(EncryptUtil::getFloatByString(at(percents_, pro)));
}
void ProAddValues::setPercent(int pro, float value) { percents_[pro] = EncryptUtil::getEncryptStr(value); }

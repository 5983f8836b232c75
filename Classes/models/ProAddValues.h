// What a skill or a buff adds per property number: a flat amount and a percent, each held as
// encoded value text. Missing entries read 0.
#pragma once

#include <map>
#include <string>

class ProAddValues {
public:
    int value(int pro) const;
    void setValue(int pro, int value);
    float percent(int pro) const;
    void setPercent(int pro, float value);

private:
    std::map<int, std::string> values_;
    std::map<int, std::string> percents_;
};

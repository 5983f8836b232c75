/*
 * Reads colour ranges and the magenta palette from a Wesnoth cfg file, then turns a range into a
 * table from palette colour to replacement colour. load has to come before mapFor, which returns
 * an empty table without a palette and measures the brightness of the entries against the first
 * one.
 */
#include "tools/artgen/TeamColour.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace artgen {

namespace {

std::vector<uint32_t> hexList(const std::string& text) {
    std::vector<uint32_t> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        item.erase(std::remove_if(item.begin(), item.end(), [](char c) { return c == ' ' || c == '\r'; }), item.end());
        // Items that are not six characters long once blanks are removed are dropped, so an empty
        // item leaves no entry.
        if (item.size() == 6) out.push_back(uint32_t(std::stoul(item, nullptr, 16)));
    }
    return out;
}

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

int channel(uint32_t c, int shift) { return int((c >> shift) & 255); }

}  // namespace

bool TeamColours::load(const std::string& cfgPath) {
    std::ifstream in(cfgPath);
    if (!in) return false;
    std::string line, id, rgb;
    bool inRange = false, inPalette = false;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t == "[color_range]") {
            inRange = true;
            id.clear();
            rgb.clear();
        } else if (t == "[/color_range]") {
            const std::vector<uint32_t> v = hexList(rgb);
            // The list runs average, highlight, shadow, like the fields of ColourRange. Further
            // values are ignored, and a later range with the same id replaces the earlier one.
            if (inRange && !id.empty() && v.size() >= 3) ranges_[id] = {v[0], v[1], v[2]};
            inRange = false;
        } else if (t == "[color_palette]") {
            inPalette = true;
        } else if (t == "[/color_palette]") {
            inPalette = false;
        } else if (inRange && t.rfind("id=", 0) == 0) {
            id = t.substr(3);
        } else if (inRange && t.rfind("rgb=", 0) == 0) {
            rgb = t.substr(4);
        } else if (inPalette && t.rfind("magenta=", 0) == 0) {
            magenta_ = hexList(t.substr(8));
        }
    }
    return !magenta_.empty();
}

std::map<uint32_t, uint32_t> TeamColours::mapFor(const ColourRange& r) const {
    std::map<uint32_t, uint32_t> out;
    if (magenta_.empty()) return out;
    const uint32_t ref = magenta_.front();
    const int refAvg = (channel(ref, 16) + channel(ref, 8) + channel(ref, 0)) / 3;
    for (uint32_t c : magenta_) {
        const int avg = (channel(c, 16) + channel(c, 8) + channel(c, 0)) / 3;
        uint32_t n = 0;
        for (int shift : {16, 8, 0}) {
            double v;
            // With a reference average of 120, an entry averaging 60 gets k 0.5, so mid 200 and
            // min 100 give 150. The reference itself gets k 1 and becomes mid exactly. A black
            // reference takes the other branch, which avoids dividing by zero.
            if (refAvg > 0 && avg <= refAvg) {
                // Darker than the reference: between the shadow and the average shade.
                const double k = double(avg) / refAvg;
                v = channel(r.mid, shift) * k + channel(r.min, shift) * (1 - k);
            } else {
                // Lighter: between the average shade and the highlight.
                const double k = refAvg < 255 ? double(255 - avg) / (255 - refAvg) : 1.0;
                v = channel(r.mid, shift) * k + channel(r.max, shift) * (1 - k);
            }
            // Adding 0.5 rounds to the nearest value before the channel goes back into its own
            // byte.
            n |= uint32_t(std::clamp(int(v + 0.5), 0, 255)) << shift;
        }
        out[c] = n;
    }
    return out;
}

}  // namespace artgen

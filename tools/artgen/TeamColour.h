// Wesnoth's team colours as its team-colors.cfg describes them: units are painted with a magenta
// reference palette; a colour range (average, highlight and shadow shade) replaces each palette
// entry by a shade of the range, darker entries toward the shadow and lighter ones toward the
// highlight, keeping their brightness relative to the palette's first (reference) entry.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace artgen {

struct ColourRange {
    uint32_t mid = 0, max = 0, min = 0;  // 0xRRGGBB
};

class TeamColours {
public:
    // False when the file cannot be read or lacks the magenta palette.
    bool load(const std::string& cfgPath);
    bool has(const std::string& id) const { return ranges_.count(id) != 0; }
    const ColourRange& range(const std::string& id) const { return ranges_.at(id); }
    const std::vector<uint32_t>& magenta() const { return magenta_; }

    // Palette colour to new colour, for Picture::recolour.
    std::map<uint32_t, uint32_t> mapFor(const ColourRange& r) const;

private:
    std::map<std::string, ColourRange> ranges_;
    std::vector<uint32_t> magenta_;
};

}  // namespace artgen

// A sprite sheet being built: frames are trimmed to their opaque part, packed on shelves into one
// picture, and described by a property list (format 2: frame, offset, rotated, sourceColorRect,
// sourceSize) that the engine's frame cache reads.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/Output.h"
#include "tools/artgen/Picture.h"

namespace artgen {

class Sheet {
public:
    // `base` is the resource name without extension ("role/swordsman").
    explicit Sheet(std::string base) : base_(std::move(base)) {}

    // Adds a frame under a global frame name. Trimmed unless `trim` is false; a frame with
    // nothing opaque keeps one transparent pixel. Further names can share the same pixels.
    void add(const std::string& name, const Picture& p, bool trim = true);
    void alias(const std::string& name, const std::string& existing);

    std::size_t size() const { return frames_.size(); }
    const std::string& base() const { return base_; }
    std::vector<std::string> names() const;

    // Packs and writes base + ".png" and base + ".plist".
    bool write(Output& out) const;

private:
    struct Frame {
        std::string name;
        Picture pixels;        // trimmed
        int sourceW = 0, sourceH = 0;
        Box trim;              // where the trimmed part sat in the source
        std::vector<std::string> aliases;
    };
    std::string base_;
    std::vector<Frame> frames_;
};

}  // namespace artgen

// Bitmap fonts in the AngelCode text format (.fnt): glyph rectangles on one or more page
// pictures, offsets, advances and kerning pairs. Loaded fonts are shared by file name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace lune {

class BitmapFont : public Object {
public:
    struct Char {
        Rect rect;          // texels on its page
        int xOffset = 0, yOffset = 0;  // from the pen and the line top (y down)
        int xAdvance = 0;
        int page = 0;
    };

    // Through the file utilities; pages load through the texture cache, beside the .fnt file.
    // Null, with a log line, when the file or a page cannot be read.
    static BitmapFont* load(const std::string& fntFile);
    // Parses the text of a .fnt file; page files are resolved against `directory`.
    static BitmapFont* parse(const std::string& text, const std::string& directory);
    static void purgeCache();
    ~BitmapFont() override;

    int lineHeight() const { return lineHeight_; }
    int base() const { return base_; }
    const Char* character(char32_t id) const;
    int kerning(char32_t first, char32_t second) const;
    Texture* page(int index) const;
    std::size_t pageCount() const { return pages_.size(); }

private:
    BitmapFont() = default;
    int lineHeight_ = 0, base_ = 0;
    std::map<char32_t, Char> chars_;
    std::map<std::pair<char32_t, char32_t>, int> kerning_;
    std::vector<Texture*> pages_;
};

}  // namespace lune

/*
 * Draws text from pictures of glyphs, in two ways. BitmapLabel decodes UTF-8, and its layout
 * method breaks the text into lines and stores a position for each glyph found in the font; draw
 * only replays those positions, so a change of text, width or alignment has to run layout again.
 * CharMapLabel stores no positions and works out each cell from the byte value while drawing. Both
 * build a matrix from texels, whose y runs down, to node space, whose y runs up.
 */
#include "engine/scene/BitmapLabel.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/TextureCache.h"

namespace lune {

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fntFile, float width, TextHAlign align) {
    BitmapFont* font = BitmapFont::load(fntFile);
    if (!font) {
        log("BitmapLabel: cannot load the font \"%s\"", fntFile.c_str());
        return nullptr;
    }
    auto* l = autoreleased(new BitmapLabel());
    assignRetained(l->font_, font);
    l->text_ = text;
    l->width_ = width;
    l->align_ = align;
    // Needs the font, text, width and alignment set above, and sets the content size.
    l->layout();
    return l;
}

BitmapLabel::BitmapLabel() { setAnchorPoint(Point(0.5f, 0.5f)); }

BitmapLabel::~BitmapLabel() { releaseAndClear(font_); }

void BitmapLabel::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void BitmapLabel::setWidth(float w) {
    width_ = w;
    layout();
}

void BitmapLabel::setAlignment(TextHAlign a) {
    align_ = a;
    layout();
}

void BitmapLabel::layout() {
    glyphs_.clear();
    const std::u32string text = decodeUtf8(text_);
    // Lines first (breaking at '\n', and at spaces or inside words beyond the width).
    std::vector<std::u32string> lines(1);
    auto advanceOf = [&](const std::u32string& s) {
        float w = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const BitmapFont::Char* c = font_->character(s[i]);
            // Characters the font lacks take no space. The placement loop below follows the same
            // rule for them and for kerning, so measured widths match the drawn ones.
            if (!c) continue;
            if (i) w += float(font_->kerning(s[i - 1], s[i]));
            w += float(c->xAdvance);
        }
        return w;
    };
    for (char32_t ch : text) {
        if (ch == U'\n') {
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(ch);
        // Tested after each added character. A line of one character is never broken, so a glyph
        // wider than the limit stays alone on its line.
        if (width_ > 0 && advanceOf(lines.back()) > width_ && lines.back().size() > 1) {
            std::u32string& cur = lines.back();
            const std::size_t sp = cur.find_last_of(U' ');
            std::u32string rest;
            // Breaks at the last space and drops it: "ab cd" becomes "ab" and "cd". Without a
            // usable space, only the character that overflowed moves down.
            if (sp != std::u32string::npos && sp > 0) {
                rest = cur.substr(sp + 1);
                cur.erase(sp);
            } else {
                rest = cur.substr(cur.size() - 1);
                cur.pop_back();
            }
            // Growing the vector may move its strings, so cur must not be used after this.
            lines.push_back(rest);
        }
    }
    float maxW = 0;
    std::vector<float> widths;
    for (const auto& l : lines) {
        widths.push_back(advanceOf(l));
        maxW = std::max(maxW, widths.back());
    }
    // Left-aligned text shrinks to its widest line, while the other alignments keep at least the
    // set width. With width 200 and a widest line of 150, the box is 150 or 200, and a centred
    // line of 100 then starts at 50.
    const float boxW = width_ > 0 && align_ != TextHAlign::Left ? std::max(width_, maxW) : maxW;
    const float lh = float(font_->lineHeight());
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float pen = align_ == TextHAlign::Center ? (boxW - widths[li]) / 2 : align_ == TextHAlign::Right ? boxW - widths[li] : 0;
        // Drops the fraction so that lines start on whole pixels.
        pen = float(int(pen));
        const auto& l = lines[li];
        for (std::size_t i = 0; i < l.size(); ++i) {
            const BitmapFont::Char* c = font_->character(l[i]);
            if (!c) continue;
            if (i) pen += float(font_->kerning(l[i - 1], l[i]));
            // Stores a pointer to the font's character entry, which relies on the label keeping
            // its reference to the font.
            glyphs_.push_back({c, pen, lh * float(li)});
            pen += float(c->xAdvance);
        }
    }
    setContentSize(Size(boxW, lh * float(lines.size())));
}

void BitmapLabel::draw(Renderer* r, const Affine& nodeToFrame) {
    const float h = contentSize().height;
    const Rgba tint(displayedColor(), displayedOpacity());
    for (const Placed& g : glyphs_) {
        const BitmapFont::Char& c = *g.ch;
        // Glyphs without a picture, such as a typical space, only moved the pen during layout.
        if (c.rect.size.width <= 0 || c.rect.size.height <= 0) continue;
        Texture* page = font_->page(c.page);
        // Texel (tx, ty) -> local (pen + xoffset + (tx - x), h - (top + yoffset + (ty - y))).
        const Affine texelToLocal{1, 0, 0, -1, g.x + float(c.xOffset) - c.rect.origin.x,
                                  h - g.top - float(c.yOffset) + c.rect.origin.y};
        r->drawTexture(page->image(), c.rect, nodeToFrame.concat(texelToLocal), tint, blend_, program());
    }
}

CharMapLabel* CharMapLabel::create(const std::string& text, const std::string& file, int itemWidth, int itemHeight,
                                   int startChar) {
    Texture* t = TextureCache::instance().addImage(file);
    // Cell sizes must be positive because draw divides by them.
    if (!t || itemWidth <= 0 || itemHeight <= 0) {
        log("CharMapLabel: cannot use \"%s\" with glyphs of %d x %d", file.c_str(), itemWidth, itemHeight);
        return nullptr;
    }
    auto* l = autoreleased(new CharMapLabel());
    assignRetained(l->texture_, t);
    l->itemW_ = itemWidth;
    l->itemH_ = itemHeight;
    l->start_ = startChar;
    // Comes after the cell sizes, which setString multiplies to get the content size.
    l->setString(text);
    return l;
}

CharMapLabel::~CharMapLabel() { releaseAndClear(texture_); }

void CharMapLabel::setString(const std::string& text) {
    text_ = text;
    // Each byte takes one cell and the text is not decoded, so a two-byte UTF-8 character is two
    // cells wide.
    setContentSize(Size(float(itemW_) * float(text.size()), float(itemH_)));
}

void CharMapLabel::draw(Renderer* r, const Affine& nodeToFrame) {
    const int cols = texture_->width() / itemW_;
    const int rows = texture_->height() / itemH_;
    const Rgba tint(displayedColor(), displayedOpacity());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // The cast keeps bytes above 127 positive where char is signed.
        const int idx = int(static_cast<unsigned char>(text_[i])) - start_;
        // A byte outside the grid draws nothing but still leaves its cell blank, since positions
        // follow i. The cols test also guards the division below when the picture is narrower than
        // a cell.
        if (idx < 0 || cols <= 0 || idx >= cols * rows) continue;
        // With 16 columns of 8 x 12 cells starting at code 32, 'A' (65) has index 33, so column 1,
        // row 2 and source origin (8, 24).
        const Rect src(float(idx % cols * itemW_), float(idx / cols * itemH_), float(itemW_), float(itemH_));
        const Affine texelToLocal{1, 0, 0, -1, float(i) * float(itemW_) - src.origin.x, float(itemH_) + src.origin.y};
        r->drawTexture(texture_->image(), src, nodeToFrame.concat(texelToLocal), tint, blend_, program());
    }
}

}  // namespace lune

// TrueType text through FreeType: faces at a pixel size, glyph coverage, and laying out and
// rasterising a text (wrap width, alignment) into a picture of white glyphs whose alpha is the
// coverage (premultiplied, so it can be tinted like any texture).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/render/Image.h"

namespace lune {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& text);

class FontFace : public Object {
public:
    struct Glyph {
        int width = 0, height = 0;   // coverage bitmap size
        int left = 0, top = 0;       // bitmap origin relative to the pen (top: above the baseline)
        int advance = 0;             // pixels
        std::vector<uint8_t> coverage;
    };

    // A font file (through the file utilities) or a font name. A name or file that cannot be
    // opened falls back to the packaged DejaVu Sans, with a log line (path() tells which one was
    // used). Null only when even the fallback cannot be read. Faces are shared per (file, size).
    static FontFace* open(const std::string& fileOrName, float pixelSize);
    ~FontFace() override;

    const std::string& path() const { return path_; }
    float pixelSize() const { return size_; }
    int ascender() const { return ascender_; }
    int descender() const { return descender_; }   // negative: below the baseline
    int lineHeight() const { return lineHeight_; }
    const Glyph& glyph(char32_t cp);
    int kerning(char32_t left, char32_t right) const;

    // Drops the shared faces (tests).
    static void purgeCache();

private:
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    float size_ = 0;
    int ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    std::map<char32_t, Glyph> glyphs_;
};

struct TextLayoutOptions {
    float wrapWidth = 0;               // 0: lines break only at '\n'
    Size dimensions;                   // a fixed box (0 x 0: sized to the text)
    TextHAlign hAlign = TextHAlign::Left;
    TextVAlign vAlign = TextVAlign::Top;
};

// Lines of a text as laid out by the rules above (breaks after spaces, around CJK characters, and
// inside words wider than the wrap width).
std::vector<std::u32string> layoutLines(FontFace& face, const std::u32string& text, float wrapWidth);
int lineWidth(FontFace& face, const std::u32string& line);

// Rasterises text; the picture's size is the box (dimensions, or the text's extent), at most
// kMaxTextPictureSide on a side: a larger box is clipped (with a log line) and the text laid out in
// the clipped box.
constexpr int kMaxTextPictureSide = 4096;
// Faces are opened at most this many pixels high (larger sizes are held to it, with a log line): a
// size from a text's tags could otherwise ask for glyphs of any size.
constexpr float kMaxFontPixelSize = 512.0f;
Image renderText(FontFace& face, const std::string& utf8, const TextLayoutOptions& options);
// The size of the picture renderText makes, without drawing it.
Size textPictureSize(FontFace& face, const std::string& utf8, const TextLayoutOptions& options);

}  // namespace lune

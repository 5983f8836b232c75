#include "engine/resources/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/render/Pixel.h"
#include "engine/resources/FileUtils.h"

namespace lune {

namespace {

// Started once, on the first call. A failed start leaves the handle null for the rest of the run,
// which open checks for.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) log("FontFace: FreeType did not start");
        return l;
    }();
    return lib;
}

// The map is allocated and never deleted, so no static destructor tears it down at exit.
std::map<std::pair<std::string, int>, FontFace*>& faceCache() {
    static auto* cache = new std::map<std::pair<std::string, int>, FontFace*>();
    return *cache;
}

// Characters in these ranges may have a line break on either side, since such text is written
// without spaces between words.
bool isCjk(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0xff00 && c <= 0xffef);
}

}  // namespace

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xE2 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 0x82 matches no pattern and gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + std::size_t(len) > s.size()) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((cc >> 6) != 2) { ok = false; break; }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (!ok) {
            out.push_back(0xfffd);
            // Only the lead byte is skipped, so a valid character that begins at the offending
            // byte is still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(len);
    }
    return out;
}

// FreeType does not copy a memory font, so the bytes must outlive the face. The destructor body
// closes the face before the members, and with them the bytes, are destroyed.
struct FontFace::Impl {
    std::string bytes;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

FontFace* FontFace::open(const std::string& fileOrName, float pixelSize) {
    // Written as a negated test so that NaN gets the default as well as zero and negative sizes.
    if (!(pixelSize > 0)) pixelSize = 12;
    if (pixelSize > kMaxFontPixelSize) {
        log("FontFace: size %.0f is held to %.0f", double(pixelSize), double(kMaxFontPixelSize));
        pixelSize = kMaxFontPixelSize;
    }
    // The size in 64ths of a pixel, FreeType's 26.6 format: 12.5 becomes 800. As part of the cache
    // key it lets sizes that round to the same 64th share a face.
    const int sizeKey = int(std::lround(pixelSize * 64));
    FileUtils& fu = FileUtils::instance();
    std::string path = fileOrName.empty() ? std::string() : fu.fullPathForFilename(fileOrName);
    if (!path.empty()) {
        // A face already open needs no second read of its file.
        auto cached = faceCache().find(std::make_pair(path, sizeKey));
        if (cached != faceCache().end()) return cached->second;
    }
    bool fallback = false;
    std::string bytes;
    if (path.empty() || !fu.getContents(path, bytes)) {
        if (!fileOrName.empty()) log("FontFace: \"%s\" not found, using the packaged font", loggableText(fileOrName).c_str());
        path = TAMBERLUNE_FALLBACK_FONT;
        fallback = true;
    }
    // The path may have just changed to the packaged font, so the cache is asked again; otherwise
    // each missing name would open another copy of it.
    auto key = std::make_pair(path, sizeKey);
    auto it = faceCache().find(key);
    if (it != faceCache().end()) return it->second;
    if (bytes.empty() && !fu.getContents(path, bytes)) {
        log("FontFace: cannot read the font \"%s\"", loggableText(path).c_str());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    if (!library() || FT_New_Memory_Face(library(), reinterpret_cast<const FT_Byte*>(impl->bytes.data()),
                                         FT_Long(impl->bytes.size()), 0, &impl->face) != 0) {
        log("FontFace: \"%s\" is not a font FreeType reads", loggableText(path).c_str());
        // Keeps the Impl destructor from closing a face that was never opened.
        impl->face = nullptr;
        // An empty name leads straight to the packaged font with this flag set, so the retry below
        // goes at most one level deep.
        if (fallback) return nullptr;
        return open("", pixelSize);
    }
    // At 72 dpi a point equals a pixel, so the key serves directly as the height; the zero width
    // means the same as the height.
    FT_Set_Char_Size(impl->face, 0, FT_F26Dot6(sizeKey), 72, 72);
    auto* f = new FontFace();
    f->impl_ = std::move(impl);
    f->path_ = path;
    f->size_ = pixelSize;
    const FT_Size_Metrics& m = f->impl_->face->size->metrics;
    // The metrics are rounded outwards to whole pixels: an ascender of 705 (11.02 px) becomes 12,
    // and a descender of -150 (-2.34 px) becomes -3, as the shift rounds down.
    f->ascender_ = int((m.ascender + 63) >> 6);
    f->descender_ = int(m.descender >> 6);
    f->lineHeight_ = int((m.height + 63) >> 6);
    // Since purgeCache gives up that reference, a caller that keeps the face across a purge needs
    // one of its own.
    faceCache().emplace(key, f);  // the cache keeps the creation reference
    return f;
}

// Defined here because destroying the unique_ptr needs the complete Impl type.
FontFace::~FontFace() = default;

void FontFace::purgeCache() {
    // The entries are moved out before any face is released, so the shared map never holds a
    // released pointer.
    auto old = std::move(faceCache());
    faceCache().clear();
    for (auto& kv : old) kv.second->release();
}

namespace {

// The bitmap's coverage, 0 to 255, one byte a pixel, rows top to bottom. Rows are `pitch` bytes
// apart, going up in memory when the pitch is negative; every pixel mode packs its own way.
bool coverageOf(const FT_Bitmap& bm, std::vector<unsigned char>& out) {
    const std::size_t width = bm.width;
    const std::size_t rows = bm.rows;
    out.assign(width * rows, 0);
    if (width == 0 || rows == 0) return true;
    if (!bm.buffer) return false;
    std::size_t bitsPerPixel = 0;
    switch (bm.pixel_mode) {
        case FT_PIXEL_MODE_MONO: bitsPerPixel = 1; break;
        case FT_PIXEL_MODE_GRAY2: bitsPerPixel = 2; break;
        case FT_PIXEL_MODE_GRAY4: bitsPerPixel = 4; break;
        case FT_PIXEL_MODE_GRAY: bitsPerPixel = 8; break;
        case FT_PIXEL_MODE_BGRA: bitsPerPixel = 32; break;
        default: return false;
    }
    const std::size_t stride = std::size_t(bm.pitch < 0 ? -std::ptrdiff_t(bm.pitch) : std::ptrdiff_t(bm.pitch));
    if (stride < (width * bitsPerPixel + 7) / 8) return false;
    const unsigned grays = bm.num_grays > 1 ? bm.num_grays : 256;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::size_t memoryRow = bm.pitch < 0 ? rows - 1 - y : y;
        const unsigned char* src = bm.buffer + memoryRow * stride;
        unsigned char* dst = out.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            unsigned v = 0;
            switch (bm.pixel_mode) {
                case FT_PIXEL_MODE_MONO: v = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0; break;
                case FT_PIXEL_MODE_GRAY2: v = ((src[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85; break;
                case FT_PIXEL_MODE_GRAY4: v = ((src[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17; break;
                case FT_PIXEL_MODE_GRAY: v = grays == 256 ? src[x] : std::min(255u, src[x] * 255u / (grays - 1)); break;
                case FT_PIXEL_MODE_BGRA: v = src[x * 4 + 3]; break;
            }
            dst[x] = static_cast<unsigned char>(v);
        }
    }
    return true;
}

}  // namespace

const FontFace::Glyph& FontFace::glyph(char32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    FT_Face face = impl_->face;
    if (FT_Load_Char(face, FT_ULong(cp), FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = int((slot->advance.x + 32) >> 6);
        if (!coverageOf(bm, g.coverage)) {
            // Nothing drawable (no buffer, a pixel mode we do not read): the glyph keeps its advance.
            g.width = 0;
            g.height = 0;
            g.coverage.clear();
        }
    }
    return glyphs_.emplace(cp, std::move(g)).first->second;
}

int FontFace::kerning(char32_t left, char32_t right) const {
    FT_Face face = impl_->face;
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector k;
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k) != 0)
        return 0;
    return int(k.x >> 6);
}

// Trailing spaces count towards the width, so layoutLines strips them before it tests whether a
// line fits.
int lineWidth(FontFace& face, const std::u32string& line) {
    int w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i) w += face.kerning(line[i - 1], line[i]);
        w += face.glyph(line[i]).advance;
    }
    return w;
}

// Splits at newlines, then fills each paragraph greedily, piece by piece. Every paragraph yields
// at least one line, so empty text gives one empty line and a final newline adds another.
std::vector<std::u32string> layoutLines(FontFace& face, const std::u32string& text, float wrapWidth) {
    std::vector<std::u32string> lines;
    std::u32string para;
    auto flushParagraph = [&](const std::u32string& p) {
        if (!(wrapWidth > 0)) {
            lines.push_back(p);
            return;
        }
        std::u32string line;
        std::size_t i = 0;
        while (i < p.size()) {
            // The next unbreakable piece: a word with its trailing spaces, or one CJK character.
            std::size_t j = i;
            if (isCjk(p[j])) {
                ++j;
            } else {
                while (j < p.size() && p[j] != U' ' && !isCjk(p[j])) ++j;
            }
            while (j < p.size() && p[j] == U' ') ++j;
            std::u32string piece = p.substr(i, j - i);
            std::u32string trial = line + piece;
            // Spaces at the end of a line may hang past the wrap width, so the fit is tested
            // without them.
            std::u32string trimmed = trial;
            while (!trimmed.empty() && trimmed.back() == U' ') trimmed.pop_back();
            if (line.empty() || lineWidth(face, trimmed) <= wrapWidth) {
                if (line.empty() && lineWidth(face, trimmed) > wrapWidth) {
                    // A piece wider than the line: break it between characters.
                    std::u32string part;
                    for (char32_t c : piece) {
                        // The first character is accepted whatever its width, so even a wrap width
                        // narrower than one glyph makes progress. A space never starts a new part.
                        if (!part.empty() && c != U' ' && lineWidth(face, part + c) > wrapWidth) {
                            lines.push_back(part);
                            part.clear();
                        }
                        part.push_back(c);
                    }
                    // The remainder stays open, so the next piece can still join it on the same
                    // line.
                    line = part;
                } else {
                    line = trial;
                }
                i = j;
            } else {
                while (!line.empty() && line.back() == U' ') line.pop_back();
                lines.push_back(line);
                // The index is not advanced: the same piece is tried again on the empty line,
                // which always accepts it.
                line.clear();
            }
        }
        while (!line.empty() && line.back() == U' ') line.pop_back();
        lines.push_back(line);
    };
    for (char32_t c : text) {
        if (c == U'\n') {
            flushParagraph(para);
            para.clear();
        } else if (c != U'\r') {
            // Carriage returns are dropped, so CRLF text breaks just like LF text.
            para.push_back(c);
        }
    }
    // The text after the last newline has no terminator to flush it.
    flushParagraph(para);
    return lines;
}

namespace {

// The lines of a text and the picture they go into, as renderText lays them out.
struct TextBox {
    std::vector<std::u32string> lines;
    std::vector<int> widths;
    double wantW = 0, wantH = 0;  // before the cap
    int boxW = 0, boxH = 0;       // the picture (at least 1 x 1 once made)
};

TextBox textBox(FontFace& face, const std::string& utf8, const TextLayoutOptions& opt) {
    TextBox box;
    // Without a wrap width of its own, the text wraps at the width of the fixed box.
    box.lines = layoutLines(face, decodeUtf8(utf8), opt.wrapWidth > 0 ? opt.wrapWidth : opt.dimensions.width);
    int textW = 0;
    for (const auto& l : box.lines) {
        box.widths.push_back(lineWidth(face, l));
        textW = std::max(textW, box.widths.back());
    }
    // Sizes in double: a box or a text can be far larger than an int before it is clipped.
    const double textH = double(face.lineHeight()) * double(box.lines.size());
    box.wantW = opt.dimensions.width > 0 ? std::ceil(double(opt.dimensions.width)) : double(textW);
    // Text that is centred or right-aligned within a wrap width alone needs that full width to
    // align in; left-aligned text keeps its own extent.
    if (opt.dimensions.width <= 0 && opt.wrapWidth > 0 && opt.hAlign != TextHAlign::Left)
        box.wantW = std::max(double(textW), std::ceil(double(opt.wrapWidth)));
    box.wantH = opt.dimensions.height > 0 ? std::ceil(double(opt.dimensions.height)) : textH;
    // A text picture is a texture: past the cap it would only exhaust memory, so the box is clipped
    // and the text laid out in what is left.
    const double cap = double(kMaxTextPictureSide);
    box.boxW = int(std::min(box.wantW, cap));
    box.boxH = int(std::min(box.wantH, cap));
    return box;
}

}  // namespace

Size textPictureSize(FontFace& face, const std::string& utf8, const TextLayoutOptions& opt) {
    const TextBox box = textBox(face, utf8, opt);
    // Empty text can measure 0 wide, and the picture is at least one pixel on each side, as in
    // renderText.
    return Size(float(std::max(box.boxW, 1)), float(std::max(box.boxH, 1)));
}

Image renderText(FontFace& face, const std::string& utf8, const TextLayoutOptions& opt) {
    const TextBox box = textBox(face, utf8, opt);
    const auto& lines = box.lines;
    const auto& widths = box.widths;
    const int lh = face.lineHeight();
    const int boxW = box.boxW, boxH = box.boxH;
    if (box.wantW > kMaxTextPictureSide || box.wantH > kMaxTextPictureSide)
        log("renderText: a text picture of %.0f x %.0f is clipped to %d x %d", box.wantW, box.wantH, boxW, boxH);
    Image img(std::max(boxW, 1), std::max(boxH, 1), 0);
    const long long lhl = lh, textHl = lhl * static_cast<long long>(lines.size());
    long long y0 = 0;
    // Text taller than the box gets a negative start: 50 px of text in a 20 px box starts at -15,
    // so the top and bottom are cropped equally.
    if (opt.vAlign == TextVAlign::Center) y0 = (boxH - textHl) / 2;
    else if (opt.vAlign == TextVAlign::Bottom) y0 = boxH - textHl;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        // Only lines that reach into the picture are drawn.
        const long long top = y0 + static_cast<long long>(li) * lhl;
        // Tops grow with the index, so no later line can reach the picture either.
        if (top > boxH) break;
        // The second line height leaves room for glyphs that hang below their own line.
        if (top + 2 * lhl < 0) continue;
        int pen = 0;
        if (opt.hAlign == TextHAlign::Center) pen = (boxW - widths[li]) / 2;
        else if (opt.hAlign == TextHAlign::Right) pen = boxW - widths[li];
        const int baseline = int(top) + face.ascender();
        const auto& line = lines[li];
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i) pen += face.kerning(line[i - 1], line[i]);
            const FontFace::Glyph& g = face.glyph(line[i]);
            for (int gy = 0; gy < g.height; ++gy) {
                const int y = baseline - g.top + gy;
                if (y < 0 || y >= img.height()) continue;
                for (int gx = 0; gx < g.width; ++gx) {
                    const int x = pen + g.left + gx;
                    if (x < 0 || x >= img.width()) continue;
                    const uint32_t c = g.coverage[std::size_t(gy * g.width + gx)];
                    const uint32_t old = px::alpha(img.at(x, y));
                    // Where glyphs overlap, the stronger coverage wins: 128 over 200 stays 200, so
                    // a glyph's faint edge cannot erase its neighbour and the sum cannot pass 255.
                    // Equal channels make it premultiplied white.
                    const uint32_t a = std::max(old, c);
                    img.set(x, y, px::pack(a, a, a, a));
                }
            }
            pen += g.advance;
        }
    }
    return img;
}

}  // namespace lune

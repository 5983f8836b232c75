/*
 * Renders lettering with an outline, a shadow and a vertical gradient, and writes the game's font
 * files from it. faceFor opens a font once and hands the cached cairo face to the three users: the
 * bitmap fonts, the chain counter's strip and single text pictures. Each measures its text with
 * cairo, sizes or places its cells from that, and leaves the painting to drawStyled. A face that
 * cannot be opened is reported through Output, and the caller then gives up on its picture.
 */
#include "tools/artgen/Fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

namespace artgen {

namespace {

// lib starts as null so that faceFor can tell when FreeType did not start.
struct Faces {
    FT_Library lib = nullptr;
    std::map<std::string, cairo_font_face_t*> faces;
    Faces() { FT_Init_FreeType(&lib); }
};

// Faces live for the whole run (cairo keeps using the FreeType face).
cairo_font_face_t* faceFor(Output& out, const std::string& file) {
    // Keyed by the resolved path, so styles of different sizes share one face; the size is set on
    // each cairo context instead.
    static Faces f;
    const std::string path = out.inputPath(out.font(file));
    auto it = f.faces.find(path);
    if (it != f.faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!f.lib || FT_New_Face(f.lib, path.c_str(), 0, &face) != 0) {
        out.fail("cannot open the font " + path);
        // Remembering the failure as null makes later requests return from the lookup above, so a
        // bad font is reported once. Callers must test for null.
        f.faces[path] = nullptr;
        return nullptr;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    f.faces[path] = cf;
    return cf;
}

// Takes colour packed as 0xRRGGBB and scales each byte to 0..1, so 0xFF8000 becomes 1, 0.502, 0.
void setColour(cairo_t* cr, uint32_t rgb, double a = 1) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a);
}

// Draws `text` with its pen at (x, y) on the baseline in the given style.
void drawStyled(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& s, double inkTop,
                double inkBottom) {
    // Round joins keep a wide outline from growing spikes at sharp letter corners.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The shadow goes down first so that the letter covers it. It is stroked as well as filled,
    // which makes it as broad as the outlined letter.
    if (s.shadow > 0) {
        cairo_move_to(cr, x + s.shadow, y + s.shadow);
        cairo_text_path(cr, text.c_str());
        setColour(cr, 0x000000, 0.55);
        if (s.outlineWidth > 0) {
            cairo_set_line_width(cr, s.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (s.outlineWidth > 0) {
        setColour(cr, s.outline);
        // A stroke is centred on the path, so half of it falls inside the letter and is covered by
        // the later fill. Doubling leaves the full width outside: 3 is drawn as 6.
        cairo_set_line_width(cr, s.outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    // inkTop and inkBottom are measured from the baseline with y downwards, so a top above the
    // baseline is negative.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + inkTop, 0, y + inkBottom);
    cairo_pattern_add_color_stop_rgb(g, 0, ((s.top >> 16) & 255) / 255.0, ((s.top >> 8) & 255) / 255.0,
                                     (s.top & 255) / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, ((s.bottom >> 16) & 255) / 255.0, ((s.bottom >> 8) & 255) / 255.0,
                                     (s.bottom & 255) / 255.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

struct FontSpec {
    std::string name;  // without extension, under font/
    TextStyle style;
};

const std::vector<FontSpec>& bitmapFonts() {
    static const std::vector<FontSpec> fonts = {
        {"font_uiNums", {"DejaVuSans-Bold.ttf", 30, 0xFFFFFF, 0xE8E8E8, 0x202020, 3, 2}},
        {"font_fight_1", {"DejaVuSans-Bold.ttf", 40, 0xFFE070, 0xFF4A10, 0x3A0800, 3.5, 2}},
        {"font_fight_2", {"DejaVuSans-Bold.ttf", 26, 0xFFFFFF, 0xD0D0D0, 0x101010, 2.5, 0}},
        {"font_fight_2_0", {"DejaVuSans-Bold.ttf", 34, 0xFFFFFF, 0xDDDDDD, 0x202020, 3, 2}},
        {"font_fight_2_1", {"DejaVuSans-Bold.ttf", 34, 0xC8FF90, 0x30C020, 0x0A3000, 3, 2}},
        {"font_fight_2_2", {"DejaVuSans-Bold.ttf", 34, 0xB0E8FF, 0x2080FF, 0x001840, 3, 2}},
        {"font_fight_2_3", {"DejaVuSans-Bold.ttf", 34, 0xFFF590, 0xFFA000, 0x402000, 3, 2}},
        {"font_fight_2_6", {"DejaVuSans-Bold.ttf", 36, 0xD0FFD0, 0x20D040, 0x003010, 3, 2}},
    };
    return fonts;
}

// A bitmap font of printable ASCII: one cell per glyph (advance plus the outline's reach), packed
// in rows on one page.
void makeBitmapFont(Output& out, const FontSpec& f) {
    cairo_font_face_t* face = faceFor(out, f.style.face);
    if (!face) return;
    // Only lends a context to measure with; nothing is drawn on it.
    Picture scratch(4, 4);
    cairo_t* m = scratch.draw();
    cairo_set_font_face(m, face);
    cairo_set_font_size(m, f.style.size);
    cairo_font_extents_t fe;
    cairo_font_extents(m, &fe);
    // Room on each side of a glyph for its outline and shadow: widths of 3 and 2 give a pad of 6.
    const int pad = int(std::ceil(f.style.outlineWidth + f.style.shadow)) + 1;
    const int lineHeight = int(std::ceil(fe.ascent + fe.descent));
    const int base = int(std::ceil(fe.ascent));
    struct Cell {
        char c;
        int advance, w;
    };
    std::vector<Cell> cells;
    for (int c = 32; c < 127; ++c) {
        const std::string s(1, char(c));
        cairo_text_extents_t te;
        cairo_text_extents(m, s.c_str(), &te);
        const int adv = int(std::lround(te.x_advance));
        // Uses the advance or the right edge of the ink, whichever is larger, so a glyph that
        // leans past its advance is not cut.
        cells.push_back({char(c), adv, std::max(adv, int(std::ceil(te.x_bearing + te.width))) + 2 * pad});
    }
    cairo_destroy(m);
    const int cellH = lineHeight + 2 * pad;
    const int pageW = 512;
    std::vector<std::pair<int, int>> at;
    int x = 0, y = 0;
    for (const Cell& c : cells) {
        // A cell that would cross the page edge starts a new row, and one spare pixel separates
        // cells so neighbours do not bleed when scaled. Cells must be narrower than the page.
        if (x + c.w > pageW) {
            x = 0;
            y += cellH + 1;
        }
        at.push_back({x, y});
        x += c.w + 1;
    }
    // y is now the top of the last row, so the page ends exactly below it.
    Picture page(pageW, y + cellH);
    cairo_t* cr = page.draw();
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, f.style.size);
    std::ostringstream fnt;
    fnt << "info face=\"" << f.style.face << "\" size=" << int(f.style.size) << " bold=1 italic=0 charset=\"\" unicode=1"
        << " stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageW << " scaleH=" << page.height()
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << f.name << ".png\"\n";
    fnt << "chars count=" << cells.size() << "\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        // A space has nothing to draw but still gets its record below, because its advance is
        // needed to set text.
        if (c.c != ' ') {
            cairo_save(cr);
            cairo_rectangle(cr, at[i].first, at[i].second, c.w, cellH);
            // The clip stops ink from spilling into the next cell; the restore lifts it, since a
            // clip can otherwise only shrink.
            cairo_clip(cr);
            drawStyled(cr, std::string(1, c.c), at[i].first + pad, at[i].second + pad + fe.ascent, f.style,
                       -fe.ascent * 0.8, fe.descent * 0.2);
            cairo_restore(cr);
        }
        // The negative offsets move the padded cell back so that the glyph itself sits at the pen.
        // The advance leaves out the pad, so outlines may overlap but letters are not spread
        // apart.
        fnt << "char id=" << int(c.c) << " x=" << at[i].first << " y=" << at[i].second << " width=" << c.w
            << " height=" << cellH << " xoffset=" << -pad << " yoffset=" << -pad << " xadvance=" << c.advance
            << " page=0 chnl=15\n";
    }
    cairo_destroy(cr);
    out.writePicture("font/" + f.name + ".png", page);
    out.writeText("font/" + f.name + ".fnt", fnt.str());
}

// The chain counter's character map: 60 x 80 cells from '.' ('.', '/', '0' to '9').
void makeChainNumbers(Output& out) {
    cairo_font_face_t* face = faceFor(out, "DejaVuSans-Bold.ttf");
    if (!face) return;
    // These characters have consecutive codes from 46 to 57, so a cell's index is the code minus
    // 46: '5' is 53, cell 7, at x = 420. Changing the order breaks that rule.
    const std::string chars = "./0123456789";
    Picture map(60 * int(chars.size()), 80);
    cairo_t* cr = map.draw();
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 68);
    const TextStyle s{"DejaVuSans-Bold.ttf", 68, 0xFFF6A0, 0xFF8A00, 0x4A1A00, 4, 0};
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string c(1, chars[i]);
        cairo_text_extents_t te;
        cairo_text_extents(cr, c.c_str(), &te);
        // Centres the character by its advance: one 48 wide starts 6 pixels into its cell.
        const double x = 60.0 * i + (60 - te.x_advance) / 2;
        cairo_save(cr);
        cairo_rectangle(cr, 60.0 * i, 0, 60, 80);
        cairo_clip(cr);
        drawStyled(cr, c, x, 66, s, -50, 0);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    out.writePicture("font/font_chain_number.png", map);
}

}  // namespace

// The picture is sized to the ink, not the advance, plus padding. Without a face it returns a 1 x
// 1 picture, so callers still get something they can draw.
Picture textPicture(Output& out, const std::string& text, const TextStyle& style) {
    cairo_font_face_t* face = faceFor(out, style.face);
    if (!face) return Picture(1, 1);
    Picture scratch(4, 4);
    cairo_t* m = scratch.draw();
    cairo_set_font_face(m, face);
    cairo_set_font_size(m, style.size);
    cairo_text_extents_t te;
    cairo_text_extents(m, text.c_str(), &te);
    cairo_destroy(m);
    const double pad = std::ceil(style.outlineWidth + style.shadow) + 2;
    Picture p(int(std::ceil(te.width + 2 * pad)), int(std::ceil(te.height + 2 * pad)));
    cairo_t* cr = p.draw();
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, style.size);
    // Subtracting the bearings puts the ink's top left corner at (pad, pad). With a pad of 9 and
    // y_bearing of -32 the baseline is at 41, and the gradient spans just the ink.
    drawStyled(cr, text, pad - te.x_bearing, pad - te.y_bearing, style, te.y_bearing, te.y_bearing + te.height);
    cairo_destroy(cr);
    return p;
}

void makeFonts(Output& out) {
    for (const FontSpec& f : bitmapFonts()) makeBitmapFont(out, f);
    makeChainNumbers(out);
    // Both copies hold a DejaVu face under another font's file name, so the target name does not
    // tell which glyphs are inside.
    out.copyFile(out.font("DejaVuSans-Bold.ttf"), "font/DFPHaiBaoW12.ttf");
    out.copyFile(out.font("DejaVuSans.ttf"), "font/angsa.ttf");
}

}  // namespace artgen

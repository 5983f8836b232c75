/*
 * Collects named frames and packs them into one PNG, with a plist that tells where each frame lies
 * and how it sat in its untrimmed picture. Frames gather in frames_ through add, alias gives
 * further names to a frame already there, and write then lays them out, paints them and prints the
 * plist. The positions found while packing are indexed like frames_, which ties the painted pixels
 * to the plist entries.
 */
#include "tools/artgen/Sheet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

namespace artgen {

namespace {

constexpr int kPad = 2;  // between frames, so smooth sampling never picks up a neighbour

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string fileName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void Sheet::add(const std::string& name, const Picture& p, bool trim) {
    Frame f;
    f.name = name;
    f.sourceW = p.width();
    f.sourceH = p.height();
    Box b = trim ? p.opaqueBounds() : Box{0, 0, p.width(), p.height()};
    // A box of zero size would leave nothing to crop or paint, so a blank picture is packed as its
    // top left pixel while sourceW and sourceH keep its full size.
    if (b.empty()) b = {0, 0, 1, 1};
    f.trim = b;
    f.pixels = (b.x == 0 && b.y == 0 && b.w == p.width() && b.h == p.height()) ? p : p.cropped(b);
    frames_.push_back(std::move(f));
}

// Call it after add: the search covers main names only, so an unknown name, or one that is itself
// an alias, adds nothing.
void Sheet::alias(const std::string& name, const std::string& existing) {
    for (Frame& f : frames_) {
        if (f.name == existing) {
            f.aliases.push_back(name);
            return;
        }
    }
}

std::vector<std::string> Sheet::names() const {
    std::vector<std::string> out;
    for (const Frame& f : frames_) {
        out.push_back(f.name);
        out.insert(out.end(), f.aliases.begin(), f.aliases.end());
    }
    return out;
}

bool Sheet::write(Output& out) const {
    // Shelf packing, tallest first, into a width near the square root of the area.
    std::vector<std::size_t> order(frames_.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indexes leaves frames_ in the order of adding, and the stable sort keeps frames of
    // equal height in that order, so equal input gives an equal layout.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return frames_[a].pixels.height() > frames_[b].pixels.height();
    });
    long area = 0;
    int widest = 1;
    for (const Frame& f : frames_) {
        area += long(f.pixels.width() + kPad) * (f.pixels.height() + kPad);
        widest = std::max(widest, f.pixels.width() + kPad);
    }
    // Four 30x30 frames count as 32x32 each: area 4096, root 64, times 1.1 and rounded up 71. The
    // widest frame overrides the 4096 cap, so a frame at x 0 always fits.
    const int sheetW = std::max(widest, std::min(4096, int(std::ceil(std::sqrt(double(area)) * 1.1))));
    std::vector<Box> place(frames_.size());
    int x = 0, y = 0, shelf = 0;
    for (std::size_t i : order) {
        const int w = frames_[i].pixels.width(), h = frames_[i].pixels.height();
        // At width 71 the third 30 pixel frame would run from 64 to 94, so it opens a new shelf at
        // y 32.
        if (x + w > sheetW) {
            x = 0;
            y += shelf + kPad;
            shelf = 0;
        }
        place[i] = {x, y, w, h};
        x += w + kPad;
        shelf = std::max(shelf, h);
    }
    const int sheetH = y + shelf;

    Picture sheet(sheetW, std::max(1, sheetH));
    cairo_t* cr = sheet.draw();
    // Replaces the sheet's pixels, alpha included, instead of blending, so half transparent edges
    // arrive unchanged.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        cairo_set_source_surface(cr, frames_[i].pixels.surface(), place[i].x, place[i].y);
        cairo_rectangle(cr, place[i].x, place[i].y, place[i].w, place[i].h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);

    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Frame& f = frames_[i];
        // Offset of the trimmed centre from the source centre, y up.
        const double ox = f.trim.x + f.trim.w / 2.0 - f.sourceW / 2.0;
        // A 100x80 source trimmed to 40x30 at (10, 20) gives the offset (-20, 5): the part's
        // centre lies 20 left of the source centre and 5 above it.
        const double oy = f.sourceH / 2.0 - (f.trim.y + f.trim.h / 2.0);
        std::vector<std::string> all{f.name};
        all.insert(all.end(), f.aliases.begin(), f.aliases.end());
        for (const std::string& n : all) {
            s << "    <key>" << xmlEscape(n) << "</key>\n    <dict>\n"
              << "      <key>frame</key><string>{{" << place[i].x << "," << place[i].y << "},{" << place[i].w << ","
              << place[i].h << "}}</string>\n"
              << "      <key>offset</key><string>{" << ox << "," << oy << "}</string>\n"
              << "      <key>rotated</key><false/>\n"
              << "      <key>sourceColorRect</key><string>{{" << f.trim.x << "," << f.trim.y << "},{" << f.trim.w << ","
              << f.trim.h << "}}</string>\n"
              << "      <key>sourceSize</key><string>{" << f.sourceW << "," << f.sourceH << "}</string>\n"
              << "    </dict>\n";
        }
    }
    s << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
      << "    <key>format</key><integer>2</integer>\n"
      << "    <key>size</key><string>{" << sheetW << "," << std::max(1, sheetH) << "}</string>\n"
      << "    <key>textureFileName</key><string>" << xmlEscape(fileName(base_)) << ".png</string>\n"
      << "  </dict>\n</dict>\n</plist>\n";
    return out.writePicture(base_ + ".png", sheet) && out.writeText(base_ + ".plist", s.str());
}

}  // namespace artgen

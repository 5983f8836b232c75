/*
 * Makes the four-coloured and flat pictures that drawing tests use as textures, and judges a
 * rendered picture against its stored golden. matchesGolden saves the picture for viewing, then
 * either writes it as the new golden or loads the old one and checks size first and pixels second.
 * The pixel check goes through colorDistance, so one tolerance covers colour and alpha alike.
 */
#include <gtest/gtest.h>

#include "tests/engine/render/RenderTestUtil.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/render/Pixel.h"

namespace lune::test {

Image quadrantImage(int w, int h, uint8_t alpha) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With an odd size the spare column or row goes to the right or bottom: a width of 5
            // splits at 2, leaving columns 0 to 1 on the left and 2 to 4 on the right.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            Rgba c = !bottom ? (right ? Rgba(0, 255, 0, alpha) : Rgba(255, 0, 0, alpha))
                             : (right ? Rgba(255, 255, 0, alpha) : Rgba(0, 0, 255, alpha));
            img.setColor(x, y, c);
        }
    return img;
}

Texture* quadrantTexture(int w, int h, uint8_t alpha) { return Texture::create(quadrantImage(w, h, alpha)); }

// The fill constructor takes a stored, premultiplied pixel, so the straight colour is converted
// first.
Image solidImage(int w, int h, Rgba straight) { return Image(w, h, px::premultiply(straight)); }

// The result is the largest difference in one channel, not a sum: (10, 20, 30, 255) against (12,
// 20, 25, 255) gives 5.
int colorDistance(Rgba a, Rgba b) {
    int d = std::abs(int(a.r) - int(b.r));
    d = std::max(d, std::abs(int(a.g) - int(b.g)));
    d = std::max(d, std::abs(int(a.b) - int(b.b)));
    return std::max(d, std::abs(int(a.a) - int(b.a)));
}

void dumpPicture(const std::string& name, const Image& img) {
    std::filesystem::create_directories("/tmp/lune-render");
    img.savePng("/tmp/lune-render/" + name + ".png");
}

::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual) {
    // Dumped before any return, so the picture can be looked at even when there is no golden yet.
    dumpPicture(name, actual);
    const std::string path = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const char* update = std::getenv("TAMBERLUNE_UPDATE_GOLDEN");
    // Only the exact value 1 regenerates; unset, empty or 0 still compares.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/golden");
        if (!actual.savePng(path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "golden written";
    }
    Image golden;
    std::string err;
    if (!golden.loadPngFile(path, &err))
        return ::testing::AssertionFailure() << "no golden picture " << path << " (" << err
                                             << "); run with TAMBERLUNE_UPDATE_GOLDEN=1 to make it";
    if (golden.width() != actual.width() || golden.height() != actual.height())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " but golden is "
                                             << golden.width() << "x" << golden.height();
    std::size_t bad = 0;
    int fx = -1, fy = -1;
    for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x)
            if (colorDistance(golden.colorAt(x, y), actual.colorAt(x, y)) > kGoldenChannelTolerance) {
                // The counter is zero only at the first mismatch, so the position kept is the
                // first in row order.
                if (bad++ == 0) { fx = x; fy = y; }
            }
    // A 200 x 60 picture has 12000 pixels, so 60 may differ and the 61st fails it.
    const double allowed = kGoldenPixelSlack * double(golden.width()) * golden.height();
    if (double(bad) > allowed) {
        const Rgba g = golden.colorAt(fx, fy), a = actual.colorAt(fx, fy);
        std::ostringstream m;
        m << bad << " pixels differ from " << path << " (allowed " << allowed << "); first at (" << fx << ", " << fy
          << "): golden (" << int(g.r) << "," << int(g.g) << "," << int(g.b) << "," << int(g.a) << ") actual ("
          << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a) << "); see /tmp/lune-render/" << name << ".png";
        return ::testing::AssertionFailure() << m.str();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lune::test

/*
 * Decodes PNG and JPEG bytes into cairo ARGB32 surfaces, transforms them and encodes them as PNG.
 * A pixel is one 32-bit word with alpha in the top byte and colours already multiplied by it, so
 * no channel may exceed alpha; both decoders get there through fromRgba, and save divides alpha
 * out again. Code that touches pixels directly flushes the surface first and marks it dirty after
 * writing. A Picture owns its one surface, and a null surface means an empty picture.
 */
#include "tools/artgen/Picture.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace artgen {

namespace {

// Sizes below 1 are raised to 1, so a picture asked for at 0 x 0 is a valid 1 x 1. New image
// surfaces start out fully transparent.
cairo_surface_t* blank(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
    return s;
}

// The stride counts bytes and may include padding, so the row offset is added to the byte pointer
// before the cast.
uint32_t* row(cairo_surface_t* s, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
}

// Straight RGBA bytes into a premultiplied surface.
cairo_surface_t* fromRgba(const std::vector<uint8_t>& rgba, int w, int h) {
    cairo_surface_t* s = blank(w, h);
    cairo_surface_flush(s);
    for (int y = 0; y < h; ++y) {
        uint32_t* out = row(s, y);
        const uint8_t* in = &rgba[size_t(y) * w * 4];
        for (int x = 0; x < w; ++x, in += 4) {
            const uint32_t a = in[3];
            // Adding 127 rounds the division: 200 at alpha 128 gives (25600 + 127) / 255 = 100. At
            // full channel 255 the result is exactly alpha, so it cannot pass it.
            const uint32_t r = (in[0] * a + 127) / 255, g = (in[1] * a + 127) / 255, b = (in[2] * a + 127) / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

bool readBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so the decoders get at least one byte.
    return !out.empty();
}

cairo_surface_t* decodePng(const std::vector<uint8_t>& bytes) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return nullptr;
    // Makes libpng convert any PNG to 8-bit straight RGBA. It has to be set before PNG_IMAGE_SIZE,
    // which works out the buffer size from the format.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return nullptr;
    }
    cairo_surface_t* s = fromRgba(rgba, int(img.width), int(img.height));
    png_image_free(&img);
    return s;
}

// libjpeg only knows the inner mgr and hands back its address. jpegFail casts that address to the
// whole struct, so mgr must stay the first member.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library's default handler ends the process; this one jumps back to the setjmp in decodeJpeg,
// which then returns null. It must not return, since libjpeg does not expect to go on after an
// error.
void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

cairo_surface_t* decodeJpeg(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Must come after jpeg_read_header, which sets the defaults, and before the start. It
    // guarantees the three bytes per pixel that the line buffer is sized for, for greyscale files
    // too.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    w = int(info.output_width);
    h = int(info.output_height);
    rgba.resize(size_t(w) * h * 4);
    std::vector<uint8_t> line(size_t(w) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {line.data()};
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = int(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = line[x * 3];
            p[1] = line[x * 3 + 1];
            p[2] = line[x * 3 + 2];
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return fromRgba(rgba, w, h);
}

}  // namespace

Picture::Picture(int w, int h) : surface_(blank(w, h)) {}

// Deep copy: the new picture gets its own surface, so changing one never shows in the other. An
// empty source leaves this one empty.
Picture::Picture(const Picture& other) {
    if (!other.surface_) return;
    surface_ = blank(other.width(), other.height());
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_surface(cr, other.surface_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// The copy is built first and then swapped in; the old surface leaves with the temporary, whose
// destructor frees it.
Picture& Picture::operator=(const Picture& other) {
    if (this != &other) {
        Picture copy(other);
        std::swap(surface_, copy.surface_);
    }
    return *this;
}

Picture::Picture(Picture&& other) noexcept : surface_(other.surface_) { other.surface_ = nullptr; }

// The old surface moves into the other picture and is freed when that one is destroyed.
Picture& Picture::operator=(Picture&& other) noexcept {
    std::swap(surface_, other.surface_);
    return *this;
}

Picture::~Picture() {
    if (surface_) cairo_surface_destroy(surface_);
}

Picture Picture::load(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes)) return Picture();
    // The first bytes decide the format, not the file's extension. The size is tested first so
    // that the indexed bytes exist; content that matches neither gives a null surface and so an
    // empty picture.
    const bool png = bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P';
    const bool jpeg = bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    cairo_surface_t* s = png ? decodePng(bytes) : jpeg ? decodeJpeg(bytes) : nullptr;
    return Picture(s);
}

bool Picture::save(const std::string& path) const {
    if (!surface_) return false;
    cairo_surface_flush(surface_);
    const int w = width(), h = height();
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = row(surface_, y);
        uint8_t* out = &rgba[size_t(y) * w * 4];
        for (int x = 0; x < w; ++x, out += 4) {
            const uint32_t p = in[x], a = p >> 24;
            // Alpha 0 cannot be divided by and holds no colour, so it is written as clear black.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // Undoes the premultiplying, with a / 2 added for rounding. Precision is lost at
            // partial alpha: 200 at alpha 128 is stored as 100 and comes back as (25500 + 64) /
            // 128 = 199.
            out[0] = uint8_t(std::min<uint32_t>(255, (((p >> 16) & 255) * 255 + a / 2) / a));
            out[1] = uint8_t(std::min<uint32_t>(255, (((p >> 8) & 255) * 255 + a / 2) / a));
            out[2] = uint8_t(std::min<uint32_t>(255, ((p & 255) * 255 + a / 2) / a));
            out[3] = uint8_t(a);
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Any libpng error in the calls below jumps back here with a nonzero value. The same branch
    // handles failed creation, since the destroy call accepts null handles.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Speed over size: the files live in the build tree only.
    png_set_compression_level(png, 2);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &rgba[size_t(y) * w * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides success.
    return std::fclose(f) == 0;
}

int Picture::width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int Picture::height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

cairo_t* Picture::draw() const { return cairo_create(surface_); }

// The result is 0xRRGGBBAA, alpha in the low byte, unlike the surface's own words: opaque red is
// 0xFF0000FF here and 0xFFFF0000 there. Positions outside the picture give 0, the same as a clear
// pixel.
uint32_t Picture::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    cairo_surface_flush(surface_);
    const uint32_t p = row(surface_, y)[x], a = p >> 24;
    if (a == 0) return 0;
    const uint32_t r = (((p >> 16) & 255) * 255 + a / 2) / a, g = (((p >> 8) & 255) * 255 + a / 2) / a,
                   b = ((p & 255) * 255 + a / 2) / a;
    return (std::min(r, 255u) << 24) | (std::min(g, 255u) << 16) | (std::min(b, 255u) << 8) | a;
}

Picture Picture::scaled(int w, int h, bool smooth) const {
    Picture out(w, h);
    if (!surface_) return out;
    cairo_t* cr = out.draw();
    cairo_scale(cr, double(w) / width(), double(h) / height());
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Without padding, samples at the border would blend with the transparent outside and fade the
    // edges of the scaled picture.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// Rounds each side to the nearest pixel but never below 1: a width of 3 at 0.1 gives 0.8, cut to 0
// and raised to 1.
Picture Picture::scaledBy(double f, bool smooth) const {
    return scaled(std::max(1, int(width() * f + 0.5)), std::max(1, int(height() * f + 0.5)), smooth);
}

Picture Picture::flippedX() const {
    Picture out(width(), height());
    cairo_t* cr = out.draw();
    // Column x lands at width - x. Without this shift the mirrored picture would fall left of the
    // canvas.
    cairo_translate(cr, width(), 0);
    cairo_scale(cr, -1, 1);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// The negative offset brings the box's corner to (0, 0). Parts of the box that lie outside the
// picture come out transparent.
Picture Picture::cropped(const Box& b) const {
    Picture out(b.w, b.h);
    cairo_t* cr = out.draw();
    cairo_set_source_surface(cr, surface_, -b.x, -b.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

Picture Picture::placedOn(int canvasW, int canvasH, int x, int y) const {
    Picture out(canvasW, canvasH);
    cairo_t* cr = out.draw();
    cairo_set_source_surface(cr, surface_, x, y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

Box Picture::opaqueBounds(int alphaThreshold) const {
    if (!surface_) return {};
    cairo_surface_flush(surface_);
    // The bounds start inside out, so x1 is still -1 when no pixel passes. They are inclusive,
    // hence the + 1 below: columns 3 to 7 make a width of 5.
    int x0 = width(), y0 = height(), x1 = -1, y1 = -1;
    for (int y = 0; y < height(); ++y) {
        const uint32_t* r = row(surface_, y);
        for (int x = 0; x < width(); ++x) {
            if (int(r[x] >> 24) > alphaThreshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void Picture::recolour(const std::map<uint32_t, uint32_t>& rgbMap) {
    if (!surface_ || rgbMap.empty()) return;
    cairo_surface_flush(surface_);
    for (int y = 0; y < height(); ++y) {
        uint32_t* r = row(surface_, y);
        for (int x = 0; x < width(); ++x) {
            const uint32_t p = r[x], a = p >> 24;
            if (a == 0) continue;
            const uint32_t red = std::min(255u, (((p >> 16) & 255) * 255 + a / 2) / a);
            const uint32_t green = std::min(255u, (((p >> 8) & 255) * 255 + a / 2) / a);
            const uint32_t blue = std::min(255u, ((p & 255) * 255 + a / 2) / a);
            // The lookup uses straight colour, and the replacement is multiplied by the pixel's
            // own alpha again. Pixels without a match keep their exact word, so they gather no
            // rounding loss.
            const auto it = rgbMap.find((red << 16) | (green << 8) | blue);
            if (it == rgbMap.end()) continue;
            const uint32_t n = it->second;
            r[x] = (a << 24) | ((((n >> 16) & 255) * a / 255) << 16) | ((((n >> 8) & 255) * a / 255) << 8) |
                   ((n & 255) * a / 255);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Picture::modulate(double rm, double gm, double bm, double am) {
    if (!surface_) return;
    cairo_surface_flush(surface_);
    auto clamp = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0) + 0.5); };
    for (int y = 0; y < height(); ++y) {
        uint32_t* r = row(surface_, y);
        for (int x = 0; x < width(); ++x) {
            const uint32_t p = r[x];
            // Colours are premultiplied, so am scales them along with alpha, and the cap at a
            // keeps them valid when a factor goes above 1. Opaque 200 with am 0.5 becomes alpha
            // 128, colour 100.
            const uint32_t a = clamp((p >> 24) * am);
            const uint32_t red = std::min(a, clamp(((p >> 16) & 255) * rm * am));
            const uint32_t green = std::min(a, clamp(((p >> 8) & 255) * gm * am));
            const uint32_t blue = std::min(a, clamp((p & 255) * bm * am));
            r[x] = (a << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Picture::whiten(double t) {
    if (!surface_) return;
    cairo_surface_flush(surface_);
    for (int y = 0; y < height(); ++y) {
        uint32_t* r = row(surface_, y);
        for (int x = 0; x < width(); ++x) {
            const uint32_t p = r[x], a = p >> 24;
            // Premultiplied white equals alpha, so colours move toward a and not toward 255: 50 at
            // alpha 100 with t 0.5 becomes 75.
            auto mix = [&](uint32_t c) { return uint32_t(c + (double(a) - c) * t + 0.5); };
            r[x] = (a << 24) | (mix((p >> 16) & 255) << 16) | (mix((p >> 8) & 255) << 8) | mix(p & 255);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

}  // namespace artgen

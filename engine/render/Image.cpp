#include "engine/render/Image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/WholeFile.h"
#include "engine/render/Pixel.h"

namespace lune {

namespace {
// Checked before decodePng allocates: the largest accepted picture is 16384 * 16384 pixels of 4
// bytes, 1 GiB.
constexpr int kMaxSide = 16384;
}

Image::Image(int width, int height, uint32_t fill) { resize(width, height, fill); }

// Old pixels are not kept: assign overwrites the whole array with fill. Negative sides count as 0
// and give an empty picture.
void Image::resize(int width, int height, uint32_t fill) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    width_ = width;
    height_ = height;
    pixels_.assign(std::size_t(width) * std::size_t(height), fill);
}

void Image::fill(uint32_t p) { std::fill(pixels_.begin(), pixels_.end(), p); }

Rgba Image::colorAt(int x, int y) const { return px::unpremultiply(at(x, y)); }

void Image::setColor(int x, int y, Rgba straight) { set(x, y, px::premultiply(straight)); }

namespace {

// Reads the header into img; false (img freed, the reason in *error) for data that is not PNG or
// a size out of range.
bool beginPng(png_image& img, const std::string& bytes, std::string* error) {
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) {
        if (error) *error = img.message;
        png_image_free(&img);
        return false;
    }
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        if (error) *error = "picture size out of range";
        png_image_free(&img);
        return false;
    }
    return true;
}

}  // namespace

bool Image::readPngSize(const std::string& bytes, int& width, int& height, std::string* error) {
    png_image img;
    if (!beginPng(img, bytes, error)) return false;
    width = int(img.width);
    height = int(img.height);
    png_image_free(&img);
    return true;
}

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Whether the file's compressed pixel data can hold the picture its header claims. Deflate makes
// at most about 1032 bytes of one, so a small file claiming a huge picture is refused before room
// for the picture is asked for (a 68-byte file once claimed 16384 x 16384: a gigabyte).
bool dataCanHoldPicture(const std::string& bytes, const png_image& img) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 8;  // after the signature
    uint64_t compressed = 0;
    int bitDepth = 8, channels = 4;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = bigEndian32(p + at);
        const std::string type(bytes.data() + at + 4, 4);
        if (type == "IHDR" && length >= 13 && at + 8 + 13 <= bytes.size()) {
            bitDepth = p[at + 16];
            static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
            const unsigned colourType = p[at + 17];
            channels = colourType < 7 && kChannels[colourType] ? kChannels[colourType] : 4;
        } else if (type == "IDAT") {
            compressed += length;
        } else if (type == "IEND") {
            break;
        }
        if (length > bytes.size()) break;
        at += 12 + std::size_t(length);
    }
    // The raw data, at least: each row a filter byte and its pixels (interlacing adds more).
    const uint64_t rowBytes = (uint64_t(img.width) * uint64_t(bitDepth) * uint64_t(channels) + 7) / 8;
    const uint64_t raw = uint64_t(img.height) * (1 + rowBytes);
    constexpr uint64_t kMostDeflateMakesOfOneByte = 1032;
    return raw <= compressed * kMostDeflateMakesOfOneByte + 1024;
}

struct MemoryRead {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    char message[160];
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryRead*>(png_get_io_ptr(png));
    if (r->size - r->at < n) png_error(png, "the data ends before the picture does");
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
}

void onPngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<MemoryRead*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

enum class RowRead { Done, Failed, NotThisWay };

// Decodes a plain picture (at most 8 bits a channel, not interlaced, no colour-space chunk) row by
// row, so the room taken grows with the rows the data really holds, however large the header
// claims the picture is. Straight RGBA bytes into `pixels`. Others are left to the full decoder.
// (No object with a destructor lives in this frame: libpng's errors unwind it by longjmp.)
RowRead readRows(std::vector<uint32_t>* pixels, png_uint_32* width, png_uint_32* height, MemoryRead* source) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, onPngError, onPngWarning);
    if (!png) return RowRead::NotThisWay;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return RowRead::NotThisWay;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RowRead::Failed;
    }
    png_set_read_fn(png, source, readFromMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colour = png_get_color_type(png, info);
    if (depth > 8 || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_iCCP | PNG_INFO_cHRM)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RowRead::NotThisWay;
    }
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RowRead::NotThisWay;
    }
    for (png_uint_32 y = 0; y < h; ++y) {
        pixels->resize(std::size_t(y + 1) * w);
        png_read_row(png, reinterpret_cast<png_bytep>(pixels->data() + std::size_t(y) * w), nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *width = w;
    *height = h;
    return RowRead::Done;
}

}  // namespace

bool Image::decodePng(const std::string& bytes, std::string* error) {
    png_image img;
    if (!beginPng(img, bytes, error)) return false;
    if (!dataCanHoldPicture(bytes, img)) {
        if (error) *error = "its data is too short for the " + std::to_string(img.width) + " x " +
                            std::to_string(img.height) + " picture it claims";
        png_image_free(&img);
        return false;
    }
    {
        MemoryRead source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, {0}};
        std::vector<uint32_t> pixels;
        png_uint_32 w = 0, h = 0;
        const RowRead rows = readRows(&pixels, &w, &h, &source);
        if (rows == RowRead::Failed) {
            if (error) *error = source.message;
            png_image_free(&img);
            return false;
        }
        if (rows == RowRead::Done) {
            for (uint32_t& p : pixels) p = px::premultiply(px::toRgba(p));
            width_ = int(w);
            height_ = int(h);
            pixels_ = std::move(pixels);
            png_image_free(&img);
            return true;
        }
    }
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> pixels(std::size_t(img.width) * img.height);
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
        if (error) *error = img.message;
        png_image_free(&img);
        return false;
    }
    for (uint32_t& p : pixels) {
        p = px::premultiply(px::toRgba(p));
    }
    width_ = int(img.width);
    height_ = int(img.height);
    pixels_ = std::move(pixels);
    png_image_free(&img);
    return true;
}

bool Image::loadPngFile(const std::string& path, std::string* error) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    return decodePng(bytes, error);
}

bool Image::encodePng(std::string& out) const {
    if (empty()) return false;
    std::vector<uint32_t> straight(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // Rounding loses a little: straight 200 at alpha 128 is stored as 100 and comes back as
        // 199.
        const Rgba c = px::unpremultiply(pixels_[i]);
        straight[i] = px::pack(c.r, c.g, c.b, c.a);
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width_);
    img.height = png_uint_32(height_);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call just reports the size needed; the second call writes the data.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, straight.data(), 0, nullptr)) return false;
    out.resize(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, straight.data(), 0, nullptr)) return false;
    out.resize(size);
    return true;
}

bool Image::savePng(const std::string& path) const {
    std::string bytes;
    if (!encodePng(bytes)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it can also report a
    // failed flush.
    return std::fclose(f) == 0 && ok;
}

}  // namespace lune

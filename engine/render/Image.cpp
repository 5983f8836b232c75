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
constexpr int kMaxSide = 16384;
}

Image::Image(int width, int height, uint32_t fill) { resize(width, height, fill); }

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
    return std::fclose(f) == 0 && ok;
}

}  // namespace lune

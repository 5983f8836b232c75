// A CPU picture in the renderer's pixel format (premultiplied RGBA8, rows top to bottom), with
// PNG reading and writing through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace lune {

class Image {
public:
    Image() = default;
    // A width x height picture filled with one premultiplied pixel value.
    Image(int width, int height, uint32_t fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    uint32_t* data() { return pixels_.data(); }
    const uint32_t* data() const { return pixels_.data(); }
    uint32_t* row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    const uint32_t* row(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(width_); }
    uint32_t at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, uint32_t p) { row(y)[x] = p; }
    // The pixel as straight-alpha colour.
    Rgba colorAt(int x, int y) const;
    void setColor(int x, int y, Rgba straight);

    void resize(int width, int height, uint32_t fill = 0);
    void fill(uint32_t p);
    bool operator==(const Image& o) const { return width_ == o.width_ && height_ == o.height_ && pixels_ == o.pixels_; }

    // PNG bytes (any colour type libpng reads) to a premultiplied picture. False, with the reason
    // in *error, for data that is not a readable PNG or is larger than 16384 x 16384.
    bool decodePng(const std::string& bytes, std::string* error = nullptr);
    // The size a PNG's header gives, read without decoding its pixels; false as decodePng is for a
    // header that is not PNG or a size out of range.
    static bool readPngSize(const std::string& bytes, int& width, int& height, std::string* error = nullptr);
    bool loadPngFile(const std::string& path, std::string* error = nullptr);
    // Straight-alpha RGBA PNG, as PNG files expect.
    bool encodePng(std::string& out) const;
    bool savePng(const std::string& path) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace lune

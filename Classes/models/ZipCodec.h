// The zip+base32 codec: a zlib stream written in the lower-case RFC 4648 base32 alphabet (mode 24).
// It carries every message between the game and its server and the content of the ".mData" tables.
// The game (through JsonUtil) and the reference server share this one implementation.
#pragma once

#include <cstddef>
#include <string>

class ZipCodec {
public:
    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

    // The zlib stream (header, deflate data, Adler-32) of the text up to its first NUL.
    static std::string compress(const std::string& text);
    // The inflated content of the zlib stream at the start of `data`; bytes after the end of the
    // stream are ignored. Empty for a damaged or truncated stream, and for one whose content grows
    // past `limit` bytes (then `tooLarge`, when given, is set).
    static std::string inflate(const char* data, std::size_t length, std::size_t limit = kNoLimit,
                               bool* tooLarge = nullptr);

    // base32 (mode 24) of the zlib stream, with the NUL fill of the last group.
    static std::string encode(const std::string& text);
    // The inflated text; empty when the text does not carry a whole zlib stream or its content
    // passes `limit` bytes.
    static std::string decode(const std::string& text, std::size_t limit = kNoLimit, bool* tooLarge = nullptr);
};

// The value codec: numbers and texts that players could tamper with are kept as "encoded value text"
// (the printf form of the value, base32-encoded with the private alphabet) and decoded on every read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Mode 24 selects the RFC 4648 base32 alphabet in lower case; every other mode the private one.
inline constexpr int kBase32ModeRfc = 24;
inline constexpr int kBase32ModePrivate = 25;

// Groups of 5 bytes become 8 positions; in a short final group the positions where RFC 4648 writes
// "=" hold NUL bytes instead, so the result is always a multiple of 8 long.
std::string base32_encode(const unsigned char* data, std::size_t length, int mode);
std::string base32_encode(std::string_view bytes, int mode);

// Decodes exactly `length` bytes of `text`. Input with any byte of 0x80 or above is returned as it
// is, read up to its first NUL. NUL and every other byte outside the mode's alphabet count as the
// value 0, so the output is always floor(length * 5 / 8) bytes and a damaged text decodes to some
// wrong bytes rather than failing. Leftover bits (fewer than 8) are dropped.
std::string base32_decode(const char* text, std::size_t length, int mode);
std::string base32_decode(std::string_view text, int mode);

class EncryptUtil {
public:
    // Read as zero from every encoded text; a stored value equal to it is therefore lost.
    static constexpr int kZeroSentinel = 1588007116;

    static std::string getEncryptStr(int value);                // "%d"
    static std::string getEncryptStr(float value);              // "%f"
    static std::string getEncryptStr(const char* text);         // up to the terminator; null gives ""
    static std::string getEncryptStr(const std::string& text);  // every byte, NULs included

    // The empty text reads as 0. Otherwise the leading decimal integer of the decoded text (leading
    // blanks and one sign allowed; 0 when there is none; clamped to the int range on overflow).
    static int getIntByString(std::string_view encoded);
    // The empty text reads as 0.0; otherwise the leading real number of the decoded text.
    static double getFloatByString(std::string_view encoded);
    // The decoded bytes up to the first NUL.
    static std::string getStrByString(std::string_view encoded);

    // The 32 symbols of a mode, in value order.
    static const char* alphabet(int mode);

    // Writes the encoded value text of `value` into `out` without allocating; returns its length.
    static constexpr std::size_t kIntTextCapacity = 24;
    static std::size_t encodeIntInto(int value, char (&out)[kIntTextCapacity]);

    // Leading decimal integer of a plain text, as getIntByString reads a decoded one (no sentinel).
    static int parseLeadingInt(std::string_view text);
};

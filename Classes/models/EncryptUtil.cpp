#include "Classes/models/EncryptUtil.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kRfcAlphabet[] = "abcdefghijklmnopqrstuvwxyz234567";

// The private alphabet of the encoded value text and of the saved data files: lower-case letters and
// digits without the look-alikes 0, 1, l and o, in a fixed shuffled order. Every saved file and every
// stored value depends on this exact order; it must never change.
constexpr char kPrivateAlphabet[] = "2n6gqyc9vumxhpr7jbkasiw8f45d3zte";

static_assert(sizeof kRfcAlphabet == 33 && sizeof kPrivateAlphabet == 33);

// Marks a byte of 0x80 or above: its presence turns decoding into a pass-through.
constexpr uint8_t kHighByte = 0x80;

struct DecodeTable {
    uint8_t value[256];
};

// Bytes outside the alphabet (NUL included) decode as 0.
constexpr DecodeTable makeTable(const char* alphabet) {
    DecodeTable t{};
    for (int i = 0; i < 256; ++i) t.value[i] = i >= 0x80 ? kHighByte : 0;
    for (int i = 0; i < 32; ++i) t.value[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(i);
    return t;
}

constexpr DecodeTable kRfcTable = makeTable(kRfcAlphabet);
constexpr DecodeTable kPrivateTable = makeTable(kPrivateAlphabet);

const char* alphabetFor(int mode) { return mode == kBase32ModeRfc ? kRfcAlphabet : kPrivateAlphabet; }
const uint8_t* tableFor(int mode) { return mode == kBase32ModeRfc ? kRfcTable.value : kPrivateTable.value; }

constexpr std::size_t kNotDecoded = static_cast<std::size_t>(-1);

std::size_t decodedSize(std::size_t length) { return length / 8 * 5 + (length % 8) * 5 / 8; }

std::size_t encodedSize(std::size_t length) { return (length + 4) / 5 * 8; }

// Decodes into `out` (room for decodedSize(length) bytes). Returns the byte count, or kNotDecoded
// when the input holds a byte of 0x80 or above.
std::size_t decodeInto(const unsigned char* in, std::size_t length, const uint8_t* table, unsigned char* out) {
    uint8_t seen = 0;
    std::size_t o = 0;
    std::size_t i = 0;
    // Whole groups: eight symbols are exactly five bytes, so the bit accumulator starts empty after each.
    for (; i + 8 <= length; i += 8) {
        const unsigned char* g = in + i;
        const uint8_t v0 = table[g[0]], v1 = table[g[1]], v2 = table[g[2]], v3 = table[g[3]];
        const uint8_t v4 = table[g[4]], v5 = table[g[5]], v6 = table[g[6]], v7 = table[g[7]];
        seen |= static_cast<uint8_t>(v0 | v1 | v2 | v3 | v4 | v5 | v6 | v7);
        // Independent shifts rather than one running accumulator, so the eight lookups overlap.
        const uint64_t acc = (uint64_t{v0 & 31u} << 35) | (uint64_t{v1 & 31u} << 30) | (uint64_t{v2 & 31u} << 25) |
                             (uint64_t{v3 & 31u} << 20) | (uint64_t{v4 & 31u} << 15) | (uint64_t{v5 & 31u} << 10) |
                             (uint64_t{v6 & 31u} << 5) | uint64_t{v7 & 31u};
        out[o] = static_cast<unsigned char>(acc >> 32);
        out[o + 1] = static_cast<unsigned char>(acc >> 24);
        out[o + 2] = static_cast<unsigned char>(acc >> 16);
        out[o + 3] = static_cast<unsigned char>(acc >> 8);
        out[o + 4] = static_cast<unsigned char>(acc);
        o += 5;
    }
    uint32_t acc = 0;
    int bits = 0;
    for (; i < length; ++i) {
        const uint8_t v = table[in[i]];
        seen |= v;
        acc = (acc << 5) | (v & 31u);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out[o++] = static_cast<unsigned char>(acc >> bits);
            acc &= (1u << bits) - 1u;
        }
    }
    return (seen & kHighByte) ? kNotDecoded : o;
}

// Holds decoded bytes, on the stack when they are short (every encoded number is), NUL-terminated.
class DecodedText {
public:
    DecodedText(std::string_view encoded, int mode) {
        const auto* in = reinterpret_cast<const unsigned char*>(encoded.data());
        const std::size_t need = decodedSize(encoded.size()) + 1;
        unsigned char* out = small_;
        if (need > sizeof small_) {
            big_.resize(need);
            out = reinterpret_cast<unsigned char*>(big_.data());
        }
        std::size_t n = decodeInto(in, encoded.size(), tableFor(mode), out);
        if (n == kNotDecoded) {
            // Pass-through: the input itself, up to its first NUL.
            n = strnlen(encoded.data(), encoded.size());
            if (n + 1 > sizeof small_) {
                big_.assign(encoded.data(), n);
                big_.push_back('\0');
                out = reinterpret_cast<unsigned char*>(big_.data());
            } else {
                out = small_;
                std::memcpy(out, encoded.data(), n);
            }
        }
        out[n] = 0;
        data_ = reinterpret_cast<const char*>(out);
        size_ = n;
    }
    DecodedText(const DecodedText&) = delete;
    DecodedText& operator=(const DecodedText&) = delete;

    const char* c_str() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    unsigned char small_[96];
    std::string big_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

bool isScanfSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The "%f" form ("-123.456000") read exactly without the general parser: with at most 15 digits the
// digits form an integer that a double holds exactly, and one division by an exact power of ten is
// correctly rounded, which is what the general parser gives too. Anything else returns false.
bool parsePlainDecimal(const char* s, double* out) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = s;
    const bool negative = *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Only a whole text of this form: exponents, blanks, hex and names go to the general parser.
    if (*p != '\0' || digits == 0) return false;
    double v = static_cast<double>(mantissa) / kPow10[fraction];
    *out = negative ? -v : v;
    return true;
}

std::size_t encodeInto(const unsigned char* data, std::size_t length, const char* alphabet, char* out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < length; i += 5) {
        const std::size_t n = length - i < 5 ? length - i : 5;
        uint64_t acc = 0;
        for (std::size_t k = 0; k < 5; ++k) acc = (acc << 8) | (k < n ? data[i + k] : 0u);
        // Positions that carry symbols for a group of n bytes: ceil(8n / 5).
        const std::size_t symbols = (n * 8 + 4) / 5;
        for (std::size_t k = 0; k < 8; ++k) {
            out[o + k] = k < symbols ? alphabet[(acc >> (35 - 5 * k)) & 31u] : '\0';
        }
        o += 8;
    }
    return o;
}

}  // namespace

std::string base32_encode(const unsigned char* data, std::size_t length, int mode) {
    if (length == 0 || data == nullptr) return {};
    std::string out(encodedSize(length), '\0');
    encodeInto(data, length, alphabetFor(mode), out.data());
    return out;
}

std::string base32_encode(std::string_view bytes, int mode) {
    return base32_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), mode);
}

std::string base32_decode(const char* text, std::size_t length, int mode) {
    if (length == 0 || text == nullptr) return {};
    std::string out(decodedSize(length), '\0');
    const std::size_t n = decodeInto(reinterpret_cast<const unsigned char*>(text), length, tableFor(mode),
                                     reinterpret_cast<unsigned char*>(out.data()));
    if (n == kNotDecoded) return std::string(text, strnlen(text, length));
    out.resize(n);
    return out;
}

std::string base32_decode(std::string_view text, int mode) { return base32_decode(text.data(), text.size(), mode); }

const char* EncryptUtil::alphabet(int mode) { return alphabetFor(mode); }

std::size_t EncryptUtil::encodeIntInto(int value, char (&out)[kIntTextCapacity]) {
    char digits[12];
    const auto res = std::to_chars(digits, digits + sizeof digits, value);
    const auto n = static_cast<std::size_t>(res.ptr - digits);
    return encodeInto(reinterpret_cast<const unsigned char*>(digits), n, kPrivateAlphabet, out);
}

std::string EncryptUtil::getEncryptStr(int value) {
    char buf[kIntTextCapacity];
    const std::size_t n = encodeIntInto(value, buf);
    return std::string(buf, n);
}

std::string EncryptUtil::getEncryptStr(float value) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    if (n < 0) n = 0;
    if (static_cast<std::size_t>(n) >= sizeof text) n = sizeof text - 1;
    return base32_encode(reinterpret_cast<const unsigned char*>(text), static_cast<std::size_t>(n),
                         kBase32ModePrivate);
}

std::string EncryptUtil::getEncryptStr(const char* text) {
    if (text == nullptr) return {};
    return base32_encode(reinterpret_cast<const unsigned char*>(text), std::strlen(text), kBase32ModePrivate);
}

std::string EncryptUtil::getEncryptStr(const std::string& text) {
    return base32_encode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), kBase32ModePrivate);
}

int EncryptUtil::parseLeadingInt(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isScanfSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t v = 0;
    bool any = false;
    constexpr int64_t kLimit = int64_t{INT_MAX} + 1;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        if (v <= kLimit) v = v * 10 + (text[i] - '0');
    }
    if (!any) return 0;
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int EncryptUtil::getIntByString(std::string_view encoded) {
    if (encoded.empty()) return 0;
    const DecodedText decoded(encoded, kBase32ModePrivate);
    // A NUL is neither blank, sign nor digit, so the number ends at the first one.
    const int v = parseLeadingInt(decoded.view());
    return v == kZeroSentinel ? 0 : v;
}

double EncryptUtil::getFloatByString(std::string_view encoded) {
    if (encoded.empty()) return 0.0;
    const DecodedText decoded(encoded, kBase32ModePrivate);
    double v;
    if (parsePlainDecimal(decoded.c_str(), &v)) return v;
    return std::strtod(decoded.c_str(), nullptr);
}

std::string EncryptUtil::getStrByString(std::string_view encoded) {
    if (encoded.empty()) return {};
    const DecodedText decoded(encoded, kBase32ModePrivate);
    return std::string(decoded.c_str(), strnlen(decoded.c_str(), decoded.size()));
}

// Feeds arbitrary bytes to the base32 decoder and the value decoders and checks what must always hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Classes/models/EncryptUtil.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool hasHighByte(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the mode, the rest is the text.
    const int mode = data[0] % 3 == 0 ? kBase32ModeRfc : (data[0] % 3 == 1 ? kBase32ModePrivate : data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string decoded = base32_decode(text.data(), text.size(), mode);
    if (hasHighByte(text)) {
        // Pass-through up to the first NUL.
        require(decoded == std::string_view(text.data(), strnlen(text.data(), text.size())));
    } else {
        require(decoded.size() == text.size() * 5 / 8);
    }

    // Encoding any bytes and decoding them gives them back, NUL-filled to a multiple of 5.
    const std::string encoded = base32_encode(text, mode);
    require(encoded.size() == (text.size() + 4) / 5 * 8);
    const std::string again = base32_decode(encoded, mode);
    require(again.size() == (text.size() + 4) / 5 * 5);
    require(std::memcmp(again.data(), text.data(), text.size()) == 0);
    for (std::size_t i = text.size(); i < again.size(); ++i) require(again[i] == '\0');

    // The value decoders (always the private alphabet) agree with each other.
    const std::string str = EncryptUtil::getStrByString(text);
    require(str.find('\0') == std::string::npos);
    const std::string privateDecoded = base32_decode(text, kBase32ModePrivate);
    require(privateDecoded.compare(0, str.size(), str) == 0);
    const int number = EncryptUtil::getIntByString(text);
    const int parsed = EncryptUtil::parseLeadingInt(str);
    require(number == (parsed == EncryptUtil::kZeroSentinel ? 0 : parsed));
    const double real = EncryptUtil::getFloatByString(text);
    const double general = std::strtod(str.c_str(), nullptr);
    require(real == general || (real != real && general != general));
    return 0;
}

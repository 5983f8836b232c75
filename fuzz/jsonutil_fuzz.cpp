// Feeds arbitrary bytes to the zip+base32 decoder, the raw inflater and the JSON reader, and checks
// what must always hold. The first byte picks what the rest is ('0' a zip+base32 text, '1' raw zlib
// bytes, '2' JSON text, and so on modulo 3); the seeds in corpus/jsonutil_fuzz start that way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <json/value.h>

#include "Classes/models/EncryptUtil.h"
#include "Classes/script/JsonUtil.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

std::string upToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// Whatever decodes must encode and decode back (the encoder takes the text up to its first NUL).
void checkRoundTrip(const std::string& plain) {
    const std::string text = upToNul(plain);
    require(JsonUtil::unencryptWithZipAndBase32(JsonUtil::encryptWithZipAndBase32(text)) == text);
}

bool printableAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}

// The styled writer re-escapes control bytes and bytes that are not UTF-8, and cuts member names
// at a NUL (limits of the JSON library), so only plain texts are expected back byte for byte.
bool plainTexts(const Json::Value& v) {
    if (v.isString()) return printableAscii(v.asString());
    if (v.isObject()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!printableAscii(it.name()) || !plainTexts(*it)) return false;
        }
    } else if (v.isArray()) {
        for (const Json::Value& item : v) {
            if (!plainTexts(item)) return false;
        }
    }
    return true;
}

// A value the reader accepted is written and read back, as the saved records rely on.
void checkJson(const std::string& text) {
    const Json::Value v = JsonUtil::JsonFromJsonStr(text);
    if (JsonUtil::isFailure(v)) return;
    const Json::Value again = JsonUtil::JsonFromJsonStr(JsonUtil::JsonToJsonStr(v));
    require(again.type() == v.type());
    if (plainTexts(v)) require(again == v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {  // a zip+base32 text, as the server and the data tables send it
        const std::string plain = JsonUtil::unencryptWithZipAndBase32(rest);
        if (!plain.empty()) checkRoundTrip(plain);
        const Json::Value carried = JsonUtil::getUndecodeStr(rest);
        require(plain.empty() ? JsonUtil::isFailure(carried) : carried == JsonUtil::JsonFromJsonStr(plain));
        break;
    }
    case 1: {  // raw zlib bytes, and the same bytes through the text codec
        const std::string plain = JsonUtil::uncompress2(rest.data(), static_cast<int>(rest.size()));
        if (!plain.empty()) {
            const std::string text =
                base32_encode(reinterpret_cast<const unsigned char*>(rest.data()), rest.size(), kBase32ModeRfc);
            // The NUL fill of the last group lands after the end of the stream and is ignored.
            require(JsonUtil::unencryptWithZipAndBase32(text) == plain);
            checkRoundTrip(plain);
            checkJson(plain);
        }
        break;
    }
    default:  // JSON text
        checkJson(rest);
        break;
    }
    return 0;
}

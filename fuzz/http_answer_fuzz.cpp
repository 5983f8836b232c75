// Feeds arbitrary bytes to the game's answer decoder (HttpParsing::decodeAnswer) under a size
// limit taken from the first byte, and to the reading of the version list that runs before the
// scripts. What must hold: nothing larger than the limit comes out, an oversized answer gives
// nothing, and whatever decodes encodes and decodes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/models/WireCodec.h"
#include "Classes/net/HttpParsing.h"
#include "fuzz/FuzzSupport.h"

namespace {
void require(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::silenceLog();
    if (size == 0) return 0;
    // 0: no limit to speak of; otherwise a small one, so the limit's edge is reached often.
    const std::size_t limit = data[0] == 0 ? (1u << 24) : std::size_t(data[0]) * 16;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    bool tooLarge = false;
    const std::string text = HttpParsing::decodeAnswer(body, limit, &tooLarge);
    require(text.size() <= limit);
    if (tooLarge) require(text.empty());
    if (!text.empty()) {
        const std::string plain = text.substr(0, text.find('\0'));
        require(HttpParsing::decodeAnswer(WireCodec::answerBody(plain), 1u << 24) == plain);
        HttpParsing::versionLists(text);
    }
    HttpParsing::versionLists(body);
    return 0;
}

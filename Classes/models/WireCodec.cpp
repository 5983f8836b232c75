#include "Classes/models/WireCodec.h"

#include <algorithm>
#include <cstring>

#include <nettle/md5.h>

#include "Classes/models/ZipCodec.h"

namespace {

std::string upToNul(std::string text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

}  // namespace

std::string WireCodec::md5Hex(std::string_view text) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(2 * MD5_DIGEST_SIZE, '0');
    for (std::size_t i = 0; i < MD5_DIGEST_SIZE; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return out;
}

std::string WireCodec::signedText(const std::string& query, long long num, const std::string& sessionId,
                                  const std::string& signSuffix) {
    std::string text = query;
    if (!sessionId.empty()) {
        text += "&num=";
        text += std::to_string(num);
        text += "&session_id=";
        text += sessionId;
    }
    const std::string digest = md5Hex(text + signSuffix);
    text += "&md5=";
    text += digest;
    return text;
}

std::string WireCodec::scramble(const std::string& plain, std::string_view head, std::string_view tail) {
    std::string body = upToNul(ZipCodec::encode(plain));
    std::reverse(body.begin(), body.end());
    std::string out;
    out.reserve(head.size() + body.size() + tail.size());
    out.append(head);
    out += body;
    out.append(tail);
    return out;
}

std::string WireCodec::unscramble(std::string_view param) {
    if (param.size() <= 2 * kRandomEdge) return {};
    std::string body(param.substr(kRandomEdge, param.size() - 2 * kRandomEdge));
    std::reverse(body.begin(), body.end());
    return body;
}

std::string WireCodec::answerBody(const std::string& jsonText) { return upToNul(ZipCodec::encode(jsonText)); }

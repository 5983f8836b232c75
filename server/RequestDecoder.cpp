#include "server/RequestDecoder.h"

#include "Classes/models/WireCodec.h"
#include "Classes/models/ZipCodec.h"

namespace lune_server {

namespace {

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBase32(char c) { return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7'); }
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Same time whatever the position of the first difference.
bool sameDigest(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void splitFields(std::string_view text, std::map<std::string, std::string>& out) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t amp = text.find('&', start);
        if (amp == std::string_view::npos) amp = text.size();
        const std::string_view piece = text.substr(start, amp - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos) {
                out[std::string(piece)] = std::string();
            } else {
                out[std::string(piece.substr(0, eq))] = std::string(piece.substr(eq + 1));
            }
        }
        start = amp + 1;
    }
}

}  // namespace

DecodedRequest decodeRequest(std::string_view param, const std::string& signSuffix, const DecodeLimits& limits) {
    DecodedRequest r;
    if (param.size() <= 2 * WireCodec::kRandomEdge) {
        r.status = DecodeStatus::Missing;
        return r;
    }
    if (param.size() > limits.maxParam) {
        r.status = DecodeStatus::TooLong;
        return r;
    }
    for (std::size_t i = 0; i < param.size(); ++i) {
        const bool edge = i < WireCodec::kRandomEdge || i >= param.size() - WireCodec::kRandomEdge;
        if (edge ? !isAlnum(param[i]) : !isBase32(param[i])) {
            r.status = DecodeStatus::NotBase32;
            return r;
        }
    }
    bool tooLarge = false;
    r.plain = ZipCodec::decode(WireCodec::unscramble(param), limits.maxPlain, &tooLarge);
    if (tooLarge) {
        r.plain.clear();
        r.status = DecodeStatus::TooLarge;
        return r;
    }
    if (r.plain.empty()) {
        r.status = DecodeStatus::NotZlib;
        return r;
    }
    const std::size_t at = r.plain.rfind("&md5=");
    const std::string_view digest = at == std::string::npos ? std::string_view() : std::string_view(r.plain).substr(at + 5);
    bool hex = digest.size() == 32;
    for (char c : digest) hex = hex && isLowerHex(c);
    if (!hex) {
        r.status = DecodeStatus::NoDigest;
        return r;
    }
    const std::string_view signedPart = std::string_view(r.plain).substr(0, at);
    std::string material(signedPart);
    material += signSuffix;
    if (!sameDigest(WireCodec::md5Hex(material), digest)) {
        r.status = DecodeStatus::BadDigest;
        return r;
    }
    splitFields(signedPart, r.fields);
    r.status = DecodeStatus::Ok;
    return r;
}

const char* describe(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::Ok: return "ok";
        case DecodeStatus::Missing: return "no param";
        case DecodeStatus::TooLong: return "param too long";
        case DecodeStatus::NotBase32: return "not base32";
        case DecodeStatus::NotZlib: return "not a whole zlib stream";
        case DecodeStatus::TooLarge: return "plain text too large";
        case DecodeStatus::NoDigest: return "no md5";
        case DecodeStatus::BadDigest: return "wrong md5";
    }
    return "?";
}

}  // namespace lune_server

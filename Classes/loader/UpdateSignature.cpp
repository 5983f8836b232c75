#include "Classes/loader/UpdateSignature.h"

#include <sys/random.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <nettle/eddsa.h>

namespace UpdateSignature {

namespace {

constexpr const char* kListContext = "tamberlune download list\n";
constexpr const char* kXmlContext = "tamberlune startup xml\n";
constexpr const char* kOpen = "<sign>";
constexpr const char* kClose = "</sign>";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool fromHex(const std::string& hex, uint8_t* out, std::size_t bytes) {
    if (hex.size() != bytes * 2) return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

std::string toHex(const uint8_t* data, std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
    return out;
}

std::string sign(const std::string& message, const std::string& privateHex) {
    uint8_t priv[ED25519_KEY_SIZE], pub[ED25519_KEY_SIZE], sig[ED25519_SIGNATURE_SIZE];
    if (!fromHex(privateHex, priv, sizeof priv)) return {};
    ed25519_sha512_public_key(pub, priv);
    ed25519_sha512_sign(pub, priv, message.size(), reinterpret_cast<const uint8_t*>(message.data()), sig);
    std::memset(priv, 0, sizeof priv);
    return toHex(sig, sizeof sig);
}

bool verify(const std::string& message, const std::string& signatureHex, const std::string& publicHex,
            std::string& why) {
    uint8_t pub[ED25519_KEY_SIZE], sig[ED25519_SIGNATURE_SIZE];
    if (!fromHex(publicHex, pub, sizeof pub)) {
        why = "a malformed public key";
        return false;
    }
    if (!fromHex(signatureHex, sig, sizeof sig)) {
        why = "a malformed signature";
        return false;
    }
    if (!ed25519_sha512_verify(pub, message.size(), reinterpret_cast<const uint8_t*>(message.data()), sig)) {
        why = "the signature does not match";
        return false;
    }
    return true;
}

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void writeNumber(std::string& out, const Json::Value& v) {
    char buf[40];
    if (v.isInt64()) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.asInt64()));
    } else if (v.isUInt64()) {
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v.asUInt64()));
    } else {
        const double d = v.asDouble();
        // Whole values as whole numbers: a list that went through the scripts holds them as reals.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0)
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
        else
            std::snprintf(buf, sizeof buf, "%.17g", d);
    }
    out += buf;
}

void write(std::string& out, const Json::Value& v) {
    switch (v.type()) {
        case Json::nullValue: out += "null"; break;
        case Json::booleanValue: out += v.asBool() ? "true" : "false"; break;
        case Json::intValue:
        case Json::uintValue:
        case Json::realValue: writeNumber(out, v); break;
        case Json::stringValue: writeString(out, v.asString()); break;
        case Json::arrayValue: {
            if (v.empty()) {
                out += "{}";
                break;
            }
            out += '[';
            for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                write(out, v[i]);
            }
            out += ']';
            break;
        }
        case Json::objectValue: {
            // getMemberNames is in the library's key order, which is byte order.
            out += '{';
            bool first = true;
            for (const std::string& name : v.getMemberNames()) {
                const Json::Value& member = v[name];
                if (member.isNull()) continue;
                if (!first) out += ',';
                first = false;
                writeString(out, name);
                out += ':';
                write(out, member);
            }
            out += '}';
            break;
        }
    }
}

std::string listMessage(const Json::Value& list) {
    Json::Value rest = list;
    if (rest.isObject()) rest.removeMember(kListMember);
    return kListContext + canonicalJson(rest);
}

}  // namespace

bool validKeyText(const std::string& hex) {
    uint8_t key[ED25519_KEY_SIZE];
    return fromHex(hex, key, sizeof key);
}

std::string newPrivateKey() {
    uint8_t seed[ED25519_KEY_SIZE];
    std::size_t got = 0;
    while (got < sizeof seed) {
        const ssize_t n = getrandom(seed + got, sizeof seed - got, 0);
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    const std::string hex = toHex(seed, sizeof seed);
    std::memset(seed, 0, sizeof seed);
    return hex;
}

std::string publicKeyFor(const std::string& privateHex) {
    uint8_t priv[ED25519_KEY_SIZE], pub[ED25519_KEY_SIZE];
    if (!fromHex(privateHex, priv, sizeof priv)) return {};
    ed25519_sha512_public_key(pub, priv);
    std::memset(priv, 0, sizeof priv);
    return toHex(pub, sizeof pub);
}

std::string canonicalJson(const Json::Value& value) {
    std::string out;
    write(out, value);
    return out;
}

bool signList(Json::Value& list, const std::string& privateHex) {
    if (!list.isObject()) return false;
    const std::string sig = sign(listMessage(list), privateHex);
    if (sig.empty()) return false;
    list[kListMember] = sig;
    return true;
}

bool verifyList(const Json::Value& list, const std::string& publicHex, std::string& why) {
    if (!list.isObject() || !list[kListMember].isString()) {
        why = "no signature";
        return false;
    }
    return verify(listMessage(list), list[kListMember].asString(), publicHex, why);
}

std::string signXml(const std::string& document, const std::string& privateHex) {
    if (!validKeyText(privateHex)) return {};
    std::string doc = document;
    const std::size_t open = doc.find(kOpen);
    std::size_t at;
    if (open != std::string::npos) {
        const std::size_t close = doc.find(kClose, open);
        const std::size_t end = close == std::string::npos ? doc.size() : close + std::strlen(kClose);
        doc.erase(open, end - open);
        at = open;
    } else {
        at = doc.rfind("</");
        if (at == std::string::npos) at = doc.size();
    }
    const std::string sig = sign(kXmlContext + doc, privateHex);
    return doc.substr(0, at) + kOpen + sig + kClose + doc.substr(at);
}

bool verifyXml(const std::string& document, const std::string& publicHex, std::string& why) {
    const std::size_t open = document.find(kOpen);
    if (open == std::string::npos) {
        why = "no signature";
        return false;
    }
    const std::size_t close = document.find(kClose, open);
    if (close == std::string::npos) {
        why = "a malformed signature";
        return false;
    }
    if (document.find(kOpen, open + 1) != std::string::npos) {
        why = "more than one signature";
        return false;
    }
    const std::size_t end = close + std::strlen(kClose);
    const std::string sig = document.substr(open + std::strlen(kOpen), close - open - std::strlen(kOpen));
    const std::string rest = document.substr(0, open) + document.substr(end);
    return verify(kXmlContext + rest, sig, publicHex, why);
}

}  // namespace UpdateSignature

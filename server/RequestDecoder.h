// The server's reading of a game request's "param": drop the 4+4 random edges, restore the order,
// base32 (mode 24), inflate, and check "md5" against the MD5 of the text before "&md5=" followed by
// the signing suffix. Anything else is refused with a reason.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace lune_server {

struct DecodeLimits {
    std::size_t maxParam = 64 * 1024;  // characters of "param"
    std::size_t maxPlain = 64 * 1024;  // bytes of the inflated plain text
};

enum class DecodeStatus { Ok, Missing, TooLong, NotBase32, NotZlib, TooLarge, NoDigest, BadDigest };

struct DecodedRequest {
    DecodeStatus status = DecodeStatus::Missing;
    std::string plain;                          // the whole plain text (when it inflated)
    std::map<std::string, std::string> fields;  // its parameters before "&md5="; a repeated name keeps the last
    std::string field(const std::string& name) const {
        auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    }
};

DecodedRequest decodeRequest(std::string_view param, const std::string& signSuffix, const DecodeLimits& limits = {});

// A short reason for the log ("wrong md5", "not base32", ...).
const char* describe(DecodeStatus status);

}  // namespace lune_server

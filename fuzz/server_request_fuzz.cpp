// Feeds arbitrary "param" texts to the server's request decoder. Whatever comes in, the decoder
// must either refuse it or give a plain text that is signed as the game signs and that fits the
// limits; the inflate must never pass its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Classes/models/WireCodec.h"
#include "server/RequestDecoder.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    lune_server::DecodeLimits limits;
    limits.maxPlain = 4096;
    const std::string suffix = WireCodec::kDefaultSignSuffix;

    // The raw text as a param, and the text as the plain text of a well-formed param.
    const lune_server::DecodedRequest raw = lune_server::decodeRequest(input, suffix, limits);
    require(raw.plain.size() <= limits.maxPlain);
    if (raw.status == lune_server::DecodeStatus::Ok) {
        const std::size_t at = raw.plain.rfind("&md5=");
        require(at != std::string::npos);
        require(WireCodec::md5Hex(raw.plain.substr(0, at) + suffix) == raw.plain.substr(at + 5));
    } else {
        require(raw.fields.empty());
    }

    const std::string plain(input.substr(0, input.find('\0')));
    const lune_server::DecodedRequest wrapped =
        lune_server::decodeRequest(WireCodec::scramble(plain, "abcd", "wxyz"), suffix, limits);
    if (!plain.empty() && plain.size() <= limits.maxPlain) {
        // A plain text without a valid signature is never accepted.
        const std::size_t at = plain.rfind("&md5=");
        const bool signedOk = at != std::string::npos && WireCodec::md5Hex(plain.substr(0, at) + suffix) == plain.substr(at + 5);
        require((wrapped.status == lune_server::DecodeStatus::Ok) == signedOk);
        if (signedOk) require(wrapped.plain == plain);
    }
    // Signing it makes it acceptable, with the fields the game sent.
    if (plain.size() + 60 <= limits.maxPlain) {
        const std::string good = WireCodec::signedText(plain, 5, "sess", suffix);
        const lune_server::DecodedRequest ok =
            lune_server::decodeRequest(WireCodec::scramble(good, "abcd", "wxyz"), suffix, limits);
        require(ok.status == lune_server::DecodeStatus::Ok);
        require(ok.field("session_id") == "sess" && ok.field("num") == "5");
    }
    return 0;
}

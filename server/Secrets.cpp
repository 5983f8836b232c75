#include "server/Secrets.h"

#include <sys/random.h>

#include <cstdint>

#include <nettle/sha2.h>

namespace lune_server {

namespace {
std::string hex(const uint8_t* bytes, std::size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(2 * n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    return out;
}
}  // namespace

std::string newSessionId() {
    uint8_t bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    return hex(bytes, sizeof bytes);
}

std::string sessionKey(const std::string& sessionId) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, sessionId.size(), reinterpret_cast<const uint8_t*>(sessionId.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    return hex(digest, sizeof digest);
}

}  // namespace lune_server

#include "server/Secrets.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

#include <nettle/sha2.h>

#include "Classes/loader/UpdateSignature.h"
#include "server/Log.h"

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

// ---- the update's key --------------------------------------------------------------------------

bool readUpdateKey(const std::string& path, std::string& privateHex, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "--update-key: cannot read '" + path + "'";
        return false;
    }
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!UpdateSignature::validKeyText(line)) {
        error = "--update-key: '" + path + "' does not start with a key of 64 hexadecimal digits";
        return false;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)))
        logLine("warning: the update key file '" + path + "' can be read by others");
    privateHex = line;
    return true;
}

bool writeNewUpdateKey(const std::string& path, std::string& publicHex, std::string& error) {
    const std::string key = UpdateSignature::newPrivateKey();
    if (key.empty()) {
        error = "no random key could be made";
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot make '" + path + "' (" + std::strerror(errno) + ")";
        return false;
    }
    const std::string text = key + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        error = "cannot write '" + path + "'";
        return false;
    }
    publicHex = UpdateSignature::publicKeyFor(key);
    return true;
}

}  // namespace lune_server

#include "server/DownloadTree.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nettle/md5.h>

namespace lune_server {

namespace fs = std::filesystem;

namespace {

std::string fileMd5(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    md5_ctx ctx;
    md5_init(&ctx);
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        md5_update(&ctx, static_cast<std::size_t>(in.gcount()), reinterpret_cast<const uint8_t*>(buf));
        if (!in) break;
    }
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

bool isLowerHex32(const std::string& s) {
    if (s.size() != 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

DownloadTree::DownloadTree(std::string root) : root_(std::move(root)) {}

bool DownloadTree::safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string DownloadTree::versionedName(const std::string& name, const std::string& md5) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "_" + md5;
    return name.substr(0, dot) + "_" + md5 + name.substr(dot);
}

std::vector<DownloadTree::File> DownloadTree::scan() {
    std::vector<File> files;
    if (root_.empty()) return files;
    std::error_code ec;
    const fs::path root(root_);
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, Cached> seen;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // symlink_status: a link is neither followed into nor offered.
        const fs::file_status st = it->symlink_status(ec);
        if (ec || !fs::is_regular_file(st)) continue;
        const std::string name = fs::relative(it->path(), root, ec).generic_string();
        if (ec || !safeName(name)) continue;
        struct stat sb;
        if (::lstat(it->path().c_str(), &sb) != 0) continue;
        const int64_t mtime = int64_t{sb.st_mtim.tv_sec} * 1000000000 + sb.st_mtim.tv_nsec;
        Cached c;
        auto old = cache_.find(name);
        if (old != cache_.end() && old->second.size == static_cast<uint64_t>(sb.st_size) && old->second.mtime == mtime) {
            c = old->second;
        } else {
            c.size = static_cast<uint64_t>(sb.st_size);
            c.mtime = mtime;
            c.md5 = fileMd5(it->path());
            if (c.md5.empty()) continue;
        }
        seen[name] = c;
    }
    cache_ = std::move(seen);
    for (const auto& [name, c] : cache_) files.push_back({name, c.md5, c.size});
    return files;
}

std::string DownloadTree::resolve(const std::string& versioned, std::string& why) {
    if (root_.empty()) {
        why = "no download root";
        return {};
    }
    if (!safeName(versioned)) {
        why = "refused name";
        return {};
    }
    // Split "<dir>/<base>_<md5><.ext>" back into the logical name and the digest.
    const std::size_t slash = versioned.rfind('/');
    const std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = versioned.rfind('.');
    if (dot == std::string::npos || dot < baseStart) dot = versioned.size();
    if (dot < baseStart + 33 || versioned[dot - 33] != '_') {
        why = "not a versioned name";
        return {};
    }
    const std::string md5 = versioned.substr(dot - 32, 32);
    if (!isLowerHex32(md5)) {
        why = "not a versioned name";
        return {};
    }
    const std::string name = versioned.substr(0, dot - 33) + versioned.substr(dot);
    std::error_code ec;
    const fs::path base = fs::canonical(fs::path(root_), ec);
    if (ec) {
        why = "no download root";
        return {};
    }
    const fs::path full = base / name;
    // Every part on the way must be a real directory or file of the tree, not a link.
    fs::path walk = base;
    for (const fs::path& part : fs::path(name)) {
        walk /= part;
        const fs::file_status st = fs::symlink_status(walk, ec);
        if (ec || fs::is_symlink(st) || !fs::exists(st)) {
            why = ec || !fs::exists(st) ? "unknown file" : "refused link";
            return {};
        }
    }
    if (!fs::is_regular_file(fs::symlink_status(full, ec))) {
        why = "unknown file";
        return {};
    }
    // The digest kept from the last scan serves while the file's size and time are unchanged.
    std::string current;
    struct stat sb;
    if (::lstat(full.c_str(), &sb) == 0) {
        const int64_t mtime = int64_t{sb.st_mtim.tv_sec} * 1000000000 + sb.st_mtim.tv_nsec;
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = cache_.find(name);
        if (it != cache_.end() && it->second.size == static_cast<uint64_t>(sb.st_size) && it->second.mtime == mtime)
            current = it->second.md5;
    }
    if (current.empty()) current = fileMd5(full);
    if (current != md5) {
        why = "not the current version";
        return {};
    }
    return full.string();
}

}  // namespace lune_server

/*
 * Turns file names into paths and reads or writes whole files. A relative name is tried under the
 * writable directory first and then in each search path in order, so a file in the writable
 * directory hides one of the same name elsewhere. Directories set through the class are kept with
 * a trailing slash, so lookups can join by plain concatenation. Failures are reported as an empty
 * path or false, and filesystem calls take an error_code instead of throwing.
 */
#include "engine/resources/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace lune {

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() { reset(); }

std::string FileUtils::defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    // With XDG_DATA_HOME unset or empty and HOME set to /home/u, this gives
    // /home/u/.local/share/tamberlune/.
    return withSlash(base) + "tamberlune/";
}

std::string FileUtils::withSlash(const std::string& dir) {
    // An empty name stays empty: adding a slash would turn it into the filesystem root.
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

void FileUtils::reset() {
    writable_ = defaultWritablePath();
    search_.clear();
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
    std::error_code ec;
    fs::create_directories(writable_, ec);
}

void FileUtils::setSearchPaths(std::vector<std::string> dirs) {
    search_.clear();
    for (auto& d : dirs) search_.push_back(withSlash(d));
}

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    const std::string d = withSlash(dir);
    if (front) {
        search_.insert(search_.begin(), d);
    } else {
        search_.push_back(d);
    }
}

static bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    // No existence check here, so a non-empty result for an absolute name does not prove that the
    // file is there; isFileExist and getContents test it again.
    if (isAbsolute(name)) return name;
    if (!writable_.empty() && isRegularFile(writable_ + name)) return writable_ + name;
    for (const std::string& dir : search_) {
        if (isRegularFile(dir + name)) return dir + name;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const {
    const std::string full = fullPathForFilename(nameOrPath);
    return !full.empty() && isRegularFile(full);
}

bool FileUtils::getContents(const std::string& nameOrPath, std::string& out) const {
    const std::string full = fullPathForFilename(nameOrPath);
    if (full.empty()) return false;
    // Only a regular file has contents (a directory opens as a stream too, with no sensible size).
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return false;
    const std::uintmax_t size = fs::file_size(full, ec);
    if (ec) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    // One read of the whole file (a stream copy goes through a buffer a few bytes at a time).
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size))) return false;
    // The caller's string is replaced only after a complete read, so every failure above leaves it
    // as it was.
    out = std::move(bytes);
    return true;
}

bool FileUtils::writeFile(const std::string& path, const std::string& data) {
    std::error_code ec;
    const fs::path p(path);
    // An error here is not looked at, because opening the stream below then fails and is logged.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    if (!outFile) {
        log("FileUtils: cannot write %s", path.c_str());
        return false;
    }
    outFile.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(outFile);
}

bool FileUtils::removeFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

bool FileUtils::createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a directory that already exists, so the result is
    // judged by what is on disk afterwards.
    return fs::is_directory(path, ec);
}

}  // namespace lune

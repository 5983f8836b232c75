#include "engine/resources/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/WholeFile.h"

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
    rememberFound_ = false;
    found_.clear();
}

void FileUtils::setWritablePath(const std::string& dir) {
    found_.clear();
    writable_ = withSlash(dir);
    std::error_code ec;
    fs::create_directories(writable_, ec);
}

void FileUtils::setSearchPaths(std::vector<std::string> dirs) {
    found_.clear();
    search_.clear();
    for (auto& d : dirs) search_.push_back(withSlash(d));
}

void FileUtils::setRememberFoundPaths(bool remember) {
    rememberFound_ = remember;
    found_.clear();
}

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    found_.clear();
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
    if (isAbsolute(name)) return name;
    if (rememberFound_) {
        if (const auto it = found_.find(name); it != found_.end()) return it->second;
    }
    if (!writable_.empty() && isRegularFile(writable_ + name)) return writable_ + name;
    for (const std::string& dir : search_) {
        if (isRegularFile(dir + name)) {
            if (rememberFound_) found_.emplace(name, dir + name);
            return dir + name;
        }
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
    return readWholeFile(full, out);
}

bool FileUtils::readWholeFile(const std::string& path, std::string& out) { return lune::readWholeFile(path, out); }

bool FileUtils::writeFile(const std::string& path, const std::string& data) {
    found_.clear();
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::string error;
    if (!writeWholeFileAtomically(path, data, &error)) {
        log("FileUtils: cannot write %s (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& path) {
    found_.clear();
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

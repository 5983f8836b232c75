// File access for the game: the writable directory, resource search paths and whole-file reads.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace lune {

class FileUtils {
public:
    static FileUtils& instance();

    // The per-user writable directory (always ends with '/'); created on demand.
    void setWritablePath(const std::string& dir);
    const std::string& writablePath() const { return writable_; }

    // Resource directories, searched after the writable directory, in order.
    void setSearchPaths(std::vector<std::string> dirs);
    void addSearchPath(const std::string& dir, bool front = false);
    const std::vector<std::string>& searchPaths() const { return search_; }

    // Absolute names pass through unchanged; relative ones are looked up in the writable directory,
    // then in each search path. Empty when the file is nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& nameOrPath) const;
    // While set, a name found under a search path is remembered and not looked up again: a process
    // that plays battle after battle of the same packaged files (the battle lab's workers) asks the
    // file system once per name. Names found in the writable directory are looked up each time;
    // a file written there by other means than writeFile under a remembered name goes unseen.
    // Changing the paths, writeFile and removeFile forget what was remembered.
    void setRememberFoundPaths(bool remember);
    bool getContents(const std::string& nameOrPath, std::string& out) const;
    // The whole of one regular file at `path` (no lookup); false for anything else (missing,
    // unreadable, a directory), leaving `out` as it was. Every whole-file read of the game uses it.
    static bool readWholeFile(const std::string& path, std::string& out);

    // Replaces the file whole (a crash leaves the old or the new one; see writeWholeFileAtomically),
    // making its directories; failures are logged.
    bool writeFile(const std::string& path, const std::string& data);
    bool removeFile(const std::string& path);
    bool createDirectory(const std::string& path);
    static bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // Back to the defaults: the user's data directory and no search paths.
    void reset();

    static std::string defaultWritablePath();

private:
    FileUtils();
    static std::string withSlash(const std::string& dir);

    std::string writable_;
    std::vector<std::string> search_;
    bool rememberFound_ = false;
    mutable std::unordered_map<std::string, std::string> found_;
};

}  // namespace lune

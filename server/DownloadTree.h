// The download tree: every regular file under the download root, offered under its MD5-versioned
// name ("config/resouse.mData" with digest D is "/download/config/resouse_D.mData"). Digests are
// kept per file and made again only when its size or time changes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lune_server {

class DownloadTree {
public:
    struct File {
        std::string name;  // relative to the root, "/" between parts
        std::string md5;
        uint64_t size = 0;
    };

    explicit DownloadTree(std::string root);  // an empty root offers nothing

    // The files under the root now, by name. Symbolic links are not followed.
    std::vector<File> scan();

    // The file behind a versioned name, or empty with a reason when the name is refused (outside
    // the root, "..", absolute, backslashes, a link), unknown, or names an older version.
    std::string resolve(const std::string& versionedName, std::string& why);

    // The versioned name of a file: "_" + md5 before its last "." (at the end when it has none).
    static std::string versionedName(const std::string& name, const std::string& md5);
    // A relative name with "/" separators, no empty, "." or ".." part, no backslash or NUL.
    static bool safeName(const std::string& name);

private:
    struct Cached {
        uint64_t size = 0;
        int64_t mtime = 0;
        std::string md5;
    };
    std::string root_;
    std::mutex mutex_;
    std::map<std::string, Cached> cache_;
};

}  // namespace lune_server

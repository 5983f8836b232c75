#include "engine/core/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lune {

bool readWholeFile(const std::string& path, std::string& out) {
    // A name with a NUL byte would open only the part before it (often a directory).
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    // Only a regular file has contents: a directory opens as a stream too, with a nonsense size
    // (and a pipe must not block the open).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size is only a hint (the file may change under us): read until the end, one read for a
    // file that stays as it was.
    std::string bytes;
    bytes.resize(std::max<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 4096));
    std::size_t used = 0;
    bool ok = true;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok) return false;
    bytes.resize(used);
    out = std::move(bytes);
    return true;
}

namespace {

bool fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool writeWholeFileAtomically(const std::string& path, const std::string& data, std::string* error, Durability durability) {
    if (path.empty() || path.find('\0') != std::string::npos) return fail(error, "no usable file name", EINVAL);
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(error, "cannot create " + temporary, errno);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail(error, "cannot write " + temporary, err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (durability == Durability::PowerCut && ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(error, "cannot flush " + temporary, err);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot close " + temporary, err);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(error, "cannot rename " + temporary + " to " + path, err);
    }
    // The rename itself reaches the disk with the directory.
    if (durability == Durability::KilledProcess) return true;
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace lune

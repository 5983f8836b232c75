// A temporary directory removed with everything in it when the object goes.
#pragma once

#include <string>

namespace lune::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string readFileText(const std::string& path);

}  // namespace lune::test

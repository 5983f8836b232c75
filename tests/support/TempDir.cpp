/*
 * Creates a uniquely named directory and deletes its tree on destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace lune::test {

std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}


TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tamberlune-XXXXXX").string();
    // mkdtemp overwrites the trailing X characters in place, hence the writable buffer.
    char* made = mkdtemp(tmpl.data());
    path_ = made ? std::string(made) : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing from a destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace lune::test

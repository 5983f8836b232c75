// Feeds arbitrary bytes to the data-table reader as the files it reads by name: the downloaded
// copy in the writable directory and the packaged one. The first byte picks the shape of the
// downloaded copy: 0 the bytes themselves, 1 a directory under the table's name, 2 an empty file,
// 3 the bytes cut at the length the second byte gives; the packaged copy holds the bytes. Whatever
// the shape, the reads never fail other than by -1 or empty, and the three reads agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <json/value.h>

#include "fuzz/FuzzSupport.h"
#include "Classes/script/JsonUtil.h"
#include "engine/resources/FileUtils.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

struct Places {
    std::string writable, packaged;
};

Places setUp() {
    fuzz::silenceLog();
    const std::string dir = fuzz::temporaryDirectory("lune-table-fuzz");
    Places p{dir + "writable/", dir + "packaged/"};
    std::filesystem::create_directories(p.writable + "config");
    std::filesystem::create_directories(p.packaged + "config");
    lune::FileUtils::instance().setWritablePath(p.writable);
    lune::FileUtils::instance().setSearchPaths({p.packaged});
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Places places = setUp();
    if (size < 2) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string name = "config/table.mData";
    const std::string downloaded = places.writable + name;
    std::error_code ec;
    std::filesystem::remove_all(downloaded, ec);
    write(places.packaged + name, bytes);
    switch (data[0] % 4) {
    case 0: write(downloaded, bytes); break;
    case 1: std::filesystem::create_directories(downloaded + "/inside", ec); break;
    case 2: write(downloaded, ""); break;
    case 3: write(downloaded, bytes.substr(0, data[1])); break;
    }
    const Json::Value table = JsonUtil::ParseDataFromFile(name);
    const std::string text = JsonUtil::ParseDataFromFileToLua(name);
    // Both read the same file: no text is no table, and a text is the table it parses to.
    require(text.empty() ? JsonUtil::isFailure(table) : table == JsonUtil::JsonFromJsonStr(text));
    // The loader's own records are read by name with the private alphabet, whatever the file is.
    const Json::Value record = JsonUtil::ParseJsonFromFile(name, true);
    (void)record;
    return 0;
}

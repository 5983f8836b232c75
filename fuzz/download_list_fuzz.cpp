// Feeds arbitrary bytes, read as JSON, to the reading of a download list (the names the start-up
// road would fetch or delete). What must hold: every name taken stays inside the writable
// directory (relative, no "." or ".." part, no backslash or NUL), and so does the stored name
// it is saved under with its version text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <json/value.h>

#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/JsonUtil.h"
#include "fuzz/FuzzSupport.h"

namespace {
void require(bool ok) {
    if (!ok) std::abort();
}
// Judged by the path library, not by the road's own reading of names: joined to a root and
// normalised, the name still lies below the root.
bool inside(const std::string& name) {
    if (name.empty() || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    const std::string joined = (std::filesystem::path("/writable") / name).lexically_normal().string();
    return joined.size() > 10 && joined.compare(0, 10, "/writable/") == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::silenceLog();
    const Json::Value list = JsonUtil::JsonFromJsonStr(std::string(reinterpret_cast<const char*>(data), size));
    const LoaderManager::ListEntries entries = LoaderManager::readListEntries(list, false);
    for (const std::string& name : entries.modify) {
        require(inside(name));
        const std::string md5 = TransformType::JsonToStr(list["content"]["modify"][name]);
        require(LoaderManager::safeVersionText(md5));
        require(inside(GameVersion::getResNameByName(name, md5, true)));
        require(!GameVersion::getResDownNameByName(name, md5).empty());
    }
    for (const std::string& name : entries.retired) require(inside(name));
    return 0;
}

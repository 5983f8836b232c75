#include "Classes/script/JsonUtil.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <json/reader.h>
#include <json/writer.h>
#include <zlib.h>

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/ZipCodec.h"
#include "Classes/script/ResourceNames.h"
#include "engine/core/Log.h"
#include "engine/core/WholeFile.h"
#include "engine/resources/FileUtils.h"

namespace {

std::string writablePath() { return lune::FileUtils::instance().writablePath(); }

// The whole file, or empty when it is missing, unreadable or not a regular file.
std::string readWhole(const std::string& path) {
    std::string content;
    lune::FileUtils::readWholeFile(path, content);
    return content;
}

bool hasDotDotSegment(const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::size_t end = slash == std::string::npos ? name.size() : slash;
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
        if (slash == std::string::npos) return false;
        start = slash + 1;
    }
}

// Whether `full` (after resolving the symbolic links that already exist) lies strictly below the
// writable directory.
bool resolvesInside(const std::string& writable, const std::string& full) {
    namespace fs = std::filesystem;
    std::string baseText = writable;
    while (baseText.size() > 1 && baseText.back() == '/') baseText.pop_back();
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(baseText), ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(fs::path(full), ec);
    if (ec) return false;
    // weakly_canonical keeps a dangling link as it is, but opening it would create its target.
    const fs::file_status own = fs::symlink_status(fs::path(full), ec);
    if (fs::is_symlink(own) && !fs::exists(fs::path(full), ec)) return false;
    auto b = base.begin();
    auto t = target.begin();
    for (; b != base.end(); ++b, ++t) {
        if (t == target.end() || *b != *t) return false;
    }
    // Something must remain below the directory itself (a trailing "/" shows as an empty element).
    for (; t != target.end(); ++t) {
        if (!t->empty() && *t != ".") return true;
    }
    return false;
}

// Names come from downloaded lists, so they must not reach outside the writable directory.
bool acceptableName(const std::string& writable, const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (name.front() == '/' || hasDotDotSegment(name)) return false;
    return resolvesInside(writable, writable + name);
}

}  // namespace

std::string JsonUtil::compression(const std::string& text) { return ZipCodec::compress(text); }

std::string JsonUtil::uncompress2(const char* data, int length) {
    if (length < 0) return {};
    return ZipCodec::inflate(data, static_cast<std::size_t>(length));
}

std::string JsonUtil::encryptWithZipAndBase32(const std::string& text) { return ZipCodec::encode(text); }

std::string JsonUtil::unencryptWithZipAndBase32(const std::string& text) { return ZipCodec::decode(text); }

Json::Value JsonUtil::getUndecodeStr(const std::string& text) {
    if (text.empty()) return failureValue();
    const std::string plain = unencryptWithZipAndBase32(text);
    if (plain.empty()) return failureValue();
    return JsonFromJsonStr(plain);
}

bool JsonUtil::createDirectory(const std::string& path) {
    const mode_t previous = umask(0);
    const int rc = mkdir(path.c_str(), 0777);
    const int err = errno;
    umask(previous);
    if (rc == 0) return true;
    if (err != EEXIST) return false;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int JsonUtil::saveFile(const std::string& relativeName, const std::string& content) {
    if (content.empty()) return -1;
    const std::string writable = writablePath();
    if (!acceptableName(writable, relativeName)) {
        lune::log("saveFile: refused name outside the writable directory: %s", relativeName.c_str());
        return -1;
    }
    for (std::size_t slash = relativeName.find('/'); slash != std::string::npos;
         slash = relativeName.find('/', slash + 1)) {
        createDirectory(writable + relativeName.substr(0, slash));
    }
    const std::string path = writable + relativeName;
    lune::log("savePath: %s", path.c_str());
    // Whole or not at all under the real name: a process killed at any point leaves the old file or
    // the new one. Not flushed to the disk: an update saves hundreds of files, and a flush held the
    // game thread for up to 0.6 s a file.
    std::string error;
    if (!lune::writeWholeFileAtomically(path, content, &error, lune::Durability::KilledProcess)) {
        lune::log("saveFile: writing %s failed (%s)", path.c_str(), error.c_str());
        return -1;
    }
    return 0;
}

bool JsonUtil::checkFileHave(const std::string& name) {
    return lune::FileUtils::instance().isFileExist(mappedResourceName(name));
}

namespace {

constexpr Json::CommentPlacement kPlacements[] = {Json::commentBefore, Json::commentAfterOnSameLine,
                                                  Json::commentAfter};

bool endsInBlank(const std::string& comment) {
    return !comment.empty() && (comment.back() == ' ' || comment.back() == '\t');
}

// The styled writer takes a line ending in a blank for an indentation it already wrote, so a line
// comment ending in a blank would swallow the next token (often the closing bracket).
bool hasBlankEndedComment(const Json::Value& v) {
    for (Json::CommentPlacement p : kPlacements) {
        if (v.hasComment(p) && endsInBlank(v.getComment(p))) return true;
    }
    if (v.isObject() || v.isArray()) {
        for (const Json::Value& item : v) {
            if (hasBlankEndedComment(item)) return true;
        }
    }
    return false;
}

void trimCommentEnds(Json::Value& v) {
    for (Json::CommentPlacement p : kPlacements) {
        if (!v.hasComment(p)) continue;
        std::string comment = v.getComment(p);
        if (!endsInBlank(comment)) continue;
        while (endsInBlank(comment)) comment.pop_back();
        v.setComment(comment, p);
    }
    if (v.isObject() || v.isArray()) {
        for (Json::Value& item : v) trimCommentEnds(item);
    }
}

}  // namespace

std::string JsonUtil::JsonToJsonStr(const Json::Value& value) {
    Json::StyledWriter writer;
    if (!hasBlankEndedComment(value)) return writer.write(value);
    Json::Value trimmed = value;
    trimCommentEnds(trimmed);
    return writer.write(trimmed);
}

Json::Value JsonUtil::JsonFromJsonStr(const std::string& text) {
    Json::Reader reader;
    Json::Value value;
    bool parsed = false;
    // The library throws on pathological input (nesting deeper than its stack limit); that is one
    // more parse error here.
    try {
        parsed = reader.parse(text.data(), text.data() + text.size(), value, true);
    } catch (const std::exception&) {
        parsed = false;
    }
    return parsed ? value : failureValue();
}

int JsonUtil::saveJsonFile(const std::string& relativeName, const Json::Value& value) {
    if (value.isNull()) return 0;
    const std::string text = JsonToJsonStr(value);
    const std::string encoded =
        base32_encode(reinterpret_cast<const unsigned char*>(text.data()), std::strlen(text.c_str()), kBase32ModePrivate);
    saveFile(relativeName, encoded);
    return 0;
}

Json::Value JsonUtil::ParseJsonFromFile(const std::string& name, bool decode) {
    const std::string path = lune::FileUtils::instance().fullPathForFilename(name);
    lune::log("sssssssssssssss%s", path.c_str());
    std::string content = readWhole(path);
    if (decode) content = base32_decode(content.data(), content.size(), kBase32ModePrivate);
    return JsonFromJsonStr(content);
}

namespace {

// The table under its mapped name: the downloaded copy in the writable directory first, then
// whatever the search paths find.
struct TableRead {
    std::string mapped;
    std::string path;
    std::string content;
};

TableRead readTable(const std::string& name) {
    TableRead r;
    r.mapped = mappedResourceName(name);
    r.path = writablePath() + r.mapped;
    r.content = readWhole(r.path);
    if (!r.content.empty()) return r;
    const lune::FileUtils& files = lune::FileUtils::instance();
    std::string found = files.fullPathForFilename(r.mapped);
    // The lookup searches the writable directory first; an empty downloaded copy found there again
    // must not hide the packaged one.
    if (found == r.path) {
        found.clear();
        for (const std::string& dir : files.searchPaths()) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(dir + r.mapped, ec)) {
                found = dir + r.mapped;
                break;
            }
        }
    }
    r.path = found;
    r.content = readWhole(r.path);
    return r;
}

}  // namespace

Json::Value JsonUtil::ParseDataFromFile(const std::string& name) {
    const TableRead table = readTable(name);
    if (table.content.empty()) {
        lune::log("%s-----------open failed", name.c_str());
        return failureValue();
    }
    lune::log("sssssssssssssss%s", table.path.c_str());
    const std::string plain = unencryptWithZipAndBase32(table.content);
    if (plain.empty()) return failureValue();
    return JsonFromJsonStr(plain);
}

std::string JsonUtil::ParseDataFromFileToLua(const std::string& name) {
    const std::clock_t start = std::clock();
    const TableRead table = readTable(name);
    if (table.content.empty()) {
        lune::log("%s-----------open failed", name.c_str());
        lune::log("%s-----------open failed", table.mapped.c_str());
        return {};
    }
    lune::log("%s-----------open success", name.c_str());
    std::string plain = unencryptWithZipAndBase32(table.content);
    lune::log("ParseDataFromFileToLua: %s, Run time: %f", name.c_str(), static_cast<double>(std::clock() - start));
    return plain;
}

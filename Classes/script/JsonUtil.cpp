#include "Classes/script/JsonUtil.h"

#include <sys/mman.h>
#include <sys/stat.h>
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
#include "Classes/loader/GameVersion.h"
#include "engine/core/Log.h"
#include "engine/core/WholeFile.h"
#include "engine/resources/FileUtils.h"

namespace {

// Inflate room: at least 10 KB; reserved up front for tables compressed up to 16:1 (JSON tables
// typically come at 5-10:1) but never more than 64 MB ahead; filled in steps of 1 MB at most.
constexpr std::size_t kMinGrowth = 10240;
constexpr std::size_t kExpectedRatio = 16;
constexpr std::size_t kStep = std::size_t{1} << 20;
constexpr std::size_t kMaxReserve = std::size_t{64} << 20;

// Fresh memory is faulted in page by page; for a large output that costs as much as a third of
// the inflate. Where the system offers large pages, ask for them over the output's range.
void adviseLargePages(char* begin, std::size_t size) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (size < 2 * kLargePage) return;
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kLargePage - 1) & ~(kLargePage - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(kLargePage - 1);
#ifdef MADV_HUGEPAGE
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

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

std::string JsonUtil::compression(const std::string& text) {
    const uLong length = static_cast<uLong>(std::strlen(text.c_str()));
    uLongf produced = compressBound(length);
    std::string out(produced, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &produced, reinterpret_cast<const Bytef*>(text.data()),
                 length) != Z_OK) {
        return {};
    }
    out.resize(produced);
    return out;
}

std::string JsonUtil::uncompress2(const char* data, int length) {
    if (length < 0 || (length > 0 && data == nullptr)) return {};
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(length);

    // Output goes straight into the result. Its capacity is reserved for a typical table's ratio,
    // and its size follows the output a step at a time, so only bytes about to be written are
    // touched. What does not fit goes into further blocks, each as large as everything produced so
    // far (the room doubles), and the result is assembled by one copy at the end instead of a copy
    // per growth step.
    std::string out;
    const std::size_t compressed = static_cast<std::size_t>(length);
    out.reserve(std::max({kMinGrowth, compressed, std::min(compressed * kExpectedRatio, kMaxReserve)}));
    adviseLargePages(out.data(), out.capacity());
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        std::size_t used;
    };
    std::vector<Block> overflow;
    std::size_t produced = 0;  // in `out` and the blocks together
    bool ok = false;
    for (;;) {
        char* next = nullptr;
        std::size_t room = 0;
        if (overflow.empty()) {
            if (produced == out.size()) {
                if (out.size() < out.capacity()) {
                    out.resize(std::min(out.capacity(), out.size() + kStep));
                } else {
                    const std::size_t size = std::max(kMinGrowth, produced);
                    overflow.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
                }
            }
            if (overflow.empty()) {
                next = out.data() + produced;
                room = out.size() - produced;
            }
        } else if (overflow.back().used == overflow.back().size) {
            const std::size_t size = std::max(kMinGrowth, produced);
            overflow.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
        }
        if (!overflow.empty()) {
            Block& b = overflow.back();
            next = b.bytes.get() + b.used;
            room = b.size - b.used;
        }
        room = std::min<std::size_t>(room, UINT_MAX);
        zs.next_out = reinterpret_cast<Bytef*>(next);
        zs.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t wrote = room - zs.avail_out;
        produced += wrote;
        if (!overflow.empty()) overflow.back().used += wrote;
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // dictionary request, data or memory error
        // Room left over with all input consumed: the stream was cut off and can never end.
        if (zs.avail_out > 0 && zs.avail_in == 0) break;
    }
    inflateEnd(&zs);
    if (!ok) return {};
    if (overflow.empty()) {
        out.resize(produced);
        // Poorly compressed content leaves most of the reservation unused; do not hand it on.
        if (out.capacity() / 2 > produced) out.shrink_to_fit();
        return out;
    }
    std::string whole;
    whole.reserve(produced);
    whole.append(out);
    for (const Block& b : overflow) whole.append(b.bytes.get(), b.used);
    return whole;
}

std::string JsonUtil::encryptWithZipAndBase32(const std::string& text) {
    const std::string zipped = compression(text);
    return base32_encode(reinterpret_cast<const unsigned char*>(zipped.data()), zipped.size(), kBase32ModeRfc);
}

std::string JsonUtil::unencryptWithZipAndBase32(const std::string& text) {
    const std::string zipped = base32_decode(text.data(), text.size(), kBase32ModeRfc);
    if (zipped.size() > static_cast<std::size_t>(INT_MAX)) return {};
    return uncompress2(zipped.data(), static_cast<int>(zipped.size()));
}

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
    // Whole or not at all: a record cut off by a crash would be read as no record.
    std::string error;
    if (!lune::writeWholeFileAtomically(path, content, &error)) {
        lune::log("saveFile: writing %s failed (%s)", path.c_str(), error.c_str());
        return -1;
    }
    return 0;
}

bool JsonUtil::checkFileHave(const std::string& name) {
    return lune::FileUtils::instance().isFileExist(GameVersion::getResNameByName(name));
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
    r.mapped = GameVersion::getResNameByName(name);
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

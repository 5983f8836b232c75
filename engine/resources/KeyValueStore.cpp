#include "engine/resources/KeyValueStore.h"

#include <json/json.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/WholeFile.h"
#include "engine/resources/FileUtils.h"

namespace lune {

namespace {
KeyValueStore* g_store = nullptr;

std::string& pathOverride() {
    static std::string path;
    return path;
}

std::string& failedFlush() {
    static std::string path;
    return path;
}

bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A free name beside `path` for a file put aside: "<path>.unreadable", then "...unreadable-2", ...
std::string asideName(const std::string& path) {
    const std::string base = path + KeyValueStore::kUnreadableSuffix;
    if (!present(base)) return base;
    for (int n = 2;; ++n) {
        const std::string name = base + "-" + std::to_string(n);
        if (!present(name)) return name;
    }
}
}  // namespace

void KeyValueStore::setFilePathOverride(const std::string& path) { pathOverride() = path; }

const std::string& KeyValueStore::lastFailedFlush() { return failedFlush(); }

KeyValueStore* KeyValueStore::instance() {
    if (!g_store) g_store = new KeyValueStore();
    return g_store;
}

void KeyValueStore::destroyInstance() {
    delete g_store;
    g_store = nullptr;
}

bool KeyValueStore::exists() { return g_store != nullptr; }

KeyValueStore::KeyValueStore() { load(); }

std::string KeyValueStore::filePath() const {
    if (!pathOverride().empty()) return pathOverride();
    return FileUtils::instance().writablePath() + kFileName;
}

// True when `path` held a settings object (read into `values`); `present` tells a missing file from
// one that exists but cannot be read as settings.
bool KeyValueStore::readInto(const std::string& path, std::map<std::string, std::string>& values,
                             bool& isPresent) const {
    isPresent = present(path);
    std::string text;
    if (!isPresent || !readWholeFile(path, text)) return false;
    Json::Value root;
    if (!parseJsonText(text, root) || !root.isObject()) return false;
    values.clear();
    for (const std::string& key : root.getMemberNames()) {
        if (root[key].isString()) values[key] = root[key].asString();
    }
    return true;
}

void KeyValueStore::load() {
    const std::string path = filePath();
    bool isPresent = false;
    if (readInto(path, values_, isPresent)) {
        fileIsGood_ = true;
        return;
    }
    if (!isPresent) return;  // a first run
    // The player's progress must not be replaced by defaults: the file goes aside as it is.
    const std::string aside = asideName(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        log("KeyValueStore: %s cannot be read nor put aside (%s); nothing will be saved over it", path.c_str(),
            std::strerror(errno));
        frozen_ = true;
    } else {
        log("KeyValueStore: %s cannot be read; kept as %s", path.c_str(), aside.c_str());
    }
    const std::string lastGood = path + kLastGoodSuffix;
    bool backupPresent = false;
    if (readInto(lastGood, values_, backupPresent)) {
        log("KeyValueStore: loaded the last good copy %s", lastGood.c_str());
    } else {
        log("KeyValueStore: no readable last good copy %s; starting from defaults", lastGood.c_str());
    }
}

std::string KeyValueStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void KeyValueStore::setString(const std::string& key, const std::string& value) { values_[key] = value; }

int KeyValueStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    // The default covers only a missing key; stored text that does not start with a number reads
    // as 0.
    return it == values_.end() ? def : std::atoi(it->second.c_str());
}

void KeyValueStore::setInt(const std::string& key, int value) { values_[key] = std::to_string(value); }

bool KeyValueStore::getBool(const std::string& key, bool def) const {
    auto it = values_.find(key);
    // Only the exact text written by setBool counts as true, so "1" reads as false.
    return it == values_.end() ? def : it->second == "true";
}

void KeyValueStore::setBool(const std::string& key, bool value) { values_[key] = value ? "true" : "false"; }

bool KeyValueStore::flush() {
    const std::string path = filePath();
    if (frozen_) {
        log("KeyValueStore: not saving over the unreadable %s", path.c_str());
        failedFlush() = path;
        return false;
    }
    Json::Value root(Json::objectValue);
    for (const auto& [k, v] : values_) root[k] = v;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    // The file about to be replaced becomes the last good copy: linked under a temporary name and
    // renamed, so the last good copy too is always whole.
    if (fileIsGood_) {
        const std::string lastGood = path + kLastGoodSuffix;
        const std::string linking = lastGood + ".tmp";
        ::unlink(linking.c_str());
        bool kept = ::link(path.c_str(), linking.c_str()) == 0 && ::rename(linking.c_str(), lastGood.c_str()) == 0;
        if (!kept && errno != ENOENT) {
            // A file system without hard links: a copy, written whole as well.
            ::unlink(linking.c_str());
            std::string bytes, why;
            kept = readWholeFile(path, bytes) && writeWholeFileAtomically(lastGood, bytes, &why);
            if (!kept) log("KeyValueStore: cannot keep %s (%s)", lastGood.c_str(), why.empty() ? std::strerror(errno) : why.c_str());
        }
    }
    if (!FileUtils::instance().writeFile(path, Json::writeString(writer, root) + "\n")) {
        failedFlush() = path;
        return false;
    }
    fileIsGood_ = true;
    return true;
}

}  // namespace lune

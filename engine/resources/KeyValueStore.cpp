/*
 * Holds settings as a map of strings that is filled from a JSON file when the instance is created
 * and written back whole by flush. Numbers and booleans are stored as text and converted by the
 * typed getters. Setters change memory only, and destroyInstance does not flush, so unflushed
 * changes are lost with it.
 */
#include "engine/resources/KeyValueStore.h"

#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"

namespace lune {

namespace {
KeyValueStore* g_store = nullptr;
}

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

std::string KeyValueStore::filePath() const { return FileUtils::instance().writablePath() + kFileName; }

void KeyValueStore::load() {
    std::string text;
    // A missing file is no error: the store starts empty and the getters return their defaults.
    if (!FileUtils::instance().getContents(filePath(), text)) return;
    Json::Value root;
    if (!parseJsonText(text, root) || !root.isObject()) {
        log("KeyValueStore: ignoring unreadable %s", filePath().c_str());
        return;
    }
    for (const std::string& key : root.getMemberNames()) {
        // Values that are not strings are skipped, so the next flush drops them from the file.
        if (root[key].isString()) values_[key] = root[key].asString();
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
    Json::Value root(Json::objectValue);
    for (const auto& [k, v] : values_) root[k] = v;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    return FileUtils::instance().writeFile(filePath(), Json::writeString(writer, root) + "\n");
}

}  // namespace lune

// Small persistent settings ("userName" and the like), kept as JSON in the writable directory.
#pragma once

#include <map>
#include <string>

namespace lune {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "settings.json";

    // Created on first use, reading what an earlier run flushed.
    static KeyValueStore* instance();
    static void destroyInstance();
    static bool exists();

    std::string getString(const std::string& key, const std::string& def = "") const;
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key, int def = 0) const;
    void setInt(const std::string& key, int value);
    bool getBool(const std::string& key, bool def = false) const;
    void setBool(const std::string& key, bool value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void removeKey(const std::string& key) { values_.erase(key); }

    // Writes the store to the writable directory.
    bool flush();
    std::string filePath() const;

private:
    KeyValueStore();
    void load();

    std::map<std::string, std::string> values_;
};

}  // namespace lune

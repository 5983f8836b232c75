// Small persistent settings ("userName" and the like, the scripts' saved profile), kept as JSON in
// the writable directory. Each flush replaces the file whole and keeps the one it replaces beside it
// as the last good copy ("settings.json.last-good"); a file that cannot be read is put aside under
// another name, never overwritten, and the last good copy is loaded instead.
#pragma once

#include <map>
#include <string>

namespace lune {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr const char* kLastGoodSuffix = ".last-good";
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    // The file the store reads and writes; empty: kFileName in the writable directory. Takes effect
    // for the next instance.
    static void setFilePathOverride(const std::string& path);
    // Whether a flush of this run failed (the path of the last one that did), for the program's
    // exit status.
    static const std::string& lastFailedFlush();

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
    bool readInto(const std::string& path, std::map<std::string, std::string>& values, bool& present) const;

    // Saves are refused when an unreadable file could not be put aside (it would be overwritten).
    bool frozen_ = false;
    // The file on disk holds what a flush wrote or what loaded from it: worth keeping as the last
    // good copy when it is replaced.
    bool fileIsGood_ = false;

    std::map<std::string, std::string> values_;
};

}  // namespace lune

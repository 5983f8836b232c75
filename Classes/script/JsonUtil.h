// Bytes to files and files to JSON. Two text codecs live here: zip+base32 (a zlib stream written in
// the lower-case RFC 4648 base32 alphabet) for server messages and the ".mData" tables, and plain
// base32 with the private alphabet for the loader's own ".myData" records. No state; all static.
#pragma once

#include <string>

#include <json/value.h>

class JsonUtil {
public:
    // Every JSON-returning read gives this (the integer -1, not null) when it fails.
    static Json::Value failureValue() { return Json::Value(-1); }
    static bool isFailure(const Json::Value& value) { return value.isInt() && value.asInt() == -1; }

    // The zlib stream (header, deflate data, Adler-32) of the text up to its first NUL.
    static std::string compression(const std::string& text);
    // The inflated content of the zlib stream at the start of `data`; bytes after the end of the
    // stream are ignored. Empty for a damaged or truncated stream.
    static std::string uncompress2(const char* data, int length);

    static std::string encryptWithZipAndBase32(const std::string& text);
    // Empty when the text does not carry a whole zlib stream.
    static std::string unencryptWithZipAndBase32(const std::string& text);
    // The JSON a zip+base32 text carries, or -1.
    static Json::Value getUndecodeStr(const std::string& text);

    // True when the directory exists afterwards (created now, or already there).
    static bool createDirectory(const std::string& path);
    // Writes `content` to the writable directory + relativeName, creating the directories on the
    // way. 0 when written; -1 (nothing written) for empty content, a file that cannot be opened,
    // or a name that would land outside the writable directory (absolute, a ".." segment, or a
    // symbolic link leading out).
    static int saveFile(const std::string& relativeName, const std::string& content);
    // Writes the whole content to a temporary file in the target's directory and renames it over
    // the target, so the target is always either the old file or the new one.
    static bool writeFileAtomically(const std::string& path, const std::string& content);
    // Whether the version-mapped name is found through the search paths.
    static bool checkFileHave(const std::string& name);

    // The styled form: indented, one member a line, ending with a line feed.
    static std::string JsonToJsonStr(const Json::Value& value);
    // The parsed value (comments collected), or -1 on any parse error.
    static Json::Value JsonFromJsonStr(const std::string& text);

    // Plain base32 (private alphabet) of the styled text; a null value writes nothing. Always 0.
    static int saveJsonFile(const std::string& relativeName, const Json::Value& value);
    // Reads a file found through the search paths (no version mapping), base32-decoding it first
    // when `decode` is set. -1 for a missing, empty or unreadable file.
    static Json::Value ParseJsonFromFile(const std::string& name, bool decode);
    // A zip+base32 table under its version-mapped name: the writable directory first, then the
    // search paths. -1 when missing or undecodable.
    static Json::Value ParseDataFromFile(const std::string& name);
    // The same reading, returning the decoded text (empty on failure) for the scripts to parse.
    static std::string ParseDataFromFileToLua(const std::string& name);
};

/*
 * Turns a directory of JSON sources into packed table files, one at a time. packDirectory lists
 * and sorts the sources, makes the output directory, then sends each text through packText, which
 * parses it strictly and rewrites it before packing. A directory that can't be read or made ends
 * the run early, while a single bad source only adds an error line and the rest go on.
 */
#include "Classes/loader/DataPack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <json/writer.h>

#include "Classes/script/JsonUtil.h"
#include "engine/core/JsonText.h"

namespace fs = std::filesystem;

std::string DataPack::packText(const std::string& source, std::string& error) {
    Json::Value value;
    std::string errors;
    lune::JsonReadOptions strict;
    strict.strict = true;
    if (!lune::parseJsonText(source, value, &errors, strict)) {
        // The library's first message, without its "* " bullet and trailing line breaks.
        std::string first = errors.substr(0, errors.find('\n', errors.find('\n') + 1));
        // The text kept so far spans up to two lines, the position and the message; they are
        // joined into one because the report holds one line per error.
        if (first.rfind("* ", 0) == 0) first.erase(0, 2);
        std::replace(first.begin(), first.end(), '\n', ' ');
        while (!first.empty() && first.back() == ' ') first.pop_back();
        error = first.empty() ? "not JSON" : first;
        return {};
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return JsonUtil::encryptWithZipAndBase32(Json::writeString(builder, value));
}

DataPack::Report DataPack::packDirectory(const std::string& sourceDir, const std::string& outDir) {
    Report report;
    std::error_code ec;
    std::vector<fs::path> sources;
    for (fs::directory_iterator it(sourceDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") sources.push_back(it->path());
    }
    // A failure to open the directory or to step through it ends up here, and nothing is packed
    // from a partial list.
    if (ec) {
        report.errors.push_back(sourceDir + ": cannot read the directory (" + ec.message() + ")");
        return report;
    }
    // Directory order is unspecified; sorting gives the same packing and report order on every
    // run.
    std::sort(sources.begin(), sources.end());
    const fs::path configDir = fs::path(outDir) / "config";
    fs::create_directories(configDir, ec);
    if (ec) {
        report.errors.push_back(configDir.string() + ": cannot make the directory (" + ec.message() + ")");
        return report;
    }
    for (const fs::path& source : sources) {
        const std::string name = source.stem().string();
        const fs::path target = configDir / (name + ".mData");
        std::ifstream in(source, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        const std::string packed = in ? packText(text.str(), error) : std::string();
        if (!in) error = "cannot be read";
        // Empty text stands for both failures, an unreadable source and one that is not JSON, with
        // the reason already in error.
        if (packed.empty()) {
            report.errors.push_back(source.string() + ": " + error);
            // The result in ec is not looked at, as there may be no old file to remove.
            fs::remove(target, ec);
            continue;
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
        if (!out) {
            report.errors.push_back(target.string() + ": cannot be written");
            continue;
        }
        report.packed.push_back(name);
    }
    return report;
}

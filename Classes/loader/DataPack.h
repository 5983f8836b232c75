// The data tables' build step: readable JSON sources ("<Name>.json") become the ".mData" files the
// game reads ("config/<Name>.mData", the zip+base32 text of the JSON). The packer tool runs it at
// build time; the desktop program runs it again when the game is restarted for a content edit.
#pragma once

#include <string>
#include <vector>

class DataPack {
public:
    struct Report {
        std::vector<std::string> packed;  // table names written
        std::vector<std::string> errors;  // one line per source that could not be packed
        bool ok() const { return errors.empty(); }
    };

    // The packed text of one JSON source, or empty with a reason ("line 3, column 5: ...") when
    // the source is not JSON. The JSON is written compactly before it is compressed.
    static std::string packText(const std::string& source, std::string& error);

    // Packs every "*.json" directly in sourceDir into outDir + "/config/<Name>.mData". A source that
    // is not JSON is reported and its old packed file removed, so the game never runs on a stale
    // copy of a table that was edited into a broken state.
    static Report packDirectory(const std::string& sourceDir, const std::string& outDir);
};

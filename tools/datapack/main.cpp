// datapack SOURCE_DIR OUT_DIR: packs the data tables' JSON sources into OUT_DIR/config/*.mData.
// Exits 1 (naming each broken source and where it breaks) when a source is not JSON.
#include <cstdio>

#include "Classes/loader/DataPack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: datapack SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    const DataPack::Report report = DataPack::packDirectory(argv[1], argv[2]);
    for (const std::string& e : report.errors) std::fprintf(stderr, "datapack: %s\n", e.c_str());
    if (report.ok()) std::printf("datapack: %zu tables packed into %s/config\n", report.packed.size(), argv[2]);
    return report.ok() ? 0 : 1;
}

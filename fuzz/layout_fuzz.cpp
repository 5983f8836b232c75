// Feeds arbitrary bytes to the layout reader. It must refuse or build a tree, never crash; a tree it
// builds must write to a text that reads again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/ui/Layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    lune::UIWidget* tree = lune::LayoutReader::readString(text, "fuzz");
    if (tree) {
        const std::string written = lune::LayoutWriter::write(tree);
        lune::UIWidget* again = lune::LayoutReader::readString(written, "fuzz again");
        if (!again) std::abort();
        if (lune::LayoutWriter::write(again) != written) std::abort();
        if (lune::LayoutWriter::write(tree->clone()) != written) std::abort();
    }
    lune::AutoreleasePool::current().drain();
    return 0;
}

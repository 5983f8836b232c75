// Feeds arbitrary bytes to the rich-text label as a text with tags (server texts and language
// entries carry them): the tag scan, the one-line layout and the reflow to a width. The first byte
// picks the width to reflow to (0: none). Nothing may crash or hang, and every run keeps its fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/resources/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    if (size == 0 || size > 4096) return 0;  // language texts are short; longer only slows the search
    const float width = float(data[0] % 8) * 24.0f;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    HTMLLabelTTF* label = HTMLLabelTTF::create(text, "Helvetica", 14);
    const std::size_t runs = label->runTexts().size();
    if (label->runImages().size() != runs || label->runFonts().size() != runs || label->runSizes().size() != runs ||
        label->runColors().size() != runs || label->runHrefs().size() != runs)
        std::abort();
    label->setLimitSize(lune::Size(width, 0));
    label->computeRow(width > 0 ? width : 50.0f);
    const lune::Size s = label->getContentSize();
    if (!(s.width >= 0) || !(s.height >= 0)) std::abort();
    label->setLimitSize(lune::Size());  // back to one line
    lune::AutoreleasePool::current().drain();
    // Faces of every size tried would pile up over a long run; the game purges them between screens.
    static int calls = 0;
    if (++calls % 64 == 0) lune::FontFace::purgeCache();
    return 0;
}

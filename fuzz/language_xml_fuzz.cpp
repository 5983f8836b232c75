// Feeds arbitrary bytes to the language file reader (a downloaded XML file). It must never crash;
// every text it keeps is a text object, and a name's first text wins.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "Classes/loader/MyXmlParser.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    MyXmlParser* parser = MyXmlParser::createWithData(text);
    // The language manager hands every entry to the scripts as a text.
    parser->getData()->forEach([parser](const lune::Dictionary::Key& key, lune::Object* value) {
        auto* s = dynamic_cast<lune::String*>(value);
        if (!s) std::abort();
        if (&parser->textFor(key.text) != &s->text()) std::abort();
    });
    if (!parser->textFor("no such name in any file \x01").empty()) std::abort();
    lune::AutoreleasePool::current().drain();
    return 0;
}

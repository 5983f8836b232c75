// Feeds arbitrary bytes to the start-up XML reader (MyXmlParser::createWithData) and to the
// choice of the game server from it. What must hold: no crash, and a chosen server URL is either
// empty or a domain value followed by "index.php?".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/loader/MyXmlParser.h"
#include "Classes/net/ServerStart.h"
#include "engine/core/AutoreleasePool.h"
#include "fuzz/FuzzSupport.h"

namespace {
void require(bool ok) {
    if (!ok) std::abort();
}
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::silenceLog();
    srand48(static_cast<long>(size));
    const std::string text(reinterpret_cast<const char*>(data), size);
    MyXmlParser* xml = MyXmlParser::createWithData(text);
    if (!xml) {
        lune::AutoreleasePool::current().drain();
        return 0;
    }
    for (const char* key : {"app_ver", "sandbox_ver", "sandbox_first_xml", "gong_gao", "domain", "testType"}) {
        const std::string value = xml->textFor(key);
        const std::string inner = ServerStart::undelimited(value);
        require(value.size() < 2 ? inner.empty() : inner.size() == value.size() - 2);
    }
    const std::string url = ServerStart::chooseServerUrl(xml);
    require(url.empty() || (endsWith(url, "index.php?") && url.size() > 10));
    lune::AutoreleasePool::current().drain();
    return 0;
}

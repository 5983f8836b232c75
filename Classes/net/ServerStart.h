// The road to the game server at start-up: the start-up XML is fetched from the configuration
// text "serverUrl" (or the address the desktop program was given), its domain elements name the
// game server, and the server URL (domain + "index.php?") goes to HttpParsing. Then the game goes
// on as without a server (the scripts, the title). The resource update that the full start-up
// loader does between the two is not part of this road.
#pragma once

#include <functional>
#include <string>

class MyXmlParser;

class ServerStart {
public:
    // Replaces the configuration text "serverUrl" (empty: the configuration's own).
    static void setStartupXmlUrl(const std::string& url);
    static std::string startupXmlUrl();

    // Fetches the start-up XML and calls `then` once the server URL is set. A fetch that fails is
    // tried again, up to 100 times in a row; then the road stops with the text of
    // "loading_errow_1" in the log (and `failed` is called when given).
    static void begin(std::function<void()> then, std::function<void()> failed = nullptr);

    // A value with one delimiting character at each end, without them (shorter texts: empty).
    static std::string undelimited(const std::string& value);
    // The game server's URL from a parsed start-up XML: the element "domain" when there are no
    // numbered domain elements, else one of "domain1" .. "domainN" drawn with lrand48; undelimited,
    // followed by "index.php?". Empty when the chosen element is missing or empty.
    static std::string chooseServerUrl(MyXmlParser* xml);

    static constexpr int kMaxTries = 100;
};

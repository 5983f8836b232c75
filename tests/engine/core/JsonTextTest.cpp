// One reader for JSON text: valid text, text that is not JSON, and nesting past the library's
// limit (which the library reports by throwing) all come back as a result, never an exception.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/JsonText.h"

namespace lune {
namespace {

TEST(JsonText, ParsesOrReportsWithoutThrowing) {
    struct Case {
        std::string text;
        JsonReadOptions options;
        bool parsed;
    };
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const Case cases[] = {
        {R"({"a": [1, 2]})", {}, true},
        {"not json {", {}, false},
        {"", {}, false},
        {deep, {}, false},                               // past the library's own limit: it throws
        {"[[[1]]]", {true, 2}, false},                   // past a limit of our own
        {"[[[1]]]", {true, 8}, true},
        {"// note\n{\"a\": 1}", {}, true},               // comments allowed by default
        {"// note\n{\"a\": 1}", {true, 0}, false},       // not in strict mode
    };
    for (const Case& c : cases) {
        Json::Value v(7);
        std::string errors;
        EXPECT_NO_THROW(EXPECT_EQ(parseJsonText(c.text, v, &errors, c.options), c.parsed) << c.text.substr(0, 20));
        if (!c.parsed) {
            EXPECT_TRUE(v.isNull()) << c.text.substr(0, 20);
            EXPECT_FALSE(errors.empty()) << c.text.substr(0, 20);
        }
    }
    Json::Value v;
    ASSERT_TRUE(parseJsonText(R"({"a": [1, 2]})", v));
    EXPECT_EQ(v["a"][1].asInt(), 2);
}

}  // namespace
}  // namespace lune

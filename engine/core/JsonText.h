// Reading JSON text with the JSON library, in one place: the library reports some limits (nesting
// deeper than its stack limit) by throwing, and every reader must treat that as text that is not
// JSON rather than let it escape.
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

namespace lune {

struct JsonReadOptions {
    bool strict = false;  // the library's strict mode (no comments, one root value, ...)
    int stackLimit = 0;   // deepest nesting accepted; 0 keeps the library's own limit
};

// True with the value in out; false for text that is not JSON (out is then null), with the
// library's message in errors when given.
bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors = nullptr,
                   JsonReadOptions options = {});

}  // namespace lune

/*
 * Builds a reader from the options, parses the whole text and turns a library exception into an
 * ordinary failure with its message.
 */
#include "engine/core/JsonText.h"

#include <exception>
#include <memory>

#include <json/reader.h>

namespace lune {

bool parseJsonText(std::string_view text, Json::Value& out, std::string* errors, JsonReadOptions options) {
    Json::CharReaderBuilder builder;
    if (options.strict) Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Set after strict mode, which writes its own settings and would otherwise overwrite the
    // caller's limit.
    if (options.stackLimit > 0) builder.settings_["stackLimit"] = options.stackLimit;
    std::string messages;
    bool parsed = false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text.data(), text.data() + text.size(), &out, &messages);
    } catch (const std::exception& e) {
        messages = e.what();
        parsed = false;
    }
    // Drops whatever a failed parse had already put in out.
    if (!parsed) out = Json::Value();
    if (errors) *errors = std::move(messages);
    return parsed;
}

}  // namespace lune

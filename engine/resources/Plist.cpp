/*
 * Builds a tree of PlistValue from XML property lists and reads points, sizes and rectangles from
 * text. Expat calls the handlers in document order: a start tag opens a container or begins
 * collecting text, and an end tag completes a value and passes it to Builder::emit, which hangs it
 * on the innermost open container or makes it the root. Scalars keep their source text, and the
 * accessors convert it on each call.
 */
#include "engine/resources/Plist.h"

#include <limits>

#include <expat.h>

#include <cstdlib>
#include <cstring>

#include "engine/resources/FileUtils.h"

namespace lune {

namespace {
// One shared empty value lets operator[] return a reference for a missing key, so lookups can be
// chained without a check at each step.
const PlistValue& noneValue() {
    static const PlistValue none;
    return none;
}

// Numbers found in a geometry text, in order.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        // Everything else is a separator: "{{0,1},{32,48}}" gives 0, 1, 32, 48.
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            // A lone sign or dot starts no number; without the step forward the loop would never
            // end.
            if (end == p) { ++p; continue; }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

struct Builder {
    std::vector<PlistValue> stack;   // open containers
    std::vector<std::string> keys;   // pending key per open dictionary
    PlistValue root;
    bool haveRoot = false;
    std::string text;
    bool inText = false;
    std::string error;
    int depth = 0;

    void emit(PlistValue v) {
        if (stack.empty()) {
            // Only the first top-level value becomes the root; later ones are dropped.
            if (!haveRoot) { root = std::move(v); haveRoot = true; }
            return;
        }
        PlistValue& top = stack.back();
        if (top.isArray()) {
            top.mutableItems().push_back(std::move(v));
        } else {
            top.mutableMembers().emplace_back(keys.back(), std::move(v));
            // The key is used up, so a value that follows without a key of its own gets an empty
            // name, not the previous one.
            keys.back().clear();
        }
    }
};

PlistValue::Type scalarType(const char* name) {
    if (!std::strcmp(name, "string")) return PlistValue::Type::String;
    if (!std::strcmp(name, "integer")) return PlistValue::Type::Integer;
    if (!std::strcmp(name, "real")) return PlistValue::Type::Real;
    if (!std::strcmp(name, "date")) return PlistValue::Type::Date;
    if (!std::strcmp(name, "data")) return PlistValue::Type::Data;
    // Also the answer for tags that are not scalars, which is how the handlers pass over unknown
    // elements and the outer plist element.
    return PlistValue::Type::None;
}

void XMLCALL onStart(void* ud, const XML_Char* name, const XML_Char**) {
    auto* b = static_cast<Builder*>(ud);
    ++b->depth;
    if (!std::strcmp(name, "dict") || !std::strcmp(name, "array")) {
        b->stack.push_back(!std::strcmp(name, "dict") ? PlistValue::makeDict() : PlistValue::makeArray());
        // Arrays get an unused entry too, so that both stacks keep the same depth and keys.back()
        // belongs to stack.back().
        b->keys.emplace_back();
    } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
        b->emit(PlistValue::makeScalar(PlistValue::Type::Bool, name));
    } else if (!std::strcmp(name, "key") || scalarType(name) != PlistValue::Type::None) {
        b->text.clear();
        b->inText = true;
    }
}

void XMLCALL onEnd(void* ud, const XML_Char* name) {
    auto* b = static_cast<Builder*>(ud);
    --b->depth;
    if (!std::strcmp(name, "dict") || !std::strcmp(name, "array")) {
        if (b->stack.empty()) return;
        PlistValue v = std::move(b->stack.back());
        // Popped before it is emitted, so that emit sees the parent container on top.
        b->stack.pop_back();
        b->keys.pop_back();
        b->emit(std::move(v));
    } else if (!std::strcmp(name, "key")) {
        b->inText = false;
        if (!b->keys.empty()) b->keys.back() = b->text;
    } else if (scalarType(name) != PlistValue::Type::None) {
        b->inText = false;
        b->emit(PlistValue::makeScalar(scalarType(name), b->text));
    }
}

void XMLCALL onText(void* ud, const XML_Char* s, int len) {
    auto* b = static_cast<Builder*>(ud);
    // Expat may deliver the text of one element in several calls, so it is appended; onStart
    // clears it beforehand.
    if (b->inText) b->text.append(s, std::size_t(len));
}
}  // namespace

PlistValue PlistValue::makeScalar(Type t, std::string text) {
    PlistValue v;
    v.type_ = t;
    v.text_ = std::move(text);
    return v;
}

std::string PlistValue::asString() const { return type_ == Type::Bool ? (asBool() ? "true" : "false") : text_; }

double PlistValue::asDouble() const {
    if (type_ == Type::Bool) return asBool() ? 1 : 0;
    return std::strtod(text_.c_str(), nullptr);
}

// Converts through double and clamps, because casting an out-of-range double to int is undefined:
// "3000000000" gives 2147483647. NaN, the one value unequal to itself, gives 0.
int PlistValue::asInt() const {
    const double d = asDouble();
    if (!(d == d)) return 0;
    if (d >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(d);
}

bool PlistValue::asBool() const {
    if (type_ == Type::Bool) return text_ == "true";
    // Text counts as true when it is "true" or a nonzero number: "2" is true, while "0" and "yes"
    // are false.
    return text_ == "true" || (!text_.empty() && std::strtod(text_.c_str(), nullptr) != 0);
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    // Members stay in document order and are searched linearly; with a duplicate key the first one
    // wins.
    for (const auto& kv : members_)
        if (kv.first == key) return kv.second;
    return noneValue();
}

bool PlistValue::has(const std::string& key) const {
    for (const auto& kv : members_)
        if (kv.first == key) return true;
    return false;
}

namespace plist {

bool parse(const std::string& xml, PlistValue& root, std::string* error) {
    Builder b;
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &b);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    // XML_TRUE marks the buffer as the end of the document, so truncated XML is reported as an
    // error.
    const bool ok = XML_Parse(p, xml.data(), int(xml.size()), XML_TRUE) == XML_STATUS_OK;
    // The message and line number must be fetched before the parser is freed.
    if (!ok && error) {
        *error = std::string(XML_ErrorString(XML_GetErrorCode(p))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(p));
    }
    XML_ParserFree(p);
    if (!ok) return false;
    if (!b.haveRoot) {
        if (error) *error = "no value in the property list";
        return false;
    }
    // Assigned only on success, so a failed parse leaves the caller's value untouched.
    root = std::move(b.root);
    return true;
}

bool readFile(const std::string& nameOrPath, PlistValue& root, std::string* error) {
    std::string xml;
    if (!FileUtils::instance().getContents(nameOrPath, xml)) {
        if (error) *error = "cannot read " + nameOrPath;
        return false;
    }
    return parse(xml, root, error);
}

bool parsePoint(const std::string& text, Point& out) {
    const auto n = numbersIn(text);
    // The count must match exactly: "{1,2,3}" is refused and the output keeps its old value. The
    // size and rectangle parsers follow the same rule.
    if (n.size() != 2) return false;
    out = Point(n[0], n[1]);
    return true;
}

bool parseSize(const std::string& text, Size& out) {
    const auto n = numbersIn(text);
    if (n.size() != 2) return false;
    out = Size(n[0], n[1]);
    return true;
}

bool parseRect(const std::string& text, Rect& out) {
    const auto n = numbersIn(text);
    if (n.size() != 4) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

}  // namespace plist
}  // namespace lune

// Property-list XML (the format of sprite sheets and animation lists), read with expat into a
// small value tree.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"

namespace lune {

class PlistValue {
public:
    enum class Type { None, String, Integer, Real, Bool, Date, Data, Array, Dict };

    Type type() const { return type_; }
    bool isNone() const { return type_ == Type::None; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }

    // Scalars read leniently: numbers from their text, texts from numbers, "true"/"1" as true.
    std::string asString() const;
    double asDouble() const;
    // Truncated toward zero and held to the int range (NaN reads 0).
    int asInt() const;
    bool asBool() const;

    // Dictionary members in file order; a missing key gives the none value.
    const std::vector<std::pair<std::string, PlistValue>>& members() const { return members_; }
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    const std::vector<PlistValue>& items() const { return items_; }

    static PlistValue makeScalar(Type t, std::string text);
    static PlistValue makeArray() { PlistValue v; v.type_ = Type::Array; return v; }
    static PlistValue makeDict() { PlistValue v; v.type_ = Type::Dict; return v; }
    std::vector<std::pair<std::string, PlistValue>>& mutableMembers() { return members_; }
    std::vector<PlistValue>& mutableItems() { return items_; }

private:
    Type type_ = Type::None;
    std::string text_;
    std::vector<std::pair<std::string, PlistValue>> members_;
    std::vector<PlistValue> items_;
};

namespace plist {
// Parses property-list XML; the root is the first value inside <plist> (or the document's first
// value). False, with a reason, on malformed XML.
bool parse(const std::string& xml, PlistValue& root, std::string* error = nullptr);
// Reads a file by name through the file utilities (search paths) and parses it.
bool readFile(const std::string& nameOrPath, PlistValue& root, std::string* error = nullptr);

// Geometry texts of sprite sheets: "{x,y}", "{w,h}", "{{x,y},{w,h}}". False when malformed.
bool parsePoint(const std::string& text, Point& out);
bool parseSize(const std::string& text, Size& out);
bool parseRect(const std::string& text, Rect& out);
}  // namespace plist

}  // namespace lune

/*
 * Reads the held text as a number or a truth value; text that does not start with a number gives
 * 0.
 */
#include "engine/core/String.h"

#include <cstdlib>

namespace lune {

String* String::create(std::string text) { return autoreleased(new String(std::move(text))); }

int String::intValue() const { return std::atoi(text_.c_str()); }

double String::doubleValue() const { return std::atof(text_.c_str()); }

bool String::boolValue() const {
    // The match is exact, so "0.0" and "False" both count as true.
    return !(text_.empty() || text_ == "0" || text_ == "false");
}

}  // namespace lune

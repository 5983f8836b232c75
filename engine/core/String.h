// A text held as an engine object, for containers and scripts.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace lune {

class String : public Object {
public:
    static String* create(std::string text = {});
    explicit String(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    int intValue() const;
    double doubleValue() const;
    bool boolValue() const;

private:
    std::string text_;
};

}  // namespace lune

// Reads a flat XML file into element name -> text. Attributes and nesting are ignored; the first text
// reported for a name wins, and an element without text of its own takes the next text reported
// while its name is current.
#pragma once

#include <string>

#include "engine/core/Dictionary.h"
#include "engine/core/Object.h"

class MyXmlParser : public lune::Object {
public:
    // From the writable directory's copy of `name`, else from the packaged file.
    static MyXmlParser* create(const std::string& name);
    static MyXmlParser* createWithData(const std::string& text);

    MyXmlParser();
    ~MyXmlParser() override;

    // Element name -> lune::String.
    lune::Dictionary* getData() const { return data_; }
    // The text under key, or the empty text.
    const std::string& textFor(const std::string& key) const;

    // SAX events.
    void startElement(const char* name);
    void endElement(const char* name);
    void textHandler(const char* text, int length);

    bool parse(const std::string& bytes);

private:
    void flushText();

    lune::Dictionary* data_;
    std::string currentName_;
    std::string pending_;
    bool havePending_ = false;
};

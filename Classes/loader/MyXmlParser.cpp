/*
 * Turns XML bytes into a dictionary of texts by passing expat's callbacks to the parser object.
 * Characters collect in pending_ until the next tag or the end of input, when flushText files them
 * under the most recently opened element. Both factories return an autoreleased object even if
 * parsing fails.
 */
#include "Classes/loader/MyXmlParser.h"

#include <expat.h>

#include "engine/core/Log.h"
#include "engine/core/String.h"
#include "engine/resources/FileUtils.h"

namespace {
const std::string kEmpty;

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** /*attrs*/) {
    static_cast<MyXmlParser*>(user)->startElement(name);
}
void XMLCALL onEnd(void* user, const XML_Char* name) { static_cast<MyXmlParser*>(user)->endElement(name); }
void XMLCALL onText(void* user, const XML_Char* text, int len) {
    static_cast<MyXmlParser*>(user)->textHandler(text, len);
}
}  // namespace

MyXmlParser* MyXmlParser::create(const std::string& name) {
    auto* parser = lune::autoreleased(new MyXmlParser());
    lune::FileUtils& fu = lune::FileUtils::instance();
    std::string bytes;
    if (!fu.getContents(fu.writablePath() + name, bytes) || bytes.empty()) {
        // A failed read may leave partial bytes behind, so the buffer is emptied before the
        // packaged file is tried.
        bytes.clear();
        const std::string path = fu.fullPathForFilename(name);
        if (!path.empty()) fu.getContents(path, bytes);
    }
    if (!bytes.empty()) parser->parse(bytes);
    return parser;
}

MyXmlParser* MyXmlParser::createWithData(const std::string& text) {
    auto* parser = lune::autoreleased(new MyXmlParser());
    parser->parse(text);
    return parser;
}

MyXmlParser::MyXmlParser() : data_(lune::Dictionary::create()) { data_->retain(); }

MyXmlParser::~MyXmlParser() { data_->release(); }

const std::string& MyXmlParser::textFor(const std::string& key) const {
    // The cast relies on flushText storing nothing but lune::String. The fallback is a namespace
    // constant, so the returned reference stays valid.
    auto* s = static_cast<lune::String*>(data_->objectForKey(key));
    return s ? s->text() : kEmpty;
}

void MyXmlParser::startElement(const char* name) {
    // Must precede the name change, or text before a child tag would be filed under the child. In
    // <a>x<b>y</b>z</a>, x goes to a and y to b; z arrives while b is still current and is dropped
    // because b has a text.
    flushText();
    currentName_ = name;
}

void MyXmlParser::endElement(const char* /*name*/) { flushText(); }

// The parser reports one run of characters in several pieces (each line, each entity); a run
// between two tags is taken as one text.
void MyXmlParser::textHandler(const char* text, int length) {
    pending_.append(text, static_cast<std::size_t>(length));
    havePending_ = true;
}

void MyXmlParser::flushText() {
    if (!havePending_) return;
    havePending_ = false;
    if (!data_->objectForKey(currentName_)) data_->setObject(lune::String::create(pending_), currentName_);
    pending_.clear();
}

bool MyXmlParser::parse(const std::string& bytes) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (!p) return false;
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onText);
    const bool ok = XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    if (!ok) {
        lune::log("XML parse error at line %lu: %s", static_cast<unsigned long>(XML_GetCurrentLineNumber(p)),
                  XML_ErrorString(XML_GetErrorCode(p)));
    }
    // Also runs after a parse error, so what was read up to that point stays available although
    // the result is false.
    flushText();
    XML_ParserFree(p);
    return ok;
}

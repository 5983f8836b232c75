/*
 * Reads bitmap fonts from their text description and caches them by file name. Each line is split
 * into a tag and its key=value fields; "common", "page", "char" and "kerning" lines fill the font,
 * and other tags are ignored. The font is checked as a whole at the end, so a font that parse
 * returns has a picture for the page of each of its characters. The font holds references to its
 * page textures, and the cache holds one to each font.
 */
#include "engine/resources/BitmapFont.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"

namespace lune {

namespace {

// Allocated once and never deleted, so it is still usable while other static objects are being
// destroyed.
std::map<std::string, BitmapFont*>& fontCache() {
    static auto* cache = new std::map<std::string, BitmapFont*>();
    return *cache;
}

// key=value pairs of one line; quoted values keep their spaces.
std::map<std::string, std::string> fieldsOf(const std::string& line, std::string& tag) {
    // For example, char id=65 x=2 gives the tag "char" and the fields id "65" and x "2".
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(0, i);
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t k = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ') ++i;
        // A word without '=' is dropped; the next pass skips the space and goes on with the
        // following field.
        if (i >= line.size() || line[i] != '=') continue;
        std::string key = line.substr(k, i - k);
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            value = line.substr(i + 1, (end == std::string::npos ? line.size() : end) - i - 1);
            // Continues after the closing quote; if there is none, the value runs to the end of
            // the line and parsing stops.
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            const std::size_t s = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(s, i - s);
        }
        out[key] = value;
    }
    return out;
}

int num(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    // A missing field and one that is not a number both read as 0.
    return it == f.end() ? 0 : std::atoi(it->second.c_str());
}

}  // namespace

BitmapFont* BitmapFont::load(const std::string& fntFile) {
    // The key is the name as requested, not the resolved path. Failed loads are not stored, so a
    // later call tries again.
    auto it = fontCache().find(fntFile);
    if (it != fontCache().end()) return it->second;
    std::string text;
    const std::string full = FileUtils::instance().fullPathForFilename(fntFile);
    if (full.empty() || !FileUtils::instance().getContents(full, text)) {
        log("BitmapFont: cannot read \"%s\"", fntFile.c_str());
        return nullptr;
    }
    const auto slash = full.find_last_of('/');
    // The directory keeps its trailing slash because parse puts the page's file name straight
    // after it.
    BitmapFont* f = parse(text, slash == std::string::npos ? std::string() : full.substr(0, slash + 1));
    if (!f) {
        log("BitmapFont: \"%s\" is not a usable font", fntFile.c_str());
        return nullptr;
    }
    // parse returns an autoreleased font; this reference is the cache's own and is given back in
    // purgeCache.
    f->retain();
    fontCache()[fntFile] = f;
    return f;
}

BitmapFont* BitmapFont::parse(const std::string& text, const std::string& directory) {
    Ref<BitmapFont> font(autoreleased(new BitmapFont()));
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        std::string tag;
        const auto f = fieldsOf(line, tag);
        if (tag == "common") {
            font->lineHeight_ = num(f, "lineHeight");
            font->base_ = num(f, "base");
            sawCommon = true;
        } else if (tag == "page") {
            const int id = num(f, "id");
            auto file = f.find("file");
            if (id < 0 || id > 255 || file == f.end()) return nullptr;
            Texture* t = TextureCache::instance().addImage(directory + file->second);
            if (!t) return nullptr;
            // Pages may come in any order: if id 2 comes first, the list grows to three entries,
            // with 0 and 1 null until their lines are read.
            if (font->pages_.size() <= std::size_t(id)) font->pages_.resize(std::size_t(id) + 1, nullptr);
            assignRetained(font->pages_[std::size_t(id)], t);
        } else if (tag == "char") {
            Char c;
            c.rect = Rect(float(num(f, "x")), float(num(f, "y")), float(num(f, "width")), float(num(f, "height")));
            c.xOffset = num(f, "xoffset");
            c.yOffset = num(f, "yoffset");
            c.xAdvance = num(f, "xadvance");
            c.page = num(f, "page");
            // Only negative sizes are rejected; a character of zero size, such as a space, is kept
            // for its advance.
            if (c.rect.size.width < 0 || c.rect.size.height < 0) continue;
            font->chars_[char32_t(num(f, "id"))] = c;
        } else if (tag == "kerning") {
            font->kerning_[{char32_t(num(f, "first")), char32_t(num(f, "second"))}] = num(f, "amount");
        }
    }
    if (!sawCommon || font->pages_.empty() || font->chars_.empty()) return nullptr;
    // Checked after the last line, so "char" lines may come before their "page" line. A gap in the
    // page list is accepted as long as no character uses it.
    for (auto& kv : font->chars_) {
        const int p = kv.second.page;
        if (p < 0 || std::size_t(p) >= font->pages_.size() || !font->pages_[std::size_t(p)]) return nullptr;
    }
    return font.get();  // still autoreleased once the handle lets go
}

void BitmapFont::purgeCache() {
    // The cache is emptied before the releases; fonts retained elsewhere live on, but the next
    // load of the same name parses the file again.
    auto old = std::move(fontCache());
    fontCache().clear();
    for (auto& kv : old) kv.second->release();
}

BitmapFont::~BitmapFont() {
    // Ids that had no "page" line left null entries here.
    for (Texture* t : pages_)
        if (t) t->release();
}

const BitmapFont::Char* BitmapFont::character(char32_t id) const {
    auto it = chars_.find(id);
    return it == chars_.end() ? nullptr : &it->second;
}

int BitmapFont::kerning(char32_t first, char32_t second) const {
    auto it = kerning_.find({first, second});
    return it == kerning_.end() ? 0 : it->second;
}

Texture* BitmapFont::page(int index) const {
    // Gives null for an index out of range and also for a gap in the page list.
    return index >= 0 && std::size_t(index) < pages_.size() ? pages_[std::size_t(index)] : nullptr;
}

}  // namespace lune

// The manifest: every resource name the native code and the scripts use resolves to a packaged
// (Resources/) or generated (the build's generated/) file, sprite frame, effect or role sequence.
// Names come from the literals in Classes/, from native_resource_names.txt (names the code builds
// from parts), and from the scripts, layouts and data sources under Resources/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/audio/MixerAudio.h"
#include "engine/core/JsonText.h"
#include "engine/resources/Plist.h"
#include "tests/support/TempDir.h"

namespace lune::test {
namespace {

namespace fs = std::filesystem;

// Root for the paths to Resources/, data/, Classes/ and the name list; only the generated
// directory and the temporary test directory lie elsewhere.
const std::string kSource = TAMBERLUNE_SOURCE_DIR;
// Compared as exact, case-sensitive endings. A literal with an ending not listed here is never
// checked as a file name, so a new resource type has to be added here first.
const std::vector<std::string> kResourceExtensions = {".png", ".jpg", ".plist", ".fnt", ".ttf", ".ogg",
                                                      ".wav", ".mp3", ".ExportJson"};

// A file that can't be opened reads as an empty string, which the callers treat as text without
// names or as a plist that doesn't parse. Binary mode keeps the bytes unchanged on every platform.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the subtraction would wrap around for an s shorter than
    // tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool hasResourceExtension(const std::string& s) {
    for (const std::string& e : kResourceExtensions)
        if (endsWith(s, e)) return true;
    return false;
}

// {a,b} and {1-6} expansion, left to right.
std::vector<std::string> expand(const std::string& pattern) {
    // Only the first group is handled here; the text after it goes through the recursive call
    // below, which ends when no brace is left.
    const auto open = pattern.find('{');
    if (open == std::string::npos) return {pattern};
    const auto close = pattern.find('}', open);
    const std::string head = pattern.substr(0, open), body = pattern.substr(open + 1, close - open - 1);
    std::vector<std::string> parts;
    const auto dash = body.find('-');
    // A body is a range only if it has no comma and starts with a digit, so {a-b} is a list with
    // the single item "a-b". Both ends are included, leading zeros are lost ({01-03} gives 1, 2,
    // 3), and a descending range gives no names at all.
    if (body.find(',') == std::string::npos && dash != std::string::npos && std::isdigit(static_cast<unsigned char>(body[0]))) {
        for (int i = std::stoi(body.substr(0, dash)); i <= std::stoi(body.substr(dash + 1)); ++i) parts.push_back(std::to_string(i));
    } else {
        // An empty item between or before commas is kept, so {,a} gives "" and "a", but a trailing
        // comma adds nothing.
        std::stringstream ss(body);
        std::string item;
        while (std::getline(ss, item, ',')) parts.push_back(item);
    }
    // The leftmost group varies slowest: "{x,y}_{hong,lan}" has parts x and y, and the rest
    // "_{hong,lan}" expands to "_hong" and "_lan", giving x_hong, x_lan, y_hong, y_lan.
    std::vector<std::string> out;
    for (const std::string& p : parts)
        for (const std::string& rest : expand(pattern.substr(close + 1))) out.push_back(head + p + rest);
    return out;
}

// What the resource roots hold: files by resource name, and every sprite frame with its sheets.
class ResourceIndex {
public:
    // The roots are merged into one name space: each name is relative to its own root, so a lookup
    // can't tell which root supplied it. The index is a snapshot, and files written later are not
    // in it.
    explicit ResourceIndex(const std::vector<std::string>& roots) {
        for (const std::string& root : roots) {
            // The iterator would throw on a missing directory, so an absent root just contributes
            // nothing.
            if (!fs::is_directory(root)) continue;
            for (const auto& e : fs::recursive_directory_iterator(root)) {
                if (!e.is_regular_file()) continue;
                // The generic form uses forward slashes on every platform, as the names in the
                // code and scripts do.
                const std::string name = fs::relative(e.path(), root).generic_string();
                files_.insert(name);
                // Six is the length of ".plist", so role/wolf.plist becomes the sheet base
                // "role/wolf". The plist also stays in files_ under its full name.
                if (endsWith(name, ".plist")) readSheet(e.path(), name.substr(0, name.size() - 6));
            }
        }
    }

    bool file(const std::string& name) const {
        // A sound name may be served by a file with another extension, so a hit on one candidate
        // is enough. Names that are not sounds pass through the same call, as ui/pic.png does in
        // the test.
        for (const std::string& c : soundFileCandidates(name))
            if (files_.count(c)) return true;
        return false;
    }
    bool frame(const std::string& name) const { return frames_.count(name) != 0; }
    // Stricter than frame(): a frame of the right name in some other sheet doesn't count.
    bool frameIn(const std::string& name, const std::string& sheet) const {
        auto it = frames_.find(name);
        return it != frames_.end() && it->second.count(sheet) != 0;
    }
    bool sheet(const std::string& base) const { return sheets_.count(base) != 0; }
    std::size_t frameCount() const { return frames_.size(); }

    // Empty when `name` of `kind` resolves, else what is missing.
    std::string check(const std::string& kind, const std::string& name) const {
        // For effect, bmd and role only the first frame of the sequence is looked up, and it
        // stands for the whole sequence. The kinds differ in how that frame is spelled: effect
        // "ring" needs "ring/0000", bmd "ring" needs "ring_000.png".
        bool ok = false;
        if (kind == "file") ok = file(name);
        else if (kind == "frame") ok = frame(name);
        else if (kind == "sheet") ok = sheet(name);
        else if (kind == "effect") ok = frame(effectFrames(name) + "/0000");
        else if (kind == "bmd") ok = frame(effectFrames(name) + "_000.png");
        else if (kind == "role") {
            // The name is "role label", split at the first space. "loading_girl standby" needs the
            // frame "loading_girl_standby/0000" in the sheet "role/loading", because the sheet is
            // named by the part of the role before its first underscore. A role without an
            // underscore uses its whole name.
            const auto space = name.find(' ');
            const std::string role = name.substr(0, space), label = name.substr(space + 1);
            ok = frameIn(role + "_" + label + "/0000", "role/" + role.substr(0, role.find('_')));
        } else if (kind == "armature") {
            ok = file("armature/" + name + ".ExportJson");
        } else {
            // Counts as missing, so a mistyped kind in the name list fails the test instead of
            // passing unnoticed.
            return "unknown kind " + kind + " for " + name;
        }
        return ok ? std::string() : kind + " " + name;
    }

    // A file name as the code uses it: a file, or else a frame of a loaded sheet.
    std::string checkAny(const std::string& name) const {
        return file(name) || frame(name) ? std::string() : "file or frame " + name;
    }

private:
    static std::string effectFrames(const std::string& name) {
        // Colour variants share the frames of the base effect: "swf_eff_boom_color_red" is looked
        // up as "swf_eff_boom".
        const auto c = name.find("_color_");
        return c == std::string::npos ? name : name.substr(0, c);
    }

    void readSheet(const fs::path& path, const std::string& base) {
        PlistValue root;
        // A plist that doesn't parse or has no "frames" dictionary is not a sprite sheet; it
        // remains an ordinary file in the index.
        if (!plist::parse(readFile(path), root) || !root["frames"].isDict()) return;
        sheets_.insert(base);
        for (const auto& kv : root["frames"].members()) frames_[kv.first].insert(base);
    }

    // files_ holds names with their extension, sheets_ holds sheet names without ".plist".
    std::set<std::string> files_, sheets_;
    // Frame name to the bases of the sheets that contain it; a set, since several sheets may hold
    // the same frame name.
    std::map<std::string, std::set<std::string>> frames_;
};

// String literals of C++ source, comments skipped.
std::vector<std::string> cppLiterals(const std::string& text) {
    std::vector<std::string> out;
    // Each branch leaves i on the last character it consumed, and the loop's ++i then steps past
    // it. Comments and character literals are skipped whole so that a quote inside them can't open
    // a string.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (text[i] == '\'') {
            // The offset skips the character itself, so that '\'' ends at its last quote and not
            // at the escaped one: 3 past the opening quote with a backslash, 2 without.
            i = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2));
            if (i == std::string::npos) break;
        } else if (text[i] == '"') {
            std::string lit;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // The backslash is dropped and the next character kept undecoded, so \" adds a
                // quote without ending the literal and \n adds the letter n.
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                lit += text[i];
            }
            out.push_back(lit);
        }
    }
    return out;
}

// Lua without its comments ("--" to the end of the line, "--[[ ... ]]"), strings kept.
std::string withoutLuaComments(const std::string& text) {
    std::string out;
    // The quote character that opened the current string, or 0 outside strings. Strings are tested
    // before comments, so the "--" in "a--b.png" survives.
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            out += c;
            // An escaped character is copied along with its backslash, so an escaped quote doesn't
            // end the string. An unescaped newline does end it, which keeps a stray quote from
            // disabling comment removal for the rest of the file.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == quote || c == '\n') quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (text.compare(i, 2, "--") == 0) {
            const bool block = text.compare(i + 2, 2, "[[") == 0;
            const std::size_t end = block ? text.find("]]", i) : text.find('\n', i);
            // An unterminated comment runs to the end of the text, so nothing more is kept.
            if (end == std::string::npos) break;
            // After a block, i rests on the second bracket and copying resumes behind it. After a
            // line comment, i rests just before the newline, so the newline is kept and the lines
            // stay separate.
            i = block ? end + 1 : end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Quoted strings of Lua, JSON, layouts and XML.
std::vector<std::string> quotedStrings(const std::string& text) {
    // The raw string needs its own delimiter because the pattern contains a parenthesis followed
    // by a quote, which would end a plain one. A match holds at most 200 characters and never
    // crosses a backslash or newline.
    static const std::regex quoted(R"re("([^"\\\n]{1,200})"|'([^'\\\n]{1,200})')re");
    std::vector<std::string> out;
    // One group matches per hit: the first for double quotes, the second for single quotes.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    return out;
}

// A name worth checking: a whole resource name, not a pattern or a stem the code completes.
bool wholeName(const std::string& s) {
    // A format such as "S_%s.mp3" can't be looked up, and a leading dot or underscore marks an
    // ending that is joined to something else.
    return s.find('%') == std::string::npos && s.find(' ') == std::string::npos && s.find('<') == std::string::npos &&
           s.find("..") == std::string::npos &&
           s.find('*') == std::string::npos && !s.empty() && s[0] != '.' && s[0] != '_';
}

// art is checked with the native code's literals; content is checked on its own, and only once the
// scripts are present.
struct NameList {
    std::vector<std::pair<std::string, std::string>> art, content;  // (kind, name)
};

NameList readNameList(const std::string& path) {
    NameList list;
    std::ifstream in(path);
    std::string line;
    // Entries before any section header go to art. A list file that can't be opened leaves both
    // sections empty.
    auto* section = &list.art;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line == "[art]") section = &list.art;
        else if (line == "[content]") section = &list.content;
        else {
            // The kind ends at the first space and the rest may hold more: "role wolf
            // {standby,attack}" gives the role names "wolf standby" and "wolf attack", which
            // check() splits again.
            const auto space = line.find(' ');
            for (const std::string& name : expand(line.substr(space + 1))) section->push_back({line.substr(0, space), name});
        }
    }
    return list;
}

// Role resource records in data sources: objects with "res_type", named by "roleName", "role" or
// "name", or else by their key in the enclosing object.
void collectRoleRecords(const Json::Value& v, const std::string& key,
                        std::vector<std::pair<std::string, std::string>>& out) {
    // The whole tree is walked and key carries the member name on the way down. Elements of an
    // array get the array's own key, and scalar values end the recursion.
    if (v.isObject()) {
        if (v.isMember("res_type")) {
            std::string name = key;
            // Each later field overwrites the earlier one, so "name" wins over "role", which wins
            // over "roleName"; the key is used if none of them is a string.
            for (const char* k : {"roleName", "role", "name"})
                if (v.isMember(k) && v[k].isString()) name = v[k].asString();
            // Only the first character is compared below, so the number 1 and the string "1" are
            // treated alike, whatever follows the digit in the styled text. Other types add no
            // role or armature, but their effects and voice are still collected.
            const std::string type = v["res_type"].isString() ? v["res_type"].asString() : v["res_type"].toStyledString();
            if (type.rfind('1', 0) == 0) out.push_back({"role", name + " standby"});
            else if (type.rfind('2', 0) == 0) out.push_back({"armature", name});
            for (const char* k : {"attack_bullet", "spattack_bullet", "attack_eff", "spattack_eff", "spattack2_eff",
                                  "attack_behit_eff", "spattack_behit_eff"})
                if (v.isMember(k) && v[k].isString() && !v[k].asString().empty()) out.push_back({"effect", v[k].asString()});
            // The attack voice: "sound/effect/S_sp_" + "sextype" + ".mp3".
            if (v.isMember("sextype") && (v["sextype"].isString() || v["sextype"].isIntegral())) {
                // A number and a string give the same name: 2 and "2" both ask for
                // sound/effect/S_sp_2.mp3.
                const std::string sex = v["sextype"].isString() ? v["sextype"].asString() : std::to_string(v["sextype"].asInt64());
                if (!sex.empty()) out.push_back({"file", "sound/effect/S_sp_" + sex + ".mp3"});
            }
        }
        // Runs for records as well, so a record nested inside another one is found too.
        for (const std::string& m : v.getMemberNames()) collectRoleRecords(v[m], m, out);
    } else if (v.isArray()) {
        for (const Json::Value& e : v) collectRoleRecords(e, key, out);
    }
}

// A level's battle scene: "scene" and the comma-separated "sceneLayers" name pictures the battle
// draws from "scene/".
void collectScenes(const Json::Value& v, std::set<std::string>& bare, std::vector<std::pair<std::string, std::string>>& out) {
    if (v.isObject()) {
        for (const char* k : {"scene", "sceneLayers"}) {
            if (!v.isMember(k) || !v[k].isString()) continue;
            // "a.png,b.png" yields scene/a.png and scene/b.png; a value without a comma yields one
            // name.
            std::stringstream parts(v[k].asString());
            std::string name;
            while (std::getline(parts, name, ',')) {
                if (name.empty()) continue;
                // The bare name would not resolve without its folder, so the caller uses this set
                // to leave it out of the general string check.
                bare.insert(name);
                out.push_back({"file", "scene/" + name});
            }
        }
        for (const std::string& m : v.getMemberNames()) collectScenes(v[m], bare, out);
    } else if (v.isArray()) {
        for (const Json::Value& e : v) collectScenes(e, bare, out);
    }
}

// The (kind, name) pairs the script side uses, from every script, layout and data source.
std::vector<std::pair<std::string, std::string>> scriptNames(const std::vector<std::string>& roots, std::size_t* filesRead) {
    std::vector<std::pair<std::string, std::string>> out;
    *filesRead = 0;
    for (const std::string& root : roots) {
    // A root that doesn't exist is skipped, which lets the tests tell "no scripts" from "bad
    // names" by the file count.
    if (!fs::is_directory(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".lua" && ext != ".json" && ext != ".ExportJson" && ext != ".xml")) continue;
        ++*filesRead;
        const std::string text = readFile(e.path());
        Json::Value json;
        // Only .json files are parsed for scenes and records. One that fails to parse still has
        // its quoted strings checked, like .ExportJson and .xml.
        const bool isJson = ext == ".json" && parseJsonText(text, json);
        std::set<std::string> sceneNames;  // checked under "scene/", not as whole names
        // Has to run before the string loop, which consults sceneNames.
        if (isJson) collectScenes(json, sceneNames, out);
        for (const std::string& s : quotedStrings(ext == ".lua" ? withoutLuaComments(text) : text)) {
            // The exclusion holds for this one file; the same bare name in another file is checked
            // as usual.
            if (!wholeName(s) || sceneNames.count(s)) continue;
            // The extension is tested first, so a "swf_" name that ends in .png counts as a file
            // or frame. A "swf_" string ending in an underscore is a stem that gets completed
            // elsewhere, and is left out.
            if (hasResourceExtension(s)) out.push_back({"any", s});
            else if (s.rfind("swf_", 0) == 0 && s.back() != '_') out.push_back({"effect", s});
        }
        if (isJson) collectRoleRecords(json, "", out);
    }
    }
    return out;
}

std::string joinMissing(const ResourceIndex& index, const std::vector<std::pair<std::string, std::string>>& names) {
    // A set, so a name used in many places is reported once and the message comes out in sorted
    // order.
    std::set<std::string> missing;
    for (const auto& [kind, name] : names) {
        // "any" is understood here only; check() would report it as an unknown kind.
        const std::string m = kind == "any" ? index.checkAny(name) : index.check(kind, name);
        if (!m.empty()) missing.insert(m);
    }
    std::string out;
    for (const std::string& m : missing) out += "\n  " + m;
    return out;
}

ResourceIndex gameIndex() { return ResourceIndex({kSource + "/Resources", TAMBERLUNE_GENERATED_DIR}); }

void writeTo(const fs::path& p, const std::string& text) {
    // The parents are created first because opening a file for writing doesn't create directories.
    // The unnamed stream below closes at the end of its statement, so the text is on disk when the
    // function returns.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string sheetText(const std::vector<std::string>& frames) {
    std::string s = "<plist version=\"1.0\"><dict><key>frames</key><dict>";
    // The index uses only the keys of "frames", so the rectangles are arbitrary. Names go in
    // unescaped and must not contain XML special characters.
    for (const std::string& f : frames) s += "<key>" + f + "</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>";
    return s + "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
}

TEST(ArtManifestTest, TheCheckFindsWhatIsThereAndNamesWhatIsNot) {
    TempDir dir;
    const fs::path a = fs::path(dir.path()) / "a", b = fs::path(dir.path()) / "b";
    writeTo(a / "sound/effect/S_hit.ogg", "x");
    writeTo(a / "sound/effect/S_sp_1.wav", "x");
    writeTo(a / "ui/pic.png", "x");
    // Root b plays the generated art and root a the packaged files, so the cases also show that
    // lookups cover both.
    writeTo(b / "role/wolf.plist", sheetText({"wolf_standby/0000", "wolf_attack/0000"}));
    // ring_000.png sits in a sheet of another name: effect and bmd lookups accept a frame from any
    // sheet, while roles don't.
    writeTo(b / "effect/swf_eff_boom.plist", sheetText({"swf_eff_boom/0000", "ring_000.png"}));
    writeTo(b / "role/loading.plist", sheetText({"loading_girl_standby/0000"}));
    writeTo(b / "armature/mage.ExportJson", "{}");
    const ResourceIndex index({a.string(), b.string()});

    struct Case {
        std::string kind, name;
        bool found;
    };
    const std::vector<Case> cases = {
        {"file", "ui/pic.png", true},
        {"file", "ui/other.png", false},
        {"file", "sound/effect/S_hit.mp3", true},   // the shipped .ogg serves the .mp3 name
        {"file", "sound/effect/S_miss.mp3", false},
        {"frame", "wolf_attack/0000", true},
        {"frame", "wolf_hit/0000", false},
        {"sheet", "role/wolf", true},
        {"sheet", "role/bat", false},
        {"effect", "swf_eff_boom", true},
        {"effect", "swf_eff_boom_color_red", true},  // plays the frames before "_color_"
        {"effect", "swf_eff_bang", false},
        {"bmd", "ring", true},
        {"bmd", "swf_eff_boom", false},
        {"role", "wolf attack", true},
        {"role", "wolf run", false},
        {"role", "loading_girl standby", true},      // searched in role/loading
        {"armature", "mage", true},
        {"armature", "knight", false},
    };
    for (const Case& c : cases) EXPECT_EQ(index.check(c.kind, c.name).empty(), c.found) << c.kind << " " << c.name;
    EXPECT_TRUE(index.checkAny("wolf_standby/0000").empty());
    EXPECT_EQ(index.checkAny("nothing.png"), "file or frame nothing.png");

    // Names out of scripts and data: literals with extensions, whole effect names, role records.
    writeTo(a / "luaScript/ui.lua", "-- a layout (\"ui/note.png\")\nlocal a = 'ui/pic.png' -- 'ui/x.png'\nlocal b = \"ui/gone.png\"\n"
                                    "--[[ \"ui/old.png\" ]] local e = \"a--b.png\"\n"
                                    "local c = \"swf_eff_boom\" .. \"swf_eff_beiji_zhiye_\"\nlocal d = \"S_%s.mp3\"\n");
    // Covers the three ways to a name: wolf by its key, mage and bat by "roleName", with mage
    // inside an array. The missing bullet turns up both as a quoted "swf_" string and as a
    // record's effect, yet is reported once.
    writeTo(a / "data/roles.json",
            R"({"wolf": {"res_type": "1", "attack_bullet": "swf_bullet_none", "sextype": 1},
                "x": [{"roleName": "mage", "res_type": "2", "sextype": "2"}],
                "y": {"roleName": "bat", "res_type": "1"}})");
    std::size_t files = 0;
    const auto names = scriptNames({a.string(), (fs::path(dir.path()) / "none").string()}, &files);
    // Just ui.lua and roles.json: the pictures and sounds under a have other extensions, and b is
    // not among the roots.
    EXPECT_EQ(files, 2u);
    // The commented-out pictures, the "%s" pattern and the stem ending in an underscore must not
    // appear. S_sp_1.mp3 is absent because S_sp_1.wav serves it.
    EXPECT_EQ(joinMissing(index, names),
              "\n  effect swf_bullet_none\n  file or frame a--b.png\n  file or frame ui/gone.png\n"
              "  file sound/effect/S_sp_2.mp3\n  role bat standby");
}

TEST(ArtManifestTest, ExpansionOfTheNameList) {
    EXPECT_EQ(expand("a_{1-3}.png"), (std::vector<std::string>{"a_1.png", "a_2.png", "a_3.png"}));
    EXPECT_EQ(expand("{x,y}_{hong,lan}"), (std::vector<std::string>{"x_hong", "x_lan", "y_hong", "y_lan"}));
    EXPECT_EQ(expand("plain"), (std::vector<std::string>{"plain"}));
}

TEST(ArtManifestTest, EveryNameOfTheNativeCodeResolves) {
    const ResourceIndex index = gameIndex();
    // Stops here when the art has not been generated; otherwise nearly every sprite name would be
    // listed as missing and hide the cause.
    ASSERT_GT(index.frameCount(), 100u) << "no generated art in " << TAMBERLUNE_GENERATED_DIR;
    const NameList list = readNameList(kSource + "/tests/Classes/loader/native_resource_names.txt");
    // An unreadable list looks like an empty one, and without this the names built from parts
    // would go unchecked while the test passed.
    ASSERT_FALSE(list.art.empty());
    std::vector<std::pair<std::string, std::string>> names = list.art;
    for (const auto& e : fs::recursive_directory_iterator(kSource + "/Classes")) {
        // Literals in headers are not scanned, so a resource named only there needs an entry in
        // the list.
        if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
        // Literals starting with a slash are left out, since indexed names are relative to a
        // resource root.
        for (const std::string& lit : cppLiterals(readFile(e.path())))
            if (wholeName(lit) && hasResourceExtension(lit) && lit.find('/') != 0) names.push_back({"any", lit});
    }
    // Layouts and scripts are the script side's; the list names them under [content].
    std::erase_if(names, [](const auto& n) { return endsWith(n.second, ".ExportJson") || endsWith(n.second, ".lua"); });
    EXPECT_EQ(joinMissing(index, names), "");
}

// Scripts and layouts live under Resources/, the data tables' JSON sources under data/.
TEST(ArtManifestTest, EveryNameOfTheScriptsResolves) {
    std::size_t files = 0;
    const auto names = scriptNames({kSource + "/Resources", kSource + "/data"}, &files);
    // Without input the comparison below would pass without having checked anything, so the test
    // reports a skip instead.
    if (files == 0) GTEST_SKIP() << "no scripts, layouts or data sources under Resources/ yet";
    EXPECT_EQ(joinMissing(gameIndex(), names), "");
}

TEST(ArtManifestTest, TheScriptSideFilesTheNativeCodeOpensExist) {
    // This one script stands for the whole script side: if it is absent, the [content] names are
    // not expected to resolve yet.
    if (!fs::exists(kSource + "/Resources/luaScript/controller.lua")) GTEST_SKIP() << "no scripts under Resources/ yet";
    const NameList list = readNameList(kSource + "/tests/Classes/loader/native_resource_names.txt");
    EXPECT_EQ(joinMissing(gameIndex(), list.content), "");
}

}  // namespace
}  // namespace lune::test

// The tree's include rules, read from the sources: the engine never includes the game and its
// folders include one way; the combatants reach the battle only through its seams; the script host
// sits beneath the folders that use it and the bindings are the top floor, included only by the
// one place that registers them; and the
// README's folder tables name only folders that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = TAMBERLUNE_SOURCE_DIR;

struct Include {
    std::string file;    // from the project root
    std::string target;  // as written
};

// What each engine folder may include besides itself (the README's order).
const std::map<std::string, std::set<std::string>>& engineOrder() {
    static const std::map<std::string, std::set<std::string>> order = [] {
        const std::set<std::string> belowScene = {"core", "loop", "render", "resources"};
        std::set<std::string> sceneFloor = belowScene;
        sceneFloor.insert({"scene", "input"});
        std::map<std::string, std::set<std::string>> o;
        o["core"] = {};
        o["loop"] = {"core"};
        o["render"] = {"core", "loop"};
        o["resources"] = {"core", "loop", "render"};
        o["scene"] = belowScene;
        o["scene"].insert("input");  // the touch dispatcher orders listeners by nodes
        o["input"] = belowScene;
        o["input"].insert("scene");  // menus take touches
        o["ui"] = sceneFloor;
        o["armature"] = sceneFloor;
        o["platform"] = sceneFloor;
        o["script"] = sceneFloor;
        o["script"].insert({"ui", "armature"});  // it binds them
        o["audio"] = {"core"};
        o["net"] = {"core", "loop"};
        return o;
    }();
    return order;
}

// What Classes/combat/ may include from Classes/battle/: the board the beads and skills act on (and
// the side it gives), the rules and state they ask of the manager, and the record's entry point;
// never the manager, a side's grid, the record, the battle layer or its screens themselves.
const std::set<std::string>& combatSeams() {
    static const std::set<std::string> seams = {
        "Classes/battle/BattleBoard.h",
        "Classes/battle/BattleRules.h",
        "Classes/battle/RecordEntry.h",
    };
    return seams;
}

// What the script host (Classes/script/) may include of the other game folders: the value codec,
// a library of its own beneath the game.
const std::set<std::string>& hostReachesUp() {
    static const std::set<std::string> allowed = {
        "Classes/models/EncryptUtil.h",
        "Classes/models/ZipCodec.h",
    };
    return allowed;
}

// The one game source that includes Classes/bindings/.
const char* const kRegistrationPlace = "Classes/app/ScriptRegistration.cpp";

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The second path element of "top/folder/...", or "" when there is none.
std::string folderUnder(const std::string& path, const std::string& top) {
    if (!startsWith(path, top + "/")) return "";
    const std::size_t start = top.size() + 1;
    const std::size_t slash = path.find('/', start);
    return slash == std::string::npos ? "" : path.substr(start, slash - start);
}

std::vector<std::string> violations(const std::vector<Include>& includes) {
    std::vector<std::string> out;
    const auto& order = engineOrder();
    for (const Include& inc : includes) {
        const std::string what = inc.file + " includes " + inc.target;
        const std::string fromEngine = folderUnder(inc.file, "engine");
        if (startsWith(inc.file, "engine/")) {
            if (startsWith(inc.target, "Classes/")) {
                out.push_back(what + ": the engine never includes the game");
                continue;
            }
            const std::string to = folderUnder(inc.target, "engine");
            if (to.empty() || to == fromEngine) continue;
            const auto allowed = order.find(fromEngine);
            if (allowed == order.end()) {
                out.push_back(what + ": engine/" + fromEngine + " has no place in the engine's order");
            } else if (!allowed->second.count(to)) {
                out.push_back(what + ": against the engine's order");
            }
            continue;
        }
        if (!startsWith(inc.file, "Classes/")) continue;
        const std::string from = folderUnder(inc.file, "Classes");
        if (from == "combat" && startsWith(inc.target, "Classes/battle/") && !combatSeams().count(inc.target)) {
            out.push_back(what + ": the combatants reach the battle only through its seams");
        }
        if (from == "script" && startsWith(inc.target, "Classes/") && !startsWith(inc.target, "Classes/script/") &&
            !hostReachesUp().count(inc.target)) {
            out.push_back(what + ": the script host sits beneath the game folders that use it");
        }
        if (from != "bindings" && startsWith(inc.target, "Classes/bindings/") && inc.file != kRegistrationPlace) {
            out.push_back(what + ": only " + std::string(kRegistrationPlace) + " includes the bindings");
        }
    }
    return out;
}

std::vector<Include> includesOf(const fs::path& file, const std::string& relative) {
    static const std::regex line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_search(text, m, line)) out.push_back({relative, m[1].str()});
    }
    return out;
}

std::vector<Include> includesUnder(const std::string& top) {
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl") continue;
        const std::vector<Include> found = includesOf(entry.path(), fs::relative(entry.path(), kRoot).generic_string());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "  " + l + "\n";
    return s;
}

std::set<std::string> subfolders(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_directory()) out.insert(entry.path().filename().string());
    }
    return out;
}

std::string readme() {
    std::ifstream in(kRoot / "README.md");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first cell of every table row of the README that names a path in backticks ("| `x/` |").
std::vector<std::string> readmeTablePaths() {
    static const std::regex row(R"(^\| `([^`]+/)` \|)");
    std::vector<std::string> out;
    std::istringstream in(readme());
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, row)) out.push_back(m[1].str());
    }
    return out;
}

TEST(ArchitectureTest, EachRuleCatchesItsBreak) {
    struct Case {
        Include include;
        bool breaks;
    };
    const Case cases[] = {
        {{"engine/core/Log.cpp", "Classes/app/GameConfig.h"}, true},
        {{"engine/script/Binding.h", "Classes/script/LuaManage.h"}, true},
        {{"engine/core/Object.h", "engine/loop/Loop.h"}, true},
        {{"engine/render/Texture.cpp", "engine/scene/Node.h"}, true},
        {{"engine/audio/Audio.cpp", "engine/loop/Loop.h"}, true},
        {{"engine/ui/Widget.h", "engine/script/Binding.h"}, true},
        {{"engine/newfolder/A.h", "engine/core/Object.h"}, true},
        {{"engine/scene/Node.h", "engine/input/Touch.h"}, false},
        {{"engine/input/Touch.h", "engine/scene/Node.h"}, false},
        {{"engine/script/UiBindings.h", "engine/ui/Widget.h"}, false},
        {{"engine/net/Http.cpp", "engine/loop/Loop.h"}, false},
        {{"engine/core/Object.cpp", "engine/core/Object.h"}, false},
        {{"Classes/combat/BeadAttack.cpp", "Classes/battle/FightLayer.h"}, true},
        {{"Classes/combat/Bead.h", "Classes/battle/UI_play.h"}, true},
        {{"Classes/combat/Bead.cpp", "Classes/battle/BattleBoard.h"}, false},
        {{"Classes/combat/HitPipeline.cpp", "Classes/battle/BattleRules.h"}, false},
        {{"Classes/combat/BuffControl.cpp", "Classes/battle/RecordEntry.h"}, false},
        {{"Classes/combat/HitPipeline.cpp", "Classes/battle/FightManage.h"}, true},
        {{"Classes/combat/Bead.cpp", "Classes/battle/FightPlayerData.h"}, true},
        {{"Classes/combat/Fight_skill.cpp", "Classes/battle/FightRecord.h"}, true},
        {{"Classes/combat/Bead.cpp", "Classes/combat/SkillData.h"}, false},
        {{"Classes/battle/FightLayer.cpp", "Classes/battle/FightSkillStage.h"}, false},
        {{"Classes/script/LuaManage.cpp", "Classes/bindings/LuaClassBindings.h"}, true},
        {{"Classes/script/EventData.cpp", "Classes/battle/EffLayer.h"}, true},
        {{"Classes/script/LuaUtil.cpp", "Classes/models/TransformType.h"}, true},
        {{"Classes/script/LuaManage.cpp", "Classes/loader/GameVersion.h"}, true},
        {{"Classes/script/JsonUtil.cpp", "Classes/models/ZipCodec.h"}, false},
        {{"Classes/script/LuaManage.cpp", "Classes/script/LuaUtil.h"}, false},
        {{"Classes/script/LuaManage.h", "engine/scene/Node.h"}, false},
        {{"Classes/models/RoleModel.cpp", "Classes/bindings/LuaModelBindings.h"}, true},
        {{"Classes/app/Manage.cpp", "Classes/bindings/LuaRegisterFunc.h"}, true},
        {{"Classes/app/ScriptRegistration.cpp", "Classes/bindings/LuaRegisterFunc.h"}, false},
        {{"Classes/bindings/LuaFightBindings.cpp", "Classes/bindings/LuaClassBindings.h"}, false},
        {{"Classes/bindings/LuaFightBindings.h", "Classes/battle/FightManage.h"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!violations({c.include}).empty(), c.breaks) << c.include.file << " -> " << c.include.target;
    }
}

TEST(ArchitectureTest, TheEngineIncludesOneWayAndNeverTheGame) {
    const std::vector<std::string> found = violations(includesUnder("engine"));
    EXPECT_TRUE(found.empty()) << joined(found);
    // Every engine folder has its place in the order.
    std::set<std::string> known;
    for (const auto& [folder, below] : engineOrder()) known.insert(folder);
    EXPECT_EQ(subfolders(kRoot / "engine"), known);
}

TEST(ArchitectureTest, TheGameKeepsItsSeamsAndItsTopFloor) {
    const std::vector<Include> includes = includesUnder("Classes");
    ASSERT_GT(includes.size(), 100u);
    const std::vector<std::string> found = violations(includes);
    EXPECT_TRUE(found.empty()) << joined(found);
    // The registration place is where the bindings come in; the host only has its hook.
    const auto registers = std::find_if(includes.begin(), includes.end(), [](const Include& i) {
        return i.file == kRegistrationPlace && startsWith(i.target, "Classes/bindings/");
    });
    EXPECT_NE(registers, includes.end());
}

TEST(ArchitectureTest, TheReadmeTablesNameTheFoldersThatExist) {
    const std::vector<std::string> paths = readmeTablePaths();
    ASSERT_FALSE(paths.empty());
    std::set<std::string> listedGame;
    for (const std::string& p : paths) {
        EXPECT_TRUE(fs::is_directory(kRoot / p)) << "README names " << p << ", which does not exist";
        const std::string folder = folderUnder(p, "Classes");
        if (!folder.empty()) listedGame.insert(folder);
    }
    EXPECT_EQ(listedGame, subfolders(kRoot / "Classes")) << "the README's table of game folders";
}

}  // namespace

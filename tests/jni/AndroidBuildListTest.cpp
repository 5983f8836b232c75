// The Android build list names every source of the library: ndk-build compiles only what
// LOCAL_SRC_FILES names, so a class added to the tree but not to the list links on the desktop and
// fails only on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = TAMBERLUNE_SOURCE_DIR;
const fs::path kJni = kRoot / "proj.android" / "jni";

// LOCAL_SRC_FILES of each module (LOCAL_MODULE), with the continuation lines joined.
std::map<std::string, std::set<std::string>> readBuildList(const fs::path& mk) {
    std::ifstream in(mk);
    std::string joined, line;
    std::vector<std::string> logical;
    while (std::getline(in, line)) {
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\\') {
            joined += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        logical.push_back(joined + line);
        joined.clear();
    }
    std::map<std::string, std::set<std::string>> modules;
    std::string module;
    for (const std::string& l : logical) {
        std::istringstream words(l);
        std::string name, op;
        words >> name >> op;
        if (name == "LOCAL_MODULE" && op == ":=") words >> module;
        if (name != "LOCAL_SRC_FILES" || (op != ":=" && op != "+=")) continue;
        std::string file;
        while (words >> file) {
            modules[module].insert(fs::weakly_canonical(kJni / file).lexically_relative(kRoot).generic_string());
        }
    }
    return modules;
}

bool needsSdl(const fs::path& source) {
    std::ifstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("#include <SDL", 0) == 0) return true;
    }
    return false;
}

std::set<std::string> sourcesUnder(const std::string& dir, bool skipDesktopOnly) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / dir)) {
        if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
        if (skipDesktopOnly && needsSdl(e.path())) continue;
        out.insert(e.path().lexically_relative(kRoot).generic_string());
    }
    return out;
}

// What one list lacks and what it names that is not there, as lines to act on.
std::string difference(const std::set<std::string>& want, const std::set<std::string>& listed) {
    std::string out;
    for (const std::string& f : want) {
        if (!listed.count(f)) out += "  missing from proj.android/jni/Android.mk: ../../" + f + "\n";
    }
    for (const std::string& f : listed) {
        if (!want.count(f)) out += "  named in proj.android/jni/Android.mk but not a source: " + f + "\n";
    }
    if (!out.empty()) out += "  (scripts/android_mk.sh writes the list afresh from the tree)\n";
    return out;
}

}  // namespace

TEST(AndroidBuildList, TheGameModuleNamesEveryClassAndTheGlue) {
    const auto modules = readBuildList(kJni / "Android.mk");
    ASSERT_TRUE(modules.count("tamberlune")) << "no module tamberlune in the build list";
    std::set<std::string> want = sourcesUnder("Classes", false);
    const std::set<std::string> glue = sourcesUnder("proj.android/jni", false);
    ASSERT_TRUE(glue.count("proj.android/jni/main.cpp"));
    want.insert(glue.begin(), glue.end());
    EXPECT_EQ(difference(want, modules.at("tamberlune")), "");
}

TEST(AndroidBuildList, TheEngineModuleNamesEveryEngineSourceButTheDesktopOnes) {
    const auto modules = readBuildList(kJni / "Android.mk");
    ASSERT_TRUE(modules.count("lune_engine_static")) << "no module lune_engine_static in the build list";
    const std::set<std::string> want = sourcesUnder("engine", true);
    EXPECT_EQ(difference(want, modules.at("lune_engine_static")), "");
    // The desktop window and mixer are left to the desktop, and the JNI lookup is in.
    EXPECT_FALSE(modules.at("lune_engine_static").count("engine/platform/WindowView.cpp"));
    EXPECT_TRUE(modules.at("lune_engine_static").count("engine/platform/Jni.cpp"));
}

TEST(AndroidBuildList, TheReaderSeesContinuationsCommentsAndBothModules) {
    // The reader on a list of known shape, so a reader that drops lines cannot pass the two above.
    const fs::path dir = fs::temp_directory_path() / ("android_mk_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path mk = dir / "Android.mk";
    std::ofstream(mk) << "LOCAL_MODULE := a\nLOCAL_SRC_FILES := main.cpp \\\n    ../../Classes/x.cpp \\\n"
                         "    ../../Classes/y.cpp # the last\n# LOCAL_SRC_FILES += ../../Classes/commented.cpp\n"
                         "LOCAL_MODULE := b\nLOCAL_SRC_FILES := ../../engine/z.cpp\nLOCAL_SRC_FILES += ../../engine/w.cpp\n";
    const auto modules = readBuildList(mk);
    fs::remove_all(dir);
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules.at("a"), (std::set<std::string>{"proj.android/jni/main.cpp", "Classes/x.cpp", "Classes/y.cpp"}));
    EXPECT_EQ(modules.at("b"), (std::set<std::string>{"engine/z.cpp", "engine/w.cpp"}));
}

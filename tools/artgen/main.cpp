// The art generator: writes the game's pictures, sprite sheets, animations, fonts and sounds into
// a resource tree (the build's generated/ directory), from Debian's Wesnoth data and DejaVu fonts.
//
//   artgen --wesnoth DIR --fonts DIR --out DIR [--depfile FILE --stamp FILE]
//
// The dependency file lists every input read, so the build runs the generator again when one
// of them changes; the stamp is written last, only when everything succeeded.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>

#include "tools/artgen/Effects.h"
#include "tools/artgen/Fonts.h"
#include "tools/artgen/Output.h"
#include "tools/artgen/Roles.h"
#include "tools/artgen/Sounds.h"
#include "tools/artgen/TeamColour.h"
#include "tools/artgen/UiArt.h"

namespace {

std::string escapeDep(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: artgen --wesnoth DIR --fonts DIR --out DIR [--depfile FILE --stamp FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string wesnoth, fonts, out, depfile, stamp;
    for (int i = 1; i < argc; ++i) {
        auto take = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        const std::string a = argv[i];
        bool ok = true;
        if (a == "--wesnoth") ok = take(wesnoth);
        else if (a == "--fonts") ok = take(fonts);
        else if (a == "--out") ok = take(out);
        else if (a == "--depfile") ok = take(depfile);
        else if (a == "--stamp") ok = take(stamp);
        else return usage();
        if (!ok) return usage();
    }
    if (wesnoth.empty() || fonts.empty() || out.empty()) return usage();

    const auto start = std::chrono::steady_clock::now();
    artgen::Output o(wesnoth, fonts, out);
    artgen::TeamColours tc;
    if (!tc.load(o.inputPath(o.wesnoth("data/core/team-colors.cfg")))) {
        std::fprintf(stderr, "artgen: cannot read the team colours in %s (is wesnoth-1.16-data installed?)\n",
                     wesnoth.c_str());
        return 1;
    }
    artgen::makeRoles(o, tc);
    artgen::makeEffects(o);
    artgen::makeUiArt(o);
    artgen::makeFonts(o);
    artgen::makeSounds(o);

    for (const std::string& e : o.errors()) std::fprintf(stderr, "artgen: %s\n", e.c_str());
    if (!o.errors().empty()) return 1;

    // Files of earlier runs that this one no longer makes would hide a missing resource.
    const std::set<std::string> written(o.written().begin(), o.written().end());
    std::error_code ec;
    std::size_t removed = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(out, ec); !ec && it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file()) continue;
        const std::string name = std::filesystem::relative(it->path(), out).generic_string();
        if (name == ".artgen.stamp" || written.count(name)) continue;
        std::filesystem::remove(it->path(), ec);
        ++removed;
    }

    if (!depfile.empty()) {
        std::ofstream d(depfile);
        d << escapeDep(stamp.empty() ? out : stamp) << ":";
        for (const std::string& in : o.inputs()) d << " \\\n  " << escapeDep(in);
        d << "\n";
    }
    if (!stamp.empty()) {
        std::ofstream s(stamp);
        s << o.written().size() << " files\n";
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("artgen: %zu files from %zu inputs in %.2f s", o.written().size(), o.inputs().size(), secs);
    if (removed) std::printf(", %zu stale files removed", removed);
    std::printf("\n");
    return 0;
}

#include "proj.linux/DesktopOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

// Succeeds only when strtol consumes the whole text and the value lies in lo..hi; out is untouched
// otherwise. "12k" and "12 " fail at *end, while " 12" and "+12" pass because strtol skips leading
// blanks and reads a sign.
bool parseLong(const std::string& text, long lo, long hi, long& out) {
    // strtol turns "" into 0 with end already at the terminator, so without this test an empty
    // value would count as a valid 0.
    if (text.empty()) return false;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // look like a failure here.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first 'x', so "720x1280" gives 720 and 1280, while "1x2x3" fails because "2x3" is
// no number. Both sides must be 1 to 16384, and out is written only when both are.
bool parseSize(const std::string& text, lune::Size& out) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseLong(text.substr(0, x), 1, 16384, w) || !parseLong(text.substr(x + 1), 1, 16384, h)) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

// A variable that is set but empty counts as unset. The result is only a starting value:
// --resources replaces it later.
std::string defaultResources() {
    if (const char* env = std::getenv("TAMBERLUNE_RESOURCES"); env && *env) return env;
    return std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources";
}

std::string defaultArt() {
    if (const char* env = std::getenv("TAMBERLUNE_ART"); env && *env) return env;
    return TAMBERLUNE_GENERATED_DIR;
}

// One option: its name, the value it takes (none for a flag), its help (lines after the first start
// with '\n'), and what it does with the value. `apply` returns false with a one-line reason.
struct OptionSpec {
    // Written with its dashes, since findOption compares it with the argument's name part and
    // checkTogether looks it up in the set of seen names.
    const char* name;
    // Null when there is none; it must be tested before comparing, because a std::string cannot be
    // compared with a null pointer.
    const char* alias;
    // Null is what makes the option a flag: the parser then refuses "--name=value" and leaves the
    // next argument alone.
    const char* value;
    const char* help;
    // A plain function pointer, so the lambdas in the table cannot capture anything and repeat
    // their option's name in their messages.
    bool (*apply)(DesktopOptions& o, const std::string& v, std::string& error);
    // Takes two values (given as "first\nsecond" to apply).
    bool twoValues = false;
};

// Range check and message in one: "--speed 20" gives "--speed takes a whole number from 1 to 16,
// not '20'". n keeps its old value on failure.
bool number(const std::string& name, const std::string& v, long lo, long hi, const char* what, long& n,
            std::string& error) {
    if (parseLong(v, lo, hi, n)) return true;
    error = name + " takes " + what + ", not '" + v + "'";
    return false;
}

const OptionSpec kOptions[] = {
    {"--frames", nullptr, "N",
     "frames to run, 1/30 s of game time each; headless the default is 300,\n"
     "a window runs until it is closed unless N is given",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         long n = 0;
         // The upper limit fits a 32-bit int, so the cast below loses nothing.
         if (!number("--frames", v, 0, 100000000L, "a whole number of frames", n, e)) return false;
         o.frames = static_cast<int>(n);
         // Tells an explicit "--frames 300" from the default 300: only a given count limits
         // --screenshot-frame or ends a window's run.
         o.framesGiven = true;
         return true;
     }},
    {"--seed", nullptr, "N", "seed of the random generator (default: the time)",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         long n = 0;
         if (!number("--seed", v, -2147483647L, 2147483647L, "an integer", n, e)) return false;
         o.seed = n;
         o.seedGiven = true;
         return true;
     }},
    {"--script", nullptr, "FILE",
     "run a Lua file after start-up; exit status 0 when it returns true\n"
     "or nothing (frames run only with --frames); with --battle, the battle's\n"
     "scripts (default luaScript/runner.lua of the resources: the shipped game)",
     [](DesktopOptions& o, const std::string& v, std::string&) {
         o.script = v;
         return true;
     }},
    {"--writable", nullptr, "DIR",
     "writable directory, where the game saves (default ~/.local/share/tamberlune\n"
     "for the game in a window; --battle, --script and headless runs use a\n"
     "temporary one, removed at the end, unless --writable or --profile is given)",
     [](DesktopOptions& o, const std::string& v, std::string&) {
         o.writable = v;
         return true;
     }},
    {"--profile", nullptr, "FILE",
     "read and save the settings and the player's profile in FILE instead of\n"
     "settings.json of the writable directory",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.empty()) {
             e = "--profile needs a file name";
             return false;
         }
         o.profile = v;
         return true;
     }},
    {"--resources", nullptr, "DIR",
     "packaged resources (default Resources/ of the source tree,\n"
     "or $TAMBERLUNE_RESOURCES)",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         std::error_code ec;
         if (!std::filesystem::is_directory(v, ec)) {
             e = "--resources: no directory '" + v + "'";
             return false;
         }
         o.resources = v;
         return true;
     }},
    {"--art", nullptr, "DIR",
     "generated art, searched after the resources (default the\n"
     "build's generated/ directory, or $TAMBERLUNE_ART)",
     [](DesktopOptions& o, const std::string& v, std::string&) {
         o.art = v;
         return true;
     }},
    {"--size", nullptr, "WxH", "window frame size in pixels (default 640x960)",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (parseSize(v, o.frameSize)) return true;
         e = "--size takes WIDTHxHEIGHT in pixels, such as 720x1280, not '" + v + "'";
         return false;
     }},
    {"--window", nullptr, nullptr, "show the game in a window (default when a display is present)",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.view = lune::ViewKind::Window;
         return true;
     }},
    {"--headless", nullptr, nullptr, "run without a window (default without a display)",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.view = lune::ViewKind::Headless;
         return true;
     }},
    {"--screenshot", nullptr, "FILE",
     "write the frame as a PNG after the last frame run; the exit\n"
     "status is 1 when it cannot be written",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.empty()) {
             e = "--screenshot needs a file name";
             return false;
         }
         o.screenshot = v;
         return true;
     }},
    {"--screenshot-frame", nullptr, "N", "... or after frame N instead (at most --frames)",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         long n = 0;
         if (!number("--screenshot-frame", v, 1, 100000000L, "a frame number from 1", n, e)) return false;
         o.screenshotFrame = static_cast<int>(n);
         return true;
     }},
    {"--battle", nullptr, "LEVEL",
     "play one battle of that level through the battle layer and print\n"
     "one summary line; exit 0 when it ended (won or lost), 3 when it made\n"
     "no progress for 600 s of game time; it starts from the content's\n"
     "starting profile and saves nothing unless --writable or --profile is given",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.empty()) {
             e = "--battle needs a level id";
             return false;
         }
         o.battle = v;
         return true;
     }},
    {"--auto", nullptr, nullptr, "the battle's player side links by itself",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.autoPlay = true;
         return true;
     }},
    {"--speed", nullptr, "X", "game speed of the battle, a whole number from 1 to 16",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         long n = 0;
         if (!number("--speed", v, 1, 16, "a whole number from 1 to 16", n, e)) return false;
         o.speed = static_cast<int>(n);
         return true;
     }},
    {"--log", nullptr, "FILE", "write the battle's events as JSON lines",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.empty()) {
             e = "--log needs a file name";
             return false;
         }
         o.battleLog = v;
         return true;
     }},
    {"--player", nullptr, "NAME", "with --auto, who draws the chains: auto (default) or greedy, as the lab's --player",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v != "auto" && v != "greedy") {
             e = "--player is auto or greedy";
             return false;
         }
         o.battlePlayer = v;
         return true;
     }},
    {"--squad", nullptr, "FILE", "fight with the squad and hero levels of a lab squad file, as the lab does",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.empty()) {
             e = "--squad needs a file name";
             return false;
         }
         o.battleSquad = v;
         return true;
     }},
        {"--screenshot-every", nullptr, "N DIR", "write a PNG of the battle every N frames into DIR (made if needed)",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         const std::size_t cut = v.find('\n');
         long n = 0;
         if (!number("--screenshot-every", v.substr(0, cut), 1, 100000000L, "a whole number of frames", n, e)) return false;
         const std::string dir = cut == std::string::npos ? std::string() : v.substr(cut + 1);
         // The directory is made when the battle starts.
         if (dir.empty()) {
             e = "--screenshot-every needs a directory";
             return false;
         }
         o.screenshotEvery = static_cast<int>(n);
         o.screenshotDir = dir;
         return true;
     }, true},
    {"--time-limit", nullptr, "SECONDS",
     "stop a --battle or --script run that takes longer than this on the\n"
     "wall clock (exit 4); default 1200 without a window, none in a window;\n"
     "0 for no limit",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         long n = 0;
         if (!number("--time-limit", v, 0, 100000000L, "a whole number of seconds", n, e)) return false;
         o.timeLimit = double(n);
         return true;
     }},
    {"--dev-log", nullptr, nullptr, "show the developer log overlay",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.devLog = true;
         return true;
     }},
    {"--server", nullptr, "URL",
     "play against the game server named by the start-up XML at URL\n"
     "(./run.sh starts the reference server and passes its address);\n"
     "without it the game plays from its tables",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
             e = "--server takes an http:// or https:// address, not '" + v + "'";
             return false;
         }
         o.server = v;
         return true;
     }},
    {"--sign-suffix", nullptr, "TEXT", "the requests' signing suffix, as the server holds it",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.empty()) {
             e = "--sign-suffix needs a text";
             return false;
         }
         o.signSuffix = v;
         return true;
     }},
    {"--update-public-key", nullptr, "HEX",
     "the Ed25519 public key (64 hexadecimal digits) the server signs the start-up XML\n"
     "and the download list with; an unsigned or wrongly signed one is then refused\n"
     "(./run.sh passes its server's)",
     [](DesktopOptions& o, const std::string& v, std::string& e) {
         if (v.size() != 64 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
             e = "--update-public-key takes 64 hexadecimal digits";
             return false;
         }
         o.updatePublicKey = v;
         return true;
     }},
    {"--realtime", nullptr, nullptr, "headless frames keep to the wall clock (for runs that talk to a server)",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.realtime = true;
         return true;
     }},
    {"--offline", nullptr, nullptr,
     "play from the content's tables alone, no request leaves the game\n"
     "(the default without --server; ./run.sh then starts no server)",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.offline = true;
         return true;
     }},
    {"--viewer", nullptr, nullptr,
     "the animation viewer: every role, armature and effect the resources\n"
     "hold, played by label (keys listed on its screen)",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.viewer = true;
         return true;
     }},
    {"--help", "-h", nullptr, "this text",
     [](DesktopOptions& o, const std::string&, std::string&) {
         o.help = true;
         return true;
     }},
};

// Exact match only, no abbreviations. The pointer leads into the static table and stays valid;
// null means unknown, which is also where a bare word such as "foo" ends up.
const OptionSpec* findOption(const std::string& name) {
    for (const OptionSpec& spec : kOptions) {
        if (name == spec.name || (spec.alias && name == spec.alias)) return &spec;
    }
    return nullptr;
}

// Rules between options, checked once all are read.
bool checkTogether(const DesktopOptions& o, const std::set<std::string>& seen, std::string& error) {
    if (seen.count("--window") && seen.count("--headless")) {
        error = "--window and --headless cannot be used together";
        return false;
    }
    if (seen.count("--screenshot-frame") && o.screenshot.empty()) {
        error = "--screenshot-frame needs --screenshot";
        return false;
    }
    if (seen.count("--time-limit") && o.battle.empty() && o.script.empty()) {
        error = "--time-limit needs --battle or --script";
        return false;
    }
    for (const char* battleOnly : {"--auto", "--speed", "--log", "--screenshot-every", "--squad", "--player"}) {
        if (seen.count(battleOnly) && o.battle.empty()) {
            error = std::string(battleOnly) + " needs --battle";
            return false;
        }
    }
    if (o.offline && !o.server.empty()) {
        error = "--offline and --server cannot be used together";
        return false;
    }
    if (o.framesGiven && o.screenshotFrame > o.frames) {
        error = "--screenshot-frame " + std::to_string(o.screenshotFrame) + " is beyond --frames " +
                std::to_string(o.frames);
        return false;
    }
    return true;
}

}  // namespace

double effectiveTimeLimit(const DesktopOptions& o) {
    if (o.battle.empty() && o.script.empty()) return 0;
    if (o.timeLimit >= 0) return o.timeLimit;
    return o.view == lune::ViewKind::Window ? 0 : kDefaultTimeLimit;
}

bool usesTemporaryWritable(const DesktopOptions& o) {
    if (!o.writable.empty() || !o.profile.empty()) return false;
    const bool headless = o.view == lune::ViewKind::Headless || (o.view == lune::ViewKind::Auto && !lune::displayAvailable());
    return !o.battle.empty() || !o.script.empty() || headless;
}

std::string desktopUsage() {
    constexpr std::size_t kColumn = 22;  // where the help texts start
    std::string text = "usage: tamberlune [options]   (--option VALUE or --option=VALUE)\n";
    for (const OptionSpec& spec : kOptions) {
        std::string head = std::string("  ") + spec.name;
        if (spec.value) head += std::string(" ") + spec.value;
        if (spec.alias) head += std::string(", ") + spec.alias;
        head += head.size() + 1 < kColumn ? std::string(kColumn - head.size(), ' ') : std::string(" ");
        text += head;
        for (const char* p = spec.help; *p; ++p) {
            text += *p;
            if (*p == '\n') text += std::string(kColumn, ' ');
        }
        text += '\n';
    }
    text +=
        "exit status: 0 done (a battle won or lost), 1 an error or an output that could not\n"
        "be written (log, screenshot, save), 2 a refused command line, 3 a battle that made\n"
        "no progress for 600 s of game time, 4 over the --time-limit\n";
    return text;
}

// 0 becomes the largest frame number, which no run reaches, so the request is still waiting at the
// end of the run.
uint64_t screenshotRequestFrame(const DesktopOptions& o) {
    return o.screenshotFrame > 0 ? uint64_t(o.screenshotFrame) : UINT64_MAX;
}

// Expects a freshly constructed `out`, since fields without an option keep what they hold. A
// repeated option is applied again, so the last one wins. --help does not stop the loop: a bad
// option after it still fails.
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error) {
    out.resources = defaultResources();
    out.art = defaultArt();
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Cuts at the first '=', so "--script=a=b.lua" keeps "a=b.lua" as its value.
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                // Kept apart from the value because "--script=" is a given but empty value and
                // must not swallow the next argument.
                inlineValue = true;
            }
        }
        const OptionSpec* spec = findOption(name);
        if (!spec) {
            error = "unknown option " + arg;
            return false;
        }
        if (!spec->value && inlineValue) {
            error = std::string(spec->name) + " takes no value";
            return false;
        }
        if (spec->value && !inlineValue) {
            if (i + 1 >= argc) {
                error = std::string(spec->name) + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like, so "--script --auto" names a script
            // "--auto". The increment keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (spec->twoValues) {
            if (i + 1 >= argc) {
                error = std::string(spec->name) + " needs " + spec->value;
                return false;
            }
            // The second value always comes from the next argument, so "--screenshot-every=30
            // shots" works like the form with a space.
            value += '\n';
            value += argv[++i];
        }
        if (!spec->apply(out, value, error)) return false;
        // Records the table's name rather than the typed one, so "-h" is stored as "--help".
        seen.insert(spec->name);
    }
    if (!checkTogether(out, seen, error)) return false;
    if (!out.seedGiven) out.seed = static_cast<long>(std::time(nullptr));
    return true;
}

#include "proj.linux/DesktopOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool parseLong(const char* text, long lo, long hi, long& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSize(const char* text, lune::Size& out) {
    long w = 0, h = 0;
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x) return false;
    const std::string ws(text, x);
    if (!parseLong(ws.c_str(), 1, 16384, w) || !parseLong(x + 1, 1, 16384, h)) return false;
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

std::string defaultResources() {
    if (const char* env = std::getenv("TAMBERLUNE_RESOURCES"); env && *env) return env;
    return std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources";
}

std::string defaultArt() {
    if (const char* env = std::getenv("TAMBERLUNE_ART"); env && *env) return env;
    return TAMBERLUNE_GENERATED_DIR;
}

}  // namespace

std::string desktopUsage() {
    return "usage: tamberlune [options]\n"
           "  --frames N      frames to run headless (default 300, 1/30 s each)\n"
           "  --seed N        seed of the random generator (default: the time)\n"
           "  --script FILE   run a Lua file after start-up; exit status 0 when it returns true\n"
           "                  or nothing (frames run only with --frames)\n"
           "  --writable DIR  writable directory (default ~/.local/share/tamberlune)\n"
           "  --resources DIR packaged resources (default Resources/ of the source tree,\n"
           "                  or $TAMBERLUNE_RESOURCES)\n"
           "  --art DIR       generated art, searched after the resources (default the\n"
           "                  build's generated/ directory, or $TAMBERLUNE_ART)\n"
           "  --size WxH      window frame size in pixels (default 640x960)\n"
           "  --window        show the game in a window (default when a display is present)\n"
           "  --headless      run without a window (default without a display)\n"
           "  --screenshot F  write the frame as a PNG after the last frame run\n"
           "  --screenshot-frame N  ... or after frame N instead\n"
           "  --dev-log       show the developer log overlay\n"
           "  --help          this text\n";
}

bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error) {
    out.resources = defaultResources();
    out.art = defaultArt();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char*& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--dev-log") {
            out.devLog = true;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            if (!parseLong(v, 0, 100000000L, n)) {
                error = "--frames takes a whole number of frames, not '" + std::string(v) + "'";
                return false;
            }
            out.frames = static_cast<int>(n);
            out.framesGiven = true;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            if (!parseLong(v, -2147483647L, 2147483647L, n)) {
                error = "--seed takes an integer, not '" + std::string(v) + "'";
                return false;
            }
            out.seed = n;
            out.seedGiven = true;
        } else if (arg == "--script") {
            if (!value(v)) return false;
            out.script = v;
        } else if (arg == "--writable") {
            if (!value(v)) return false;
            out.writable = v;
        } else if (arg == "--resources") {
            if (!value(v)) return false;
            out.resources = v;
        } else if (arg == "--art") {
            if (!value(v)) return false;
            out.art = v;
        } else if (arg == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, out.frameSize)) {
                error = "--size takes WIDTHxHEIGHT in pixels, such as 720x1280, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--window") {
            out.view = lune::ViewKind::Window;
        } else if (arg == "--headless") {
            out.view = lune::ViewKind::Headless;
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            out.screenshot = v;
        } else if (arg == "--screenshot-frame") {
            if (!value(v)) return false;
            if (!parseLong(v, 1, 100000000L, n)) {
                error = "--screenshot-frame takes a frame number from 1, not '" + std::string(v) + "'";
                return false;
            }
            out.screenshotFrame = static_cast<int>(n);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (!out.seedGiven) out.seed = static_cast<long>(std::time(nullptr));
    return true;
}

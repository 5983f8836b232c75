/*
 * Reads, checks and writes the JSON form of armature files, and offers small helpers for building
 * the same data in code. parseArmatureJson() parses the text, lets the read functions copy members
 * into plain structures through Reader, and ends with validateArmatureFile(), which checks what
 * spans several records and puts bones and key frames into the order playback relies on. Failures
 * travel up as false, with the first message kept in the caller's error string. The writer uses
 * the same layout and member names, so a change to one side needs the other.
 */
#include "engine/armature/ArmatureData.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/core/Utf8.h"

namespace lune {

// Written by writeArmatureJson() and compared exactly by parseArmatureJson(), so changing it makes
// existing files unreadable.
const char* const kArmatureFormatTag = "lune-armature";

const BoneTrack* MovementData::track(const std::string& bone) const {
    for (const auto& t : tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

// Display indices follow the order of these calls, starting at 0. defaultDisplay is not touched,
// so set it separately when another display should show first.
BoneData& BoneData::addDisplay(const std::string& frame, Point offset) {
    displays.push_back(DisplayData{frame, offset});
    return *this;
}

// Finds the bone's track or starts one, then appends the key in call order; validateArmature()
// sorts by frame later. The returned key lives in a vector, so fill it in before adding another
// key for the same bone.
BoneKeyFrame& MovementData::addKey(const std::string& bone, int frame) {
    BoneTrack* t = nullptr;
    for (auto& existing : tracks)
        if (existing.bone == bone) t = &existing;
    if (!t) {
        tracks.push_back(BoneTrack{bone, {}});
        t = &tracks.back();
    }
    BoneKeyFrame& k = t->keys.emplace_back();
    k.frame = frame;
    return k;
}

// Events on the same frame are reported in the order they were added, since validation does not
// sort them. Neither frame nor bone is checked at this point.
MovementData& MovementData::addEvent(int frame, const std::string& name, const std::string& bone) {
    events.push_back(FrameEventData{frame, bone, name});
    return *this;
}

// An empty parent makes a root bone. A parent may be added after its children, because sortBones()
// reorders them during validation. Finish with the returned reference before the next addBone(),
// which can move the vector's elements.
BoneData& ArmatureData::addBone(const std::string& name, const std::string& parent) {
    BoneData& b = bones.emplace_back();
    b.name = name;
    b.parent = parent;
    return b;
}

MovementData& ArmatureData::addMovement(const std::string& name, int duration, bool loop) {
    MovementData& m = movements.emplace_back();
    m.name = name;
    m.duration = duration;
    m.loop = loop;
    return m;
}

const BoneData* ArmatureData::bone(const std::string& n) const {
    for (const auto& b : bones)
        if (b.name == n) return &b;
    return nullptr;
}

const MovementData* ArmatureData::movement(const std::string& n) const {
    const int i = movementIndex(n);
    return i < 0 ? nullptr : &movements[std::size_t(i)];
}

int ArmatureData::movementIndex(const std::string& n) const {
    for (std::size_t i = 0; i < movements.size(); ++i)
        if (movements[i].name == n) return int(i);
    return -1;
}

namespace {

// Frame indices and durations stay far below what float playback time can count exactly.
constexpr int kMaxFrames = 1 << 20;

// Reads members of one JSON object, remembering the first failure with its path.
class Reader {
public:
    // Holds a reference to the JSON value, not a copy, so the parsed tree must outlive the reader.
    // error may be null, in which case failures are still returned but not described.
    Reader(const Json::Value& v, std::string path, std::string* error) : v_(v), path_(std::move(path)), error_(error) {}

    // Comes before the member reads in the read functions, because jsoncpp raises an error when a
    // key is looked up in an array or a string.
    bool isObject() {
        if (v_.isObject()) return true;
        return fail(path_, "must be an object");
    }
    bool has(const char* key) const { return v_.isMember(key); }
    const Json::Value& member(const char* key) const { return v_[key]; }
    std::string at(const char* key) const { return path_ + "." + key; }
    // For path "root.armatures[0]", key "bones" and i = 2 this gives "root.armatures[0].bones[2]".
    std::string at(const char* key, std::size_t i) const { return path_ + "." + key + "[" + std::to_string(i) + "]"; }

    // An absent optional member leaves out as it was, so the caller's starting value acts as the
    // default. Both limits are inclusive, and out changes only once the checks have passed.
    bool number(const char* key, double& out, bool required, double lo = -std::numeric_limits<double>::max(),
                double hi = std::numeric_limits<double>::max()) {
        if (!v_.isMember(key)) return required ? fail(at(key), "is missing") : true;
        const Json::Value& m = v_[key];
        if (!m.isNumeric()) return fail(at(key), "must be a number");
        const double d = m.asDouble();
        if (!std::isfinite(d) || d < lo || d > hi) return fail(at(key), "is out of range");
        out = d;
        return true;
    }
    bool real(const char* key, float& out, bool required) {
        double d = out;
        // Beyond what a float holds is not a position, angle or scale anyone meant.
        if (!number(key, d, required, -1e9, 1e9)) return false;
        out = float(d);
        return true;
    }
    bool integer(const char* key, int& out, bool required, int lo, int hi) {
        double d = out;
        if (!number(key, d, required, lo, hi)) return false;
        // 3.0 passes and 3.5 does not, as floor gives 3. The range was checked first, so the cast
        // to int cannot overflow.
        if (d != std::floor(d)) return fail(at(key), "must be a whole number");
        out = int(d);
        return true;
    }
    // out is filled before the UTF-8 test, so after a false return its content must not be used.
    bool text(const char* key, std::string& out, bool required) {
        if (!v_.isMember(key)) return required ? fail(at(key), "is missing") : true;
        if (!v_[key].isString()) return fail(at(key), "must be a text");
        out = v_[key].asString();
        // Kept only when the writer can give it back: it writes nothing but UTF-8.
        if (!isUtf8(out)) return fail(at(key), "is not UTF-8 text");
        return true;
    }
    bool flag(const char* key, bool& out, bool required) {
        if (!v_.isMember(key)) return required ? fail(at(key), "is missing") : true;
        if (!v_[key].isBool()) return fail(at(key), "must be true or false");
        out = v_[key].asBool();
        return true;
    }
    // An array member; absent reads as empty unless required.
    bool array(const char* key, const Json::Value*& out, bool required) {
        // Stands in when the member is absent or of the wrong type, so out is never null and
        // callers can loop over it without a test. Otherwise out points into the parsed tree.
        static const Json::Value empty(Json::arrayValue);
        out = &empty;
        if (!v_.isMember(key)) return required ? fail(at(key), "is missing") : true;
        if (!v_[key].isArray()) return fail(at(key), "must be an array");
        out = &v_[key];
        return true;
    }

    // Keeps the first message; later calls do not overwrite it. Returning false lets callers
    // report and fail in one statement.
    bool fail(const std::string& where, const std::string& what) {
        if (error_ && error_->empty()) *error_ = where + " " + what;
        return false;
    }

private:
    const Json::Value& v_;
    std::string path_;
    std::string* error_;
};

bool setError(std::string* error, const std::string& text) {
    if (error && error->empty()) *error = text;
    return false;
}

bool readDisplay(const Json::Value& v, const std::string& path, DisplayData& d, std::string* error) {
    Reader r(v, path, error);
    if (!r.isObject()) return false;
    return r.text("frame", d.frame, true) && r.real("x", d.offset.x, false) && r.real("y", d.offset.y, false);
}

bool readBone(const Json::Value& v, const std::string& path, BoneData& b, std::string* error) {
    Reader r(v, path, error);
    if (!r.isObject()) return false;
    // Read as an int because integer() takes no uint8_t; the limits 0 to 255 make the narrowing
    // below exact. 255 stands when the member is absent.
    int opacity = 255;
    if (!r.text("name", b.name, true) || !r.text("parent", b.parent, false) || !r.real("x", b.position.x, false) ||
        !r.real("y", b.position.y, false) || !r.real("rotation", b.rotation, false) ||
        !r.real("scaleX", b.scaleX, false) || !r.real("scaleY", b.scaleY, false) ||
        !r.integer("opacity", opacity, false, 0, 255) || !r.integer("z", b.z, false, -1000000, 1000000))
        return false;
    b.opacity = uint8_t(opacity);
    const Json::Value* displays = nullptr;
    if (!r.array("displays", displays, false)) return false;
    for (Json::ArrayIndex i = 0; i < displays->size(); ++i) {
        DisplayData d;
        if (!readDisplay((*displays)[i], r.at("displays", i), d, error)) return false;
        b.displays.push_back(std::move(d));
    }
    // Must follow the display loop: a bone with displays starts on 0, one without on -1, and
    // "display" then overrides that. The upper limit here is coarse; validateArmature() compares
    // the index with the real number of displays.
    b.defaultDisplay = b.displays.empty() ? -1 : 0;
    return r.integer("display", b.defaultDisplay, false, -1, kMaxFrames);
}

// "frame" is the one required member, so a key of just {"frame": 3} is accepted and takes full
// opacity and the structure's defaults for the rest. Whether the frame fits the movement is
// checked later, in validateArmature().
bool readKey(const Json::Value& v, const std::string& path, BoneKeyFrame& k, std::string* error) {
    Reader r(v, path, error);
    if (!r.isObject()) return false;
    int opacity = 255;
    if (!r.integer("frame", k.frame, true, 0, kMaxFrames) || !r.real("x", k.position.x, false) ||
        !r.real("y", k.position.y, false) || !r.real("rotation", k.rotation, false) ||
        !r.real("scaleX", k.scaleX, false) || !r.real("scaleY", k.scaleY, false) ||
        !r.integer("opacity", opacity, false, 0, 255) || !r.integer("display", k.display, false, -1, kMaxFrames) ||
        !r.flag("tween", k.tween, false))
        return false;
    k.opacity = uint8_t(opacity);
    return true;
}

bool readMovement(const Json::Value& v, const std::string& path, MovementData& m, std::string* error) {
    Reader r(v, path, error);
    if (!r.isObject()) return false;
    if (!r.text("name", m.name, true) || !r.integer("duration", m.duration, true, 1, kMaxFrames) ||
        !r.flag("loop", m.loop, false))
        return false;
    const Json::Value* tracks = nullptr;
    if (!r.array("bones", tracks, false)) return false;
    for (Json::ArrayIndex i = 0; i < tracks->size(); ++i) {
        // Tracks get their own Reader so that messages name the exact place, with a path such as
        // "bones[1].frames[4]" at its end.
        Reader tr((*tracks)[i], r.at("bones", i), error);
        if (!tr.isObject()) return false;
        BoneTrack t;
        if (!tr.text("bone", t.bone, true)) return false;
        const Json::Value* keys = nullptr;
        // The array must be present, but an empty one gets past this step and is refused by
        // validateArmature().
        if (!tr.array("frames", keys, true)) return false;
        for (Json::ArrayIndex j = 0; j < keys->size(); ++j) {
            BoneKeyFrame k;
            if (!readKey((*keys)[j], tr.at("frames", j), k, error)) return false;
            t.keys.push_back(k);
        }
        m.tracks.push_back(std::move(t));
    }
    const Json::Value* events = nullptr;
    if (!r.array("events", events, false)) return false;
    for (Json::ArrayIndex i = 0; i < events->size(); ++i) {
        Reader er((*events)[i], r.at("events", i), error);
        FrameEventData e;
        if (!er.isObject() || !er.integer("frame", e.frame, true, 0, kMaxFrames) || !er.text("name", e.name, true) ||
            !er.text("bone", e.bone, false))
            return false;
        m.events.push_back(std::move(e));
    }
    return true;
}

// "bones" and "movements" must be present but may be empty. Bones are kept in file order until
// sortBones() runs.
bool readArmature(const Json::Value& v, const std::string& path, ArmatureData& a, std::string* error) {
    Reader r(v, path, error);
    if (!r.isObject()) return false;
    // frameRate is a float while number() fills a double, hence the detour. The lower limit of
    // 0.001 keeps out zero, which would leave update() without any advance.
    double rate = a.frameRate;
    if (!r.text("name", a.name, true) || !r.number("frameRate", rate, true, 1e-3, 1e6)) return false;
    a.frameRate = float(rate);
    const Json::Value* bones = nullptr;
    if (!r.array("bones", bones, true)) return false;
    for (Json::ArrayIndex i = 0; i < bones->size(); ++i) {
        BoneData b;
        if (!readBone((*bones)[i], r.at("bones", i), b, error)) return false;
        a.bones.push_back(std::move(b));
    }
    const Json::Value* movements = nullptr;
    if (!r.array("movements", movements, true)) return false;
    for (Json::ArrayIndex i = 0; i < movements->size(); ++i) {
        MovementData m;
        if (!readMovement((*movements)[i], r.at("movements", i), m, error)) return false;
        a.movements.push_back(std::move(m));
    }
    return true;
}

// Puts parents before children (keeping file order otherwise); refuses unknown parents and cycles.
bool sortBones(ArmatureData& a, const std::string& where, std::string* error) {
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < a.bones.size(); ++i) {
        const BoneData& b = a.bones[i];
        if (b.name.empty()) return setError(error, where + ": a bone has an empty name");
        if (!index.emplace(b.name, i).second) return setError(error, where + ": bone \"" + b.name + "\" appears twice");
    }
    for (const BoneData& b : a.bones)
        if (!b.parent.empty() && !index.count(b.parent))
            return setError(error, where + ": bone \"" + b.name + "\" has an unknown parent \"" + b.parent + "\"");
    std::vector<BoneData> sorted;
    std::set<std::string> placed;
    std::vector<bool> done(a.bones.size(), false);
    // Repeated passes place the bones whose parent is already placed. For the order hand, arm,
    // body, with hand under arm and arm under body, pass one places body, pass two arm and pass
    // three hand.
    while (sorted.size() < a.bones.size()) {
        bool progress = false;
        for (std::size_t i = 0; i < a.bones.size(); ++i) {
            if (done[i]) continue;
            const BoneData& b = a.bones[i];
            if (!b.parent.empty() && !placed.count(b.parent)) continue;
            placed.insert(b.name);
            // Copied, not moved, so a.bones is still whole if a cycle is found.
            sorted.push_back(b);
            done[i] = progress = true;
        }
        // Unknown parents were refused above, so a pass that places nothing means the remaining
        // bones wait on one another, or one names itself as parent.
        if (!progress) return setError(error, where + ": the bones' parents form a cycle");
    }
    a.bones = std::move(sorted);
    return true;
}

// Checks one armature and also changes it: bones are sorted parents first and each track's keys by
// frame. Some ranges that Reader covers are tested again, because data built with the add
// functions does not pass through it.
bool validateArmature(ArmatureData& a, const std::string& where, std::string* error) {
    if (a.name.empty()) return setError(error, where + ": the armature has an empty name");
    if (!std::isfinite(a.frameRate) || a.frameRate <= 0)
        return setError(error, where + ": frameRate must be above 0");
    if (!sortBones(a, where, error)) return false;
    // An index of -1 is accepted for any bone and is the sole valid value for one without
    // displays.
    for (const BoneData& b : a.bones)
        if (b.defaultDisplay < -1 || b.defaultDisplay >= int(b.displays.size()))
            return setError(error, where + ": bone \"" + b.name + "\" shows display " +
                                       std::to_string(b.defaultDisplay) + " of " + std::to_string(b.displays.size()));
    std::set<std::string> movementNames;
    for (MovementData& m : a.movements) {
        const std::string mw = where + ": movement \"" + m.name + "\"";
        if (m.name.empty()) return setError(error, where + ": a movement has an empty name");
        if (!movementNames.insert(m.name).second) return setError(error, mw + " appears twice");
        if (m.duration < 1 || m.duration > kMaxFrames) return setError(error, mw + " needs a duration of at least 1");
        std::set<std::string> trackBones;
        for (BoneTrack& t : m.tracks) {
            const BoneData* b = a.bone(t.bone);
            if (!b) return setError(error, mw + " keys an unknown bone \"" + t.bone + "\"");
            // applyPoseAt() applies tracks one after another, so a second track for a bone would
            // overwrite the first.
            if (!trackBones.insert(t.bone).second) return setError(error, mw + " keys bone \"" + t.bone + "\" twice");
            if (t.keys.empty()) return setError(error, mw + " has no frames for bone \"" + t.bone + "\"");
            // applyPoseAt() finds keys by binary search, which needs ascending frames. Sorting
            // also puts equal frames side by side, where the comparison with the previous key
            // below can catch them.
            std::stable_sort(t.keys.begin(), t.keys.end(),
                             [](const BoneKeyFrame& x, const BoneKeyFrame& y) { return x.frame < y.frame; });
            for (std::size_t i = 0; i < t.keys.size(); ++i) {
                const BoneKeyFrame& k = t.keys[i];
                if (k.frame < 0 || k.frame >= m.duration)
                    return setError(error, mw + " keys bone \"" + t.bone + "\" at frame " + std::to_string(k.frame) +
                                               ", outside 0.." + std::to_string(m.duration - 1));
                // Distinct frames also keep the divisor k1.frame - k0.frame in applyPoseAt() above
                // zero.
                if (i > 0 && t.keys[i - 1].frame == k.frame)
                    return setError(error, mw + " keys bone \"" + t.bone + "\" twice at frame " + std::to_string(k.frame));
                if (k.display < -1 || k.display >= int(b->displays.size()))
                    return setError(error, mw + " shows display " + std::to_string(k.display) + " of bone \"" + t.bone +
                                               "\", which has " + std::to_string(b->displays.size()));
                if (!std::isfinite(k.position.x) || !std::isfinite(k.position.y) || !std::isfinite(k.rotation) ||
                    !std::isfinite(k.scaleX) || !std::isfinite(k.scaleY))
                    return setError(error, mw + " has a value that is not a number for bone \"" + t.bone + "\"");
            }
        }
        // Playback reports frames up to duration - 1, so an event beyond that would never fire.
        // The event's bone is not compared with the armature's bones.
        for (const FrameEventData& e : m.events) {
            if (e.name.empty()) return setError(error, mw + " has an event without a name");
            if (e.frame < 0 || e.frame >= m.duration)
                return setError(error, mw + " has event \"" + e.name + "\" at frame " + std::to_string(e.frame) +
                                           ", outside 0.." + std::to_string(m.duration - 1));
        }
    }
    return true;
}

}  // namespace

// May reorder the file's bones and keys, even when it returns false. error is not cleared here, so
// pass it empty or an earlier message stays.
bool validateArmatureFile(ArmatureFile& file, std::string* error) {
    if (file.version != kArmatureFormatVersion)
        return setError(error, "version " + std::to_string(file.version) + " is not readable (this build reads " +
                                   std::to_string(kArmatureFormatVersion) + ")");
    std::set<std::string> names;
    for (std::size_t i = 0; i < file.armatures.size(); ++i) {
        ArmatureData& a = file.armatures[i];
        const std::string where = "armature \"" + a.name + "\"";
        if (!names.insert(a.name).second) return setError(error, where + " appears twice");
        if (!validateArmature(a, where, error)) return false;
    }
    for (const std::string& s : file.sheets)
        if (s.empty()) return setError(error, "a sheet has an empty name");
    return true;
}

// out is reset first and filled as reading goes on, so after false it may hold part of the file.
// Clearing error matters because the helpers keep a message that is already there.
bool parseArmatureJson(const std::string& text, ArmatureFile& out, std::string* error) {
    if (error) error->clear();
    out = ArmatureFile();
    Json::Value root;
    std::string parseErrors;
    JsonReadOptions options;
    options.strict = true;
    // The format's deepest object, a key frame, sits nine containers deep counting the root, well
    // below this limit.
    options.stackLimit = 64;
    if (!parseJsonText(text, root, &parseErrors, options)) {
        while (!parseErrors.empty() && (parseErrors.back() == '\n' || parseErrors.back() == ' ')) parseErrors.pop_back();
        return setError(error, "not JSON: " + parseErrors);
    }
    Reader r(root, "root", error);
    if (!r.isObject()) return false;
    std::string format;
    if (!r.text("format", format, true)) return false;
    if (format != kArmatureFormatTag) return setError(error, "format \"" + format + "\" is not an armature file");
    // The full int range lets a foreign version through to the check below, whose message says
    // which version this build reads.
    if (!r.integer("version", out.version, true, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return false;
    // Comes before sheets and armatures are read, so another version is reported as such and not
    // as a missing or misplaced member.
    if (out.version != kArmatureFormatVersion)
        return setError(error, "version " + std::to_string(out.version) + " is not readable (this build reads " +
                                   std::to_string(kArmatureFormatVersion) + ")");
    const Json::Value* sheets = nullptr;
    if (!r.array("sheets", sheets, false)) return false;
    for (Json::ArrayIndex i = 0; i < sheets->size(); ++i) {
        if (!(*sheets)[i].isString()) return r.fail(r.at("sheets", i), "must be a text");
        if (!isUtf8((*sheets)[i].asString())) return r.fail(r.at("sheets", i), "is not UTF-8 text");
        out.sheets.push_back((*sheets)[i].asString());
    }
    const Json::Value* armatures = nullptr;
    if (!r.array("armatures", armatures, true)) return false;
    for (Json::ArrayIndex i = 0; i < armatures->size(); ++i) {
        ArmatureData a;
        if (!readArmature((*armatures)[i], r.at("armatures", i), a, error)) return false;
        out.armatures.push_back(std::move(a));
    }
    if (!validateArmatureFile(out, error)) return false;
    return true;
}

namespace {

// Writes values even where they equal the defaults, under the names readKey() expects.
Json::Value keyJson(const BoneKeyFrame& k) {
    Json::Value v(Json::objectValue);
    v["frame"] = k.frame;
    v["x"] = k.position.x;
    v["y"] = k.position.y;
    v["rotation"] = k.rotation;
    v["scaleX"] = k.scaleX;
    v["scaleY"] = k.scaleY;
    v["opacity"] = int(k.opacity);
    v["display"] = k.display;
    v["tween"] = k.tween;
    return v;
}

Json::Value armatureJson(const ArmatureData& a) {
    Json::Value v(Json::objectValue);
    v["name"] = a.name;
    v["frameRate"] = a.frameRate;
    // The assignment returns the member stored in v, so bones refers to the array inside it and
    // append() fills it in place.
    Json::Value& bones = v["bones"] = Json::Value(Json::arrayValue);
    for (const BoneData& b : a.bones) {
        Json::Value bv(Json::objectValue);
        bv["name"] = b.name;
        bv["parent"] = b.parent;
        bv["x"] = b.position.x;
        bv["y"] = b.position.y;
        bv["rotation"] = b.rotation;
        bv["scaleX"] = b.scaleX;
        bv["scaleY"] = b.scaleY;
        bv["opacity"] = int(b.opacity);
        bv["z"] = b.z;
        Json::Value& displays = bv["displays"] = Json::Value(Json::arrayValue);
        for (const DisplayData& d : b.displays) {
            Json::Value dv(Json::objectValue);
            dv["frame"] = d.frame;
            dv["x"] = d.offset.x;
            dv["y"] = d.offset.y;
            displays.append(dv);
        }
        bv["display"] = b.defaultDisplay;
        // append() stores a copy here, so bv has to be complete by this point.
        bones.append(bv);
    }
    Json::Value& movements = v["movements"] = Json::Value(Json::arrayValue);
    for (const MovementData& m : a.movements) {
        Json::Value mv(Json::objectValue);
        mv["name"] = m.name;
        mv["duration"] = m.duration;
        mv["loop"] = m.loop;
        // Inside a movement "bones" holds the tracks, not the bone definitions above.
        Json::Value& tracks = mv["bones"] = Json::Value(Json::arrayValue);
        for (const BoneTrack& t : m.tracks) {
            Json::Value tv(Json::objectValue);
            tv["bone"] = t.bone;
            Json::Value& keys = tv["frames"] = Json::Value(Json::arrayValue);
            for (const BoneKeyFrame& k : t.keys) keys.append(keyJson(k));
            tracks.append(tv);
        }
        Json::Value& events = mv["events"] = Json::Value(Json::arrayValue);
        for (const FrameEventData& e : m.events) {
            Json::Value ev(Json::objectValue);
            ev["frame"] = e.frame;
            ev["bone"] = e.bone;
            ev["name"] = e.name;
            events.append(ev);
        }
        movements.append(mv);
    }
    return v;
}

}  // namespace

// Does no validation: a version other than kArmatureFormatVersion is written as it stands, and
// parseArmatureJson() then refuses it. Bones come out in their current order.
std::string writeArmatureJson(const ArmatureFile& file) {
    Json::Value root(Json::objectValue);
    root["format"] = kArmatureFormatTag;
    root["version"] = file.version;
    Json::Value& sheets = root["sheets"] = Json::Value(Json::arrayValue);
    for (const std::string& s : file.sheets) sheets.append(s);
    Json::Value& armatures = root["armatures"] = Json::Value(Json::arrayValue);
    for (const ArmatureData& a : file.armatures) armatures.append(armatureJson(a));
    Json::StreamWriterBuilder w;
    w["indentation"] = "  ";
    return Json::writeString(w, root) + "\n";
}

bool writeArmatureFile(const std::string& path, const ArmatureFile& file) {
    // Binary mode keeps the line ends as the writer made them on Windows too. Opening empties an
    // existing file, and a missing directory makes it fail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string text = writeArmatureJson(file);
    out.write(text.data(), std::streamsize(text.size()));
    return bool(out);
}

}  // namespace lune

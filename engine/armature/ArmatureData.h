// Armature data: bones with their displays, movements keyed per bone, frame events; and the
// exported-JSON file form of it (".ExportJson", described in docs/armatures.md).
//
// The structs double as the builder: fill them in code and write them with writeArmatureJson /
// writeArmatureFile; read them back with parseArmatureJson. Parsing never trusts its input: a
// file that is malformed in any way is refused as a whole with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace lune {

// The only version of the file form this build reads and writes.
constexpr int kArmatureFormatVersion = 1;
// The value of the "format" member that marks our armature files.
extern const char* const kArmatureFormatTag;

struct DisplayData {
    std::string frame;  // sprite-frame name
    Point offset;       // centre of the picture relative to the bone's origin
};

struct BoneData {
    std::string name;
    std::string parent;  // empty for a bone directly under the armature
    // Rest pose, relative to the parent bone (or the armature): used when no movement keys the bone.
    Point position;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1, scaleY = 1;
    uint8_t opacity = 255;
    int z = 0;  // among the parent bone's children; the parent's own display sits at 0
    std::vector<DisplayData> displays;
    int defaultDisplay = 0;  // -1 shows nothing

    BoneData& addDisplay(const std::string& frame, Point offset = Point());
};

struct BoneKeyFrame {
    int frame = 0;  // 0-based frame index within the movement
    Point position;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    uint8_t opacity = 255;
    int display = 0;    // -1 hides the bone's display
    bool tween = true;  // false holds these values until the next key
};

struct BoneTrack {
    std::string bone;
    std::vector<BoneKeyFrame> keys;  // strictly increasing frame indices
};

struct FrameEventData {
    int frame = 0;
    std::string bone;  // may be empty
    std::string name;
};

struct MovementData {
    std::string name;
    int duration = 1;  // raw frame count: frames 0 .. duration - 1
    bool loop = false;
    std::vector<BoneTrack> tracks;
    std::vector<FrameEventData> events;  // in file order

    const BoneTrack* track(const std::string& bone) const;
    // A key of `bone` at `frame` with default values (the bone's track is made on first use);
    // valid until the next key is added.
    BoneKeyFrame& addKey(const std::string& bone, int frame);
    MovementData& addEvent(int frame, const std::string& name, const std::string& bone = std::string());
};

struct ArmatureData {
    std::string name;
    float frameRate = 30;  // frames per second the exporter keyed at; playback speed 1 plays at it
    std::vector<BoneData> bones;  // parents before their children
    std::vector<MovementData> movements;

    const BoneData* bone(const std::string& name) const;
    const MovementData* movement(const std::string& name) const;
    // Builders; the references are valid until the next bone or movement is added.
    BoneData& addBone(const std::string& name, const std::string& parent = std::string());
    MovementData& addMovement(const std::string& name, int duration, bool loop);
    int movementIndex(const std::string& name) const;  // -1 when absent
};

struct ArmatureFile {
    int version = kArmatureFormatVersion;
    // Sprite sheets (".plist", picture beside it as the sheet names it) the displays draw from,
    // relative to the armature file's directory.
    std::vector<std::string> sheets;
    std::vector<ArmatureData> armatures;
};

// Text to data. False, with the reason in *error, for anything malformed: not JSON, another
// format or version, missing or mistyped members, out-of-range numbers, unknown or cyclic
// parents, duplicate names, keys out of order or outside the movement, display indices that name
// no display. Bones are returned parents first.
bool parseArmatureJson(const std::string& text, ArmatureFile& out, std::string* error = nullptr);
// Data to text (styled JSON). The data is written as given; check it with validateArmatureFile.
std::string writeArmatureJson(const ArmatureFile& file);
bool writeArmatureFile(const std::string& path, const ArmatureFile& file);
// The checks parseArmatureJson applies, on data built in code. Sorts bones parents first.
bool validateArmatureFile(ArmatureFile& file, std::string* error = nullptr);

}  // namespace lune

// The armature file form: what is written reads back field for field, and broken files are
// refused with a reason (and a log line through the manager), never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "tests/engine/armature/ArmatureTestArt.h"

namespace lune::test {
namespace {

// Builds the input of the round-trip tests. Values differ from the reader's defaults where that
// helps, for example opacity 200 instead of 255 and scaleX 1.5 instead of 1, so a field that the
// writer or the reader drops comes back as its default and shows up as a mismatch in expectSame.
ArmatureFile everyFieldSet() {
    ArmatureFile f;
    f.sheets = {"a.plist", "sub/b.plist"};
    ArmatureData a;
    a.name = "r1";
    // The fractions used in this function (24.5, 1.25, -0.75, 33.5 and so on) have exact binary
    // forms, which lets expectSame compare floats with plain equality. A value such as 0.1 would
    // make the result depend on how many digits the text carries.
    a.frameRate = 24.5f;
    BoneData root;
    root.name = "root";
    root.position = Point(1.25f, -2.5f);
    root.rotation = 33.5f;
    root.scaleX = 1.5f;
    root.scaleY = -0.75f;
    root.opacity = 200;
    root.z = -3;
    root.displays = {DisplayData{"r1/a.png", Point(3, 4)}, DisplayData{"r1/b.png", Point(-1, 0.5f)}};
    // An index into displays, which holds two entries here, so 1 picks the second one and 2 would
    // be refused.
    root.defaultDisplay = 1;
    BoneData leaf;
    leaf.name = "leaf";
    leaf.parent = "root";
    // The leaf has no displays, so it must show none: -1 is accepted for that, while an index of 0
    // in the file is refused with "shows display 0 of 0".
    leaf.defaultDisplay = -1;
    a.bones = {root, leaf};
    MovementData m;
    m.name = "attack";
    // Frames run from 0 to duration - 1, here 0..11. The second key and the last event sit on
    // frame 11 to cover that upper edge.
    m.duration = 12;
    m.loop = true;
    BoneKeyFrame k0, k1;
    k0.frame = 0;
    k0.position = Point(-7, 8.5f);
    k0.rotation = -90;
    k0.scaleX = 2;
    k0.scaleY = 0.5f;
    k0.opacity = 17;
    k0.display = 0;
    k0.tween = false;
    k1.frame = 11;
    k1.display = -1;
    m.tracks = {BoneTrack{"root", {k0, k1}}};
    // Two events share frame 5, and one of them names no bone. Both are legal, and as expectSame
    // compares events by index, their order within the frame has to survive as well.
    m.events = {FrameEventData{5, "root", "hit"}, FrameEventData{5, "", "sound"}, FrameEventData{11, "leaf", "end"}};
    MovementData m2;
    m2.name = "standby";
    // The shortest duration a file may have, since 0 is refused and fractions are too. This
    // movement has neither tracks nor events, so empty lists take part in the round trip.
    m2.duration = 1;
    a.movements = {m, m2};
    f.armatures = {a};
    // An armature with only a name: no bones, no movements and the default frame rate must be
    // enough to be written and read again.
    ArmatureData b;
    b.name = "r2";
    f.armatures.push_back(b);
    return f;
}

// Uses EXPECT throughout, so one run lists each differing field of a key instead of stopping at
// the first. A field added to BoneKeyFrame needs a line here, or its loss in the file form goes
// unnoticed.
void expectSameKey(const BoneKeyFrame& x, const BoneKeyFrame& y) {
    EXPECT_EQ(x.frame, y.frame);
    EXPECT_EQ(x.position, y.position);
    EXPECT_EQ(x.rotation, y.rotation);
    EXPECT_EQ(x.scaleX, y.scaleX);
    EXPECT_EQ(x.scaleY, y.scaleY);
    EXPECT_EQ(x.opacity, y.opacity);
    EXPECT_EQ(x.display, y.display);
    EXPECT_EQ(x.tween, y.tween);
}

// Walks both files in step and compares by index, so order counts as much as content. A file whose
// bones or keys are not yet in the order the reader produces will not match its own read-back
// copy. New fields of the data types have to be added here by hand.
void expectSame(const ArmatureFile& x, const ArmatureFile& y) {
    EXPECT_EQ(x.version, y.version);
    EXPECT_EQ(x.sheets, y.sheets);
    // The sizes are asserted before the loops index both sides, because a shorter y would
    // otherwise be read past its end. ASSERT only returns from this function, which must therefore
    // stay void; the calling test carries on with the failure recorded.
    ASSERT_EQ(x.armatures.size(), y.armatures.size());
    for (std::size_t i = 0; i < x.armatures.size(); ++i) {
        const ArmatureData &a = x.armatures[i], &b = y.armatures[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.frameRate, b.frameRate);
        ASSERT_EQ(a.bones.size(), b.bones.size());
        for (std::size_t j = 0; j < a.bones.size(); ++j) {
            const BoneData &p = a.bones[j], &q = b.bones[j];
            EXPECT_EQ(p.name, q.name);
            EXPECT_EQ(p.parent, q.parent);
            EXPECT_EQ(p.position, q.position);
            EXPECT_EQ(p.rotation, q.rotation);
            EXPECT_EQ(p.scaleX, q.scaleX);
            EXPECT_EQ(p.scaleY, q.scaleY);
            EXPECT_EQ(p.opacity, q.opacity);
            EXPECT_EQ(p.z, q.z);
            EXPECT_EQ(p.defaultDisplay, q.defaultDisplay);
            ASSERT_EQ(p.displays.size(), q.displays.size());
            for (std::size_t k = 0; k < p.displays.size(); ++k) {
                EXPECT_EQ(p.displays[k].frame, q.displays[k].frame);
                EXPECT_EQ(p.displays[k].offset, q.displays[k].offset);
            }
        }
        ASSERT_EQ(a.movements.size(), b.movements.size());
        for (std::size_t j = 0; j < a.movements.size(); ++j) {
            const MovementData &p = a.movements[j], &q = b.movements[j];
            EXPECT_EQ(p.name, q.name);
            EXPECT_EQ(p.duration, q.duration);
            EXPECT_EQ(p.loop, q.loop);
            ASSERT_EQ(p.tracks.size(), q.tracks.size());
            for (std::size_t k = 0; k < p.tracks.size(); ++k) {
                EXPECT_EQ(p.tracks[k].bone, q.tracks[k].bone);
                ASSERT_EQ(p.tracks[k].keys.size(), q.tracks[k].keys.size());
                for (std::size_t l = 0; l < p.tracks[k].keys.size(); ++l)
                    expectSameKey(p.tracks[k].keys[l], q.tracks[k].keys[l]);
            }
            ASSERT_EQ(p.events.size(), q.events.size());
            for (std::size_t k = 0; k < p.events.size(); ++k) {
                EXPECT_EQ(p.events[k].frame, q.events[k].frame);
                EXPECT_EQ(p.events[k].bone, q.events[k].bone);
                EXPECT_EQ(p.events[k].name, q.events[k].name);
            }
        }
    }
}

TEST(ArmatureDataFile, WriteThenReadKeepsEveryField) {
    const ArmatureFile written = everyFieldSet();
    ArmatureFile read;
    std::string error;
    // The error text is streamed into the assertion, so a refusal shows the parser's reason in the
    // test output.
    ASSERT_TRUE(parseArmatureJson(writeArmatureJson(written), read, &error)) << error;
    // A successful parse must leave the error string untouched or empty, so callers do not mistake
    // leftover text for a failure.
    EXPECT_TRUE(error.empty());
    expectSame(written, read);
    // And the text of what was read is the text that was written.
    EXPECT_EQ(writeArmatureJson(read), writeArmatureJson(written));
}

TEST(ArmatureDataFile, ReadingPutsParentsFirstAndSortsKeys) {
    ArmatureFile f = everyFieldSet();
    std::swap(f.armatures[0].bones[0], f.armatures[0].bones[1]);  // leaf before its parent
    // The track's keys now stand as frames 11, 0. After reading they must be 0, 11 again, the
    // ascending order in which playback looks for the pair of keys around a time.
    std::swap(f.armatures[0].movements[0].tracks[0].keys[0], f.armatures[0].movements[0].tracks[0].keys[1]);
    ArmatureFile read;
    std::string error;
    ASSERT_TRUE(parseArmatureJson(writeArmatureJson(f), read, &error)) << error;
    EXPECT_EQ(read.armatures[0].bones[0].name, "root");
    EXPECT_EQ(read.armatures[0].bones[1].name, "leaf");
    EXPECT_EQ(read.armatures[0].movements[0].tracks[0].keys[0].frame, 0);
    EXPECT_EQ(read.armatures[0].movements[0].tracks[0].keys[1].frame, 11);
}

// The text gives little beyond names, the frame rate, the duration, one display frame and one key
// frame; the checks then pin the value that each omitted member takes. Changing a default would
// alter the meaning of existing files that rely on it.
TEST(ArmatureDataFile, OptionalMembersTakeTheirDefaults) {
    const std::string text = R"({"format":"lune-armature","version":1,"armatures":[{"name":"a","frameRate":60,
        "bones":[{"name":"b","displays":[{"frame":"f.png"}]}],
        "movements":[{"name":"m","duration":3,"bones":[{"bone":"b","frames":[{"frame":1}]}]}]}]})";
    ArmatureFile f;
    std::string error;
    ASSERT_TRUE(parseArmatureJson(text, f, &error)) << error;
    const BoneData& b = f.armatures[0].bones[0];
    EXPECT_EQ(b.parent, "");
    EXPECT_EQ(b.position, Point(0, 0));
    EXPECT_EQ(b.scaleX, 1);
    EXPECT_EQ(b.opacity, 255);
    // The default display is the first one, not "none". The bone here has one display, so index 0
    // is valid.
    EXPECT_EQ(b.defaultDisplay, 0);
    const MovementData& m = f.armatures[0].movements[0];
    EXPECT_FALSE(m.loop);
    EXPECT_TRUE(m.events.empty());
    const BoneKeyFrame& k = m.tracks[0].keys[0];
    EXPECT_TRUE(k.tween);
    // A key that does not mention a display selects display 0; hiding the bone takes an explicit
    // -1.
    EXPECT_EQ(k.display, 0);
    EXPECT_EQ(k.scaleY, 1);
    EXPECT_TRUE(f.sheets.empty());
}

// A valid file with one piece replaced.
std::string withArmature(const std::string& armature) {
    // The argument is pasted in unchecked, so it can be a non-object such as 7, or several
    // armatures separated by commas, as the "twice the same armature" case uses.
    return R"({"format":"lune-armature","version":1,"sheets":[],"armatures":[)" + armature + "]}";
}
// Has exactly one display: a key showing display 0 is fine and display 1 is already out of range.
// Tracks in the movement cases refer to this bone by the name "b".
const std::string kBone = R"({"name":"b","displays":[{"frame":"f.png"}]})";
// With an empty argument the movements list is empty and the file is valid, which is why the
// truncated and trailing garbage cases can start from withMovement("") and break just one thing.
std::string withMovement(const std::string& movement) {
    return withArmature(R"({"name":"a","frameRate":30,"bones":[)" + kBone + R"(],"movements":[)" + movement + "]}");
}

// The text is a std::string rather than a pointer because one case contains a NUL byte and needs
// its explicit length of 13; as a C string it would end after "format".
struct BrokenCase {
    const char* label;
    std::string text;
    const char* reason;  // part of the error text
};

// Each row is meant to have a single fault, so that the expected reason proves which check refused
// it. When adding a row, keep the rest of the text valid, or an earlier check may answer instead.
TEST(ArmatureDataFile, BrokenFilesAreRefusedWithAReason) {
    // Some neighbours mark a boundary between checks. 1e999 does not fit a double and fails as
    // "not JSON", while 1e300 parses and is then out of range for a float. The 5000 nested
    // brackets are balanced, so it is their depth that the parser refuses; had they parsed, the
    // reason would be "must be an object". Cutting at 40 characters ends inside the "sheets" key.
    // With duration 4 the last legal frame is 3, hence "outside 0..3" for a key at 4.
    const std::vector<BrokenCase> cases = {
        {"empty", "", "not JSON"},
        {"truncated", withMovement("").substr(0, 40), "not JSON"},
        {"not an object", "[1,2]", "must be an object"},
        {"trailing garbage", withMovement("") + "}", "not JSON"},
        {"nul bytes", std::string("{\"format\"\0:1}", 13), "not JSON"},
        {"deep nesting", std::string(5000, '[') + std::string(5000, ']'), "not JSON"},
        {"no format", R"({"version":1,"armatures":[]})", "format is missing"},
        {"other format", R"({"format":"layout","version":1,"armatures":[]})", "is not an armature file"},
        {"newer version", R"({"format":"lune-armature","version":2,"armatures":[]})", "version 2 is not readable"},
        {"version as text", R"({"format":"lune-armature","version":"1","armatures":[]})", "version must be a number"},
        {"huge version", R"({"format":"lune-armature","version":1e300,"armatures":[]})", "version is out of range"},
        {"no armatures", R"({"format":"lune-armature","version":1})", "armatures is missing"},
        {"sheet not text", R"({"format":"lune-armature","version":1,"sheets":[3],"armatures":[]})", "sheets[0]"},
        {"armature not object", withArmature("7"), "must be an object"},
        {"no name", withArmature(R"({"frameRate":30,"bones":[],"movements":[]})"), "name is missing"},
        {"empty name", withArmature(R"({"name":"","frameRate":30,"bones":[],"movements":[]})"), "empty name"},
        {"zero frame rate", withArmature(R"({"name":"a","frameRate":0,"bones":[],"movements":[]})"), "frameRate is out"},
        {"number beyond doubles", withArmature(R"({"name":"a","frameRate":1e999,"bones":[],"movements":[]})"), "not JSON"},
        {"rotation beyond floats", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","rotation":1e300}],"movements":[]})"),
         "rotation is out of range"},
        {"twice the same armature",
         withArmature(R"({"name":"a","frameRate":30,"bones":[],"movements":[]},{"name":"a","frameRate":30,"bones":[],"movements":[]})"),
         "appears twice"},
        {"unknown parent", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","parent":"x"}],"movements":[]})"),
         "unknown parent \"x\""},
        {"parent cycle",
         withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","parent":"c"},{"name":"c","parent":"b"}],"movements":[]})"),
         "cycle"},
        {"own parent", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","parent":"b"}],"movements":[]})"),
         "cycle"},
        {"duplicate bone", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b"},{"name":"b"}],"movements":[]})"),
         "appears twice"},
        {"bone x as bool", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","x":true}],"movements":[]})"),
         "x must be a number"},
        {"opacity 300", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","opacity":300}],"movements":[]})"),
         "opacity is out of range"},
        {"default display beyond", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","display":0}],"movements":[]})"),
         "shows display 0 of 0"},
        {"display without frame", withArmature(R"({"name":"a","frameRate":30,"bones":[{"name":"b","displays":[{}]}],"movements":[]})"),
         "frame is missing"},
        {"zero duration", withMovement(R"({"name":"m","duration":0})"), "duration is out of range"},
        {"fractional duration", withMovement(R"({"name":"m","duration":2.5})"), "whole number"},
        {"loop as number", withMovement(R"({"name":"m","duration":2,"loop":1})"), "loop must be true or false"},
        {"duplicate movement", withMovement(R"({"name":"m","duration":2},{"name":"m","duration":3})"), "appears twice"},
        {"key beyond duration", withMovement(R"({"name":"m","duration":4,"bones":[{"bone":"b","frames":[{"frame":4}]}]})"),
         "outside 0..3"},
        {"negative key", withMovement(R"({"name":"m","duration":4,"bones":[{"bone":"b","frames":[{"frame":-1}]}]})"),
         "frame is out of range"},
        {"key twice", withMovement(R"({"name":"m","duration":4,"bones":[{"bone":"b","frames":[{"frame":1},{"frame":1}]}]})"),
         "twice at frame 1"},
        {"track without frames", withMovement(R"({"name":"m","duration":4,"bones":[{"bone":"b","frames":[]}]})"),
         "no frames"},
        {"track of unknown bone", withMovement(R"({"name":"m","duration":4,"bones":[{"bone":"z","frames":[{"frame":0}]}]})"),
         "unknown bone \"z\""},
        {"key display beyond", withMovement(R"({"name":"m","duration":4,"bones":[{"bone":"b","frames":[{"frame":0,"display":1}]}]})"),
         "shows display 1"},
        {"event beyond duration", withMovement(R"({"name":"m","duration":4,"events":[{"frame":9,"name":"hit"}]})"),
         "outside 0..3"},
        {"event without name", withMovement(R"({"name":"m","duration":4,"events":[{"frame":1}]})"), "name is missing"},
        {"events not array", withMovement(R"({"name":"m","duration":4,"events":{}})"), "events must be an array"},
        // The writer gives back UTF-8 only: other bytes in a text could never be read again.
        {"armature name not UTF-8", withArmature("{\"name\":\"a\xff\",\"frameRate\":30,\"bones\":[],\"movements\":[]}"),
         "armatures[0].name is not UTF-8 text"},
        {"overlong slash", withArmature("{\"name\":\"\xc0\xaf\",\"frameRate\":30,\"bones\":[],\"movements\":[]}"),
         "is not UTF-8 text"},
        {"sheet not UTF-8", "{\"format\":\"lune-armature\",\"version\":1,\"sheets\":[\"s\xed\xa0\x80\"],\"armatures\":[]}",
         "sheets[0] is not UTF-8 text"},
        {"event name cut short", withMovement("{\"name\":\"m\",\"duration\":4,\"events\":[{\"frame\":1,\"name\":\"hit\xe2\x82\"}]}"),
         "name is not UTF-8 text"},
        {"display frame not UTF-8",
         withArmature("{\"name\":\"a\",\"frameRate\":30,\"bones\":[{\"name\":\"b\",\"displays\":[{\"frame\":\"\xb2.png\"}]}],\"movements\":[]}"),
         "frame is not UTF-8 text"},
    };
    for (const BrokenCase& c : cases) {
        // The rows share the assertions below, so the label is what tells which row failed.
        SCOPED_TRACE(c.label);
        ArmatureFile f;
        std::string error;
        EXPECT_FALSE(parseArmatureJson(c.text, f, &error));
        // Only a part of the message is matched, which leaves its wording free to grow. An empty
        // error fails here too, as no reason in the table is empty.
        EXPECT_NE(error.find(c.reason), std::string::npos) << "error: " << error;
    }
}

// Every file the fuzzing seeds hold (among them inputs it once found) is refused with a reason, or
// writes back to a text that reads again to the same text.
TEST(ArmatureDataFile, WhatIsAcceptedReadsBackAfterWriting) {
    // If this folder is missing, the directory_iterator constructor throws and the test fails, so
    // a moved corpus cannot go unnoticed.
    const std::filesystem::path dir = std::filesystem::path(TAMBERLUNE_SOURCE_DIR) / "fuzz/corpus/armature_fuzz";
    int accepted = 0, refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        // Binary mode hands the parser the exact bytes of the file; text mode would translate line
        // ends on some platforms.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ArmatureFile file;
        std::string error;
        if (!parseArmatureJson(text, file, &error)) {
            EXPECT_FALSE(error.empty());
            ++refused;
            continue;
        }
        ++accepted;
        // The seed's own text is not compared, since it may differ in spacing, member order or
        // omitted defaults. What must be stable is the writer's form: written, read and written
        // again, it stays the same.
        const std::string written = writeArmatureJson(file);
        ArmatureFile again;
        std::string againError;
        ASSERT_TRUE(parseArmatureJson(written, again, &againError)) << againError;
        EXPECT_EQ(writeArmatureJson(again), written);
    }
    // Without these two checks an empty folder, or a parser that refuses or accepts everything,
    // would pass the loop above.
    EXPECT_GT(accepted, 0);  // the seeds hold real files too
    EXPECT_GT(refused, 0);
}

// Runs the checks on data built in code, with no JSON between, and expects the same wording as for
// files: a key at 99 in the eight-frame first movement gives "outside 0..7".
TEST(ArmatureDataFile, ValidationOfBuiltDataMatchesReading) {
    ArmatureFile f = heroArmature();
    std::string error;
    EXPECT_TRUE(validateArmatureFile(f, &error)) << error;
    f.armatures[0].movements[0].tracks[0].keys[1].frame = 99;
    EXPECT_FALSE(validateArmatureFile(f, &error));
    EXPECT_NE(error.find("outside 0..7"), std::string::npos) << error;
    // Starts again from good data, so the version is the only fault left. Clearing the error
    // afterwards makes sure that the text found comes from the second call.
    f = heroArmature();
    f.version = 3;
    error.clear();
    EXPECT_FALSE(validateArmatureFile(f, &error));
    EXPECT_NE(error.find("version 3"), std::string::npos) << error;
}

// Bones and keys are added out of order on purpose: "arm" before its parent "body", and the key at
// frame 4 before the one at 0. After validation the data must stand parents first and keys
// ascending.
TEST(ArmatureDataFile, BuiltWithTheBuilderHelpers) {
    ArmatureFile file;
    file.sheets = {"hero.plist"};
    // A reference into the armatures vector: adding another armature to the file could move the
    // elements and leave a dangling.
    ArmatureData& a = file.armatures.emplace_back();
    a.name = "hero";
    a.addBone("arm", "body").addDisplay("hero/arm.png", Point(1, 2)).z = 2;
    a.addBone("body").addDisplay("hero/body.png");
    MovementData& walk = a.addMovement("walk", 8, true);
    // The value is set in the same statement, so no reference to a key is held while later addKey
    // calls extend the track.
    walk.addKey("body", 4).position = Point(40, 0);
    walk.addKey("body", 0);
    walk.addKey("arm", 2).display = -1;
    walk.addEvent(3, "hit", "arm").addEvent(5, "sound");
    std::string error;
    ASSERT_TRUE(validateArmatureFile(file, &error)) << error;
    EXPECT_EQ(a.bones[0].name, "body");
    EXPECT_EQ(a.bones[1].displays[0].offset, Point(1, 2));
    EXPECT_EQ(a.bones[1].z, 2);
    // Three keys were added for two bones, so addKey has to reuse a bone's track: "body" holds
    // frames 0 and 4, "arm" holds frame 2.
    ASSERT_EQ(walk.tracks.size(), 2u);
    EXPECT_EQ(walk.tracks[0].keys[0].frame, 0);
    EXPECT_EQ(walk.tracks[0].keys[1].position, Point(40, 0));
    EXPECT_EQ(walk.events[1].name, "sound");
    ArmatureFile read;
    ASSERT_TRUE(parseArmatureJson(writeArmatureJson(file), read, &error)) << error;
    // This comparison by index works because the file is already in the reader's order by now.
    expectSame(file, read);
}

// Adds nothing to the fixture; it gives these tests their own suite name along with the fixture's
// log and file helpers.
class ArmatureFileLoading : public ArmatureFixture {};

TEST_F(ArmatureFileLoading, BrokenFileIsLoggedAndRegistersNothing) {
    writeText("bad.ExportJson", R"({"format":"lune-armature","version":2,"armatures":[]})");
    EXPECT_FALSE(ArmatureDataManager::instance().addArmatureFile("bad.ExportJson"));
    EXPECT_FALSE(ArmatureDataManager::instance().isFileLoaded("bad.ExportJson"));
    EXPECT_TRUE(log.contains("ArmatureDataManager: cannot load"));
    EXPECT_TRUE(log.contains("version 2 is not readable"));
    // The manager is one shared instance, so this holds only when no earlier test has left an
    // armature registered in it.
    EXPECT_TRUE(ArmatureDataManager::instance().armatureNames().empty());
}

}  // namespace
}  // namespace lune::test

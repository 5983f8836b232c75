/*
 * Builds the hero art in a temporary directory and gives each test empty caches to load it into.
 * The sheet writer paints solid rectangles side by side into one PNG and lists their positions in
 * a property list. The hero builder fills the armature data whose displays name those same frames,
 * and the fixture writes both. Frame names are the link between sheet and armature, so a name
 * changed in one place must change in the other. Setup points the search path at the temporary
 * directory, which is why tests can then load files by bare name.
 */
#include "tests/engine/armature/ArmatureTestArt.h"

#include <fstream>
#include <sstream>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace lune::test {

// Frame names go into the XML as they are, so they must not contain markup characters.
void writeSheet(const std::string& dir, const std::string& base, const std::vector<SheetFrame>& frames) {
    int width = 0, height = 0;
    for (const SheetFrame& f : frames) {
        width += f.width;
        height = std::max(height, f.height);
    }
    // The sheet is as wide as all frames together and as high as the tallest: the hero's 10, 4 and
    // 4 wide frames give 18 x 10.
    Image img(width, height);
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n";
    // x is the left edge of the current frame, shared by the pixels and the plist rectangle; for
    // the hero sheet it takes the values 0, 10 and 14.
    int x = 0;
    for (const SheetFrame& f : frames) {
        for (int yy = 0; yy < f.height; ++yy)
            for (int xx = 0; xx < f.width; ++xx) img.setColor(x + xx, yy, f.color);
        plist << "<key>" << f.name << "</key><dict><key>frame</key><string>{{" << x << ",0},{" << f.width << ","
              << f.height << "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              << "<key>sourceSize</key><string>{" << f.width << "," << f.height << "}</string></dict>\n";
        x += f.width;
    }
    plist << "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>"
          << base << ".png</string></dict>\n</dict></plist>\n";
    // ASSERT_TRUE returns from this function alone: after a failed save no plist is written, but
    // the caller carries on.
    ASSERT_TRUE(img.savePng(dir + "/" + base + ".png"));
    std::ofstream(dir + "/" + base + ".plist") << plist.str();
}

ArmatureFile heroArmature() {
    ArmatureFile file;
    file.sheets = {"hero.plist"};
    ArmatureData a;
    a.name = "hero";
    a.frameRate = 30;
    BoneData body;
    body.name = "body";
    body.displays = {DisplayData{"hero/body.png", Point(0, 0)}};
    BoneData arm;
    arm.name = "arm";
    arm.parent = "body";
    arm.position = Point(8, 0);
    arm.z = 1;
    arm.displays = {DisplayData{"hero/arm_green.png", Point(0, 0)}, DisplayData{"hero/arm_blue.png", Point(0, 0)}};
    // The parent is listed before its child, and the arm refers to it by name.
    a.bones = {body, arm};

    MovementData walk;
    walk.name = "walk";
    // Duration counts frames from 0, so 8 makes frame 7 the last one, where the body's final key
    // sits.
    walk.duration = 8;
    walk.loop = true;
    BoneKeyFrame b0, b4, b7;
    b0.frame = 0;
    b4.frame = 4;
    b4.position = Point(40, 0);
    b7.frame = 7;
    b7.position = Point(40, 0);
    walk.tracks.push_back(BoneTrack{"body", {b0, b4, b7}});
    BoneKeyFrame a0, a2;
    a0.frame = 0;
    a0.position = Point(8, 0);
    a0.display = 0;
    // The display index points into the arm's displays list: 0 is green and 1 is blue.
    a2.frame = 2;
    a2.position = Point(8, 0);
    a2.display = 1;
    a2.tween = false;
    walk.tracks.push_back(BoneTrack{"arm", {a0, a2}});
    walk.events = {FrameEventData{0, "body", "step"}, FrameEventData{3, "arm", "hit"}};

    MovementData attack;
    attack.name = "attack";
    attack.duration = 5;
    attack.loop = false;
    // Frame 4 is the last of the 5 frames, and the empty bone name ties the event to no bone.
    attack.events = {FrameEventData{4, "", "end"}};
    a.movements = {walk, attack};
    file.armatures = {a};
    return file;
}

void ArmatureFixture::SetUp() {
    SceneFixture::SetUp();
    // These registries are singletons shared by the whole test program, so entries left by an
    // earlier test would hide whether this one loads its own files.
    ArmatureDataManager::instance().reset();
    SpriteFrameCache::instance().removeAllSpriteFrames();
    TextureCache::instance().removeAllTextures();
    FileUtils::instance().reset();
    FileUtils::instance().setWritablePath(dir.path() + "/writable");
    FileUtils::instance().setSearchPaths({dir.path()});
}

void ArmatureFixture::TearDown() {
    SceneFixture::TearDown();
    ArmatureDataManager::instance().reset();
    SpriteFrameCache::instance().removeAllSpriteFrames();
    TextureCache::instance().removeAllTextures();
    FileUtils::instance().reset();
}

// Returns the bare file name, not the full path, so a test can hand it to a loader that goes
// through the search path.
std::string ArmatureFixture::writeHero(const std::string& fileName) {
    writeSheet(dir.path(), "hero",
               {{"hero/body.png", 10, 10, Rgba(255, 0, 0, 255)},
                {"hero/arm_green.png", 4, 4, Rgba(0, 255, 0, 255)},
                {"hero/arm_blue.png", 4, 4, Rgba(0, 0, 255, 255)}});
    EXPECT_TRUE(writeArmatureFile(path(fileName), heroArmature()));
    return fileName;
}

void ArmatureFixture::writeText(const std::string& name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
}

}  // namespace lune::test

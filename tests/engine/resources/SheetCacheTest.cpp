#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>
#include <limits>

#include "engine/core/AutoreleasePool.h"
#include "engine/resources/AnimationCache.h"
#include "engine/resources/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Plist.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune {
namespace {

// The three frames cover different paths: hero_0 is upright with a trimmed border, hero_1 is
// stored rotated, and broken.png has a frame string with an origin but no size, so it cannot be
// read as a rectangle. The metadata names the texture, so the sheet can be loaded without passing
// one.
const char* kSheetFormat2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>hero_0.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{10,6}}</string>
            <key>offset</key><string>{1,-2}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{1,3},{10,6}}</string>
            <key>sourceSize</key><string>{12,16}</string>
        </dict>
        <key>hero_1.png</key>
        <dict>
            <key>frame</key><string>{{20,0},{8,5}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{8,5}</string>
        </dict>
        <key>broken.png</key>
        <dict>
            <key>frame</key><string>{{1,2}}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>heroes.png</string>
        <key>size</key><string>{32,32}</string>
    </dict>
</dict>
</plist>)";

// Format 3 carries the same facts under other keys, such as textureRect for frame and spriteOffset
// for offset. Its metadata names no texture, so the test that loads it passes one.
const char* kSheetFormat3 = R"(<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>a.png</key><dict>
    <key>spriteOffset</key><string>{0,1}</string>
    <key>spriteSize</key><string>{4,4}</string>
    <key>spriteSourceSize</key><string>{6,6}</string>
    <key>textureRect</key><string>{{3,3},{4,4}}</string>
    <key>textureRotated</key><true/>
  </dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>3</integer></dict>
</dict></plist>)";

// Gives each test its own directory with two textures, two sheets and a log capture that the tests
// search for expected messages.
class SheetCacheTest : public ::testing::Test {
protected:
    // The reset comes before the search path is set, so the temporary directory is the path in
    // force. The two textures differ in size, 32 and 16 pixels, which lets a test tell from the
    // width alone which one a frame uses.
    void SetUp() override {
        FileUtils::instance().reset();
        FileUtils::instance().setSearchPaths({dir.path()});
        test::quadrantImage(32, 32).savePng(dir.path() + "/heroes.png");
        test::quadrantImage(16, 16).savePng(dir.path() + "/other.png");
        std::ofstream(dir.path() + "/heroes.plist") << kSheetFormat2;
        std::ofstream(dir.path() + "/other.plist") << kSheetFormat3;
    }
    // Clears from holder to held: animations refer to sprite frames, and sprite frames to
    // textures. The final drain gives up the references still in the pool, so objects made by one
    // test do not live on into the next.
    void TearDown() override {
        AnimationCache::instance().removeAll();
        SpriteFrameCache::instance().removeAllSpriteFrames();
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().reset();
        AutoreleasePool::current().drain();
    }
    test::TempDir dir;
    test::LogCapture log;
};

// One malformed entry must not fail the whole sheet: the load succeeds, logs how many frames it
// skipped and caches the other two.
TEST_F(SheetCacheTest, ReadsFramesOfFormatTwoWithTheSheetsTexture) {
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("heroes.plist"));
    EXPECT_TRUE(log.contains("skipped 1 malformed frames"));
    SpriteFrame* f0 = cache.spriteFrameByName("hero_0.png");
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ(f0->rect(), Rect(2, 4, 10, 6));
    EXPECT_EQ(f0->offset(), Point(1, -2));
    EXPECT_EQ(f0->originalSize(), Size(12, 16));
    EXPECT_FALSE(f0->isRotated());
    // The trimmed origin follows from the offset between centres: (12 - 10) / 2 + 1 = 2 across and
    // (16 - 6) / 2 - 2 = 3 up. The sheet's sourceColorRect starts at x 1, so the expected 2 cannot
    // have been copied from there.
    EXPECT_EQ(f0->trimmedOrigin(), Point(2, 3));
    // The frame shares the texture cache's own object, found here by the short file name.
    EXPECT_EQ(f0->texture(), TextureCache::instance().textureForKey("heroes.png"));
    SpriteFrame* f1 = cache.spriteFrameByName("hero_1.png");
    ASSERT_NE(f1, nullptr);
    EXPECT_TRUE(f1->isRotated());
    // A rotated frame gives its size upright, 8 by 5, but takes up a region of 5 by 8 on the
    // texture, so width and height swap while the origin stays at (20, 0).
    EXPECT_EQ(f1->textureRegion(), Rect(20, 0, 5, 8));
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_TRUE(cache.isSheetLoaded("heroes.plist"));
    // This call lists the names in the file itself, in file order, without judging the frames.
    // That is why broken.png appears here although the cache holds two frames.
    EXPECT_EQ(SpriteFrameCache::frameNamesInFile("heroes.plist"),
              (std::vector<std::string>{"hero_0.png", "hero_1.png", "broken.png"}));
}

// The second argument supplies the texture that this sheet's metadata leaves out. Apart from the
// key names, the fields must end up in the same SpriteFrame properties as those of format 2.
TEST_F(SheetCacheTest, ReadsFormatThreeAndAnExplicitTexture) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("other.plist", "other.png"));
    SpriteFrame* a = SpriteFrameCache::instance().spriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect(), Rect(3, 3, 4, 4));
    EXPECT_TRUE(a->isRotated());
    EXPECT_EQ(a->offset(), Point(0, 1));
    EXPECT_EQ(a->originalSize(), Size(6, 6));
    // A width of 16 shows that other.png was used, as heroes.png is 32 wide.
    EXPECT_EQ(a->texture()->width(), 16);
}

// A refused sheet must leave nothing behind, so the count is checked after three different
// failures: no file, XML that breaks off, and a readable sheet whose texture cannot be found.
TEST_F(SheetCacheTest, MissingOrBrokenSheetsAreRefused) {
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    EXPECT_FALSE(cache.addSpriteFramesWithFile("absent.plist"));
    std::ofstream(dir.path() + "/bad.plist") << "<plist><dict><key>frames</key>";
    EXPECT_FALSE(cache.addSpriteFramesWithFile("bad.plist"));
    // With neither metadata nor an explicit texture, the texture name is derived from the sheet's
    // own: notex.plist leads to notex.png, the name expected in the log.
    std::ofstream(dir.path() + "/notex.plist") << "<plist><dict><key>frames</key><dict/></dict></plist>";
    EXPECT_FALSE(cache.addSpriteFramesWithFile("notex.plist"));  // notex.png does not exist
    EXPECT_TRUE(log.contains("notex.png"));
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.spriteFrameByName("nothing.png"), nullptr);
    // The lookup is repeated on purpose: a missing name gives null both times but is logged once,
    // so code that asks for it in every frame does not flood the log.
    EXPECT_EQ(cache.spriteFrameByName("nothing.png"), nullptr);
    EXPECT_EQ(log.countContaining("\"nothing.png\" not found"), 1u);
}

TEST_F(SheetCacheTest, KeptUnusedFramesAndTexturesSurvivePurgesUntilReleased) {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    TextureCache& textures = TextureCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("heroes.plist"));
    AutoreleasePool::current().drain();  // only the caches hold them now
    frames.setKeepUnused(true);
    textures.setKeepUnused(true);
    EXPECT_EQ(frames.removeUnusedSpriteFrames(), 0u);
    EXPECT_EQ(textures.removeUnusedTextures(), 0u);
    EXPECT_TRUE(frames.hasSpriteFrame("hero_0.png"));
    EXPECT_TRUE(frames.isSheetLoaded("heroes.plist"));  // not read again on its next use
    EXPECT_EQ(textures.count(), 1u);
    frames.setKeepUnused(false);
    textures.setKeepUnused(false);
    EXPECT_EQ(frames.removeUnusedSpriteFrames(), 2u);
    EXPECT_EQ(textures.removeUnusedTextures(), 1u);
    EXPECT_FALSE(frames.isSheetLoaded("heroes.plist"));
}

// A purge drops what nobody but the cache refers to. The test moves one frame between the held and
// unheld states and watches the texture follow, because a cached frame is itself a user of its
// texture.
TEST_F(SheetCacheTest, ExtraReferencesSurvivePurges) {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    TextureCache& textures = TextureCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("heroes.plist"));
    AutoreleasePool::current().drain();  // the end of the frame: only the caches hold them now
    SpriteFrame* held = frames.spriteFrameByName("hero_1.png");
    held->retain();  // a holder of the sheet's frames
    EXPECT_EQ(frames.removeUnusedSpriteFrames(), 1u);  // hero_0 goes
    EXPECT_FALSE(frames.hasSpriteFrame("hero_0.png"));
    EXPECT_TRUE(frames.hasSpriteFrame("hero_1.png"));
    // The texture is still used by the remaining frame.
    EXPECT_EQ(textures.removeUnusedTextures(), 0u);
    held->release();
    // The order matters: the last frame has to go first, as its reference is what kept the texture
    // from the purge above. Once it is gone, the texture purge finds one unused texture.
    EXPECT_EQ(frames.removeUnusedSpriteFrames(), 1u);
    EXPECT_EQ(textures.removeUnusedTextures(), 1u);
    EXPECT_EQ(textures.count(), 0u);
    // Removing by file drops exactly the frames it names.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("heroes.plist"));
    // This frame comes from another texture and under a name the sheet does not contain, so it
    // must outlast the removal by file.
    frames.addSpriteFrame(SpriteFrame::create(textures.addImage("other.png"), Rect(0, 0, 2, 2)), "mine.png");
    frames.removeSpriteFramesFromFile("heroes.plist");
    EXPECT_EQ(frames.count(), 1u);
    EXPECT_TRUE(frames.hasSpriteFrame("mine.png"));
}

// A sheet loaded again keeps the frames already cached, so references taken on them stay on the
// frames the cache hands out; putting one frame under a name replaces what was there.
TEST_F(SheetCacheTest, LoadingASheetAgainKeepsTheCachedFrames) {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("heroes.plist"));
    AutoreleasePool::current().drain();
    SpriteFrame* hero0 = frames.spriteFrameByName("hero_0.png");
    hero0->retain();  // a holder of the sheet
    // Leaves one name cached and one gone, so the second load meets both cases: hero_0 must be
    // kept as it is and hero_1 must be made anew.
    frames.removeSpriteFrameByName("hero_1.png");
    ASSERT_TRUE(frames.addSpriteFramesWithFile("heroes.plist", "heroes.png"));
    // Without this drain, references waiting in the pool could still be counted, and the exact
    // count of 2 below would not tell who really owns the frame.
    AutoreleasePool::current().drain();
    EXPECT_EQ(frames.spriteFrameByName("hero_0.png"), hero0);
    EXPECT_EQ(hero0->refCount(), 2u) << "the cache's one reference and the holder's";
    EXPECT_TRUE(frames.hasSpriteFrame("hero_1.png")) << "a name gone from the cache comes back";
    // The one frame purged is the new hero_1, which nobody retained. hero_0 has the extra
    // reference taken above.
    EXPECT_EQ(frames.removeUnusedSpriteFrames(), 1u);
    EXPECT_EQ(frames.spriteFrameByName("hero_0.png"), hero0) << "the held frame survives the purge";

    SpriteFrame* mine = SpriteFrame::create(TextureCache::instance().addImage("other.png"), Rect(0, 0, 2, 2));
    frames.addSpriteFrame(mine, "hero_0.png");
    EXPECT_EQ(frames.spriteFrameByName("hero_0.png"), mine);
    // Replacing the entry gives up the cache's reference, so the count falls from 2 to 1. The old
    // frame stays valid for its holder until the release below, after which hero0 must not be
    // used.
    EXPECT_EQ(hero0->refCount(), 1u);
    hero0->release();
}

TEST_F(SheetCacheTest, TexturesDecodeTheirPixelsOnlyWhenFirstAskedFor) {
    TextureCache& textures = TextureCache::instance();
    Texture* t = textures.addImage("heroes.png");
    ASSERT_NE(t, nullptr);
    // Sheets and frames need only the size, which the header gives.
    EXPECT_FALSE(t->isDecoded());
    EXPECT_EQ(t->contentSize(), Size(32, 32));
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("heroes.plist"));
    EXPECT_FALSE(t->isDecoded());
    // The pixels are the file's once asked for.
    EXPECT_EQ(t->image(), test::quadrantImage(32, 32));
    EXPECT_TRUE(t->isDecoded());

    // A header that reads but pixels that do not: logged once when first drawn, then a small
    // transparent placeholder (not a blank picture of whatever size the header claims).
    std::string bytes;
    ASSERT_TRUE(FileUtils::instance().getContents("other.png", bytes));
    bytes.resize(bytes.size() / 2);
    std::ofstream(dir.path() + "/cut.png", std::ios::binary) << bytes;
    Texture* cut = textures.addImage("cut.png");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->width(), 16);
    EXPECT_EQ(log.countContaining("not a readable PNG"), 0u);
    const Image placeholder(Texture::kPlaceholderSide, Texture::kPlaceholderSide, 0);
    EXPECT_EQ(cut->image(), placeholder);
    EXPECT_EQ(cut->width(), Texture::kPlaceholderSide);
    EXPECT_EQ(log.countContaining("not a readable PNG"), 1u);

    // 68 bytes claiming 16384 x 16384: refused before room for a gigabyte is asked for, by the
    // decoder and by the texture drawn from it.
    const char* source = std::getenv("TAMBERLUNE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string claims = std::string(source) + "/fuzz/corpus/picture_fuzz/claims-16384x16384.png";
    ASSERT_TRUE(FileUtils::instance().getContents(claims, bytes));
    Image decoded;
    std::string err;
    EXPECT_FALSE(decoded.decodePng(bytes, &err));
    EXPECT_NE(err.find("too short for the 16384 x 16384 picture"), std::string::npos) << err;
    Texture* huge = textures.addImage(claims);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->width(), 16384);  // the header, until drawn
    EXPECT_EQ(huge->image(), placeholder);
    EXPECT_EQ(log.countContaining("not a readable PNG"), 2u);
}

// Textures are cached by full path, so the short name and the absolute path must lead to one
// object. A failed load returns null and logs the reason.
TEST_F(SheetCacheTest, TextureCacheSharesAndReportsMissingFiles) {
    TextureCache& textures = TextureCache::instance();
    Texture* a = textures.addImage("heroes.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(textures.addImage(dir.path() + "/heroes.png"), a);  // same full path, same texture
    EXPECT_EQ(a->key(), dir.path() + "/heroes.png");
    EXPECT_EQ(textures.addImage("nope.png"), nullptr);
    EXPECT_TRUE(log.contains("\"nope.png\" not found"));
    // Here even the header cannot be read, so the file is refused by addImage itself, unlike a
    // file that is merely cut short.
    std::ofstream(dir.path() + "/fake.png") << "not a png";
    EXPECT_EQ(textures.addImage("fake.png"), nullptr);
    EXPECT_TRUE(log.contains("not a readable PNG"));
    a->retain();
    EXPECT_EQ(textures.removeUnusedTextures(), 0u);
    a->release();
    // Removal accepts the short name although the stored key is the full path, so the name is
    // resolved as it is for loading.
    textures.removeTextureForKey("heroes.png");
    EXPECT_EQ(textures.count(), 0u);
}

// Covers the two ways to write an animation in a list file, then cloning, replacing and building
// one in code. The sheet is loaded first because the list refers to frames by name and they are
// looked up in the sprite frame cache.
TEST_F(SheetCacheTest, AnimationsFromAListFileAndByHand) {
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("heroes.plist"));
    // walk gives each frame its own number of delay units, while blink is a plain list of names
    // with one delay. gone.png is in no sheet: walk loses that frame and keeps two, but empty is
    // left with none.
    std::ofstream(dir.path() + "/anims.plist") << R"(<plist><dict>
<key>animations</key><dict>
  <key>walk</key><dict>
    <key>delayPerUnit</key><real>0.1</real>
    <key>loops</key><integer>3</integer>
    <key>restoreOriginalFrame</key><true/>
    <key>frames</key><array>
      <dict><key>spriteframe</key><string>hero_0.png</string><key>delayUnits</key><real>2</real></dict>
      <dict><key>spriteframe</key><string>hero_1.png</string><key>delayUnits</key><real>1</real></dict>
      <dict><key>spriteframe</key><string>gone.png</string><key>delayUnits</key><real>1</real></dict>
    </array>
  </dict>
  <key>blink</key><dict>
    <key>delay</key><real>0.25</real>
    <key>frames</key><array><string>hero_1.png</string><string>hero_0.png</string></array>
  </dict>
  <key>empty</key><dict><key>frames</key><array><string>gone.png</string></array></dict>
</dict>
<key>properties</key><dict><key>format</key><integer>2</integer></dict>
</dict></plist>)";
    AnimationCache& cache = AnimationCache::instance();
    // Two of the three animations are added, since one without any usable frame is not cached.
    EXPECT_EQ(cache.addAnimationsWithFile("anims.plist"), 2);
    Animation* walk = cache.animationByName("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frames().size(), 2u);
    // The missing frame's unit is not counted: 2 + 1 = 3 units, and 3 * 0.1 gives the 0.3 seconds
    // below. The 3 loops do not enter into the duration, which is that of a single pass.
    EXPECT_FLOAT_EQ(walk->totalDelayUnits(), 3);
    EXPECT_FLOAT_EQ(walk->duration(), 0.3f);
    EXPECT_EQ(walk->loops(), 3u);
    EXPECT_TRUE(walk->restoreOriginalFrame());
    Animation* blink = cache.animationByName("blink");
    ASSERT_NE(blink, nullptr);
    EXPECT_FLOAT_EQ(blink->delayPerUnit(), 0.25f);
    EXPECT_EQ(blink->frames()[0]->spriteFrame(), SpriteFrameCache::instance().spriteFrameByName("hero_1.png"));
    EXPECT_EQ(cache.animationByName("empty"), nullptr);

    // The clone gets animation frames of its own, so changing a delay in one copy leaves the other
    // alone, while the sprite frames underneath are shared.
    Animation* copy = walk->clone();
    EXPECT_NE(copy->frames()[0], walk->frames()[0]);
    EXPECT_EQ(copy->frames()[0]->spriteFrame(), walk->frames()[0]->spriteFrame());
    EXPECT_FLOAT_EQ(copy->frames()[0]->delayUnits(), 2);
    cache.addAnimation(copy, "walk");  // replaces
    EXPECT_EQ(cache.animationByName("walk"), copy);
    cache.removeAnimation("walk");
    EXPECT_EQ(cache.animationByName("walk"), nullptr);

    // Starts with one cached frame and adds another straight from an image file. The missing file
    // adds nothing, so two frames at 0.5 seconds give a duration of 1.
    Animation* hand = Animation::createWithSpriteFrames({SpriteFrameCache::instance().spriteFrameByName("hero_0.png")}, 0.5f, 2);
    EXPECT_TRUE(hand->addSpriteFrameWithFile("other.png"));
    EXPECT_FALSE(hand->addSpriteFrameWithFile("missing.png"));
    EXPECT_EQ(hand->frames().size(), 2u);
    EXPECT_FLOAT_EQ(hand->duration(), 1.0f);
}

// Numbers past the int range read as its ends (NaN as 0), as the sheet's "format" and frame fields
// are read as ints.
TEST(PlistTest, IntsHoldTheirRange) {
    PlistValue v;
    // The first number has twenty digits and exceeds even a 64-bit integer, so it must be clamped
    // while being read, not after a narrowing conversion.
    ASSERT_TRUE(plist::parse("<plist><dict><key>big</key><integer>77777777777777777777</integer>"
                             "<key>low</key><real>-1e30</real><key>nan</key><string>nan</string>"
                             "<key>cut</key><real>-7.9</real></dict></plist>",
                             v));
    EXPECT_EQ(v["big"].asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(v["low"].asInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(v["nan"].asInt(), 0);
    // The fraction is cut off towards zero; rounding down would give -8.
    EXPECT_EQ(v["cut"].asInt(), -7);
}

// A downloaded sheet may put a frame anywhere: numbers beyond what a float holds make the frame
// malformed; a frame far off its texture draws what lies on the texture, here nothing, and never
// reads outside it.
TEST_F(SheetCacheTest, FramesFarOffTheirTextureDrawNothing) {
    // 1e39 is above the largest float, about 3.4e38, so inf.png is malformed. 3e38 still fits, so
    // far.png is kept despite its position. edge.png begins 4 pixels before the texture on both
    // axes, which leaves a 4 by 4 corner of its 8 by 8 area with pixels to draw.
    std::ofstream(dir.path() + "/far.plist") << R"(<plist version="1.0"><dict><key>frames</key><dict>
<key>inf.png</key><dict><key>textureRect</key><string>{{4,2},{1e39,12}}</string><key>textureRotated</key><false/></dict>
<key>far.png</key><dict><key>textureRect</key><string>{{3e38,-3e38},{8,8}}</string><key>textureRotated</key><true/></dict>
<key>edge.png</key><dict><key>textureRect</key><string>{{-4,-4},{8,8}}</string><key>textureRotated</key><false/></dict>
</dict><key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>)";
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("far.plist", "other.png"));
    EXPECT_FALSE(cache.hasSpriteFrame("inf.png"));
    EXPECT_TRUE(log.contains("skipped 1 malformed frames"));
    // The sprites are visited directly with an identity transform, so no scene or running stage is
    // needed and their positions are target coordinates.
    Renderer renderer(64, 64);
    for (const char* name : {"far.png", "edge.png"}) {
        SpriteFrame* frame = cache.spriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        sprite->setPosition(Point(32, 32));
        sprite->visit(&renderer, Affine::identity());
        // Both coordinates are finite floats, but sums or products with them can overflow: 3e38 +
        // 3e38 is already infinite. Drawing has to cope with that before it turns anything into
        // pixel indices.
        sprite->setPosition(Point(3e38f, -1e38f));  // and the sprite far off the target
        sprite->visit(&renderer, Affine::identity());
        sprite->setPosition(Point(32, 32));
    }
    // Only the corner of the texture under the edge frame reached the target.
    EXPECT_NE(renderer.target().at(32, 32), 0u);
}

// Reads one value of each kind through the same PlistValue, then checks how errors are reported
// and how the brace notation for geometry is parsed.
TEST(PlistTest, ValuesGeometryAndErrors) {
    PlistValue v;
    std::string err;
    ASSERT_TRUE(plist::parse("<plist><dict><key>n</key><integer>7</integer><key>r</key><real>1.5</real>"
                             "<key>s</key><string>a &amp; b</string><key>t</key><true/>"
                             "<key>a</key><array><string>x</string><dict/></array></dict></plist>",
                             v, &err))
        << err;
    EXPECT_EQ(v["n"].asInt(), 7);
    EXPECT_DOUBLE_EQ(v["r"].asDouble(), 1.5);
    EXPECT_EQ(v["s"].asString(), "a & b");
    EXPECT_TRUE(v["t"].asBool());
    EXPECT_EQ(v["a"].items().size(), 2u);
    EXPECT_TRUE(v["a"].items()[1].isDict());
    // Asking for a key that is not there gives an empty value of kind none rather than an error,
    // so callers can test for optional fields.
    EXPECT_TRUE(v["missing"].isNone());
    // The tags are never closed, so parsing fails and the reason is put in err.
    EXPECT_FALSE(plist::parse("<plist><dict>", v, &err));
    EXPECT_FALSE(err.empty());

    Rect r;
    EXPECT_TRUE(plist::parseRect("{{1.5,-2},{30,40}}", r));
    EXPECT_EQ(r, Rect(1.5f, -2, 30, 40));
    Point p;
    // Spaces around the numbers are allowed, so hand-edited files still parse.
    EXPECT_TRUE(plist::parsePoint("{ -3 , 4 }", p));
    EXPECT_EQ(p, Point(-3, 4));
    // A pair without the nested braces is a point, not a rectangle, and is refused rather than
    // filled up with zeros.
    EXPECT_FALSE(plist::parseRect("{1,2}", r));
    Size s;
    EXPECT_FALSE(plist::parseSize("", s));
}

}  // namespace
}  // namespace lune

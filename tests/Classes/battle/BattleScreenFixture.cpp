#include "tests/Classes/battle/BattleScreenFixture.h"

#include <fstream>
#include <sstream>

#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/script/LuaManage.h"
#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Node.h"

namespace lune::test {

namespace {

// Integer halving darkens the three colour channels and leaves alpha alone: (214, 60, 50, 255)
// becomes (107, 30, 25, 255).
Rgba rim(Rgba c) { return Rgba(uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2), c.a); }

// x0 shifts where pixels land but not the edge test, so every frame of a sheet gets its own rim:
// with x0 = 100 and w = 100 the side rims are image columns 100 and 199.
void fill(Image& img, int x0, int w, int h, Rgba c) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            img.setColor(x0 + x, y, edge ? rim(c) : c);
        }
}

}  // namespace

void BattleScreenFixture::writePicture(const std::string& name, int w, int h, Rgba c) {
    Image img(w, h);
    fill(img, 0, w, h, c);
    const std::string path = art + name;
    // The cut at the last '/' keeps any subdirectories in name, and art itself ends in '/', so
    // there is one to find.
    FileUtils::instance().createDirectory(path.substr(0, path.find_last_of('/')));
    ASSERT_TRUE(img.savePng(path)) << path;
}

void BattleScreenFixture::writeSheet(const std::string& base, const std::vector<std::string>& frames, int w, int h,
                                     const std::vector<Rgba>& colours) {
    // Frames stand in one row, frame i starting at x = i * w: six frames of 100 make a picture 600
    // wide, the last at 500.
    Image img(w * int(frames.size()), h);
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The index wraps, so a colour list shorter than the frames starts again; it must not be
        // empty, as the modulo would then be by zero.
        fill(img, int(i) * w, w, h, colours[i % colours.size()]);
        // A zero offset and a sourceSize equal to the frame's size declare the frame untrimmed, so
        // a sprite keeps the full w by h.
        plist << "<key>" << frames[i] << "</key><dict><key>frame</key><string>{{" << i * w << ",0},{" << w << "," << h
              << "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              << "<key>sourceSize</key><string>{" << w << "," << h << "}</string></dict>\n";
    }
    // The plist names its texture without a directory because both files are written side by side.
    // Without a '/' in base, npos + 1 wraps to 0 and the whole base is the name.
    const std::string name = base.substr(base.find_last_of('/') + 1);
    plist << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>"
          << name << ".png</string></dict></dict></plist>\n";
    const std::string path = art + base;
    FileUtils::instance().createDirectory(path.substr(0, path.find_last_of('/')));
    ASSERT_TRUE(img.savePng(path + ".png")) << path;
    // The temporary stream closes at the end of this statement, so the plist is complete before
    // SetUp registers it.
    std::ofstream(path + ".plist") << plist.str();
}

void BattleScreenFixture::SetUp() {
    AppFixture::SetUp();
    art = dir.path() + "/art/";
    const Rgba red(214, 60, 50, 255), blue(60, 110, 220, 255), green(70, 180, 80, 255), gold(230, 190, 60, 255),
        pink(240, 130, 180, 255), grey(150, 150, 150, 255), dark(60, 50, 70, 255), white(235, 235, 235, 255);
    writePicture("ui/common/fight_blood_1_1.png", 466, 18, Rgba(200, 40, 40, 255));
    writePicture("ui/common/fight_blood_1_2.png", 470, 22, dark);
    writePicture("ui/common/fight_blood_2_1.png", 290, 30, Rgba(80, 200, 220, 255));
    writePicture("ui/common/fight_power_1.png", 60, 10, gold);
    writePicture("ui/common/fight_power_2.png", 66, 14, dark);
    writePicture("ui/common/btn_2.png", 90, 50, Rgba(90, 70, 140, 255));
    writePicture("ui/common/btn_2_down.png", 90, 50, Rgba(60, 45, 100, 255));
    writePicture("ui/common/icon_baoxiang_1.png", 30, 30, Rgba(160, 100, 40, 255));
    writePicture("ui/common/icon_goldMoney.png", 30, 30, gold);
    writePicture("ui/battel/skillBg.png", 200, 30, white);
    // The chain's pieces, 100 long so a piece's x scale is its length in hundreds; markers round.
    writeSheet("ui/common/package/battel_line0",
               {"lianjiexian_hong_000.png", "lianjiexian_lan_000.png", "lianjiexian_lv_000.png", "lianjiexian_jin_000.png",
                "lianjiexian_xin_000.png", "lianjiexian_hui_000.png"},
               100, 16, {red, blue, green, gold, pink, grey});
    writeSheet("ui/common/package/battel_line1",
               {"lianjiefangshi_hong_000.png", "lianjiefangshi_lan_000.png", "lianjiefangshi_lv_000.png",
                "lianjiefangshi_huang_000.png", "lianjiefangshi_fen_000.png", "linkPoint.png"},
               30, 30, {red, blue, green, gold, pink, white});
    writeSheet("ui/common/package/battel_common", {"pre_hong.png", "pre_lan.png", "pre_lv.png", "pre_huang.png", "pre_xue.png"},
               40, 40, {red, blue, green, gold, pink});
    FileUtils::instance().setSearchPaths({art, std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources"});
    SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common/package/battel_common.plist");
    buildRootScene();
    ASSERT_TRUE(LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/battle_fixture.lua"));
    auto& texts = LuaManage::sharedHD(true)->languageTexts;
    texts["btn_jiasu1"] = "x1";
    texts["btn_jiasu2"] = "x2";
    texts["btn_jiasu3"] = "x3";
    texts["btn_autoFight"] = "Auto";
    texts["btn_cancelAuto"] = "Manual";
    texts["Skill_cd"] = "Cooldown";
}

void BattleScreenFixture::TearDown() {
    // A test may have finished the record itself to read it, as the window test does, so this can
    // be the second call.
    FightRecord::finish();
    AppFixture::TearDown();
}

void BattleScreenFixture::lua(const std::string& chunk) {
    const std::string file = dir.path() + "/chunk.lua";
    // Each call overwrites the same file, so a chunk never runs together with an earlier one.
    std::ofstream(file, std::ios::trunc) << chunk;
    std::string error;
    ASSERT_TRUE(LuaManage::sharedHD(true)->runScriptFile(file, &error)) << error;
}

void BattleScreenFixture::startBattle(const std::string& level, bool autoPlay) {
    FightManage::getInstance()->setIntValueDic("recordOperateType",
                                               autoPlay ? FightManage::kOperateAuto : FightManage::kOperateByHand, true);
    PlayerControl::getInstance()->setPlayerInfo();
    // Starts false, so a script that hands back no result fails the second assertion, while the
    // first one covers a call that did not go through.
    bool started = false;
    ASSERT_TRUE(LuaManage::sharedHD(true)->cppCallLuaFun("Runner_startBattle", "%s%:%b", level.c_str(), &started));
    ASSERT_TRUE(started);
}

FightLayer* BattleScreenFixture::untilPlayersTurn(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Checked before stepping, so a turn that is already open costs no frame.
        if (FightLayer* l = FightLayer::awaitingPlayersChain()) return l;
        stepFrames(1);
    }
    return nullptr;
}

Point BattleScreenFixture::middleOf(Node* n) {
    const Size s = n->contentSize();
    // The middle is taken in the node's own space, (45, 25) for a 90 by 50 node, and the
    // conversion then applies the transforms of the node and its parents.
    return n->convertToWorldSpace(Point(s.width / 2, s.height / 2));
}

}  // namespace lune::test

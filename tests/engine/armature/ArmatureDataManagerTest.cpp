// Loading armature files with their sprite sheets: synchronously, and on the worker with
// progress and completion delivered on the main thread.
#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "tests/engine/armature/ArmatureTestArt.h"

namespace lune::test {
namespace {

// Fixture for loading armature files, synchronously and on the worker. It writes armature files
// that differ in name and sheet, records each progress call with the thread it came on, and steps
// the main loop by hand. Loaded results are installed and reported inside such a step, so a test
// decides when delivery may happen.
class ArmatureLoading : public ArmatureFixture {
protected:
    ArmatureDataManager& manager() { return ArmatureDataManager::instance(); }

    // hero.ExportJson plus two more files: "villain" (own sheet) and "ghost" (sharing the hero's).
    std::vector<std::string> writeThreeFiles() {
        writeHero();
        // The villain is a changed copy of the hero's description, so bones and animations stay
        // the same and only the names and the sheet differ.
        ArmatureFile villain = heroArmature();
        villain.armatures[0].name = "villain";
        villain.sheets = {"sheets/villain.plist"};
        // substr(5) drops the "hero/" prefix: "hero/body.png" becomes "villain/body.png". The
        // names must match the frames of the sheet written below.
        for (BoneData& b : villain.armatures[0].bones)
            for (DisplayData& d : b.displays) d.frame = "villain/" + d.frame.substr(5);
        std::filesystem::create_directories(path("sheets"));
        writeSheet(path("sheets"), "villain",
                   {{"villain/body.png", 6, 6, Rgba(9, 9, 9, 255)},
                    {"villain/arm_green.png", 2, 2, Rgba(1, 2, 3, 255)},
                    {"villain/arm_blue.png", 2, 2, Rgba(3, 2, 1, 255)}});
        // EXPECT is used because this function returns a value; the ASSERT macros compile only in
        // functions that return void.
        EXPECT_TRUE(writeArmatureFile(path("villain.ExportJson"), villain));
        ArmatureFile ghost = heroArmature();
        // Only the armature's name changes. The ghost still refers to the hero's sheet and frames,
        // which the sharing test relies on.
        ghost.armatures[0].name = "ghost";
        EXPECT_TRUE(writeArmatureFile(path("ghost.ExportJson"), ghost));
        // Tests pick files by position: 0 is the hero, 1 the villain, 2 the ghost.
        return {"hero.ExportJson", "villain.ExportJson", "ghost.ExportJson"};
    }

    struct Report {
        float percent;
        std::thread::id thread;
    };
    ArmatureDataManager::ProgressCallback recorder(std::vector<Report>& out) {
        // The callback keeps a reference to `out`, so the vector must live until the batch has
        // completed.
        return [&out](float p) { out.push_back(Report{p, std::this_thread::get_id()}); };
    }
    static void expectCompletesOnceAscending(const std::vector<Report>& reports, std::size_t expectedCalls) {
        // The fatal size check comes first, so a wrong number of calls ends the helper before the
        // single reports are compared.
        ASSERT_EQ(reports.size(), expectedCalls);
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].thread, std::this_thread::get_id()) << "delivered off the main thread";
            if (i > 0) {
                EXPECT_GT(reports[i].percent, reports[i - 1].percent);
            }
            // The comparison with 1.0f is exact on purpose: callers detect completion by it, so
            // the last report must equal it and no earlier one may.
            EXPECT_EQ(reports[i].percent == 1.0f, i + 1 == reports.size()) << "call " << i;
        }
    }
    // Advances the main loop by one frame. Finished work is handed over by an update on the loop's
    // scheduler, so no progress arrives between steps.
    void stepFrame() { Loop::instance().step(1.0f / 30); }
};

TEST_F(ArmatureLoading, AddingAFileLoadsItsSheetsAndArmatures) {
    EXPECT_FALSE(manager().isFileLoaded("hero.ExportJson"));
    ASSERT_TRUE(manager().addArmatureFile(writeHero()));
    EXPECT_TRUE(manager().isFileLoaded("hero.ExportJson"));
    EXPECT_TRUE(manager().isFileLoaded(path("hero.ExportJson")));  // the same file by full path
    EXPECT_TRUE(manager().hasArmatureData("hero"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("hero/body.png"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("hero/arm_blue.png"));
    // A repeated add succeeds without loading the armature twice: the list of names still holds a
    // single "hero".
    EXPECT_TRUE(manager().addArmatureFile("hero.ExportJson"));  // already there
    EXPECT_EQ(manager().armatureNames(), std::vector<std::string>{"hero"});
}

TEST_F(ArmatureLoading, RemovingAFileForgetsItsArmaturesButNotLiveNodes) {
    ASSERT_TRUE(manager().addArmatureFile(writeHero()));
    // The Ref keeps the node alive while its file is removed from the manager.
    Ref<Armature> hero(Armature::create("hero"));
    ASSERT_TRUE(hero);
    manager().removeArmatureFile("hero.ExportJson");
    EXPECT_FALSE(manager().isFileLoaded("hero.ExportJson"));
    EXPECT_FALSE(manager().hasArmatureData("hero"));
    // Creation looks the name up in the manager, so it fails as soon as the file is removed, even
    // though an older node still plays.
    EXPECT_EQ(Armature::create("hero"), nullptr);
    // The node made before keeps its data.
    EXPECT_TRUE(hero->animation()->play("walk"));
    hero->animation()->update(0.1f);
    EXPECT_EQ(hero->animation()->currentFrameIndex(), 3);
}

TEST_F(ArmatureLoading, SharedSheetsLoadOnceAndPurgedSheetsLoadAgain) {
    writeThreeFiles();
    ASSERT_TRUE(manager().addArmatureFile("hero.ExportJson"));
    // The address of the frame is kept so that a second load of the sheet, which would replace the
    // frame object, can be noticed. The texture count does the same for pictures.
    SpriteFrame* body = SpriteFrameCache::instance().spriteFrameByName("hero/body.png");
    const std::size_t textures = TextureCache::instance().count();
    ASSERT_TRUE(manager().addArmatureFile("ghost.ExportJson"));  // the hero's sheet again
    EXPECT_EQ(SpriteFrameCache::instance().spriteFrameByName("hero/body.png"), body);
    EXPECT_EQ(TextureCache::instance().count(), textures);
    // The game's purge: armature data first, then the frames and textures nothing uses.
    manager().removeAllArmatureFiles();
    EXPECT_TRUE(manager().armatureNames().empty());
    // Autoreleased objects may still hold frames or textures. Draining the pool drops those
    // references, so that the removals below find them unused.
    AutoreleasePool::current().drain();
    // Frames go before textures, because a frame holds on to its texture. The three are the body
    // and the two arms.
    EXPECT_EQ(SpriteFrameCache::instance().removeUnusedSpriteFrames(), 3u);
    EXPECT_EQ(TextureCache::instance().removeUnusedTextures(), textures);
    // The hero's file is not loaded at this point, so the ghost's file has to bring the shared
    // sheet back by itself.
    ASSERT_TRUE(manager().addArmatureFile("ghost.ExportJson"));
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("hero/body.png"));
    Ref<Armature> ghost(Armature::create("ghost"));
    ASSERT_TRUE(ghost);
    EXPECT_TRUE(ghost->bone("body")->displaySprite()->isVisible());
}

struct BadFileCase {
    const char* label;
    const char* sheet;  // the sheet the armature names
    // Part of the expected log message, which shows that the file was refused for this cause and
    // not for another.
    const char* reason;
};

TEST_F(ArmatureLoading, AFileWithBrokenSheetsIsRefusedWhole) {
    writeHero();
    writeText("broken.png", "not a picture");
    writeText("broken.plist",
              "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key>"
              "<string>broken.png</string></dict></dict></plist>");
    writeText("outside.plist",
              "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key>"
              "<string>../hero.png</string></dict></dict></plist>");
    writeText("notsheet.plist", "<plist><array/></plist>");
    const std::vector<BadFileCase> cases = {
        {"missing sheet", "nowhere.plist", "cannot read sheet"},
        {"not a sheet", "notsheet.plist", "is not a sprite sheet"},
        {"unreadable picture", "broken.plist", "cannot read picture"},
        {"sheet above the directory", "../hero.plist", "not a name below"},
        {"absolute sheet", "/etc/hero.plist", "not a name below"},
        {"picture above the directory", "outside.plist", "names a picture outside"},
        // Names that resolve to the directory itself once made the read throw and end the program.
        {"sheet named dot", ".", "cannot read sheet"},
        {"sheet named dot slash", "./", "cannot read sheet"},
        {"sheet holding a NUL byte", "\0x", "not a name below"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.label);
        ArmatureFile f = heroArmature();
        f.armatures[0].name = std::string("bad ") + c.label;
        f.sheets = {"hero.plist", c.sheet[0] ? std::string(c.sheet) : std::string("\0x", 2)};
        writeArmatureFile(path("bad.ExportJson"), f);
        log.clear();
        EXPECT_FALSE(manager().addArmatureFile("bad.ExportJson"));
        EXPECT_TRUE(log.contains("ArmatureDataManager: cannot load")) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.contains(c.reason)) << ::testing::PrintToString(log.lines());
        EXPECT_FALSE(manager().isFileLoaded("bad.ExportJson"));
        EXPECT_FALSE(manager().hasArmatureData(f.armatures[0].name));
    }
    EXPECT_FALSE(manager().addArmatureFile("absent.ExportJson"));
    EXPECT_TRUE(log.contains("file not found"));
}

// The inputs that once aborted the program, as found: refused (logged) directly and on the worker.
TEST_F(ArmatureLoading, SheetsThatNameADirectoryAreRefusedDirectlyAndOnTheWorker) {
    const char* source = std::getenv("TAMBERLUNE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string seeds = std::string(source) + "/fuzz/corpus/armature_load_fuzz/";
    std::vector<std::string> files;
    for (const char* name : {"repro-sheet-dot.ExportJson", "repro-sheet-nul-escaped.ExportJson", "sheet-name-crash.min"}) {
        std::string text;
        ASSERT_TRUE(FileUtils::instance().getContents(seeds + name, text)) << name;
        writeText(std::string("found-") + name, text);
        files.push_back(std::string("found-") + name);
    }
    for (const std::string& f : files) {
        log.clear();
        EXPECT_FALSE(manager().addArmatureFile(f)) << f;
        EXPECT_TRUE(log.contains("ArmatureDataManager: cannot load")) << f;
    }
    std::vector<Report> reports;
    manager().addArmatureFilesAsync(files, recorder(reports));
    manager().waitForWorker();
    stepFrame();
    expectCompletesOnceAscending(reports, files.size());
    for (const std::string& f : files) EXPECT_FALSE(manager().isFileLoaded(f)) << f;
}

TEST_F(ArmatureLoading, AsyncLoadOfSeveralFilesReportsOnTheMainThreadAndCompletesOnce) {
    std::vector<std::string> files = writeThreeFiles();
    writeText("bad.ExportJson", "{ not json");
    // The unreadable file goes in second place and the absent one last, so failures occur both
    // between good files and at the very end of the batch.
    files.insert(files.begin() + 1, "bad.ExportJson");
    files.push_back("absent.ExportJson");
    std::vector<Report> reports;
    const std::size_t updatesBefore = Loop::instance().scheduler().updateCount();
    manager().addArmatureFilesAsync(files, recorder(reports));
    EXPECT_TRUE(manager().isLoading());
    // The worker has finished all its parsing here, yet nothing may be reported or installed until
    // a frame is stepped.
    manager().waitForWorker();
    EXPECT_TRUE(reports.empty()) << "nothing is delivered before the main thread asks";
    EXPECT_FALSE(manager().hasArmatureData("hero")) << "nothing is installed off the main thread";
    stepFrame();
    // Failed files count toward progress too. Five files give five reports in steps of 0.2, and
    // the last is 1 although two files could not be loaded.
    expectCompletesOnceAscending(reports, 5);
    EXPECT_FLOAT_EQ(reports[0].percent, 0.2f);
    EXPECT_FALSE(manager().isLoading());
    for (const char* name : {"hero", "villain", "ghost"}) EXPECT_TRUE(manager().hasArmatureData(name)) << name;
    EXPECT_TRUE(SpriteFrameCache::instance().hasSpriteFrame("villain/body.png"));
    EXPECT_EQ(log.countContaining("ArmatureDataManager: cannot load"), 2u);
    EXPECT_TRUE(log.contains("bad.ExportJson"));
    EXPECT_TRUE(log.contains("absent.ExportJson"));
    // Further frames must not repeat the completion, and the scheduler must be back at the number
    // of updates it had before the batch.
    stepFrame();
    stepFrame();
    EXPECT_EQ(reports.size(), 5u);
    EXPECT_EQ(Loop::instance().scheduler().updateCount(), updatesBefore) << "the delivery update ends with the loads";
    // What loaded plays.
    Ref<Armature> villain(Armature::create("villain"));
    ASSERT_TRUE(villain);
    EXPECT_EQ(villain->bone("body")->displaySprite()->pictureName(), "villain/body.png");
}

TEST_F(ArmatureLoading, ProgressComesFileByFileAsTheWorkerFinishes) {
    const std::vector<std::string> files = writeThreeFiles();
    std::vector<Report> reports;
    manager().addArmatureFilesAsync(files, recorder(reports));
    // Frames run while the worker parses; each delivers what is done so far.
    for (int i = 0; i < 2000 && manager().isLoading(); ++i) {
        stepFrame();
        if (manager().isLoading()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(manager().isLoading());
    // How many files finish per frame depends on timing, so only the total, the order and the
    // single completion are checked.
    expectCompletesOnceAscending(reports, 3);
}

TEST_F(ArmatureLoading, EmptyOrAlreadyLoadedListsCompleteOnTheNextFrame) {
    ASSERT_TRUE(manager().addArmatureFile(writeHero()));
    std::vector<Report> empty, loaded;
    // An empty list still owes its caller one report of 1. It comes with the next frame and not
    // from inside the call, so callers can treat all lists alike.
    manager().addArmatureFilesAsync({}, recorder(empty));
    manager().addArmatureFilesAsync({"hero.ExportJson"}, recorder(loaded));
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(loaded.empty());
    stepFrame();
    expectCompletesOnceAscending(empty, 1);
    expectCompletesOnceAscending(loaded, 1);
    stepFrame();
    EXPECT_EQ(empty.size(), 1u);
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(ArmatureLoading, OverlappingBatchesEachCompleteOnce) {
    const std::vector<std::string> files = writeThreeFiles();
    std::vector<Report> first, second, third, fourth;
    // The batches overlap: the villain is in the first and second, the hero in the first and
    // third. Each batch must still get its own full set of reports.
    manager().addArmatureFilesAsync({files[0], files[1]}, recorder(first));
    manager().addArmatureFilesAsync({files[1], files[2]}, recorder(second));
    // A batch started from a completion callback waits for the next frame.
    manager().addArmatureFilesAsync({files[0]}, [&](float p) {
        third.push_back(Report{p, std::this_thread::get_id()});
        // A batch of one file reports 1 straight away, so this starts the fourth batch while the
        // frame is still delivering results.
        if (p == 1.0f) manager().addArmatureFilesAsync({files[2]}, recorder(fourth));
    });
    manager().waitForWorker();
    stepFrame();
    expectCompletesOnceAscending(second, 2);
    expectCompletesOnceAscending(third, 1);
    expectCompletesOnceAscending(first, 2);
    EXPECT_TRUE(fourth.empty());
    // No wait for the worker is needed: the second batch has already brought in the ghost, so the
    // fourth completes on the next frame like any list that is already loaded.
    stepFrame();
    expectCompletesOnceAscending(fourth, 1);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_FALSE(manager().isLoading());
}

}  // namespace
}  // namespace lune::test

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/WholeFile.h"
#include "tests/support/LogCapture.h"

#include "engine/resources/FileUtils.h"
#include "engine/resources/KeyValueStore.h"
#include "tests/support/TempDir.h"

using lune::FileUtils;
using lune::KeyValueStore;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    // Puts a.txt in the first search path and b.txt in the second, leaving the writable directory
    // without either. The res directories are not made beforehand; writeFile creates them.
    void SetUp() override {
        fu.setWritablePath(dir.path() + "/writable");
        fu.setSearchPaths({dir.path() + "/res", dir.path() + "/res2"});
        fu.writeFile(dir.path() + "/res/a.txt", "packaged");
        fu.writeFile(dir.path() + "/res2/b.txt", "second");
    }
    // Runs while the temporary directory still exists, because members are destroyed only after
    // TearDown.
    void TearDown() override {
        KeyValueStore::destroyInstance();
        fu.reset();
    }
    lune::test::TempDir dir;
    FileUtils& fu = FileUtils::instance();
};

}  // namespace

TEST_F(FileUtilsTest, WritableDirectoryIsSearchedFirst) {
    std::string text;
    ASSERT_TRUE(fu.getContents("a.txt", text));
    EXPECT_EQ(text, "packaged");
    // The same name now exists in two places. The earlier lookup must not stick: the new copy has
    // to win at once. Appending the name directly relies on writablePath ending in a separator.
    ASSERT_TRUE(fu.writeFile(fu.writablePath() + "a.txt", "downloaded"));
    EXPECT_EQ(fu.fullPathForFilename("a.txt"), fu.writablePath() + "a.txt");
    ASSERT_TRUE(fu.getContents("a.txt", text));
    EXPECT_EQ(text, "downloaded");
    EXPECT_EQ(fu.fullPathForFilename("b.txt"), dir.path() + "/res2/b.txt");
}

TEST_F(FileUtilsTest, RememberedPathsAreLookedUpOnceAndForgottenWithTheirPaths) {
    namespace fs = std::filesystem;
    fu.setRememberFoundPaths(true);
    const std::string packaged = dir.path() + "/res2/b.txt";
    EXPECT_EQ(fu.fullPathForFilename("b.txt"), packaged);
    // Found once, the name is not looked up again: a copy put beside it behind the lookup's back
    // goes unseen ...
    fs::create_directories(dir.path() + "/res");
    { std::ofstream(dir.path() + "/res/b.txt") << "earlier path"; }
    EXPECT_EQ(fu.fullPathForFilename("b.txt"), packaged);
    // ... until something is written through the file utilities, or the paths change.
    ASSERT_TRUE(fu.writeFile(fu.writablePath() + "other.txt", "x"));
    EXPECT_EQ(fu.fullPathForFilename("b.txt"), dir.path() + "/res/b.txt");
    ASSERT_TRUE(fu.writeFile(fu.writablePath() + "b.txt", "saved"));
    EXPECT_EQ(fu.fullPathForFilename("b.txt"), fu.writablePath() + "b.txt");
    // Names in the writable directory are looked up each time: gone, the packaged one is found.
    fs::remove(fu.writablePath() + "b.txt");
    EXPECT_EQ(fu.fullPathForFilename("b.txt"), dir.path() + "/res/b.txt");
    fu.setSearchPaths({dir.path() + "/res2"});
    EXPECT_EQ(fu.fullPathForFilename("b.txt"), packaged);
    // A missing name is not remembered as missing.
    EXPECT_EQ(fu.fullPathForFilename("late.txt"), "");
    { std::ofstream(dir.path() + "/res2/late.txt") << "late"; }
    EXPECT_EQ(fu.fullPathForFilename("late.txt"), dir.path() + "/res2/late.txt");
    // Without remembering every lookup asks again.
    fu.setRememberFoundPaths(false);
    fs::remove(dir.path() + "/res2/late.txt");
    EXPECT_EQ(fu.fullPathForFilename("late.txt"), "");
}

TEST_F(FileUtilsTest, MissingFilesAndDirectories) {
    // The preset value shows that a failed read leaves the caller's string alone.
    std::string text = "untouched";
    EXPECT_EQ(fu.fullPathForFilename("nope.txt"), "");
    EXPECT_FALSE(fu.isFileExist("nope.txt"));
    EXPECT_FALSE(fu.getContents("nope.txt", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(fu.isFileExist(""));
    // A directory is not a file, and has no contents to read (nor a size to make room for).
    EXPECT_FALSE(fu.isFileExist(dir.path() + "/res"));
    EXPECT_FALSE(fu.getContents(dir.path() + "/res", text));
    EXPECT_FALSE(fu.getContents(dir.path() + "/res/", text));
    EXPECT_EQ(text, "untouched");
    std::string empty = "x";
    ASSERT_TRUE(fu.writeFile(fu.writablePath() + "empty.txt", ""));
    ASSERT_TRUE(fu.getContents("empty.txt", empty));
    EXPECT_EQ(empty, "");
}

TEST_F(FileUtilsTest, RemoveAndCreateDirectories) {
    // None of x, y and z exists yet, so one call has to create the whole chain.
    const std::string deep = fu.writablePath() + "x/y/z";
    EXPECT_TRUE(fu.createDirectory(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // The explicit length keeps the zero byte; without it the string would end after "a". Reading
    // back 3 bytes shows that contents are treated as binary.
    ASSERT_TRUE(fu.writeFile(deep + "/f.bin", std::string("a\0b", 3)));
    std::string bytes;
    ASSERT_TRUE(fu.getContents(deep + "/f.bin", bytes));
    EXPECT_EQ(bytes.size(), 3u);
    EXPECT_TRUE(fu.removeFile(deep + "/f.bin"));
    EXPECT_FALSE(fu.isFileExist(deep + "/f.bin"));
    EXPECT_FALSE(fu.removeFile(deep + "/f.bin"));
}

TEST_F(FileUtilsTest, KeyValueStorePersistsOnlyWhenFlushed) {
    KeyValueStore* kv = KeyValueStore::instance();
    kv->setString("userName", "pilot");
    kv->setInt("volume", 7);
    kv->setBool("music", true);
    // Destroying the store drops unflushed values and leaves kv dangling, so it is fetched again
    // before its next use.
    KeyValueStore::destroyInstance();
    EXPECT_EQ(KeyValueStore::instance()->getString("userName", "none"), "none");

    kv = KeyValueStore::instance();
    // The quotes and the newline have to be escaped in the saved file to come back unchanged.
    kv->setString("userName", "pilot \"quoted\"\n");
    kv->setInt("volume", -7);
    kv->setBool("music", true);
    ASSERT_TRUE(kv->flush());
    KeyValueStore::destroyInstance();
    kv = KeyValueStore::instance();
    EXPECT_EQ(kv->getString("userName"), "pilot \"quoted\"\n");
    EXPECT_EQ(kv->getInt("volume"), -7);
    EXPECT_TRUE(kv->getBool("music"));
    EXPECT_EQ(kv->getInt("absent", 3), 3);
}

TEST_F(FileUtilsTest, KeyValueStoreIgnoresACorruptFile) {
    // The file is written before the store is first fetched, so loading meets the broken text; the
    // lookup then falls back to its default.
    ASSERT_TRUE(fu.writeFile(fu.writablePath() + KeyValueStore::kFileName, "{not json"));
    EXPECT_EQ(KeyValueStore::instance()->getString("userName", "d"), "d");
}

namespace {

std::string fileText(const std::string& path) {
    std::string text;
    lune::readWholeFile(path, text);
    return text;
}

}  // namespace

// A save that cannot be read is kept aside as it is, and the last good copy loads instead: the
// player's progress is never replaced by defaults.
TEST_F(FileUtilsTest, KeyValueStoreKeepsAnUnreadableSaveAsideAndLoadsTheLastGoodCopy) {
    const std::string path = fu.writablePath() + KeyValueStore::kFileName;
    const std::string lastGood = path + KeyValueStore::kLastGoodSuffix;
    const std::string aside = path + KeyValueStore::kUnreadableSuffix;
    const struct {
        const char* what;
        void (*spoil)(const std::string& path);
    } cases[] = {
        {"truncated", [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2); }},
        {"flipped bytes", [](const std::string& p) {
             std::string t = fileText(p);
             for (std::size_t i = 0; i < t.size(); i += 5) t[i] = char(t[i] ^ 0x5a);
             ASSERT_TRUE(lune::writeWholeFileAtomically(p, t));
         }},
        {"garbage", [](const std::string& p) { ASSERT_TRUE(lune::writeWholeFileAtomically(p, std::string("\x89\0\xff garbage", 11))); }},
        {"not an object", [](const std::string& p) { ASSERT_TRUE(lune::writeWholeFileAtomically(p, "[1,2,3]")); }},
        {"empty", [](const std::string& p) { ASSERT_TRUE(lune::writeWholeFileAtomically(p, "")); }},
        {"a directory", [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directories(p + "/inside");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(aside);
        std::filesystem::remove_all(lastGood);
        KeyValueStore::destroyInstance();
        KeyValueStore* kv = KeyValueStore::instance();
        kv->setString("profile", "{\"money\":10}");
        ASSERT_TRUE(kv->flush());
        kv->setString("profile", "{\"money\":20}");
        ASSERT_TRUE(kv->flush());
        EXPECT_NE(fileText(lastGood).find("money\\\":10"), std::string::npos) << fileText(lastGood);
        KeyValueStore::destroyInstance();
        const bool isDirectory = std::string(c.what) == "a directory";
        c.spoil(path);
        const std::string spoiled = isDirectory ? std::string() : fileText(path);
        lune::test::LogCapture log;
        kv = KeyValueStore::instance();
        // The copy from before the last flush.
        EXPECT_EQ(kv->getString("profile"), "{\"money\":10}");
        EXPECT_TRUE(log.contains(path + " cannot be read")) << ::testing::PrintToString(log.lines());
        EXPECT_TRUE(log.contains("kept as " + aside));
        EXPECT_TRUE(log.contains("loaded the last good copy"));
        ASSERT_TRUE(std::filesystem::exists(aside));
        if (isDirectory) {
            EXPECT_TRUE(std::filesystem::is_directory(aside + "/inside"));
        } else {
            EXPECT_EQ(fileText(aside), spoiled);
        }
        // Saving again writes a good file and leaves the one put aside alone.
        kv->setString("profile", "{\"money\":30}");
        ASSERT_TRUE(kv->flush());
        KeyValueStore::destroyInstance();
        EXPECT_EQ(KeyValueStore::instance()->getString("profile"), "{\"money\":30}");
        if (!isDirectory) {
            EXPECT_EQ(fileText(aside), spoiled);
        }
    }
    // A second unreadable save does not replace the first one put aside.
    std::filesystem::remove_all(path);
    ASSERT_TRUE(lune::writeWholeFileAtomically(path, "{broken"));
    KeyValueStore::destroyInstance();
    KeyValueStore::instance();
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(fileText(aside + "-2"), "{broken");
}

TEST_F(FileUtilsTest, KeyValueStoreWithNoLastGoodCopyStartsEmptyButKeepsTheSave) {
    const std::string path = fu.writablePath() + KeyValueStore::kFileName;
    ASSERT_TRUE(lune::writeWholeFileAtomically(path, "{\"profile\": \"cut off"));
    lune::test::LogCapture log;
    EXPECT_EQ(KeyValueStore::instance()->getString("profile", "none"), "none");
    EXPECT_TRUE(log.contains("no readable last good copy"));
    EXPECT_EQ(fileText(path + KeyValueStore::kUnreadableSuffix), "{\"profile\": \"cut off");
}

// A flush killed at any point leaves a save that loads as the old one or the new one.
TEST_F(FileUtilsTest, KeyValueStoreFlushKilledAtRandomPointsLeavesTheOldOrTheNewSave) {
    const std::string path = fu.writablePath() + KeyValueStore::kFileName;
    // Large values, so that a kill often lands inside a write.
    const std::string oldValue(1 << 20, 'o');
    const std::string newValue(1 << 20, 'n');
    std::mt19937 random(20);
    int killedMidRun = 0;
    for (int run = 0; run < 40; ++run) {
        KeyValueStore::destroyInstance();
        std::filesystem::remove_all(fu.writablePath());
        fu.setWritablePath(dir.path() + "/writable");
        KeyValueStore::instance()->setString("profile", oldValue);
        ASSERT_TRUE(KeyValueStore::instance()->flush());
        KeyValueStore::destroyInstance();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes the new save, then the old and the new again, until killed.
            KeyValueStore* kv = KeyValueStore::instance();
            for (int i = 0; i < 1000; ++i) {
                kv->setString("profile", i % 2 == 0 ? newValue : oldValue);
                kv->flush();
            }
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) ++killedMidRun;
        const std::string loaded = KeyValueStore::instance()->getString("profile", "missing");
        EXPECT_TRUE(loaded == oldValue || loaded == newValue) << "run " << run << ": " << loaded.size() << " bytes";
        EXPECT_FALSE(std::filesystem::exists(path + KeyValueStore::kUnreadableSuffix)) << "run " << run;
    }
    EXPECT_GT(killedMidRun, 30) << "the kills landed after the writes ended";
}

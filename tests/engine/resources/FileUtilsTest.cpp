/*
 * Checks file lookup, reading, writing and removal, and the key-value store that keeps its data in
 * the writable directory. Both are process-wide singletons, so the fixture points the file lookup
 * at a temporary directory before each test and resets both afterwards. The store tests destroy
 * and fetch the instance again to imitate a restart, since only a new instance shows what really
 * reached the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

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

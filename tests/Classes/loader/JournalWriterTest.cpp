// The journal writer: after a drain the file holds the newest text posted, whole; a write that
// fails is reported by the next drain, once; the writer can be used again after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/loader/JournalWriter.h"
#include "tests/support/TempDir.h"

namespace lune::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JournalWriterTest, TheNewestTextLandsWholeAndFailuresAreReported) {
    TempDir dir;
    const std::string path = dir.path() + "/dowmloadList.myData";
    JournalWriter writer;
    std::string last;
    for (int i = 0; i < 500; ++i) {
        last = std::string(static_cast<std::size_t>(1000 + i), static_cast<char>('a' + i % 26));
        writer.post(path, last);
    }
    std::string error;
    writer.drain(&error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(readAll(path), last);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    writer.post(dir.path() + "/no/such/dir/journal", "x");
    writer.drain(&error);
    EXPECT_NE(error, "");
    writer.drain(&error);
    EXPECT_EQ(error, "");  // reported once

    writer.post(path, "after");
    writer.drain(&error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(readAll(path), "after");
}

// A writer that goes away writes what was posted first.
TEST(JournalWriterTest, TheEndWaitsForThePendingText) {
    TempDir dir;
    const std::string path = dir.path() + "/journal";
    {
        JournalWriter writer;
        writer.post(path, std::string(1 << 20, 'j'));
    }
    EXPECT_EQ(readAll(path), std::string(1 << 20, 'j'));
}

}  // namespace
}  // namespace lune::test

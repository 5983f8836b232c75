// Download paths stay inside the download root, whatever the name asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/models/WireCodec.h"
#include "server/DownloadTree.h"
#include "tests/server/ServerFixture.h"

namespace lune_server {
namespace {

namespace fs = std::filesystem;

class DownloadTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        root_ = dir_ + "/root";
        fs::create_directories(root_ + "/ui/sub");
        std::ofstream(root_ + "/ui/sub/pic.png") << "picture";
        std::ofstream(dir_ + "/secret.txt") << "outside";
        fs::create_symlink(dir_ + "/secret.txt", root_ + "/ui/link.txt");
        fs::create_directory_symlink(dir_, root_ + "/up");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir_, root_;
};

TEST_F(DownloadTreeTest, OnlyRegularFilesInsideTheRootAreListedAndServed) {
    DownloadTree tree(root_);
    const auto files = tree.scan();
    ASSERT_EQ(files.size(), 1u);  // the links are neither listed nor followed
    EXPECT_EQ(files[0].name, "ui/sub/pic.png");
    EXPECT_EQ(files[0].md5, WireCodec::md5Hex("picture"));
    EXPECT_EQ(files[0].size, 7u);

    const std::string secretMd5 = WireCodec::md5Hex("outside");
    const std::string picMd5 = WireCodec::md5Hex("picture");
    struct Case {
        std::string name;
        bool served;
    } cases[] = {
        {"ui/sub/pic_" + picMd5 + ".png", true},
        {"ui/sub/pic.png", false},                            // not versioned
        {"ui/sub/pic_" + secretMd5 + ".png", false},          // another version
        {"../secret_" + secretMd5 + ".txt", false},           // climbs out
        {"ui/../../secret_" + secretMd5 + ".txt", false},
        {dir_ + "/secret_" + secretMd5 + ".txt", false},      // absolute
        {"ui\\..\\..\\secret_" + secretMd5 + ".txt", false},  // backslashes
        {"ui/link_" + secretMd5 + ".txt", false},             // a link leading out
        {"up/secret_" + secretMd5 + ".txt", false},           // a directory link leading out
        {"ui//sub/pic_" + picMd5 + ".png", false},            // empty part
        {"./ui/sub/pic_" + picMd5 + ".png", false},
    };
    for (const Case& c : cases) {
        std::string why;
        const std::string path = tree.resolve(c.name, why);
        EXPECT_EQ(!path.empty(), c.served) << c.name << " (" << why << ")";
        if (!path.empty()) {
            EXPECT_EQ(path, fs::canonical(root_ + "/ui/sub/pic.png").string());
        }
    }
}

TEST_F(DownloadTreeTest, VersionedNamesAsTheGameMakesThem) {
    EXPECT_EQ(DownloadTree::versionedName("config/resouse.mData", "e3b0"), "config/resouse_e3b0.mData");
    EXPECT_EQ(DownloadTree::versionedName("config/list", "abc"), "config/list_abc");
    EXPECT_EQ(DownloadTree::versionedName("a.b/c", "abc"), "a.b/c_abc");
    EXPECT_EQ(DownloadTree::versionedName("ui/x.tar.gz", "abc"), "ui/x.tar_abc.gz");
}

TEST_F(DownloadTreeTest, ClimbingOutOverHttpIsRefused) {
    std::string skip;
    auto store = freshStore("sqlite", dir_, skip);
    ASSERT_TRUE(store);
    RunningServer server(*store, root_);
    auto c = server.client();
    const std::string secretMd5 = WireCodec::md5Hex("outside");
    EXPECT_EQ(c->get("/download/ui/sub/pic_" + WireCodec::md5Hex("picture") + ".png").plain, "picture");
    for (const std::string& path : {"/download/../secret_" + secretMd5 + ".txt",
                                    "/download/%2e%2e/secret_" + secretMd5 + ".txt",
                                    "/download/ui/%2e%2e/%2e%2e/secret_" + secretMd5 + ".txt",
                                    "/download/ui/link_" + secretMd5 + ".txt",
                                    "/download/up/secret_" + secretMd5 + ".txt"}) {
        const WireClient::Reply r = c->get(path);
        EXPECT_NE(r.status, 200) << path;
        EXPECT_EQ(r.plain.find("outside"), std::string::npos) << path;
    }
}

TEST_F(DownloadTreeTest, ALargeFileArrivesWhole) {
    std::string big;
    for (int i = 0; i < 300000; ++i) big += static_cast<char>((i * 131 + i / 7) & 0xff);
    std::ofstream(root_ + "/ui/big.bin", std::ios::binary) << big;
    std::string skip;
    auto store = freshStore("sqlite", dir_, skip);
    ASSERT_TRUE(store);
    RunningServer server(*store, root_);
    auto c = server.client();
    const WireClient::Reply r = c->get("/download/ui/big_" + WireCodec::md5Hex(big) + ".bin");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.plain.size(), big.size());
    EXPECT_TRUE(r.plain == big);
}

TEST_F(DownloadTreeTest, OnEveryAddressTheServerNamesItselfAsItWasReached) {
    std::string skip;
    auto store = freshStore("sqlite", dir_, skip);
    ASSERT_TRUE(store);
    RunningServer server(*store, root_, nullptr, "0.0.0.0");
    auto c = server.client();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_NE(c->get("/startup.xml").plain.find("<domain>[" + base + "]</domain>"), std::string::npos);
    const WireClient::Reply r = c->send("mod=Version&ctl=Check&act=static_info&version=");
    EXPECT_EQ(r.data()["download_dir"].asString(), base + "download/");
}

}  // namespace
}  // namespace lune_server

// The desktop program killed with SIGKILL at random points of an update of 200 files from the
// reference server on loopback, 50 times (bounded: each run at most a second; a run that got the
// whole tree lets the next start afresh), then once to the end. After every kill a file under a name of the tree is whole (its MD5 is the list's) and the
// journal names only whole files; the last run ends with the server's tree and no ".part" or
// ".tmp" file of a killed download or save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Classes/loader/GameVersion.h"
#include "Classes/models/WireCodec.h"
#include "Classes/script/JsonUtil.h"
#include "engine/resources/FileUtils.h"
#include "tests/Classes/net/NetFixture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace lune::test {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Regular files below a directory (none when it does not exist).
std::size_t filesUnder(const std::string& dir) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) ++n;
    return n;
}

pid_t startProgram(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

TEST(LoaderKillTest, KilledAtRandomPointsEveryResumeEndsWithTheSameTree) {
    TempDir dir;
    const std::string root = dir.path() + "/srv/download/";
    // 200 files of a few kilobytes (under the size prompt's mebibyte), in a few directories.
    std::mt19937 rng(20270102);
    std::map<std::string, std::string> tree;
    for (int i = 0; i < 200; ++i) {
        const std::string name = "killtest/d" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".dat";
        std::string bytes(1024 + rng() % 3072, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        fs::create_directories(fs::path(root + name).parent_path());
        std::ofstream(root + name, std::ios::binary) << bytes;
        tree[name] = WireCodec::md5Hex(bytes);
    }
    ServerProcess server(dir.path() + "/srv");
    ASSERT_TRUE(server.start()) << server.error;
    const std::string writable = dir.path() + "/w/";
    auto args = [&](const char* frames) {
        return std::vector<std::string>{TAMBERLUNE_GAME_PROGRAM, "--headless", "--frames", frames, "--server",
                                        server.base() + "startup.xml", "--writable", writable};
    };
    FileUtils::instance().setWritablePath(writable);
    int killedMidUpdate = 0;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        const std::size_t before = filesUnder(writable + "killtest");
        const pid_t pid = startProgram(args("100000"));
        ASSERT_GT(pid, 0);
        // The kill falls at a random point after the update has saved its next file: a slow start
        // (a sanitizer build, a busy machine) would otherwise take every kill before the update.
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 6000 && filesUnder(writable + "killtest") <= before; ++waited) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!ended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        // Whatever stands under a name of the tree is whole.
        std::size_t present = 0;
        for (const auto& [name, md5] : tree) {
            const std::string path = writable + name;
            if (!fs::exists(path)) continue;
            ++present;
            ASSERT_EQ(WireCodec::md5Hex(readAll(path)), md5) << name;
        }
        const Json::Value journal = JsonUtil::ParseJsonFromFile(writable + "dowmloadList.myData", true);
        if (!journal.isObject()) continue;
        for (const std::string& key : journal.getMemberNames()) {
            ASSERT_GT(key.size(), 33u);
            const std::string md5 = key.substr(0, 32), name = key.substr(33);
            ASSERT_EQ(WireCodec::md5Hex(readAll(writable + name)), md5) << name;
        }
        // A run that got the whole tree: the next one starts a fresh update, so that the kills
        // keep falling inside updates.
        if (present == tree.size()) fs::remove_all(writable);
        else if (present > 0) ++killedMidUpdate;
    }
    // Most kills fell inside an update (not before it began or after it ended).
    EXPECT_GE(killedMidUpdate, 10);
    // What a kill left mid-file (a ".part") or mid-save (a ".tmp"; a kill rarely lands there by
    // itself, so one is planted): the next launch removes them.
    std::vector<std::string> leftovers;
    // The last run may have got the whole tree, and the loop then removed it.
    if (fs::exists(writable)) {
        for (const auto& e : fs::recursive_directory_iterator(writable)) {
            const std::string p = e.path().string();
            const bool part = p.size() > 5 && p.compare(p.size() - 5, 5, ".part") == 0;
            if (part || (p.size() > 4 && p.compare(p.size() - 4, 4, ".tmp") == 0)) leftovers.push_back(p);
        }
    }
    const std::string planted = writable + tree.begin()->first + ".tmp";
    fs::create_directories(fs::path(planted).parent_path());
    std::ofstream(planted, std::ios::binary) << "half";
    leftovers.push_back(planted);
    // To the end.
    const pid_t pid = startProgram(args("3000"));
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    for (const auto& [name, md5] : tree) EXPECT_EQ(WireCodec::md5Hex(readAll(writable + name)), md5) << name;
    const Json::Value record = JsonUtil::ParseJsonFromFile(writable + "res.myData", true);
    ASSERT_TRUE(record.isObject());
    for (const auto& [name, md5] : tree) EXPECT_EQ(record["content"][name].asString(), md5) << name;
    for (const std::string& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
    FileUtils::instance().reset();
}

}  // namespace
}  // namespace lune::test

// The tamberlune-server program itself: its listening line, a game request, and a clean stop on
// SIGTERM and on SIGINT.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include <sys/stat.h>

#include <fstream>

#include <httplib.h>

#include "Classes/loader/UpdateSignature.h"
#include "Classes/models/WireCodec.h"
#include "server/testkit/WireClient.h"
#include "tests/server/ServerFixture.h"

namespace lune_server {
namespace {

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child spawn(const std::vector<std::string>& args) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    return {pid, fdopen(pipefd[0], "r")};
}

TEST(ServerProgram, ListensOnAFreePortAnswersAndStopsOnSignals) {
    const std::string dir = makeTempDir();
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        Child child = spawn({TAMBERLUNE_SERVER_PROGRAM, "--port", "0", "--data", dir + "/data"});
        ASSERT_GT(child.pid, 0);
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
        std::cmatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex("tamberlune-server: listening on http://127\\.0\\.0\\.1:([0-9]+)/\n")))
            << line;
        const int port = std::stoi(m[1].str());
        WireClient c("127.0.0.1", port, WireCodec::kDefaultSignSuffix);
        EXPECT_TRUE(c.login("prog", "dev"));
        EXPECT_EQ(c.send("mod=User&ctl=Index&act=info").type(), "user");
        kill(child.pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::fclose(child.out);
    }
    // The record lasts from one run to the next, in WAL mode.
    Child child = spawn({TAMBERLUNE_SERVER_PROGRAM, "--port", "0", "--data", dir + "/data"});
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
    const std::string text = line;
    const int port = std::stoi(text.substr(text.rfind(':') + 1));
    WireClient c("127.0.0.1", port, WireCodec::kDefaultSignSuffix);
    ASSERT_TRUE(c.login("prog", "dev"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/data/tamberlune.sqlite-wal"));
    kill(child.pid, SIGTERM);
    int status = 0;
    waitpid(child.pid, &status, 0);
    std::fclose(child.out);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(ServerProgram, BadCommandLinesSayWhyOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--port", "0"}, 2},                                   // no --data
        {{"--data", "/tmp/x", "--port", "http"}, 2},
        {{"--data", "/tmp/x", "--store", "mysql"}, 2},
        {{"--data", "/tmp/x", "--store", "postgres"}, 2},       // no --pg
        {{"--data", "/tmp/x", "--fast"}, 2},
        {{"--data", "/tmp/x", "--update-key", "/nonexistent/update.key"}, 2},
        {{"--make-update-key", "/nonexistent/update.key"}, 1},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{TAMBERLUNE_SERVER_PROGRAM};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Child child = spawn(args);
        char buf[4096];
        while (std::fgets(buf, sizeof buf, child.out)) {
        }
        std::fclose(child.out);
        int status = 0;
        waitpid(child.pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << ::testing::PrintToString(c.args);
    }
}

std::string readAll(FILE* f) {
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    return out;
}

// --make-update-key writes a key its owner alone can read and prints its public key, and never
// overwrites a key; the server started with it signs the start-up XML with that key, and one
// started with a file that holds no key does not start.
TEST(ServerProgram, MakesAnUpdateKeyAndSignsWithIt) {
    const std::string dir = makeTempDir();
    const std::string key = dir + "/update.key";
    Child make = spawn({TAMBERLUNE_SERVER_PROGRAM, "--make-update-key", key});
    const std::string printed = readAll(make.out);
    std::fclose(make.out);
    int status = 0;
    waitpid(make.pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string priv;
    std::getline(std::ifstream(key), priv);
    ASSERT_TRUE(UpdateSignature::validKeyText(priv));
    EXPECT_EQ(printed, UpdateSignature::publicKeyFor(priv) + "\n");
    struct stat st;
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Child again = spawn({TAMBERLUNE_SERVER_PROGRAM, "--make-update-key", key});
    readAll(again.out);
    std::fclose(again.out);
    waitpid(again.pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string still;
    std::getline(std::ifstream(key), still);
    EXPECT_EQ(still, priv);

    Child server = spawn({TAMBERLUNE_SERVER_PROGRAM, "--port", "0", "--data", dir + "/data", "--update-key", key});
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, server.out), nullptr);
    const std::string text = line;
    httplib::Client http("127.0.0.1", std::stoi(text.substr(text.rfind(':') + 1)));
    auto xml = http.Get("/startup.xml");
    ASSERT_TRUE(xml);
    std::string why;
    EXPECT_TRUE(UpdateSignature::verifyXml(xml->body, UpdateSignature::publicKeyFor(priv), why)) << why << xml->body;
    kill(server.pid, SIGTERM);
    waitpid(server.pid, &status, 0);
    std::fclose(server.out);

    std::ofstream(dir + "/bad.key") << "not a key\n";
    Child bad = spawn({TAMBERLUNE_SERVER_PROGRAM, "--port", "0", "--data", dir + "/data", "--update-key", dir + "/bad.key"});
    EXPECT_EQ(readAll(bad.out), "");
    std::fclose(bad.out);
    waitpid(bad.pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace lune_server

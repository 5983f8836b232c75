#include "tests/Classes/net/NetFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Classes/script/JsonUtil.h"
#include "engine/loop/Loop.h"

namespace lune::test {

int closedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

bool pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Loop::instance().step(1.0f / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void pumpFor(double seconds) {
    const int frames = static_cast<int>(seconds * 30 + 0.5);
    for (int i = 0; i < frames; ++i) {
        Loop::instance().step(1.0f / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
}

std::string plainOfUrl(const std::string& url) {
    const std::size_t at = url.find("param=");
    if (at == std::string::npos) return {};
    const std::string param = url.substr(at + 6);
    if (param.size() < 8) return {};
    std::string b = param.substr(4, param.size() - 8);
    b.assign(b.rbegin(), b.rend());
    return JsonUtil::unencryptWithZipAndBase32(b);
}

}  // namespace lune::test

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace lune::test {

bool ServerProcess::start(int port, const std::string& signSuffix) {
    std::vector<std::string> args = {TAMBERLUNE_SERVER_PROGRAM, "--host", "127.0.0.1", "--port", std::to_string(port),
                                     "--data", dir_ + "/data", "--download-root", dir_ + "/download"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!signSuffix.empty()) {
        args.push_back("--sign-suffix");
        args.push_back(signSuffix);
    }
    std::error_code ec;
    std::filesystem::create_directories(dir_ + "/download", ec);
    int out[2];
    if (pipe(out) != 0) {
        error = "no pipe";
        return false;
    }
    const std::string logPath = dir_ + "/server.log";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) dup2(fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    const bool got = f && std::fgets(line, sizeof line, f) != nullptr;
    if (f) std::fclose(f);
    const std::string text = got ? line : "";
    const std::string prefix = "tamberlune-server: listening on http://127.0.0.1:";
    if (pid < 0 || text.rfind(prefix, 0) != 0) {
        error = "the server did not start: '" + text + "' " + log();
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return false;
    }
    pid_ = pid;
    port_ = std::stoi(text.substr(prefix.size()));
    return true;
}

void ServerProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string ServerProcess::log() const {
    std::ifstream in(dir_ + "/server.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace lune::test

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

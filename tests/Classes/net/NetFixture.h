// Shared pieces of the network tests: a loopback port nobody listens on, frames stepped until a
// condition holds (the network thread works in real time, the game on the manual clock), and the
// server's reading of a request URL (drop 4 and 4, reverse, base32, inflate).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lune::test {

// A loopback port that refuses connections (bound once, then closed).
int closedLoopbackPort();

// Steps frames of 1/30 s (sleeping a little between them) until `done` or `seconds` of wall time.
bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0);
// Steps frames for `seconds` of game time, sleeping so that the wall clock keeps pace.
void pumpFor(double seconds);

// The plain text a request URL carries: the part after "param=", without its 4 leading and 4
// trailing characters, reversed, base32-decoded and inflated. Empty when it does not decode.
std::string plainOfUrl(const std::string& url);

}  // namespace lune::test

namespace lune::test {

// The reference server program (tamberlune-server) as a child process on loopback, its store and
// download root under `dir`, its log in `dir`/server.log.
class ServerProcess {
public:
    explicit ServerProcess(std::string dir) : dir_(std::move(dir)) {}
    ~ServerProcess() { stop(); }
    // Port 0: a free one. False when it did not come up (then `error` says why).
    bool start(int port = 0, const std::string& signSuffix = "");
    void stop();
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string log() const;
    std::string error;
    // More arguments for the server (its store, or "--app-ver", "9").
    std::vector<std::string> extraArgs;

private:
    std::string dir_;
    int pid_ = -1;
    int port_ = 0;
};

}  // namespace lune::test

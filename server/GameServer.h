// The HTTP side of the reference server: the start-up XML, the notice, game requests and the
// download tree, on cpp-httplib.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/DownloadTree.h"
#include "server/GameApi.h"
#include "server/RequestDecoder.h"

namespace httplib {
class Server;
struct Request;
}

namespace lune_server {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 0;                 // 0: a free port
    std::string signSuffix;       // the signing suffix shared with the game
    std::string noticeText;       // the notice ("gong_gao")
    int appVersion = 1;           // "app_ver" of the start-up XML
    int threads = 8;
    DecodeLimits limits;
    // The private key (hexadecimal seed) that signs the start-up XML; empty: unsigned.
    std::string updatePrivateKey;
};

class GameServer {
public:
    GameServer(GameApi& api, DownloadTree& downloads, ServerSettings settings);
    ~GameServer();

    // Binds and listens; the port is known afterwards. False with a reason.
    bool bind(std::string& error);
    int port() const { return port_; }
    std::string baseUrl() const;  // "http://HOST:PORT/"
    // Serves until stop() (from any thread or a signal watcher).
    void run();
    void stop();

private:
    std::string urlFor(const httplib::Request& req) const;

    GameApi& api_;
    DownloadTree& downloads_;
    ServerSettings settings_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    std::atomic<bool> finished_{false};
};

}  // namespace lune_server

// A reference server running in this process on a loopback port, over either store backend, with
// the log captured; clients talk to it through real HTTP with the shared wire codec.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/DownloadTree.h"
#include "server/GameApi.h"
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/Store.h"
#include "server/testkit/WireClient.h"

namespace lune_server {

// Log lines since the last clear().
class CapturedLog {
public:
    static void start();
    static std::vector<std::string> lines();
    static void clear();
    static bool contains(const std::string& piece);
};

// A fresh store of the named backend ("sqlite" under `dir`, "postgres" in the shared throw-away
// cluster). Null with `skip` set when PostgreSQL cannot run here.
std::unique_ptr<Store> freshStore(const std::string& backend, const std::string& dir, std::string& skip);

class RunningServer {
public:
    // `clock` in unix seconds, shared with the test so it can move time on.
    RunningServer(Store& store, const std::string& downloadRoot, std::atomic<int64_t>* clock = nullptr,
                  const std::string& host = "127.0.0.1");
    ~RunningServer();
    int port() const { return server_->port(); }
    std::unique_ptr<WireClient> client() const;
    const GameData& data() const { return data_; }

private:
    GameData data_;
    std::unique_ptr<DownloadTree> downloads_;
    std::unique_ptr<GameApi> api_;
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
};

std::string makeTempDir();

}  // namespace lune_server

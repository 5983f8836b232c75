// The command line of tamberlune-server.
#pragma once

#include <string>

namespace lune_server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string dataDir;
    std::string downloadRoot;
    std::string store = "sqlite";
    std::string pg;
    std::string signSuffix;
    std::string tablesDir;
    int appVersion = 1;
    int threads = 8;
    std::string updateKeyFile;   // --update-key: the private key that signs the XML and the list
    std::string makeKeyFile;     // --make-update-key: write a new private key there and stop
    bool help = false;
};

// False with one line (the reason) in `error`.
bool parseServerOptions(int argc, char** argv, ServerOptions& out, std::string& error);
const char* serverUsage();

}  // namespace lune_server

// tamberlune-server: the reference game server (see --help and server/README.md).
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/GameServer.h"
#include "server/Log.h"
#include "server/Secrets.h"
#include "server/ServerOptions.h"
#include "server/Store.h"

using namespace lune_server;

int main(int argc, char** argv) {
    ServerOptions options;
    std::string error;
    if (!parseServerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tamberlune-server: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(serverUsage(), stdout);
        return 0;
    }
    if (!options.makeKeyFile.empty()) {
        std::string publicKey;
        if (!writeNewUpdateKey(options.makeKeyFile, publicKey, error)) {
            std::fprintf(stderr, "tamberlune-server: --make-update-key: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", publicKey.c_str());
        return 0;
    }
    std::string updateKey;
    if (!options.updateKeyFile.empty() && !readUpdateKey(options.updateKeyFile, updateKey, error)) {
        std::fprintf(stderr, "tamberlune-server: %s\n", error.c_str());
        return 2;
    }

    // SIGTERM and SIGINT go to one watcher thread, which stops the server; every other thread
    // (the request threads included) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer must not end the server.
    signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "tamberlune-server: --data: cannot make '%s' (%s)\n", options.dataDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    if (!options.downloadRoot.empty() && !std::filesystem::is_directory(options.downloadRoot, ec)) {
        std::fprintf(stderr, "tamberlune-server: --download-root: no directory '%s'\n", options.downloadRoot.c_str());
        return 2;
    }
    GameData data;
    if (!data.load(options.tablesDir, error)) {
        std::fprintf(stderr, "tamberlune-server: tables: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Store> store = options.store == "postgres"
                                       ? makePostgresStore(options.pg, options.threads)
                                       : makeSqliteStore(options.dataDir + "/tamberlune.sqlite");
    if (!store->open(error)) {
        std::fprintf(stderr, "tamberlune-server: store: %s\n", error.c_str());
        return 1;
    }

    ServerSettings settings;
    settings.host = options.host;
    settings.port = options.port;
    settings.signSuffix = options.signSuffix;
    settings.appVersion = options.appVersion;
    settings.threads = options.threads;
    settings.updatePrivateKey = updateKey;
    settings.noticeText = "Welcome to Tamberlune.";
    std::ifstream notice(options.dataDir + "/notice.txt", std::ios::binary);
    if (notice) {
        std::stringstream text;
        text << notice.rdbuf();
        settings.noticeText = text.str();
    }

    DownloadTree downloads(options.downloadRoot);
    ApiConfig apiConfig;
    apiConfig.updatePrivateKey = updateKey;
    GameApi api(*store, data, downloads, apiConfig);
    GameServer server(api, downloads, settings);
    if (!server.bind(error)) {
        std::fprintf(stderr, "tamberlune-server: %s\n", error.c_str());
        return 1;
    }

    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    std::printf("tamberlune-server: listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    logLine("store " + store->name() + ", download root '" + options.downloadRoot + "'" +
            (updateKey.empty() ? ", the start-up XML and the download list unsigned"
                               : ", the start-up XML and the download list signed"));
    server.run();
    // The server may also end without a signal (a failed accept); wake the watcher then.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    logLine("stopped");
    return 0;
}

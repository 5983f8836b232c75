#include "tests/server/ServerFixture.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Classes/models/WireCodec.h"
#include "server/Log.h"
#include "server/testkit/PgSandbox.h"

namespace lune_server {

namespace {

std::mutex gLogMutex;
std::vector<std::string> gLog;

void sink(const std::string& line) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back(line);
}

PgSandbox* sandbox(std::string& why) {
    static std::unique_ptr<PgSandbox> box;
    static std::string reason;
    static bool tried = false;
    if (!tried) {
        tried = true;
        box = std::make_unique<PgSandbox>();
        if (!box->start(reason)) box.reset();
    }
    why = reason;
    return box.get();
}

}  // namespace

void CapturedLog::start() { setLogSink(&sink); }
std::vector<std::string> CapturedLog::lines() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gLog;
}
void CapturedLog::clear() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.clear();
}
bool CapturedLog::contains(const std::string& piece) {
    for (const std::string& l : lines()) {
        if (l.find(piece) != std::string::npos) return true;
    }
    return false;
}

std::string makeTempDir() {
    char pattern[] = "/tmp/lune-server-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

std::unique_ptr<Store> freshStore(const std::string& backend, const std::string& dir, std::string& skip) {
    std::unique_ptr<Store> store;
    if (backend == "sqlite") {
        store = makeSqliteStore(dir + "/tamberlune.sqlite");
    } else {
        std::string why;
        PgSandbox* box = sandbox(why);
        if (!box) {
            skip = "PostgreSQL tests skipped: " + why;
            return nullptr;
        }
        static int counter = 0;
        const std::string db = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        if (!box->createDatabase(db, why)) {
            skip = "PostgreSQL tests skipped: " + why;
            return nullptr;
        }
        store = makePostgresStore(box->conninfo(db), 4);
    }
    std::string error;
    if (!store->open(error)) {
        ADD_FAILURE() << backend << ": " << error;
        return nullptr;
    }
    return store;
}

RunningServer::RunningServer(Store& store, const std::string& downloadRoot, std::atomic<int64_t>* clock,
                             const std::string& host) {
    std::string error;
    EXPECT_TRUE(data_.load(std::string(TAMBERLUNE_SOURCE_DIR_FOR_TESTS) + "/data/tables", error)) << error;
    downloads_ = std::make_unique<DownloadTree>(downloadRoot);
    ApiConfig config;
    if (clock) config.clock = [clock] { return clock->load(); };
    api_ = std::make_unique<GameApi>(store, data_, *downloads_, config);
    ServerSettings settings;
    settings.signSuffix = WireCodec::kDefaultSignSuffix;
    settings.noticeText = "notice for tests";
    settings.threads = 4;
    settings.host = host;
    server_ = std::make_unique<GameServer>(*api_, *downloads_, settings);
    EXPECT_TRUE(server_->bind(error)) << error;
    thread_ = std::thread([this] { server_->run(); });
}

RunningServer::~RunningServer() {
    server_->stop();
    thread_.join();
}

std::unique_ptr<WireClient> RunningServer::client() const {
    return std::make_unique<WireClient>("127.0.0.1", port(), WireCodec::kDefaultSignSuffix);
}

}  // namespace lune_server

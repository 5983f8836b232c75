// Game requests per second against the reference server on loopback, two client threads, one figure
// per store backend. Each client thread drives three players, each on its own connection with one
// request on the wire at a time (as the game sends), playing the game's loop: its record, a level
// entered, the level reported, its bag; the answers are decoded as the game decodes them.
// Goal: 5000 requests/s or more with SQLite.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchFigures.h"
#include "Classes/models/WireCodec.h"
#include "Classes/models/ZipCodec.h"
#include "server/DownloadTree.h"
#include "server/GameApi.h"
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/Store.h"
#include "server/testkit/PgSandbox.h"
#include "server/testkit/WireClient.h"

namespace {

using namespace lune_server;

constexpr int kClients = 2;
constexpr int kPlayersPerClient = 3;        // within the request threads (8), which serve a connection each
constexpr int kRequestsPerIteration = 1000;  // per client thread

struct Bench {
    std::string dir;
    std::unique_ptr<PgSandbox> pg;
    std::unique_ptr<Store> store;
    GameData data;
    std::unique_ptr<DownloadTree> downloads;
    std::unique_ptr<GameApi> api;
    std::unique_ptr<GameServer> server;
    std::thread thread;

    bool start(const std::string& backend, std::string& why) {
        char pattern[] = "/tmp/lune-server-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        if (backend == "sqlite") {
            store = makeSqliteStore(dir + "/tamberlune.sqlite");
        } else {
            pg = std::make_unique<PgSandbox>();
            if (!pg->start(why)) {
                why = "PostgreSQL benchmark skipped: " + why;
                return false;
            }
            store = makePostgresStore(pg->conninfo(), 8);
        }
        if (!store->open(why) || !data.load(TAMBERLUNE_BENCH_TABLES, why)) return false;
        downloads = std::make_unique<DownloadTree>("");
        ApiConfig config;
        config.stamina.cap = 1000000000;  // the benchmark plays far more levels than a day's stamina
        api = std::make_unique<GameApi>(*store, data, *downloads, config);
        ServerSettings settings;
        settings.signSuffix = WireCodec::kDefaultSignSuffix;
        settings.threads = 8;
        server = std::make_unique<GameServer>(*api, *downloads, settings);
        if (!server->bind(why)) return false;
        thread = std::thread([this] { server->run(); });
        return true;
    }

    ~Bench() {
        if (server && thread.joinable()) {
            server->stop();
            thread.join();
        }
        server.reset();
        api.reset();
        store.reset();
        pg.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// One player's connection, driven without blocking so that a client thread keeps several players'
// requests on the wire at once (each player still has exactly one request out, as the game does).
struct Conn {
    int fd = -1;
    std::unique_ptr<WireClient> player;  // signs the player's queries
    std::string out;                     // request bytes not yet written
    std::string in;                      // answer bytes so far
    std::size_t step = 0;                // position in the game's loop
    std::chrono::steady_clock::time_point sentAt;
};

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// A whole answer in `in`: its status and body, or false when more bytes are needed.
bool wholeAnswer(const std::string& in, int& status, std::string& body) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::size_t length = 0;
    const std::size_t cl = in.find("Content-Length: ");
    if (cl != std::string::npos && cl < end) length = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
    if (in.size() < end + 4 + length) return false;
    status = std::atoi(in.c_str() + 9);
    body = in.substr(end + 4, length);
    return true;
}

const char* const kLoop[] = {
    "mod=User&ctl=Index&act=info",
    "mod=Fight&ctl=Index&act=enter&level_id=101010101",
    "mod=Fight&ctl=Index&act=over&level_id=101010101&ifwin=1&star=3&score=4000",
    "mod=Item&ctl=Index&act=bag",
};

void queueNext(Conn& c) {
    const std::string query = kLoop[c.step % 4];
    const std::string param = c.player->paramFor(query, c.player->num++, c.player->session);
    c.out = "GET /index.php?param=" + param + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    c.in.clear();
    c.sentAt = std::chrono::steady_clock::now();
}

// Runs `requests` requests over the connections; false on a failed or refused answer.
bool drive(std::vector<Conn>& conns, int requests, std::vector<double>& latencies) {
    int started = 0, done = 0;
    for (Conn& c : conns) {
        if (started < requests) {
            queueNext(c);
            ++started;
        }
    }
    std::vector<pollfd> fds(conns.size());
    char buf[16384];
    while (done < requests) {
        for (std::size_t i = 0; i < conns.size(); ++i) {
            fds[i].fd = conns[i].fd;
            fds[i].events = conns[i].out.empty() ? POLLIN : POLLOUT;
        }
        if (poll(fds.data(), fds.size(), 5000) <= 0) {
            std::fprintf(stderr, "server_bench: no answer within 5 s\n");
            return false;
        }
        for (std::size_t i = 0; i < conns.size(); ++i) {
            Conn& c = conns[i];
            if (fds[i].revents & POLLOUT) {
                const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN) return false;
                if (n > 0) c.out.erase(0, static_cast<std::size_t>(n));
            } else if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    std::fprintf(stderr, "server_bench: the server closed a connection\n");
                    return false;
                }
                c.in.append(buf, static_cast<std::size_t>(n));
                int status = 0;
                std::string body;
                if (!wholeAnswer(c.in, status, body)) continue;
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c.sentAt).count());
                const std::string plain = ZipCodec::decode(body);
                if (status != 200 || plain.find("\"type\":\"error\"") != std::string::npos ||
                    plain.find("\"type\"") == std::string::npos) {
                    std::fprintf(stderr, "server_bench: answer %d: %s\n", status, plain.substr(0, 200).c_str());
                    return false;
                }
                ++done;
                ++c.step;
                if (started < requests) {
                    queueNext(c);
                    ++started;
                } else {
                    c.in.clear();
                }
            }
        }
    }
    return true;
}

void BM_ServerRequests(benchmark::State& state, const char* backend) {
    Bench bench;
    std::string why;
    if (!bench.start(backend, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Two client threads, each driving three players on connections of their own.
    std::vector<std::vector<Conn>> perThread(kClients);
    for (int t = 0; t < kClients; ++t) {
        for (int p = 0; p < kPlayersPerClient; ++p) {
            Conn c;
            c.player = std::make_unique<WireClient>("127.0.0.1", bench.server->port(), WireCodec::kDefaultSignSuffix);
            if (!c.player->login("bench" + std::to_string(t) + "_" + std::to_string(p), "bench")) {
                state.SkipWithError("login failed");
                return;
            }
            c.player->disconnect();
            c.fd = connectTo(bench.server->port());
            if (c.fd < 0) {
                state.SkipWithError("no connection");
                return;
            }
            perThread[t].push_back(std::move(c));
        }
    }
    std::vector<double> latencies;
    std::atomic<int> failures{0};
    double seconds = 0;
    int64_t requests = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> perClient(kClients);
        const auto begin = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kClients; ++t) {
            threads.emplace_back([&, t] {
                perClient[t].reserve(kRequestsPerIteration);
                if (!drive(perThread[t], kRequestsPerIteration, perClient[t])) ++failures;
            });
        }
        for (auto& th : threads) th.join();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        for (auto& v : perClient) {
            requests += static_cast<int64_t>(v.size());
            latencies.insert(latencies.end(), v.begin(), v.end());
        }
        if (failures > 0) break;
    }
    for (auto& list : perThread) {
        for (Conn& c : list) close(c.fd);
    }
    if (failures > 0) {
        state.SkipWithError("some requests failed");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        if (latencies.empty()) return 0.0;
        return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(p * static_cast<double>(latencies.size())))];
    };
    state.counters["requests_per_second"] = bench::fixed(seconds > 0 ? static_cast<double>(requests) / seconds : 0);
    state.counters["p50_ms"] = bench::fixed(pct(0.50));
    state.counters["p99_ms"] = bench::fixed(pct(0.99));
    if (std::string(backend) == "sqlite") state.counters["goal_requests_per_second"] = bench::fixed(5000);
    state.SetItemsProcessed(requests);
}

BENCHMARK_CAPTURE(BM_ServerRequests, sqlite, "sqlite")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ServerRequests, postgres, "postgres")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

#include "server/testkit/PgSandbox.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lune_server {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

std::string findBinDir() {
    if (const char* env = std::getenv("TAMBERLUNE_PG_BIN")) return env;
    std::error_code ec;
    std::string best;
    for (fs::directory_iterator it("/usr/lib/postgresql", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path bin = it->path() / "bin";
        if (fs::exists(bin / "initdb", ec) && bin.string() > best) best = bin.string();
    }
    return best;
}

std::string lastLines(const std::string& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

}  // namespace

std::string PgSandbox::run(const std::string& command) const {
    if (geteuid() == 0) {
        return "setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
               " --clear-groups " + command;
    }
    return command;
}

bool PgSandbox::start(std::string& why) {
    bin_ = findBinDir();
    if (bin_.empty()) {
        why = "no initdb under /usr/lib/postgresql (install postgresql)";
        return false;
    }
    char pattern[] = "/tmp/lune-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "no temporary directory";
        return false;
    }
    dir_ = pattern;
    if (geteuid() == 0 && chown(dir_.c_str(), kNobody, kNobody) != 0) {
        why = "cannot hand the temporary directory to the unprivileged user";
        return false;
    }
    const std::string log = dir_ + "/setup.log";
    const std::string init = run(bin_ + "/initdb -D " + dir_ + "/data -U tamberlune -A trust -E UTF8 --no-sync") +
                             " >" + log + " 2>&1";
    if (std::system(init.c_str()) != 0) {
        why = "initdb failed: " + lastLines(log);
        return false;
    }
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = freeLoopbackPort();
        if (port_ == 0) continue;
        const std::string opts = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + dir_ +
                                 " -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100";
        const std::string start = run(bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 30 -o \"" +
                                      opts + "\" start") +
                                  " >>" + log + " 2>&1";
        running_ = std::system(start.c_str()) == 0;
    }
    if (!running_) {
        why = "the server did not start: " + lastLines(dir_ + "/server.log");
        return false;
    }
    return true;
}

bool PgSandbox::createDatabase(const std::string& name, std::string& why) {
    PGconn* c = PQconnectdb(conninfo().c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        // The name is the test's own identifier, quoted as one.
        char* quoted = PQescapeIdentifier(c, name.c_str(), name.size());
        PGresult* r = PQexec(c, (std::string("CREATE DATABASE ") + quoted + " TEMPLATE template0").c_str());
        PQfreemem(quoted);
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) why = PQresultErrorMessage(r);
        PQclear(r);
    } else {
        why = PQerrorMessage(c);
    }
    PQfinish(c);
    return ok;
}

std::string PgSandbox::conninfo(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=tamberlune dbname=" + database +
           " connect_timeout=10";
}

PgSandbox::~PgSandbox() {
    if (running_) {
        const std::string stop = run(bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop") + " >/dev/null 2>&1";
        (void)std::system(stop.c_str());
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

}  // namespace lune_server

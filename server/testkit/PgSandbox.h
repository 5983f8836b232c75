// A throw-away PostgreSQL server for tests and benchmarks: initdb in a temporary directory, run as
// an unprivileged user (the "nobody" account when started as root), on a free loopback port, removed
// again at the end.
#pragma once

#include <string>

namespace lune_server {

class PgSandbox {
public:
    PgSandbox() = default;
    PgSandbox(const PgSandbox&) = delete;
    PgSandbox& operator=(const PgSandbox&) = delete;
    ~PgSandbox();

    // False with the reason when no server could be started here.
    bool start(std::string& why);
    // A fresh database; false with the reason.
    bool createDatabase(const std::string& name, std::string& why);
    std::string conninfo(const std::string& database = "postgres") const;

private:
    std::string run(const std::string& command) const;  // the shell line that runs it as the server's user
    std::string dir_;
    std::string bin_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace lune_server

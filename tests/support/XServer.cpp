/*
 * Starts a private Xvfb as a child process and learns its display number through a pipe. The child
 * inherits the write end and is told its descriptor; the parent reads digits up to a newline and
 * keeps them as ":N". The destructor stops and reaps the child.
 */
#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace lune::test {

std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= admits an empty last entry: "/bin:" has size 5 and its second entry starts at 5,
    // giving the current directory.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string d = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string full = (d.empty() ? "." : d) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "";
}

bool XServer::start(std::string& error, int width, int height) {
    const std::string xvfb = findProgram("Xvfb");
    if (xvfb.empty()) {
        error = "absent";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test process, however that ends, and keeps off its output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // _exit skips the atexit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // Without this close the parent would hold a writer itself, and a child that died early would
    // never produce end of file.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The ten seconds apply to each byte, not to the whole number.
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not report a display";
        return false;
    }
    display_ = ":" + number;
    return true;
}

XServer::~XServer() {
    // The guard matters because kill with -1 would signal every process it may reach.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace lune::test

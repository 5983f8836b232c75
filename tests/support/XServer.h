// An Xvfb of the test's own for window tests: started on a display number it picks itself
// (-displayfd) with a screen of the asked size, and stopped with the test (or its process).
#pragma once

#include <sys/types.h>

#include <string>

namespace lune::test {

// The full path of an executable found on PATH; empty when there is none.
std::string findProgram(const char* name);

class XServer {
public:
    // False with error "absent" when Xvfb is not installed, or another reason.
    bool start(std::string& error, int width = 800, int height = 600);
    ~XServer();
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace lune::test

// tamberlune-lab: the battle lab's program (see LabMain.h).
#include <string>
#include <vector>

#include "proj.linux/lab/LabMain.h"

int main(int argc, char** argv) {
    return lab::labMain(std::vector<std::string>(argv + 1, argv + argc), {"/proc/self/exe"});
}

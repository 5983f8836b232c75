// Spreads the lab's battles over worker processes. The game's state is single-threaded, so
// parallel battles need processes: each worker launches the game once and plays the battles it is
// handed, one line in ("LEVEL SEED") and one JSON line out per battle. A worker that dies or takes
// longer than the timeout over one battle is reported with that battle's seed, replaced, and the
// run goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "proj.linux/lab/LabBattle.h"

namespace lab {

struct Job {
    std::string level;
    long seed = 0;
};

struct PoolOptions {
    // The command that starts one worker (the program and its arguments); the worker reads jobs
    // on its standard input and writes results to file descriptor 3.
    std::vector<std::string> workerCommand;
    int jobs = 1;                   // worker processes
    double battleTimeout = 120;     // wall-clock seconds one battle may take
    std::string logDir;             // each worker's own output goes to worker-N.log here
    // Called after every finished battle with the count done and the total.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Plays every job; results come back in the order of `jobs`. A job whose worker crashed or hung
// has result "crashed" or "hung" and the reason.
std::vector<BattleResult> runPool(const std::vector<Job>& jobs, const std::vector<std::string>& squad,
                                  const PoolOptions& options);

// The worker's side: launches the game with `setup`, then answers job lines from `in` until it ends,
// or until a battle did not end (its battle is still on the stage), when the pool starts another.
// Returns the process's exit status.
int runWorker(const LabSession::Setup& setup, const std::vector<std::string>& squad, int inFd, int outFd);

}  // namespace lab

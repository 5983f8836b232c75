#include "proj.linux/lab/LabPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lab {

namespace {

using Clock = std::chrono::steady_clock;

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string describeExit(int status) {
    char text[96];
    if (WIFSIGNALED(status)) std::snprintf(text, sizeof text, "killed by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else std::snprintf(text, sizeof text, "exited with status %d", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return text;
}

// The last non-empty line of a worker's log, to say why it could not start.
std::string lastLogLine(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "";
    std::string last, line;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            if (!line.empty()) last = line;
            line.clear();
        }
    }
    if (!line.empty()) last = line;
    std::fclose(f);
    return last;
}

struct Worker {
    int index = 0;
    pid_t pid = -1;
    int jobFd = -1;      // the worker's standard input
    int resultFd = -1;   // its file descriptor 3
    std::string pending; // result bytes not yet ending in a newline
    bool ready = false;
    long current = -1;   // the job in hand
    Clock::time_point started;
    std::string logPath;
};

bool spawn(Worker& w, const PoolOptions& o) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    w.logPath = o.logDir.empty() ? "/dev/null" : o.logDir + "/worker-" + std::to_string(w.index) + ".log";
    const int logFd = ::open(w.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : o.workerCommand) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies, so exactly these reach the worker.
        ::dup2(in[0], 0);
        ::dup2(out[1], 3);
        if (logFd >= 0) {
            ::dup2(logFd, 1);
            ::dup2(logFd, 2);
        }
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (logFd >= 0) ::close(logFd);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        return false;
    }
    w.pid = pid;
    w.jobFd = in[1];
    w.resultFd = out[0];
    w.pending.clear();
    w.ready = false;
    w.current = -1;
    return true;
}

void closeWorker(Worker& w) {
    if (w.jobFd >= 0) ::close(w.jobFd);
    if (w.resultFd >= 0) ::close(w.resultFd);
    w.jobFd = w.resultFd = -1;
}

int reap(Worker& w, bool kill) {
    int status = 0;
    if (w.pid > 0) {
        if (kill) ::kill(w.pid, SIGKILL);
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    w.pid = -1;
    closeWorker(w);
    return status;
}

BattleResult failed(const Job& job, const std::vector<std::string>& squad, const char* result, const std::string& reason) {
    BattleResult r;
    r.level = job.level;
    r.seed = job.seed;
    r.squad = squad;
    r.result = result;
    r.status = result;
    r.reason = reason;
    return r;
}

}  // namespace

std::vector<BattleResult> runPool(const std::vector<Job>& jobs, const std::vector<std::string>& squad,
                                  const PoolOptions& o) {
    std::vector<BattleResult> results(jobs.size());
    if (jobs.empty()) return results;
    // A worker that died leaves its pipe closed: writing to it must fail, not stop the lab.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);

    std::size_t next = 0, done = 0;
    int failedStarts = 0;
    std::string startError;
    const int count = std::max(1, std::min<int>(o.jobs, static_cast<int>(jobs.size())));
    std::vector<Worker> workers(count);
    for (int i = 0; i < count; ++i) {
        workers[i].index = i + 1;
        if (!spawn(workers[i], o)) startError = std::string("cannot start a worker: ") + std::strerror(errno);
    }

    auto giveWork = [&](Worker& w) {
        if (w.pid < 0 || !w.ready || w.current >= 0 || next >= jobs.size()) return;
        const Job& job = jobs[next];
        if (!writeAll(w.jobFd, job.level + " " + std::to_string(job.seed) + "\n")) return;  // its death shows on read
        w.current = static_cast<long>(next++);
        w.started = Clock::now();
    };
    auto finishJob = [&](Worker& w, BattleResult r) {
        results[w.current] = std::move(r);
        w.current = -1;
        ++done;
        if (o.progress) o.progress(done, jobs.size());
    };
    // A worker gone: its battle is reported, and another takes its place while work remains.
    auto replace = [&](Worker& w, const char* result, const std::string& reason) {
        const bool wasReady = w.ready;
        if (w.current >= 0) finishJob(w, failed(jobs[w.current], squad, result, reason));
        if (!wasReady) {
            ++failedStarts;
            const std::string why = lastLogLine(w.logPath);
            startError = "a worker could not start (" + reason + (why.empty() ? "" : ": " + why) + ")";
        } else {
            failedStarts = 0;
        }
        if (next < jobs.size() && failedStarts < 3) spawn(w, o);
    };

    while (done < jobs.size()) {
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& w : workers) {
            if (w.pid < 0) continue;
            giveWork(w);
            fds.push_back({w.resultFd, POLLIN, 0});
            owners.push_back(&w);
        }
        if (fds.empty()) {
            // No worker can run: what is left is reported as such.
            for (; next < jobs.size(); ++next) {
                results[next] = failed(jobs[next], squad, "crashed", startError.empty() ? "no worker" : startError);
                ++done;
                if (o.progress) o.progress(done, jobs.size());
            }
            break;
        }
        const int n = ::poll(fds.data(), fds.size(), 100);
        if (n < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            Worker& w = *owners[i];
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[65536];
                const ssize_t got = ::read(w.resultFd, buf, sizeof buf);
                if (got > 0) {
                    w.pending.append(buf, static_cast<std::size_t>(got));
                    std::size_t cut;
                    while ((cut = w.pending.find('\n')) != std::string::npos) {
                        const std::string line = w.pending.substr(0, cut);
                        w.pending.erase(0, cut + 1);
                        if (line == "ready") {
                            w.ready = true;
                            failedStarts = 0;
                            continue;
                        }
                        if (w.current < 0) continue;
                        BattleResult r;
                        if (!fromJsonLine(line, r)) r = failed(jobs[w.current], squad, "crashed", "unreadable result line");
                        const bool ended = r.status == "ended";
                        finishJob(w, std::move(r));
                        // The worker ends after a battle that did not; a fresh one takes its place.
                        if (!ended) {
                            reap(w, false);
                            if (next < jobs.size()) spawn(w, o);
                            break;
                        }
                    }
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    const int status = reap(w, false);
                    replace(w, "crashed", "worker " + describeExit(status));
                    continue;
                }
            }
            if (w.pid > 0 && w.current >= 0 &&
                std::chrono::duration<double>(Clock::now() - w.started).count() > o.battleTimeout) {
                reap(w, true);
                char text[96];
                std::snprintf(text, sizeof text, "no result within %.0f s of wall-clock time", o.battleTimeout);
                replace(w, "hung", text);
            }
        }
    }
    for (Worker& w : workers) {
        if (w.pid < 0) continue;
        closeWorker(w);  // end of input: the worker finishes
        reap(w, false);
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    return results;
}

int runWorker(const LabSession::Setup& setup, const std::vector<std::string>& squad, int inFd, int outFd) {
    std::string error;
    std::unique_ptr<LabSession> session = LabSession::open(setup, error);
    if (!session) {
        std::fprintf(stderr, "tamberlune-lab worker: %s\n", error.c_str());
        return 1;
    }
    if (!writeAll(outFd, "ready\n")) return 1;
    std::FILE* in = ::fdopen(inFd, "r");
    if (!in) return 1;
    char* line = nullptr;
    std::size_t cap = 0;
    int status = 0;
    while (::getline(&line, &cap, in) > 0) {
        char level[128];
        long seed = 0;
        if (std::sscanf(line, "%127s %ld", level, &seed) != 2) continue;
        const BattleResult r = session->play(level, seed, squad);
        if (!writeAll(outFd, toJsonLine(r) + "\n")) {
            status = 1;
            break;
        }
        // A battle that stalled or failed is still on the stage: the next one would start inside
        // it. This worker ends and a fresh one takes the rest.
        if (r.status != "ended") break;
    }
    std::free(line);
    std::fclose(in);
    session.reset();
    return status;
}

}  // namespace lab

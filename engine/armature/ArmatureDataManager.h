// Loaded armature data by name (process singleton), read from armature files with the sprite
// sheets they reference, synchronously or on a worker thread.
//
// The worker only reads and parses (the armature JSON, the sheets' property lists, their PNG
// pictures); textures, sprite frames and the armature registry are filled on the main thread
// when the results are delivered, as are progress and completion. Delivery happens in a
// per-frame scheduler update while loads are pending (or by calling deliverAsyncResults()).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/core/Object.h"

namespace lune {

class ArmatureDataManager {
public:
    // percent in 0 .. 1; each batch ends with exactly one call at 1.
    using ProgressCallback = std::function<void(float percent)>;

    static ArmatureDataManager& instance();

    // Reads a file (found through the file utilities) with its sheets and registers its armatures.
    // True when it is loaded (now or before); false, logged, when anything about it is broken, in
    // which case nothing of it is registered.
    bool addArmatureFile(const std::string& file);
    bool isFileLoaded(const std::string& file) const;
    // Forgets the file's armatures (armature nodes already made keep their data). Sprite frames and
    // textures stay in their caches, which purge them once nothing uses them.
    void removeArmatureFile(const std::string& file);
    // Every file (pending asynchronous loads go on).
    void removeAllArmatureFiles();

    // Loads the files on the worker. Progress is the share of the batch done (loaded, failed or
    // already there), reported after each file on the main thread; the batch completes with
    // exactly one call at 1, also for an empty list or when files fail (failures are logged).
    void addArmatureFilesAsync(const std::vector<std::string>& files, ProgressCallback progress);
    // Installs what the worker has finished and reports progress. Called every frame while loads
    // are pending; safe to call at any time on the main thread.
    void deliverAsyncResults();
    // Blocks until the worker has parsed everything queued (tests; nothing is delivered).
    void waitForWorker();
    bool isLoading() const { return !batches_.empty(); }

    std::shared_ptr<const ArmatureData> armatureData(const std::string& name) const;
    bool hasArmatureData(const std::string& name) const { return armatures_.count(name) != 0; }
    std::vector<std::string> armatureNames() const;

    // Forgets every armature and pending batch (waits for the worker first). Tests.
    void reset();

    ~ArmatureDataManager();

private:
    struct Parsed;
    struct Batch {
        uint64_t id = 0;
        std::vector<std::string> keys;               // per file: its key (full path)
        std::vector<std::unique_ptr<Parsed>> slots;  // per file: the worker's result, once there
        std::vector<bool> waiting;                   // per file: sent to the worker
        std::vector<bool> finished;                  // per file: counted
        std::size_t done = 0;
        ProgressCallback progress;
    };
    struct Job {
        uint64_t batch;
        std::size_t slot;
        std::string key;
    };

    ArmatureDataManager();
    std::string keyFor(const std::string& file) const;
    // Main thread: textures, frames and registry from a parsed file. False when it failed.
    bool install(Parsed& parsed);
    void ensureWorker();
    void workerLoop();
    void schedulePump();

    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    std::map<std::string, std::vector<std::string>> fileArmatures_;  // file key -> armature names
    std::map<std::string, std::string> armatureFile_;                // armature name -> file key

    // Main thread only.
    std::deque<std::shared_ptr<Batch>> batches_;
    uint64_t nextBatch_ = 1;
    bool delivering_ = false;
    Object* pump_ = nullptr;  // scheduler target of the delivery update

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::vector<std::unique_ptr<Parsed>> results_;
    bool working_ = false;
    bool quit_ = false;
    std::thread worker_;
};

}  // namespace lune

#include "engine/armature/ArmatureDataManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/loop/Loop.h"
#include "engine/render/Image.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Plist.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/SheetNames.h"
#include "engine/resources/TextureCache.h"

namespace lune {

namespace {


// Plain reads by path: the worker must not touch the file utilities' shared state.
bool readWhole(const std::string& path, std::string& out) { return FileUtils::readWholeFile(path, out); }

// Sheet names are relative to the armature file and must stay below its directory.
bool safeRelative(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == "..") return false;
    return true;
}

// Every frame of the sheet is cached already (another file loaded it); frames purged since make
// the sheet load again.
bool sheetInCache(const PlistValue& sheet) {
    const SpriteFrameCache& cache = SpriteFrameCache::instance();
    // One missing name is enough to have the whole sheet added again.
    for (const auto& kv : sheet["frames"].members())
        if (!cache.hasSpriteFrame(kv.first)) return false;
    return true;
}

}  // namespace

struct ArmatureDataManager::Parsed {
    struct Sheet {
        std::string plistPath, picturePath;
        PlistValue sheet;
        Image picture;
    };
    // Batch id and slot tell delivery where the result belongs; the synchronous route leaves both
    // at 0.
    uint64_t batch = 0;
    std::size_t slot = 0;
    std::string key;
    // Set only as the last step of load(), so each early return leaves a failed result with its
    // reason in error.
    bool ok = false;
    std::string error;
    ArmatureFile file;
    std::vector<Sheet> sheets;

    // Reads and parses everything the file needs; touches no shared state (runs on the worker).
    void load() {
        std::string text;
        if (!readWhole(key, text)) {
            error = "cannot read the file";
            return;
        }
        if (!parseArmatureJson(text, file, &error)) return;
        const std::string dir = directoryOf(key);
        for (const std::string& name : file.sheets) {
            if (!safeRelative(name)) {
                error = "sheet \"" + loggableText(name) + "\" is not a name below the armature's directory";
                return;
            }
            Sheet s;
            s.plistPath = dir + name;
            std::string xml, perr;
            if (!readWhole(s.plistPath, xml)) {
                error = "cannot read sheet \"" + name + "\"";
                return;
            }
            if (!plist::parse(xml, s.sheet, &perr) || !s.sheet.isDict() || !s.sheet["frames"].isDict()) {
                error = "sheet \"" + name + "\" is not a sprite sheet" + (perr.empty() ? "" : ": " + perr);
                return;
            }
            const std::string inSheet = s.sheet["metadata"]["textureFileName"].asString();
            if (!inSheet.empty() && !safeRelative(inSheet)) {
                error = "sheet \"" + name + "\" names a picture outside its directory";
                return;
            }
            s.picturePath = inSheet.empty() ? withPng(s.plistPath) : directoryOf(s.plistPath) + inSheet;
            std::string png;
            if (!readWhole(s.picturePath, png) || !s.picture.decodePng(png, &perr)) {
                error = "cannot read picture \"" + s.picturePath + "\" of sheet \"" + name + "\"" +
                        (perr.empty() ? "" : ": " + perr);
                return;
            }
            sheets.push_back(std::move(s));
        }
        ok = true;
    }
};

ArmatureDataManager& ArmatureDataManager::instance() {
    // Never destroyed: the worker may still be waiting when the process ends.
    static ArmatureDataManager* manager = new ArmatureDataManager();
    return *manager;
}

// The pump is a bare Object that serves only as the scheduler's key for the delivery update. The
// manager holds its reference until the destructor releases it.
ArmatureDataManager::ArmatureDataManager() { pump_ = new Object(); }

ArmatureDataManager::~ArmatureDataManager() {
    {
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep; the join below would then never return.
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    Loop::instance().scheduler().unscheduleUpdate(pump_);
    pump_->release();
}

std::string ArmatureDataManager::keyFor(const std::string& file) const {
    // Names that resolve to the same full path share one key. An unresolved name stands for
    // itself, so failures can still be logged by name.
    const std::string full = FileUtils::instance().fullPathForFilename(file);
    return full.empty() ? file : full;
}

bool ArmatureDataManager::isFileLoaded(const std::string& file) const { return fileArmatures_.count(keyFor(file)) != 0; }

bool ArmatureDataManager::addArmatureFile(const std::string& file) {
    const std::string key = keyFor(file);
    if (fileArmatures_.count(key)) return true;
    Parsed p;
    p.key = key;
    // Without this test load() would open the unresolved name as it stands, relative to the
    // working directory.
    if (FileUtils::instance().fullPathForFilename(file).empty()) {
        p.error = "file not found";
    } else {
        p.load();
    }
    return install(p);
}

bool ArmatureDataManager::install(Parsed& p) {
    // Tested again because the file may have been installed since it was queued, for instance when
    // it is listed twice in a batch. The later copy is dropped and counts as loaded.
    if (fileArmatures_.count(p.key)) return true;
    if (!p.ok) {
        log("ArmatureDataManager: cannot load \"%s\": %s", p.key.c_str(), p.error.c_str());
        return false;
    }
    // Sheets go first: a failure here returns before the registry is touched, though sheets
    // already added stay in the caches.
    for (Parsed::Sheet& s : p.sheets) {
        if (sheetInCache(s.sheet)) continue;
        // A texture already cached under this picture path is reused, and the decoded picture is
        // then simply discarded.
        Texture* texture = TextureCache::instance().textureForKey(s.picturePath);
        if (!texture) {
            texture = Texture::create(std::move(s.picture));
            texture->setKey(s.picturePath);
            TextureCache::instance().addTexture(texture, s.picturePath);
        }
        if (!SpriteFrameCache::instance().addSpriteFramesWithDictionary(s.sheet, texture)) {
            log("ArmatureDataManager: cannot load \"%s\": sheet \"%s\" has no frames", p.key.c_str(),
                s.plistPath.c_str());
            return false;
        }
    }
    // Creates the entry that marks the file as loaded, even if it holds no armatures. The
    // reference survives the lookups below because std::map does not move its elements.
    std::vector<std::string>& names = fileArmatures_[p.key];
    for (ArmatureData& a : p.file.armatures) {
        auto previous = armatureFile_.find(a.name);
        if (previous != armatureFile_.end() && previous->second != p.key) {
            log("ArmatureDataManager: armature \"%s\" of \"%s\" replaces the one of \"%s\"", a.name.c_str(),
                p.key.c_str(), previous->second.c_str());
            // The name leaves the old file's list, so removing that file later does not take away
            // the replacement. If A and then B define "hero", removing A leaves B's "hero"
            // registered.
            auto& old = fileArmatures_[previous->second];
            old.erase(std::remove(old.begin(), old.end(), a.name), old.end());
        }
        // Copied first, since a is moved from below and its name cannot be relied on afterwards.
        const std::string name = a.name;
        armatureFile_[name] = p.key;
        names.push_back(name);
        armatures_[name] = std::make_shared<const ArmatureData>(std::move(a));
    }
    return true;
}

void ArmatureDataManager::removeArmatureFile(const std::string& file) {
    auto it = fileArmatures_.find(keyFor(file));
    if (it == fileArmatures_.end()) return;
    for (const std::string& name : it->second) {
        armatures_.erase(name);
        armatureFile_.erase(name);
    }
    // Erased last, because the loop above reads the names out of this entry.
    fileArmatures_.erase(it);
}

void ArmatureDataManager::removeAllArmatureFiles() {
    armatures_.clear();
    fileArmatures_.clear();
    armatureFile_.clear();
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::armatureData(const std::string& name) const {
    // An unknown name gives null. The shared pointer keeps the data alive for its holder after
    // removal or replacement.
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

std::vector<std::string> ArmatureDataManager::armatureNames() const {
    std::vector<std::string> names;
    for (const auto& kv : armatures_) names.push_back(kv.first);
    return names;
}

void ArmatureDataManager::addArmatureFilesAsync(const std::vector<std::string>& files, ProgressCallback progress) {
    auto batch = std::make_shared<Batch>();
    batch->id = nextBatch_++;
    batch->progress = std::move(progress);
    batch->slots.resize(files.size());
    batch->finished.assign(files.size(), false);
    std::vector<std::size_t> queued;
    for (std::size_t i = 0; i < files.size(); ++i) {
        batch->keys.push_back(keyFor(files[i]));
        // Already loaded files count as done at the first delivery.
        if (!fileArmatures_.count(batch->keys.back())) queued.push_back(i);
    }
    if (!queued.empty()) {
        ensureWorker();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Jobs carry copies of all the worker needs, so it never looks at the batch. With
            // three files of which the second is loaded, slots 0 and 2 are queued.
            for (std::size_t i : queued) jobs_.push_back(Job{batch->id, i, batch->keys[i]});
        }
        wake_.notify_one();
    }
    // Can be filled after the worker has started, since only delivery on the main thread reads it.
    batch->waiting.assign(files.size(), false);
    for (std::size_t i : queued) batch->waiting[i] = true;
    batches_.push_back(std::move(batch));
    schedulePump();
}

void ArmatureDataManager::schedulePump() {
    Scheduler& s = Loop::instance().scheduler();
    // One update serves all batches, so a second registration is not needed.
    if (s.hasUpdate(pump_)) return;
    s.scheduleUpdate(pump_, 0, false, [this](float) { deliverAsyncResults(); });
}

void ArmatureDataManager::ensureWorker() {
    // The thread is started on first use and then kept, sleeping between jobs.
    if (worker_.joinable()) return;
    quit_ = false;
    worker_ = std::thread([this] { workerLoop(); });
}

void ArmatureDataManager::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping and after each wake-up, so an early or spurious
        // notification does no harm. Quitting wins over jobs still queued.
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (quit_) return;
        Job job = jobs_.front();
        jobs_.pop_front();
        // Set in the same locked stretch as the pop; otherwise waitForWorker() could see an empty
        // queue and return while this file is still being parsed.
        working_ = true;
        // Parsing runs unlocked, so the main thread can queue and collect meanwhile.
        lock.unlock();
        auto p = std::make_unique<Parsed>();
        p->batch = job.batch;
        p->slot = job.slot;
        p->key = job.key;
        p->load();
        lock.lock();
        results_.push_back(std::move(p));
        working_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void ArmatureDataManager::waitForWorker() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once when no worker was ever started, as the queue is empty and working_ is
    // false.
    idle_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

void ArmatureDataManager::deliverAsyncResults() {
    if (delivering_) return;  // a progress callback asked for delivery again
    delivering_ = true;
    std::vector<std::unique_ptr<Parsed>> arrived;
    {
        // Only the swap is locked; installing and callbacks run without holding up the worker.
        std::lock_guard<std::mutex> lock(mutex_);
        arrived.swap(results_);
    }
    for (auto& p : arrived)
        for (auto& b : batches_)
            if (b->id == p->batch && p->slot < b->slots.size()) {
                // p is null after the move, so the search must stop here. A result whose batch is
                // gone matches nothing and is freed with arrived.
                b->slots[p->slot] = std::move(p);
                break;
            }
    // Callbacks may start new batches (those wait for the next delivery) or drop them all (reset).
    auto pending = [this](const std::shared_ptr<Batch>& b) {
        return std::find(batches_.begin(), batches_.end(), b) != batches_.end();
    };
    // The copy keeps the loop valid and each batch alive while callbacks change batches_.
    const std::vector<std::shared_ptr<Batch>> current(batches_.begin(), batches_.end());
    for (const auto& b : current) {
        if (!pending(b)) continue;
        const std::size_t total = b->keys.size();
        for (std::size_t i = 0; i < total; ++i) {
            if (b->finished[i]) continue;
            if (b->waiting[i]) {
                // Not parsed yet: later files of the batch are still looked at, and this one is
                // tried again at the next delivery.
                if (!b->slots[i]) continue;
                // The outcome is ignored because a failed file counts towards progress too.
                install(*b->slots[i]);
                b->slots[i].reset();
            }
            b->finished[i] = true;
            ++b->done;
            // The last file is left out so that 1 is reported only below: four files give 0.25,
            // 0.5, 0.75 and then 1.
            if (b->done < total && b->progress) {
                b->progress(float(b->done) / float(total));
                if (!pending(b)) break;
            }
        }
        // An empty batch has 0 of 0 done and completes here directly.
        if (b->done == total && pending(b)) {
            // Out of the list before the last call, so it is made exactly once.
            batches_.erase(std::remove(batches_.begin(), batches_.end(), b), batches_.end());
            if (b->progress) b->progress(1.0f);
        }
    }
    if (batches_.empty()) Loop::instance().scheduler().unscheduleUpdate(pump_);
    delivering_ = false;
}

void ArmatureDataManager::reset() {
    // The wait comes first, or a file still being parsed could add its result after results_ is
    // cleared.
    waitForWorker();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.clear();
    }
    batches_.clear();
    removeAllArmatureFiles();
    Loop::instance().scheduler().unscheduleUpdate(pump_);
}

}  // namespace lune

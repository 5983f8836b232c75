#include "Classes/loader/JournalWriter.h"

#include "engine/core/WholeFile.h"

JournalWriter::JournalWriter() : thread_([this] { run(); }) {}

JournalWriter::~JournalWriter() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !writing_; });
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void JournalWriter::post(const std::string& path, std::string text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path_ = path;
        text_ = std::move(text);
        pending_ = true;
    }
    wake_.notify_one();
}

void JournalWriter::drain(std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
    if (error) *error = error_;
    error_.clear();
}

void JournalWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_ && stopping_) return;
        const std::string path = std::move(path_);
        const std::string text = std::move(text_);
        pending_ = false;
        writing_ = true;
        lock.unlock();
        std::string why;
        // A killed process leaves the old journal or the new one, never a part of one.
        const bool ok = lune::writeWholeFileAtomically(path, text, &why, lune::Durability::KilledProcess);
        lock.lock();
        writing_ = false;
        if (!ok) error_ = why;
        if (!pending_) idle_.notify_all();
    }
}

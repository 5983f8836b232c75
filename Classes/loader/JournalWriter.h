// Writes the download journal off the game thread. Replacing a file waits on the disk now and then
// (tens of milliseconds on a busy machine), and the journal is replaced after every file of an
// update. Only the newest text waits to be written: each one names every whole file, so a
// skipped older one loses nothing.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class JournalWriter {
public:
    JournalWriter();
    // Waits for what is pending, then stops the thread.
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Replaces the file whole (atomically) with text, soon; replaces any text not yet written.
    void post(const std::string& path, std::string text);
    // Returns once nothing is pending or being written. A failed write since the last call is
    // returned in `error` (empty when none).
    void drain(std::string* error = nullptr);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::string path_, text_;
    bool pending_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::string error_;
    std::thread thread_;
};

/*
 * Turns sound calls into recorded requests, updates the music flags, then forwards the call when a
 * backend is set. The flags tell what was asked, not what is heard: a track that runs out by
 * itself still counts as playing until stopMusic, end or reset.
 */
#include "engine/audio/Audio.h"

namespace lune {

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

void Audio::playEffect(const std::string& file) {
    requests_.push_back({"effect", file, false});
    if (backend_) backend_->playEffect(file);
}

void Audio::playMusic(const std::string& file, bool loop) {
    requests_.push_back({"music", file, loop});
    music_ = file;
    musicPlaying_ = true;
    musicPaused_ = false;
    if (backend_) backend_->playMusic(file, loop);
}

void Audio::pauseMusic() {
    requests_.push_back({"pause", music_, false});
    // Pausing with no music started leaves the flag false, though the request is still recorded.
    if (musicPlaying_) musicPaused_ = true;
    if (backend_) backend_->pauseMusic();
}

void Audio::resumeMusic() {
    requests_.push_back({"resume", music_, false});
    musicPaused_ = false;
    if (backend_) backend_->resumeMusic();
}

void Audio::stopMusic() {
    requests_.push_back({"stop", music_, false});
    musicPlaying_ = false;
    musicPaused_ = false;
    if (backend_) backend_->stopMusic();
}

void Audio::end() {
    requests_.push_back({"end", "", false});
    musicPlaying_ = false;
    musicPaused_ = false;
    if (backend_) backend_->end();
}

void Audio::reset() {
    // Clears only the record and flags; the backend stays plugged in and is not told to stop.
    requests_.clear();
    music_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
}

}  // namespace lune

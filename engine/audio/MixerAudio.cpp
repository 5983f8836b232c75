/*
 * Plays the engine's sound requests through SDL_mixer. A name passes through resolve, which tries
 * the candidate names against the finder, and the path found is then loaded. Effects stay cached
 * in chunks_ until destruction, while one music track at a time is held in music_ and freed before
 * the next. A name that cannot be found or read is logged once and otherwise ignored.
 */
#include "engine/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Log.h"

namespace lune {

std::vector<std::string> soundFileCandidates(const std::string& name) {
    std::vector<std::string> out{name};
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder, not an extension: "a.b/click" keeps its
    // whole name as the stem and yields "a.b/click.ogg", not "a.ogg".
    const std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? name : name.substr(0, dot);
    for (const char* ext : {".ogg", ".wav"}) {
        const std::string alt = stem + ext;
        // The name itself is already first, so "x.ogg" gives only "x.ogg" and "x.wav".
        if (alt != name) out.push_back(alt);
    }
    return out;
}

MixerAudio* MixerAudio::open(Finder finder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Audio: no sound device (%s); sounds are recorded only", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("Audio: cannot open the mixer (%s); sounds are recorded only", Mix_GetError());
        // Undo the earlier steps in reverse, so a failed open leaves the audio subsystem reference
        // balanced.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    return new MixerAudio(std::move(finder));
}

MixerAudio::~MixerAudio() {
    // Playback stops before the sounds are freed, and they are freed while the mixer is still
    // open; closing it comes afterwards.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& kv : chunks_) Mix_FreeChunk(kv.second);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::resolve(const std::string& name) const {
    if (name.empty() || !finder_) return {};
    for (const std::string& candidate : soundFileCandidates(name)) {
        std::string path = finder_(candidate);
        if (!path.empty()) return path;
    }
    return {};
}

void MixerAudio::reportMissing(const std::string& name, const char* what) {
    // Once per name: effects repeat every turn and the log would drown.
    if (reported_.insert(name).second) log("Audio: %s \"%s\"", what, name.c_str());
}

void MixerAudio::playEffect(const std::string& file) {
    const std::string path = resolve(file);
    if (path.empty()) {
        reportMissing(file, "no sound file");
        return;
    }
    // The cache is keyed by resolved path, so "x.mp3" and "x.ogg" share one chunk when both
    // resolve to the same file.
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            reportMissing(file, "cannot read the sound");
            return;
        }
        it = chunks_.emplace(path, chunk).first;
    }
    // All channels busy: this effect is dropped, the ones playing finish.
    Mix_PlayChannel(-1, it->second, 0);
}

void MixerAudio::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void MixerAudio::playMusic(const std::string& file, bool loop) {
    // The old track goes first, so a request for a missing or unreadable file leaves silence
    // rather than the previous music.
    freeMusic();
    const std::string path = resolve(file);
    if (path.empty()) {
        reportMissing(file, "no music file");
        return;
    }
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        reportMissing(file, "cannot read the music");
        return;
    }
    // -1 repeats without end; 1 plays the track once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("Audio: cannot play \"%s\" (%s)", file.c_str(), Mix_GetError());
}

void MixerAudio::pauseMusic() {
    if (music_) Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    if (music_) Mix_ResumeMusic();
}

void MixerAudio::stopMusic() { freeMusic(); }

void MixerAudio::end() {
    Mix_HaltChannel(-1);
    freeMusic();
}

bool MixerAudio::musicPlaying() const { return music_ && Mix_PlayingMusic() != 0; }
bool MixerAudio::musicPaused() const { return music_ && Mix_PausedMusic() != 0; }
int MixerAudio::effectsPlaying() const { return Mix_Playing(-1); }

}  // namespace lune

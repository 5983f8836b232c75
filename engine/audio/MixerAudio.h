// The sound backend of the window: SDL2_mixer plays effects (Ogg Vorbis or WAV, loaded once and
// kept) on free channels and one music stream. Files are found through a lookup the program
// gives (the resource search paths); a name whose file is missing is tried with the other
// extensions the game ships (soundFileCandidates), so "S_click_1.mp3" plays "S_click_1.ogg".
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace lune {

// The names tried for a sound, in order: the name itself, then the same name with ".ogg" and
// ".wav" in place of its extension.
std::vector<std::string> soundFileCandidates(const std::string& name);

class MixerAudio : public AudioBackend {
public:
    // Name to full path, empty when absent (FileUtils::fullPathForFilename).
    using Finder = std::function<std::string(const std::string&)>;

    // Opens the audio device. Null, with a log line, when there is none (then the game keeps the
    // recording engine alone).
    static MixerAudio* open(Finder finder);
    ~MixerAudio() override;

    void playEffect(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void end() override;

    // What the mixer is doing, for tests and the developer log.
    bool musicPlaying() const;
    bool musicPaused() const;
    int effectsPlaying() const;
    std::size_t effectsLoaded() const { return chunks_.size(); }
    // The full path a name resolves to, empty when no candidate exists.
    std::string resolve(const std::string& name) const;

private:
    explicit MixerAudio(Finder finder) : finder_(std::move(finder)) {}
    void freeMusic();
    void reportMissing(const std::string& name, const char* what);

    Finder finder_;
    std::map<std::string, Mix_Chunk*> chunks_;  // by full path
    Mix_Music* music_ = nullptr;
    std::set<std::string> reported_;  // names already logged as missing or unreadable
};

}  // namespace lune

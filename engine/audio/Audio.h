// The sound engine. The null backend plays nothing and records every request, so tests and headless
// runs can see what the game asked for.
#pragma once

#include <string>
#include <vector>

namespace lune {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playEffect(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual void end() = 0;
};

class Audio {
public:
    struct Request {
        std::string what;  // "effect", "music", "pause", "resume", "stop", "end"
        std::string file;
        bool loop = false;
    };

    static Audio& instance();

    void playEffect(const std::string& file);
    void playMusic(const std::string& file, bool loop);
    void pauseMusic();
    void resumeMusic();
    void stopMusic();
    void end();

    bool isMusicPlaying() const { return musicPlaying_; }
    bool isMusicPaused() const { return musicPaused_; }
    const std::string& currentMusic() const { return music_; }
    const std::vector<Request>& requests() const { return requests_; }

    // Null by default; a desktop backend can be plugged in. The backend is owned by the caller.
    void setBackend(AudioBackend* backend) { backend_ = backend; }
    void reset();

private:
    std::vector<Request> requests_;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    AudioBackend* backend_ = nullptr;
};

}  // namespace lune

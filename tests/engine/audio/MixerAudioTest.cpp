// The window's sound backend on SDL's silent "dummy" device: names resolve through the search
// paths with the shipped extensions, effects load once and play on free channels, music plays,
// pauses, resumes and stops, and missing files are logged once each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "engine/audio/MixerAudio.h"
#include "engine/resources/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace lune::test {
namespace {

// Expected order is the name as given, then the same stem with .ogg, then with .wav. An extension
// the name already has is not repeated, so an .ogg name gives two candidates instead of three. The
// last case has its only dot in a directory name, which must not be taken for an extension.
TEST(MixerAudioTest, CandidateNamesTryTheShippedExtensions) {
    struct Case {
        std::string name;
        std::vector<std::string> candidates;
    };
    const std::vector<Case> cases = {
        {"sound/effect/S_click_1.mp3", {"sound/effect/S_click_1.mp3", "sound/effect/S_click_1.ogg", "sound/effect/S_click_1.wav"}},
        {"sound/music/M_bg_1.ogg", {"sound/music/M_bg_1.ogg", "sound/music/M_bg_1.wav"}},
        {"sound/a.b/noext", {"sound/a.b/noext", "sound/a.b/noext.ogg", "sound/a.b/noext.wav"}},
    };
    for (const Case& c : cases) EXPECT_EQ(soundFileCandidates(c.name), c.candidates) << c.name;
}

// Opens a real mixer for each test, with a temporary res directory searched ahead of the generated
// art.
class MixerAudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when it opens audio, so it has to be set before the mixer is
        // opened.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FileUtils::instance().setWritablePath(dir.path() + "/writable/");
        FileUtils::instance().setSearchPaths({dir.path() + "/res", TAMBERLUNE_GENERATED_DIR});
        // The mixer gets its file lookup as a callback, so it sees whatever search paths are set
        // at the time of the call.
        mixer.reset(MixerAudio::open([](const std::string& n) { return FileUtils::instance().fullPathForFilename(n); }));
        ASSERT_TRUE(mixer) << "no dummy audio device";
    }
    void TearDown() override {
        // Detach the backend before the mixer is destroyed; the Audio singleton outlives the
        // fixture and would otherwise keep a dangling pointer.
        Audio::instance().setBackend(nullptr);
        mixer.reset();
        FileUtils::instance().reset();
    }
    // A short silent 8-bit mono WAV.
    void writeWav(const std::string& name) {
        const std::string path = dir.path() + "/res/" + name;
        FileUtils::instance().createDirectory(path.substr(0, path.find_last_of('/')));
        std::ofstream f(path, std::ios::binary);
        // Both helpers write the bytes in host order, which matches WAV's little-endian fields on
        // a little-endian machine.
        auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        // At 22050 samples a second this is a tenth of a second. Each sample takes one byte, so
        // the same number serves as the data size.
        const uint32_t samples = 2205;
        f << "RIFF";
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, plus the samples.
        u32(36 + samples);
        f << "WAVEfmt ";
        // In order: chunk size, PCM, one channel, sample rate, bytes a second, bytes a frame, bits
        // a sample. The byte rate equals the sample rate because a frame is one byte.
        u32(16), u16(1), u16(1), u32(22050), u32(22050), u16(1), u16(8);
        f << "data";
        u32(samples);
        // Unsigned 8-bit audio has its midpoint at 128, so this is silence; zeros would be full
        // negative swing.
        for (uint32_t i = 0; i < samples; ++i) f.put(char(128));
    }

    TempDir dir;
    LogCapture log;
    std::unique_ptr<MixerAudio> mixer;
};

TEST_F(MixerAudioDevice, EffectsLoadOncePlayAndMissingOnesAreLoggedOnce) {
    mixer->playEffect("sound/effect/S_click_1.mp3");  // a WAV in the generated art
    mixer->playEffect("sound/effect/S_zhan.mp3");     // an Ogg Vorbis one
    EXPECT_EQ(mixer->effectsLoaded(), 2u);
    EXPECT_GE(mixer->effectsPlaying(), 1);
    // Playing the same name again must reuse the loaded effect, so the count stays at 2.
    mixer->playEffect("sound/effect/S_zhan.mp3");
    EXPECT_EQ(mixer->effectsLoaded(), 2u);

    writeWav("sound/effect/S_own.wav");  // packaged files come before generated ones
    EXPECT_EQ(mixer->resolve("sound/effect/S_own.mp3"), dir.path() + "/res/sound/effect/S_own.wav");
    mixer->playEffect("sound/effect/S_own.mp3");
    EXPECT_EQ(mixer->effectsLoaded(), 3u);

    // A failed lookup is remembered as far as logging goes: two plays, one line, and nothing added
    // to the loaded count.
    mixer->playEffect("sound/effect/S_none.mp3");
    mixer->playEffect("sound/effect/S_none.mp3");
    EXPECT_EQ(log.countContaining("Audio: no sound file \"sound/effect/S_none.mp3\""), 1u);
    EXPECT_EQ(mixer->effectsLoaded(), 3u);

    mixer->end();
    EXPECT_EQ(mixer->effectsPlaying(), 0);
}

TEST_F(MixerAudioDevice, MusicPlaysPausesResumesAndStopsThroughTheAudioEngine) {
    Audio& audio = Audio::instance();
    // Clears requests recorded earlier, so the count of four below covers just play, pause, resume
    // and stop.
    audio.reset();
    audio.setBackend(mixer.get());
    audio.playMusic("sound/music/M_bg_1.mp3", true);
    EXPECT_TRUE(mixer->musicPlaying());
    EXPECT_FALSE(mixer->musicPaused());
    audio.pauseMusic();
    EXPECT_TRUE(mixer->musicPaused());
    audio.resumeMusic();
    EXPECT_FALSE(mixer->musicPaused());
    EXPECT_TRUE(mixer->musicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(mixer->musicPlaying());
    // The recording engine still records what was asked.
    ASSERT_EQ(audio.requests().size(), 4u);
    EXPECT_EQ(audio.requests()[0].what, "music");
    EXPECT_TRUE(audio.requests()[0].loop);

    // The stop above left nothing playing, so this shows that a missing file starts no music and
    // is logged.
    audio.playMusic("sound/music/M_none.mp3", false);
    EXPECT_FALSE(mixer->musicPlaying());
    EXPECT_TRUE(log.contains("Audio: no music file \"sound/music/M_none.mp3\""));
}

}  // namespace
}  // namespace lune::test

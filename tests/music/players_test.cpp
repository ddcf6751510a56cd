/*
 * Checks the players for button sounds, menu music, previews and songs, mostly against a null
 * backend that records one-shots and music volumes while RunMs moves the game clock. Loads finish
 * in a later frame, so the tests run a few frames between asking for a song and playing it. Menu
 * music, AudioMgr's previews and its clip-based songs share the one source CommonComs::AudioSour,
 * so what one leaves behind affects the next. NativeAudioMgr plays songs through a separate music
 * id. One test swaps in the SDL backend and runs in real time.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <set>

#include "core/CommonComs.h"
#include "data/AppSetData.h"
#include "engine/audio.h"
#include "engine/audio/null_audio.h"
#include "engine/audio/sdl_audio.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "music/AudioMgr.h"
#include "music/AuditionMgr.h"
#include "music/NativeAudioMgr.h"
#include "tests/support/game_fixture.h"
#include "tests/support/mp3_fixture.h"

namespace fs = std::filesystem;
using testing_support::Game;

namespace {

// The reference cast throws std::bad_cast when another backend is active, so this works only while
// the null backend is in place.
eng::NullAudioBackend& Null() { return dynamic_cast<eng::NullAudioBackend&>(eng::Audio::backend()); }

// About `seconds` of silent MP3 frames (128 kbit/s, 44.1 kHz: 26.1 ms a frame).
std::string Mp3Seconds(double seconds) {
    // The frame count is cut to a whole number, so a clip comes out slightly short: 30 s gives
    // 1148 frames, about 29989 ms, and 20 s gives 765 frames, about 19984 ms.
    return testing_support::MakeMp3(static_cast<std::size_t>(seconds * 1000.0 / (1152 * 1000.0 / 44100)) *
                                    testing_support::kMp3FrameBytes);
}

class Players : public testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<Game>();
        game->Frames(1);
    }
    std::unique_ptr<Game> game;
};

}  // namespace

TEST_F(Players, SoundSwitchSilencesOnlySoundAndButtonClicks) {
    AppSetDataCtrl::Instance().SetSoundAndVibration(1, 0);  // sound off
    const auto before = Null().oneShotCount();
    AudioMgr::Instance().Sound("gold");
    for (int i = 0; i < 10; ++i) AudioMgr::Instance().BtnSoun();
    EXPECT_EQ(Null().oneShotCount(), before);
    AudioMgr::Instance().PlayOneShot("4-1");  // countdown ticks and coins bypass the switch
    EXPECT_EQ(Null().oneShotCount(), before + 1);
    auto clip = eng::Audio::LoadClip("Audio/getgold");
    ASSERT_TRUE(clip);
    AudioMgr::Instance().PlayBgMusic(clip);
    EXPECT_TRUE(CommonComs::AudioSour->isPlaying());

    // The first argument is an off flag, so 0 turns the sound back on. The count then reaches 31:
    // the earlier "4-1" and these 30 presses.
    AppSetDataCtrl::Instance().SetSoundAndVibration(0, 0);
    for (int i = 0; i < 30; ++i) AudioMgr::Instance().BtnSoun();
    ASSERT_EQ(Null().oneShotCount(), before + 31);
    // One of the three clicks each time, all three over enough presses.
    std::set<std::string> seen(Null().oneShots().end() - 30, Null().oneShots().end());
    EXPECT_EQ(seen, (std::set<std::string>{"btn1", "btn2", "btn3"}));
    // Clips are loaded once and kept.
    EXPECT_EQ(AudioMgr::Instance().OneShot.count("btn1"), 1u);
}

TEST_F(Players, BackgroundMusicWaitsWhileAPreviewPlays) {
    auto preview = eng::Audio::LoadClip("Audio/overWin");
    auto menu = eng::Audio::LoadClip("Audio/gold");
    ASSERT_TRUE(preview && menu);
    AudioMgr::Instance().PlayAudition(preview);
    // A request for menu music during a preview is dropped, not queued: after StopAudition the
    // source stays silent until PlayBgMusic is called again.
    AudioMgr::Instance().PlayBgMusic(menu);
    EXPECT_EQ(CommonComs::AudioSour->clip, preview);
    EXPECT_FALSE(CommonComs::AudioSour->loop);
    AudioMgr::Instance().StopAudition();
    EXPECT_FALSE(CommonComs::AudioSour->isPlaying());
    AudioMgr::Instance().PlayBgMusic(menu);
    EXPECT_EQ(CommonComs::AudioSour->clip, menu);
    EXPECT_TRUE(CommonComs::AudioSour->loop);
}

TEST_F(Players, PreviewSwitchesBackJustAfterItsLength) {
    const std::string clip = Mp3Seconds(30);
    ASSERT_TRUE(eng::WriteFileAtomic(game->dataDir() / "audition" / "3001r.mp3", clip));
    AuditionMgr& a = AuditionMgr::Instance();
    a.LoadAudition(3001);
    game->Frames(2);
    ASSERT_TRUE(a.IsPalying());
    EXPECT_EQ(a.ClickID, 3001);
    const float length = a.ClipLength;
    EXPECT_NEAR(length, 30000, 30);
    // The two checks fall about 50 ms before and 50 ms after the end of the clip. Once it is over,
    // ClickID goes back to -1.
    game->RunMs(length - 50);
    EXPECT_TRUE(a.IsPalying());
    game->RunMs(100);
    EXPECT_FALSE(a.IsPalying());
    EXPECT_EQ(a.ClickID, -1);
}

TEST_F(Players, PackedAndDownloadedSongsLoadAndPlayOnTheFrameClock) {
    // A cached (downloaded) song and a packed one.
    ASSERT_TRUE(eng::WriteFileAtomic(game->dataDir() / "mp3" / "3005.mp3", Mp3Seconds(20)));
    NativeAudioMgr& n = NativeAudioMgr::Instance();
    // The first song is still playing when the second is loaded, so a load must replace the
    // current song and start its position from zero.
    for (int id : {3005, 2016}) {
        int loaded = 0;
        n.LoadAAudio(id, [&](int song) { loaded = song; });
        game->Frames(2);
        ASSERT_EQ(loaded, id);
        n.Play();
        EXPECT_GT(n.ClipLength, 10000);
        game->RunMs(1000);
        EXPECT_NEAR(n.getCurrentPosition(), 1000, 20) << id;
        n.Pause();
        game->RunMs(500);
        EXPECT_NEAR(n.getCurrentPosition(), 1000, 20) << id;
        // ContinueAudio takes the track time to play from, here the paused position, so 500 ms
        // later the position is 1500. The 500 ms spent paused must not count.
        n.ContinueAudio(1000);
        game->RunMs(500);
        EXPECT_NEAR(n.getCurrentPosition(), 1500, 20) << id;
    }
}

TEST_F(Players, FadeOutTakesOneSecond) {
    ASSERT_TRUE(eng::WriteFileAtomic(game->dataDir() / "mp3" / "3005.mp3", Mp3Seconds(20)));
    NativeAudioMgr& n = NativeAudioMgr::Instance();
    n.LoadAAudio(3005, nullptr);
    game->Frames(2);
    n.Play();
    n.SlowStop();
    game->RunMs(500);
    // The fade is linear over 1000 ms: half the volume is left at 500 ms and none at 1020. The
    // backend's volume has to follow nowVolume all the way.
    EXPECT_NEAR(n.nowVolume, 0.5f, 0.03f);
    EXPECT_NEAR(Null().MusicVolume(n.MusicID()), n.nowVolume, 1e-6);
    game->RunMs(520);
    EXPECT_EQ(n.nowVolume, 0.0f);
    EXPECT_FALSE(n.slowStopping);
    EXPECT_EQ(Null().MusicVolume(n.MusicID()), 0.0f);
    EXPECT_TRUE(eng::MusicPlayer::IsPlaying(n.MusicID()));  // silent until the next load
    // The second call must do nothing, because the first has already released the music.
    n.AudioEnd();
    n.AudioEnd();  // once per load
    EXPECT_FALSE(eng::MusicPlayer::IsReady(n.MusicID()));
}

TEST_F(Players, CachedSongThatDoesNotPlayIsRemoved) {
    const fs::path cached = game->dataDir() / "mp3" / "3006.mp3";
    // The cached file holds a web page instead of MP3 data. The load must fail without calling
    // back, delete the file so that it is not picked up again, and log an error that names it.
    ASSERT_TRUE(eng::WriteFileAtomic(cached, "<html>not found</html>"));
    eng::Log::SetEnabled(true);
    int loaded = 0;
    NativeAudioMgr::Instance().LoadAAudio(3006, [&](int id) { loaded = id; });
    game->Frames(2);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(fs::exists(cached));
    bool named = false;
    for (const auto& l : eng::Log::history())
        named = named || (l.level == eng::LogLevel::Error && l.text.find("3006.mp3") != std::string::npos);
    EXPECT_TRUE(named);
}

// The generated songs on SDL_mixer (dummy output driver): a packed one and a downloaded one.
TEST(PlayersOnSdl, GeneratedSongsLoadAndPlay) {
    // SDL reads this variable when its audio starts, so it must be set before the backend is
    // opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        // The inner scope destroys the game before the audio is shut down below.
        Game game;
        game.Frames(1);
        std::string err;
        auto backend = eng::SdlAudioBackend::Open(&err);
        ASSERT_TRUE(backend) << err;
        eng::Audio::SetBackend(std::move(backend));
        const fs::path served = testing_support::AssetsDir().parent_path() / "songserver" / "mp3" / "3001.mp3";
        ASSERT_TRUE(fs::exists(served));
        fs::create_directories(game.dataDir() / "mp3");
        fs::copy_file(served, game.dataDir() / "mp3" / "3001.mp3");
        NativeAudioMgr& n = NativeAudioMgr::Instance();
        for (int id : {2016, 3001}) {
            int loaded = 0;
            n.LoadAAudio(id, [&](int song) { loaded = song; });
            // Decoding may take longer here than on the null backend, so up to 10 frames are
            // allowed, stopping as soon as the callback has come.
            for (int i = 0; i < 10 && loaded != id; ++i) game.Frames(1);
            ASSERT_EQ(loaded, id);
            n.Play();
            EXPECT_GT(n.ClipLength, 60000) << id;  // every song runs a minute or more
            double last = -1;
            for (int i = 0; i < 30; ++i) {
                // Playback runs in real time here, so the loop really waits, at least 300 ms in
                // all. Two readings may be equal, but the position must never go back, and it must
                // have moved by the end.
                SDL_Delay(10);
                game.Frames(1);
                const int p = n.getCurrentPosition();
                EXPECT_GE(p, last) << id;
                last = p;
            }
            EXPECT_GT(last, 0) << id;
            n.Pause();
        }
    }
    eng::Audio::Shutdown();
    unsetenv("SDL_AUDIODRIVER");
}

// The clip-based song path: a packed song as a clip on the music source, played from a track
// time, paused, and faded out over three seconds, after which the source is free again.
TEST_F(Players, ClipSongPathPlaysFromTheTrackClockAndFadesOut) {
    AudioMgr& a = AudioMgr::Instance();
    std::vector<int> loaded;
    a.LoadAAudio(2015, [&](int id) { loaded.push_back(id); });
    // Asked again before the first arrived: only the second song is taken.
    a.LoadAAudio(2016, [&](int id) { loaded.push_back(id); });
    game->Frames(3);
    // The list shows both which callbacks ran and how often: the replaced request for 2015 must
    // not call back at all, even late.
    EXPECT_EQ(loaded, std::vector<int>{2016});
    ASSERT_TRUE(a.LoadSuc);
    EXPECT_EQ(a.curId, 2016);
    EXPECT_GT(a.clipLength, 10000);
    EXPECT_EQ(a.PlayingTime(), 0);

    // No Play call is needed: ContinueAudio also starts a freshly loaded song, here at 5000 ms, so
    // one second later the clock reads 6000.
    a.ContinueAudio(5000);
    game->RunMs(1000);
    EXPECT_NEAR(a.PlayingTime(), 6000, 20);
    a.Pause();
    const int paused = a.PlayingTime();
    game->RunMs(500);
    EXPECT_EQ(a.PlayingTime(), paused);
    a.ContinueAudio(paused);

    eng::AudioSource* music = CommonComs::AudioSour;
    a.SlowStop();
    // The fade lasts 3000 ms: at 1500 the source is still playing at a reduced volume, and at 3100
    // it has stopped.
    game->RunMs(1500);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(music->volume, 0.0f);
    EXPECT_LT(music->volume, 1.0f);
    game->RunMs(1600);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(music->clip, nullptr);
    // The volume must return to 1 after the fade, or the next menu music or preview on this shared
    // source would be silent. With LoadSuc false, a song has to be loaded again before it can
    // play.
    EXPECT_EQ(music->volume, 1.0f);
    EXPECT_FALSE(a.LoadSuc);
    EXPECT_EQ(a.PlayingTime(), 0);
}

/*
 * Tests music and sound sources on the backend that makes no sound, where positions follow the
 * virtual frame clock. The usual path is Load, one frame for the report, Play, some frames, then a
 * look at the position; at 60 frames a second six frames are 100 ms, so the expected values can be
 * worked out by hand. The frame loop, storage, settings, log and audio are reached through
 * process-wide calls, and the fixture points the loop and the file roots at its own host and
 * directory before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio.h"
#include "engine/audio/audio_file.h"
#include "engine/audio/null_audio.h"
#include "engine/backend/headless/headless_host.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "tests/engine/audio_fixtures.h"
#include "tests/support/game_fixture.h"

using audio_fixtures::EncodeMp3;
using audio_fixtures::WriteFile;
using eng::AudioRoot;
using eng::MusicHandle;
using eng::MusicPlayer;

namespace {

// Headless frames on the virtual clock, a streaming area and a private storage directory
// holding a two-second song.
class NullAudio : public testing::Test {
protected:
    void SetUp() override {
        audio_fixtures::Mp3Options o;
        o.seconds = 2.0;
        song_ = EncodeMp3(o);
        // The same bytes lie under two names, 7.mp3 in the streaming area and 8.mp3 in private
        // storage, so a load that looked in the wrong root would find no file.
        WriteFile(t_.path() / "res" / "StreamingAssets" / "mp3" / "7.mp3", song_);
        WriteFile(t_.path() / "data" / "mp3" / "8.mp3", song_);
        eng::Resources::SetRoots(t_.path() / "res");
        std::string err;
        ASSERT_TRUE(eng::Storage::SetDataDir(t_.path() / "data", &err)) << err;
        eng::FrameLoop::Get().SetHost(&host_);
        // The failure test reads its messages back from the log's history.
        eng::Log::SetEnabled(true);
        eng::Log::SetSink({});
    }

    // Loads and runs frames until the load reports.
    MusicHandle LoadReady(std::string_view rel, AudioRoot root) {
        // The callbacks write to this local, so the frame that fires them has to run before the
        // function returns.
        bool done = false;
        const MusicHandle h = MusicPlayer::Load(
            rel, root, [&](MusicHandle) { done = true; },
            [&](MusicHandle, const std::string& e) { ADD_FAILURE() << e; });
        Frames(1);
        EXPECT_TRUE(done);
        return h;
    }
    // Each frame moves the clock by 1000/60 ms, unless a long frame was injected just before.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::FrameLoop::Get().Frame();
    }
    // Read from the encoded bytes instead of assumed to be 2000: MP3 holds sound in blocks of
    // fixed size, so the file can run a little longer than the two seconds asked for.
    double SongMs() const {
        auto info = eng::ReadMp3Info({reinterpret_cast<const unsigned char*>(song_.data()), song_.size()}, nullptr);
        return info->durationMs();
    }

    testing_support::TempDir t_;
    eng::HeadlessHost host_{60};
    std::string song_;
};

}  // namespace

TEST_F(NullAudio, LoadReportsOnTheNextFrameWithItsHandle) {
    for (AudioRoot root : {AudioRoot::Streaming, AudioRoot::PrivateStorage}) {
        MusicHandle got = 0;
        const MusicHandle h = MusicPlayer::Load(root == AudioRoot::Streaming ? "mp3/7.mp3" : "mp3/8.mp3", root,
                                                [&](MusicHandle x) { got = x; });
        // Zero stands for no handle, which is why got can start at 0 and show that nothing was
        // reported yet.
        ASSERT_NE(h, 0);
        EXPECT_EQ(got, 0) << "reported inside Load";
        EXPECT_FALSE(MusicPlayer::IsReady(h));
        Frames(1);
        EXPECT_EQ(got, h);
        EXPECT_TRUE(MusicPlayer::IsReady(h));
        // DurationMs gives whole milliseconds, with the fraction cut off.
        EXPECT_EQ(MusicPlayer::DurationMs(h), static_cast<int>(SongMs()));
        EXPECT_GE(MusicPlayer::DurationMs(h), 2000);
    }
    // Asked for during a frame's game step: reported in the frame after, not in the same one.
    std::int64_t askedIn = -1, reportedIn = -1;
    // Runs in each of the five frames below but loads in frame 3 alone. The frames after 4 leave
    // room for a late report, which would show as a different number; no report at all leaves -1.
    eng::FrameLoop::Get().scheduler = [&] {
        if (eng::Time::frameCount != 3) return;
        askedIn = eng::Time::frameCount;
        MusicPlayer::Load("mp3/7.mp3", AudioRoot::Streaming, [&](MusicHandle) { reportedIn = eng::Time::frameCount; });
    };
    Frames(5);
    EXPECT_EQ(askedIn, 3);
    EXPECT_EQ(reportedIn, 4);
}

// To the nanosecond: finer than that is the clock's rounding noise.
TEST_F(NullAudio, PositionFollowsTheVirtualClockToTheNanosecond) {
    const MusicHandle h = LoadReady("mp3/7.mp3", AudioRoot::Streaming);
    EXPECT_EQ(MusicPlayer::PositionMs(h), 0);
    MusicPlayer::Play(h);
    EXPECT_TRUE(MusicPlayer::IsPlaying(h));
    // Taken right after Play with no frame between, so it is the clock time at which the song's
    // position was 0.
    const double t0 = eng::Time::time;
    for (int i = 1; i <= 30; ++i) {
        Frames(1);
        EXPECT_NEAR(MusicPlayer::PositionMs(h), (eng::Time::time - t0) * 1000, 1e-6) << i;
    }
    // A long frame counts in full.
    const double before = MusicPlayer::PositionMs(h);
    // Must come before the frame it stretches: that one step is 250 ms in place of 1000/60.
    host_.InjectLongFrame(250);
    Frames(1);
    EXPECT_NEAR(MusicPlayer::PositionMs(h), before + 250, 1e-6);
    // Paused: the position holds; playing again continues from it.
    MusicPlayer::Pause(h);
    const double held = MusicPlayer::PositionMs(h);
    // Twenty frames are about 333 ms, which would show in the position if the pause did not hold
    // it.
    Frames(20);
    EXPECT_EQ(MusicPlayer::PositionMs(h), held);
    EXPECT_FALSE(MusicPlayer::IsPlaying(h));
    MusicPlayer::Play(h);
    Frames(6);
    EXPECT_NEAR(MusicPlayer::PositionMs(h), held + 100, 1e-6);
    // At the end it stops at the duration; playing again starts over.
    Frames(200);
    EXPECT_DOUBLE_EQ(MusicPlayer::PositionMs(h), SongMs());
    EXPECT_FALSE(MusicPlayer::IsPlaying(h));
    // The position was at the end, so this Play starts from 0 and three frames bring it to 50 ms.
    MusicPlayer::Play(h);
    Frames(3);
    EXPECT_NEAR(MusicPlayer::PositionMs(h), 50, 1e-6);
}

TEST_F(NullAudio, AudioOffsetIsTakenOffThePosition) {
    const MusicHandle h = LoadReady("mp3/7.mp3", AudioRoot::Streaming);
    MusicPlayer::Play(h);
    Frames(6);  // 100 ms
    EXPECT_NEAR(MusicPlayer::PositionMs(h), 100, 1e-6);
    // The offset is applied when the position is asked for: no frame runs between these checks,
    // and each new value replaces the last. From 100 ms played, 40 gives 60, 250 would give -150
    // and is held at 0, and -30 gives 130.
    eng::Settings::Set("audioOffsetMs", 40);
    EXPECT_NEAR(MusicPlayer::PositionMs(h), 60, 1e-6);
    eng::Settings::Set("audioOffsetMs", 250);
    EXPECT_EQ(MusicPlayer::PositionMs(h), 0) << "never before the start";
    eng::Settings::Set("audioOffsetMs", -30);
    EXPECT_NEAR(MusicPlayer::PositionMs(h), 130, 1e-6);
}

TEST_F(NullAudio, FailuresReportOnTheNextFrameNamingTheFile) {
    WriteFile(t_.path() / "data" / "mp3" / "9.mp3", "<html>Not Found</html>");
    // WAV data under an .mp3 name: the content decides, not the extension.
    WriteFile(t_.path() / "data" / "mp3" / "10.mp3", audio_fixtures::MakeWav(1));
    struct Case {
        const char* rel;
        AudioRoot root;
        const char* inError;
    } cases[] = {
        {"mp3/9.mp3", AudioRoot::PrivateStorage, "9.mp3: not an MP3 file"},
        {"mp3/10.mp3", AudioRoot::PrivateStorage, "10.mp3: not an MP3 file"},
        {"mp3/11.mp3", AudioRoot::PrivateStorage, "11.mp3: file not found"},
        {"mp3/12.mp3", AudioRoot::Streaming, "12.mp3: file not found"},
        {"../data/mp3/8.mp3", AudioRoot::Streaming, "not a plain path"},
        {"/etc/passwd", AudioRoot::PrivateStorage, "not a plain path"},
    };
    // The last two paths are turned down for their form, so their error is about the path and not
    // about a missing file.
    for (const Case& c : cases) {
        bool loaded = false;
        MusicHandle failed = 0;
        std::string error;
        const MusicHandle h = MusicPlayer::Load(
            c.rel, c.root, [&](MusicHandle) { loaded = true; },
            [&](MusicHandle x, const std::string& e) { failed = x, error = e; });
        // Still 0 here: like a success, a failure is not reported from inside Load.
        EXPECT_EQ(failed, 0);
        Frames(1);
        EXPECT_FALSE(loaded) << c.rel;
        EXPECT_EQ(failed, h) << c.rel;
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
        // Stops the test when the history is empty, since back() on an empty container is
        // undefined.
        ASSERT_FALSE(eng::Log::history().empty());
        EXPECT_EQ(eng::Log::history().back().level, eng::LogLevel::Error);
        EXPECT_NE(eng::Log::history().back().text.find(error), std::string::npos);
        // A failed handle does nothing.
        MusicPlayer::Play(h);
        EXPECT_FALSE(MusicPlayer::IsPlaying(h));
        EXPECT_EQ(MusicPlayer::PositionMs(h), 0);
        MusicPlayer::Release(h);
    }
}

TEST_F(NullAudio, ReleasedHandlesAreDeadAndAPendingLoadNeverReports) {
    bool reported = false;
    const MusicHandle pending =
        MusicPlayer::Load("mp3/7.mp3", AudioRoot::Streaming, [&](MusicHandle) { reported = true; });
    // Released before the frame that would have reported the load; the two frames after it give a
    // stray report the chance to show.
    MusicPlayer::Release(pending);
    Frames(2);
    EXPECT_FALSE(reported);
    const MusicHandle a = LoadReady("mp3/7.mp3", AudioRoot::Streaming);
    const MusicHandle b = LoadReady("mp3/8.mp3", AudioRoot::PrivateStorage);
    EXPECT_NE(a, b);
    MusicPlayer::Play(a);
    MusicPlayer::SetVolume(a, 0.25f);
    // MusicVolume is asked of the null backend itself, so the test stops here if another backend
    // is in use.
    auto* null = dynamic_cast<eng::NullAudioBackend*>(&eng::Audio::backend());
    ASSERT_NE(null, nullptr);
    EXPECT_FLOAT_EQ(null->MusicVolume(a), 0.25f);
    Frames(3);
    MusicPlayer::Release(a);
    // A released handle may still be asked about: it answers not ready, position 0 and duration 0.
    EXPECT_FALSE(MusicPlayer::IsReady(a));
    EXPECT_EQ(MusicPlayer::PositionMs(a), 0);
    EXPECT_EQ(MusicPlayer::DurationMs(a), 0);
    MusicPlayer::Play(b);
    Frames(3);
    EXPECT_NEAR(MusicPlayer::PositionMs(b), 50, 1e-6);
    // One song at a time: the other waits where it was.
    const MusicHandle c = LoadReady("mp3/7.mp3", AudioRoot::Streaming);
    MusicPlayer::Play(c);
    Frames(3);
    EXPECT_FALSE(MusicPlayer::IsPlaying(b));
    // Song b had played 50 ms when LoadReady ran one more frame to load c. Playing c then stopped
    // b at that point, about 66.7 ms.
    EXPECT_NEAR(MusicPlayer::PositionMs(b), 50 + 1000.0 / 60, 1e-6);
    EXPECT_NEAR(MusicPlayer::PositionMs(c), 50, 1e-6);
}

TEST_F(NullAudio, SourcesPlayForTheirClipsLength) {
    WriteFile(t_.path() / "res" / "Resources" / "Audio" / "btn1.wav", audio_fixtures::MakeWav(0.1));
    WriteFile(t_.path() / "data" / "audition" / "5.mp3", song_);
    std::string err;
    // The clip is asked for by its path under Resources without the extension, and takes the last
    // part of that path as its name.
    auto btn = eng::Audio::LoadClip("Audio/btn1", &err);
    ASSERT_TRUE(btn) << err;
    EXPECT_EQ(btn->name(), "btn1");
    EXPECT_DOUBLE_EQ(btn->lengthMs(), 100);
    auto preview = eng::Audio::LoadClipFile("audition/5.mp3", AudioRoot::PrivateStorage, &err);
    ASSERT_TRUE(preview) << err;
    EXPECT_DOUBLE_EQ(preview->lengthMs(), SongMs());
    EXPECT_FALSE(eng::Audio::LoadClip("Audio/none", &err));
    EXPECT_NE(err.find("Audio/none"), std::string::npos);

    eng::Node* n = eng::Node::Create("Audio Source");
    auto* src = n->AddComponent<eng::AudioSource>();
    src->clip = preview;
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Frames(60);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    // Ten seconds of pause, far longer than the clip, must not count towards its end.
    Frames(600);
    src->UnPause();
    // One second has been played, so this stops one to two frames short of the end. With a length
    // of 2040 ms, 1040 / 16.67 gives 62, less one is 61 frames, or 2016.7 ms played; the two
    // frames further down reach 2050 and pass the end.
    Frames(static_cast<int>((SongMs() - 1000) / (1000.0 / 60)) - 1);
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_FALSE(src->isPlaying()) << "ended after its length of play";
    src->loop = true;
    src->Play();
    // Five seconds are more than two lengths of the song, so only looping keeps the source
    // playing.
    Frames(300);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
    // Stop goes back to 0, whereas Pause holds the time.
    EXPECT_EQ(src->timeMs(), 0);

    // Started part-way: the time runs on from there, holds while paused, ends at the length.
    src->loop = false;
    src->PlayFrom(1000);
    EXPECT_NEAR(src->timeMs(), 1000, 1e-6);
    Frames(60);
    EXPECT_NEAR(src->timeMs(), 2000, 1e-6);
    src->Pause();
    Frames(60);
    EXPECT_NEAR(src->timeMs(), 2000, 1e-6);
    src->UnPause();
    // A start beyond the end is held at the length and counts as ended at once, without a frame.
    src->PlayFrom(SongMs() + 5000);
    EXPECT_DOUBLE_EQ(src->timeMs(), SongMs());
    EXPECT_FALSE(src->isPlaying());

    src->PlayOneShot(btn, 0.5f);
    src->mute = true;
    src->PlayOneShot(btn);
    auto* null = dynamic_cast<eng::NullAudioBackend*>(&eng::Audio::backend());
    ASSERT_NE(null, nullptr);
    // Two one-shots were asked for, but the one made while the source was muted is not counted.
    EXPECT_EQ(null->oneShotCount(), 1);
    EXPECT_EQ(null->oneShots().back(), "btn1");
}

// The heard-music clock of a song keeps to its budget through long frames, a pause and an
// audio offset: never backwards, and within 5 ms of what the listener hears (the time the song
// has played, less the offset).
TEST_F(NullAudio, HeardClockStaysWithinItsBudget) {
    // With this offset the heard position trails the played time by 30 ms.
    eng::Settings::Set("audioOffsetMs", 30.0);
    const MusicHandle h = LoadReady("mp3/7.mp3", AudioRoot::Streaming);
    const eng::MusicClock heard(h);
    EXPECT_EQ(heard.handle(), h);
    MusicPlayer::Play(h);
    const eng::FrameClock& clock = eng::FrameLoop::Get().clock();
    double played = 0, prev = heard.PositionMs();
    for (int i = 0; i < 100; ++i) {
        const bool pause = i == 40, resume = i == 60;
        if (pause) MusicPlayer::Pause(h);
        if (resume) MusicPlayer::Play(h);
        // Frames 0, 17, 34, 51, 68 and 85 are long ones; 51 falls inside the pause, so a long step
        // is also tried while the song stands still.
        if (i % 17 == 0) host_.InjectLongFrame(120);
        const double before = clock.time();
        Frames(1);
        // Adds the step the clock really made, long or short. Pause and Play are called before
        // frames 40 and 60 run, so exactly the frames 40 to 59 are left out.
        if (!(i >= 40 && i < 60)) played += (clock.time() - before) * 1000;
        const double now = heard.PositionMs();
        EXPECT_GE(now, prev) << "frame " << i;
        EXPECT_NEAR(now, std::clamp(played - 30.0, 0.0, SongMs()), 5.0) << "frame " << i;
        prev = now;
    }
    // The 80 frames that count are 75 ordinary and 5 long ones, 1250 + 600 = 1850 ms, so the clock
    // ends near 1820 and the song has not reached its end.
    EXPECT_GT(prev, 1000);
    EXPECT_EQ(eng::MusicClock().PositionMs(), 0) << "a clock of no song";
}

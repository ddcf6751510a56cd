/*
 * Checks music and clip playback on the SDL backend, using generated MP3 and WAV files. The
 * fixture opens the backend, hands it to eng::Audio and sets up the resource and data directories
 * and a headless host. Load callbacks arrive while Frames runs the frame loop, but SDL sound
 * advances in real time, so those tests poll with deadlines and tolerances. The following backend
 * takes its positions from the frame clock, so there they can be checked almost exactly.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>

#include "engine/audio.h"
#include "engine/audio/audio_file.h"
#include "engine/audio/follow_audio.h"
#include "engine/audio/mp3_stream.h"
#include "engine/audio/sdl_audio.h"
#include "engine/backend/headless/headless_host.h"
#include "engine/loop.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "tests/engine/audio_fixtures.h"
#include "tests/support/game_fixture.h"

using audio_fixtures::WriteFile;
using eng::AudioRoot;
using eng::MusicHandle;
using eng::MusicPlayer;

namespace {

// SDL_mixer on SDL's dummy output driver: real mixing on the audio thread, no sound card.
class SdlAudio : public testing::Test {
protected:
    // The driver variable must be set before Open, since SDL reads it when audio starts. backend_
    // is a borrowed pointer, taken before ownership moves to eng::Audio.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string err;
        auto b = eng::SdlAudioBackend::Open(&err);
        ASSERT_TRUE(b) << err;
        backend_ = b.get();
        eng::Audio::SetBackend(std::move(b));
        audio_fixtures::Mp3Options o;
        o.seconds = 3;
        o.channels = 2;
        song_ = audio_fixtures::EncodeMp3(o);
        WriteFile(t_.path() / "res" / "StreamingAssets" / "mp3" / "1.mp3", song_);
        eng::Resources::SetRoots(t_.path() / "res");
        ASSERT_TRUE(eng::Storage::SetDataDir(t_.path() / "data", &err)) << err;
        eng::FrameLoop::Get().SetHost(&host_);
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

    // The host runs at 60 frames a second, so 30 frames are 500 ms of frame time, however long
    // they really take.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::FrameLoop::Get().Frame();
    }
    // Reads the position every 2 ms for ms of real time; the readings must not go back.
    static double Poll(MusicHandle h, int ms, double* first = nullptr) {
        // Returns the last reading and, through first, the one taken before any waiting. A caller
        // can thus see both where playback began and how far it came.
        double prev = MusicPlayer::PositionMs(h);
        if (first) *first = prev;
        const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms);
        while (SDL_GetTicks64() < end) {
            SDL_Delay(2);
            const double p = MusicPlayer::PositionMs(h);
            EXPECT_GE(p, prev) << "position went backwards";
            prev = p;
        }
        return prev;
    }

    testing_support::TempDir t_;
    eng::SdlAudioBackend* backend_ = nullptr;
    eng::HeadlessHost host_{60};
    std::string song_;
};

}  // namespace

TEST_F(SdlAudio, LoadPlayPauseResumeWithTheHeardPositionMovingForward) {
    MusicHandle loaded = 0;
    const MusicHandle h = MusicPlayer::Load(
        "mp3/1.mp3", AudioRoot::Streaming, [&](MusicHandle x) { loaded = x; },
        [](MusicHandle, const std::string& e) { ADD_FAILURE() << e; });
    // Load returns the handle at once, but the callback waits for the next frame, so code that
    // needs the song must not use it straight after the call.
    EXPECT_EQ(loaded, 0);
    Frames(1);
    ASSERT_EQ(loaded, h);
    auto info = eng::ReadMp3Info({reinterpret_cast<const unsigned char*>(song_.data()), song_.size()}, nullptr);
    EXPECT_NEAR(MusicPlayer::DurationMs(h), info->durationMs(), 60);
    EXPECT_EQ(MusicPlayer::PositionMs(h), 0);

    MusicPlayer::Play(h);
    EXPECT_TRUE(MusicPlayer::IsPlaying(h));
    const Uint64 start = SDL_GetTicks64();
    const double played = Poll(h, 400);
    const double elapsed = static_cast<double>(SDL_GetTicks64() - start);
    // The lower bound is loose because output takes time to start. The upper one is tight: what
    // has been heard cannot be ahead of the wall clock by more than the 5 ms allowed for reading
    // it.
    EXPECT_GT(played, 100);
    EXPECT_LE(played, elapsed + 5);

    // Paused: after the buffer already handed over has played out, the position holds.
    MusicPlayer::Pause(h);
    EXPECT_FALSE(MusicPlayer::IsPlaying(h));
    const double atPause = Poll(h, 150);
    EXPECT_LE(atPause - played, 60);
    double heldFrom = 0;
    const double held = Poll(h, 150, &heldFrom);
    // Poll has already checked that the readings do not fall, so an equal first and last reading
    // means the position stood still for the whole 150 ms.
    EXPECT_EQ(held, heldFrom);

    // Resumed: from where it stopped, forward again.
    MusicPlayer::Play(h);
    double resumedFrom = 0;
    const double resumed = Poll(h, 300, &resumedFrom);
    EXPECT_GE(resumedFrom, held);
    // The song was paused for about 300 ms; a position that counted that time would be far beyond
    // the 5 ms allowed.
    EXPECT_LE(resumedFrom, held + 5);
    EXPECT_GT(resumed, held + 100);

    // A second song takes the output; the first waits where it was and goes on from there.
    MusicHandle second = 0;
    // The same file under a second handle, so the checks below show that position belongs to the
    // handle and not to the file.
    MusicPlayer::Load("mp3/1.mp3", AudioRoot::Streaming, [&](MusicHandle x) { second = x; });
    Frames(1);
    ASSERT_NE(second, 0);
    MusicPlayer::Play(second);
    const double firstAt = MusicPlayer::PositionMs(h);
    EXPECT_FALSE(MusicPlayer::IsPlaying(h));
    EXPECT_GT(Poll(second, 200), 100);
    // Exact equality after 200 ms of the other song: the waiting one does not move at all.
    EXPECT_EQ(MusicPlayer::PositionMs(h), firstAt);
    MusicPlayer::Play(h);
    double backFrom = 0;
    EXPECT_GT(Poll(h, 200, &backFrom), firstAt + 100);
    EXPECT_GE(backFrom, firstAt);

    MusicPlayer::Release(h);
    // A released handle can still be asked for its position and answers 0.
    EXPECT_EQ(MusicPlayer::PositionMs(h), 0);
}

TEST_F(SdlAudio, AFileThatIsNotAudioFailsNamingTheFile) {
    // PrivateStorage resolves under the data directory, so the file goes there and not under the
    // resource root.
    WriteFile(t_.path() / "data" / "mp3" / "2.mp3", std::string(5000, 'x'));
    std::string error;
    MusicHandle failed = 0;
    const MusicHandle h = MusicPlayer::Load(
        "mp3/2.mp3", AudioRoot::PrivateStorage, [](MusicHandle) { ADD_FAILURE(); },
        [&](MusicHandle x, const std::string& e) { failed = x, error = e; });
    // Failure is reported on a frame as well, with the same handle that Load returned.
    Frames(1);
    EXPECT_EQ(failed, h);
    EXPECT_NE(error.find((t_.path() / "data" / "mp3" / "2.mp3").string()), std::string::npos) << error;
}

TEST_F(SdlAudio, ClipsPlayOnSources) {
    WriteFile(t_.path() / "res" / "Resources" / "Audio" / "btn1.wav", audio_fixtures::MakeWav(0.1, 22050));
    WriteFile(t_.path() / "data" / "audition" / "1.mp3", song_);
    std::string err;
    // LoadClip takes a resource path without an ending and finds the .wav, while LoadClipFile
    // below takes a root and a full file name.
    auto btn = eng::Audio::LoadClip("Audio/btn1", &err);
    ASSERT_TRUE(btn) << err;
    EXPECT_NEAR(btn->lengthMs(), 100, 1);
    auto preview = eng::Audio::LoadClipFile("audition/1.mp3", AudioRoot::PrivateStorage, &err);
    ASSERT_TRUE(preview) << err;
    // MP3 is coded in whole frames of samples, so the length is only close to 3000 ms.
    EXPECT_NEAR(preview->lengthMs(), 3000, 80);
    // It has the RIFF and WAVE marks but no usable contents, so looking at the header alone would
    // not be enough to refuse it.
    WriteFile(t_.path() / "res" / "Resources" / "Audio" / "bad.wav", "RIFF....WAVEnope");
    EXPECT_FALSE(eng::Audio::LoadClip("Audio/bad", &err));
    EXPECT_NE(err.find("bad.wav"), std::string::npos) << err;

    eng::Node* n = eng::Node::Create("Audio Source");
    auto* music = n->AddComponent<eng::AudioSource>();
    auto* shot = n->AddComponent<eng::AudioSource>();
    music->clip = btn;
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    shot->PlayOneShot(btn, 0.5f);
    EXPECT_FALSE(shot->isPlaying()) << "one-shots are not the source's clip";
    // The deadline makes a clip that does not stop fail the test instead of hanging it.
    const Uint64 end = SDL_GetTicks64() + 1000;
    while (music->isPlaying() && SDL_GetTicks64() < end) SDL_Delay(5);
    EXPECT_FALSE(music->isPlaying()) << "a 100 ms clip still plays after a second";
    music->clip = preview;
    music->loop = true;
    music->Play();
    music->Pause();
    EXPECT_FALSE(music->isPlaying());
    music->UnPause();
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    // Part-way: from 2 s of the 3 s clip, and it ends about a second later.
    music->loop = false;
    // Looping has to be off by now, or the clip would start over and the wait below would run to
    // its deadline.
    music->PlayFrom(2000);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GE(music->timeMs(), 2000);
    music->Pause();
    const double paused = music->timeMs();
    SDL_Delay(50);
    EXPECT_EQ(music->timeMs(), paused);
    music->UnPause();
    const Uint64 until = SDL_GetTicks64() + 3000;
    while (music->isPlaying() && SDL_GetTicks64() < until) SDL_Delay(5);
    EXPECT_FALSE(music->isPlaying()) << "the last second of the clip still plays after three";
    // Once a clip has run out, its time stays at the clip's end and does not return to 0.
    EXPECT_NEAR(music->timeMs(), preview->lengthMs(), 1);
}

// MP3 clips are decoded as they play: the samples must be the ones SDL_mixer decodes for the
// file, from the start and from a point part-way. A file at another rate than the output's is
// resampled by SDL in both; only the resampler's last few milliseconds may differ.
TEST_F(SdlAudio, AStreamedMp3ClipPlaysTheSamplesTheMixerDecodes) {
    const eng::PcmFormat out = backend_->outputFormat();
    const int frameBytes = out.frameBytes();
    struct Case {
        int rate, channels;
    };
    // The first two cases are at the output's rate and must match byte for byte. The third, at
    // half the rate, has to be resampled and is allowed some slack.
    for (const Case c : {Case{out.rate, 2}, Case{out.rate, 1}, Case{out.rate / 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        audio_fixtures::Mp3Options o;
        o.seconds = 1.3;
        o.sampleRate = c.rate;
        o.channels = c.channels;
        const std::string mp3 = audio_fixtures::EncodeMp3(o);
        const auto file = t_.path() / "clip.mp3";
        WriteFile(file, mp3);
        // Mix_LoadWAV decodes the whole file into the format of the open output, which makes the
        // bytes comparable with the stream's.
        Mix_Chunk* decoded = Mix_LoadWAV(file.c_str());
        ASSERT_TRUE(decoded) << Mix_GetError();
        // Copied, because Mix_FreeChunk releases the buffer.
        const std::string want(reinterpret_cast<const char*>(decoded->abuf), decoded->alen);
        Mix_FreeChunk(decoded);
        std::string err;
        auto stream = eng::Mp3Stream::Open(std::make_shared<const std::string>(mp3), out, &err);
        ASSERT_TRUE(stream) << err;
        // Read in pieces the size of no MPEG frame, as the mixer asks for them.
        std::string got;
        // MP3 frames hold 1152 or 576 samples, so pieces of 777 make the reads cross frame borders
        // at changing offsets.
        std::string piece(static_cast<std::size_t>(frameBytes) * 777, '\0');
        auto read = [&] {
            return stream->Read(reinterpret_cast<unsigned char*>(piece.data()), static_cast<int>(piece.size()));
        };
        // The last read may be short, so only the n bytes it returned are kept.
        for (int n; (n = read()) > 0;) got.append(piece, 0, static_cast<std::size_t>(n));
        // A slack of 0 demands equal sizes. For a 44100 Hz output with 4 bytes a frame, 30 ms
        // would be 5292 bytes.
        const double slack = c.rate == out.rate ? 0 : 0.03 * out.rate * frameBytes;  // 30 ms
        EXPECT_NEAR(static_cast<double>(stream->frames() * frameBytes), static_cast<double>(got.size()), slack);
        EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), slack);
        if (c.rate == out.rate) {
            // Compared inside EXPECT_TRUE so that a mismatch does not print both buffers.
            EXPECT_TRUE(got == want) << "the streamed samples differ from the decoded ones";
            const std::int64_t half = stream->frames() / 2;
            // The stream has just been read to its end, so this also shows that it can be wound
            // back. Half of 1.3 s leaves far more than 777 frames, so the read must fill the
            // piece.
            stream->Seek(half);
            ASSERT_EQ(read(), static_cast<int>(piece.size()));
            EXPECT_TRUE(piece == want.substr(static_cast<std::size_t>(half * frameBytes), piece.size()))
                << "a seek does not land on the decoded sample";
        } else {
            // Leaves out the last tenth of a second, where the resampler may differ, and compares
            // everything before it.
            const std::size_t same =
                std::min(got.size(), want.size()) - static_cast<std::size_t>(0.1 * out.rate) * frameBytes;
            EXPECT_TRUE(got.compare(0, same, want, 0, same) == 0) << "the resampled samples differ before the end";
        }
    }
    auto none = eng::Mp3Stream::Open(std::make_shared<const std::string>("not an mp3 at all"), out, nullptr);
    EXPECT_FALSE(none);
}

// No output to open: the game runs on the null player, saying so once.
TEST(SdlAudioFallback, LauncherWarnsOnceAndRunsWithoutSound) {
    testing_support::TempDir t;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // The child process inherits the driver variable, so that has to be set before popen. The 2>&1
    // is needed because popen passes on standard output only, and the warning may go to either
    // stream.
    const std::string cmd = testing_support::LauncherPath().string() + " --headless --frames 5 --data-dir " +
                            (t.path() / "d").string() + " --settings " + (t.path() / "none.json").string() + " 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The output has been read to its end first, so the launcher cannot block on a full pipe while
    // pclose waits for it.
    const int status = ::pclose(p);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(status, 0) << out;
    const auto first = out.find("no audio output");
    ASSERT_NE(first, std::string::npos) << out;
    // Searching on from just after the first match and finding nothing proves that the warning
    // came once.
    EXPECT_EQ(out.find("no audio output", first + 1), std::string::npos) << out;
}

// A watched replay's sound: positions are the frame clock's exactly, as the null player's, while
// the song is heard along at 1x and silent at other rates or paused.
TEST_F(SdlAudio, TheFollowingSoundKeepsTheFrameClocksPositions) {
    std::string err;
    auto sdl = eng::SdlAudioBackend::Open(&err);
    ASSERT_TRUE(sdl) << err;
    auto owned = std::make_unique<eng::FollowAudioBackend>(std::move(sdl));
    // Kept from before the move, since eng::Audio owns the backend afterwards and the test still
    // has to look inside it.
    eng::FollowAudioBackend* follow = owned.get();
    eng::Audio::SetBackend(std::move(owned));
    const MusicHandle h = MusicPlayer::Load("mp3/1.mp3", AudioRoot::Streaming, [](MusicHandle) {});
    Frames(1);
    MusicPlayer::Play(h);
    Frames(30);
    EXPECT_NEAR(MusicPlayer::PositionMs(h), 500, 1e-6);
    EXPECT_TRUE(follow->sound().MusicPlaying(h));
    const struct {
        double rate;
        bool heard;
    } rates[] = {{2, false}, {0.5, false}, {0, false}, {1, true}};
    // The row at rate 1 comes last, so the sound must start again after three silent ones and is
    // running for the one-shot below.
    for (const auto& r : rates) {
        eng::Audio::SetClockRate(r.rate);
        Frames(1);
        EXPECT_EQ(follow->sound().MusicPlaying(h), r.heard) << r.rate;
    }
    // Each of the four rates ran one frame, and a frame adds 1000 / 60 ms whatever the rate, even
    // 0: 500 + 66.7 is about 566.7.
    EXPECT_NEAR(MusicPlayer::PositionMs(h), 500 + 4 * 1000.0 / 60, 1e-6);

    // A hit's sound is heard along; the null player counts it as ever.
    WriteFile(t_.path() / "res" / "Resources" / "Audio" / "hit.wav", audio_fixtures::MakeWav(0.5, 22050));
    auto hit = eng::Audio::LoadClip("Audio/hit", &err);
    ASSERT_TRUE(hit) << err;
    eng::Node* n = eng::Node::Create("Shots");
    auto* shot = n->AddComponent<eng::AudioSource>();
    // Mix_Playing(-1) counts the busy channels. The hit lasts half a second, so it is still
    // playing when the count is taken again.
    const int before = Mix_Playing(-1);
    shot->PlayOneShot(hit, 1);
    EXPECT_EQ(Mix_Playing(-1), before + 1);
    EXPECT_EQ(follow->oneShotCount(), 1);
}

/*
 * Feeds the MP3 header parser, the stream readers and the file prober bytes whose right answers
 * are known beforehand. Header and counting tests use crafted frames with zeroed bodies, so sizes,
 * offsets and counts can be worked out by hand; other tests run real encoder output to see that a
 * tagged count and a walked one agree. ReadMp3Info reports what a stream says of itself, while
 * ReadWholeMp3Info also refuses one with fewer frames than its header announces. The probe tests
 * go through files on disk and check the error text as well.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/audio/audio_file.h"
#include "tests/engine/audio_fixtures.h"
#include "tests/support/game_fixture.h"

using audio_fixtures::CraftFrames;
using audio_fixtures::EncodeMp3;
using eng::Mp3Info;

namespace {

// The span borrows the string's memory. A temporary passed here lives to the end of the full
// expression, long enough for one reader call but not for a span kept in a variable.
std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Most significant byte first, as Xing and VBRI fields are stored: Be32(1234) gives 00 00 04 D2.
// The braces build the string from a list of four chars, so zero bytes are kept.
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

}  // namespace

// The high half of b2 is the bitrate index, the next two bits the sample rate index and the next
// one the padding flag; the top two bits of b3 are 11 for mono. The frame length is rounded down
// before padding is added: 144 * 128000 / 44100 is 417.96, so 417 bytes, or 418 when b2 is 0x92.
TEST(Mp3FrameHeader, TablesOfEveryVersion) {
    struct Case {
        unsigned char b1, b2, b3;
        Mp3Info::Version version;
        int kbps, rate, channels, spf, bytes;
    } cases[] = {
        {0xFB, 0x90, 0x44, Mp3Info::Version::Mpeg1, 128, 44100, 2, 1152, 417},  // 144*128000/44100
        {0xFB, 0x92, 0x44, Mp3Info::Version::Mpeg1, 128, 44100, 2, 1152, 418},  // + padding
        {0xFB, 0xE4, 0xC4, Mp3Info::Version::Mpeg1, 320, 48000, 1, 1152, 960},
        {0xFB, 0x18, 0xC0, Mp3Info::Version::Mpeg1, 32, 32000, 1, 1152, 144},
        {0xF3, 0x80, 0x44, Mp3Info::Version::Mpeg2, 64, 22050, 2, 576, 208},  // 72*64000/22050
        {0xF3, 0xE8, 0xC0, Mp3Info::Version::Mpeg2, 160, 16000, 1, 576, 720},
        {0xE3, 0x40, 0xC0, Mp3Info::Version::Mpeg25, 32, 11025, 1, 576, 208},
        {0xE3, 0x18, 0xC0, Mp3Info::Version::Mpeg25, 8, 8000, 1, 576, 72},
    };
    for (const Case& c : cases) {
        const unsigned char h[4] = {0xFF, c.b1, c.b2, c.b3};
        auto p = eng::ParseMp3FrameHeader(h);
        ASSERT_TRUE(p) << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(p->version, c.version);
        EXPECT_EQ(p->bitrateKbps, c.kbps);
        EXPECT_EQ(p->sampleRate, c.rate);
        EXPECT_EQ(p->channels, c.channels);
        EXPECT_EQ(p->samplesPerFrame, c.spf);
        EXPECT_EQ(p->frameBytes, c.bytes) << int(c.b1) << " " << int(c.b2);
        // The low bit of b1 is set in each case above, which in an MPEG header means that no CRC
        // follows.
        EXPECT_FALSE(p->crc);
    }
    // Not Layer III frames: layer II, reserved version, free format, bad bitrate, reserved
    // rate, reserved emphasis, no sync.
    const unsigned char bad[][4] = {{0xFF, 0xFD, 0x90, 0x44}, {0xFF, 0xEB, 0x90, 0x44}, {0xFF, 0xFB, 0x00, 0x44},
                                    {0xFF, 0xFB, 0xF0, 0x44}, {0xFF, 0xFB, 0x9C, 0x44}, {0xFF, 0xFB, 0x90, 0x46},
                                    {0xFE, 0xFB, 0x90, 0x44}};
    // Each bad header differs from the valid FF FB 90 44 in a single byte, so a header wrongly
    // accepted points at one check.
    for (const auto& b : bad) EXPECT_FALSE(eng::ParseMp3FrameHeader(b)) << int(b[1]) << " " << int(b[2]);
}

// Duration is frames * samples per frame * 1000 / rate; the last case gives 40 * 576 * 1000 / 8000
// = 2880 ms.
TEST(Mp3Info, CountsCraftedFramesOfEachVersion) {
    struct Case {
        unsigned char b1, b2, b3;
        int frames;
        double ms;
    } cases[] = {
        {0xFB, 0x90, 0x44, 100, 100 * 1152 * 1000.0 / 44100},
        {0xF3, 0x80, 0x44, 50, 50 * 576 * 1000.0 / 22050},
        {0xE3, 0x18, 0xC0, 40, 40 * 576 * 1000.0 / 8000},
    };
    for (const Case& c : cases) {
        std::string err;
        auto info = eng::ReadMp3Info(Bytes(CraftFrames(c.b1, c.b2, c.b3, c.frames)), &err);
        ASSERT_TRUE(info) << err;
        EXPECT_EQ(info->frames, c.frames);
        // The zeroed bodies hold no Xing, Info or VBRI mark, so the count has to come from walking
        // the frames.
        EXPECT_FALSE(info->frameCountFromTag);
        EXPECT_DOUBLE_EQ(info->durationMs(), c.ms);
    }
}

TEST(Mp3Info, SkipsTagsAndJunkAndResynchronises) {
    const std::string frames = CraftFrames(0xFB, 0x90, 0x44, 20);
    // ID3v2 of 300 bytes (syncsafe size), then a little junk, then frames; junk in the
    // middle; an ID3v1 tag at the end.
    std::string id3 = "ID3";
    // Built from single chars because a plain literal would end at its first zero byte. Each size
    // byte carries seven bits.
    id3 += std::string{'\x04', '\x00', '\x00', '\x00', '\x00', '\x02', '\x2C'};  // 2*128 + 44 = 300
    id3.append(300, 'x');
    // None of the filler contains 0xFF, so it cannot pass for a frame sync. The closing tag has
    // the 128 bytes of an ID3v1 tag.
    std::string file = id3 + "junk" + frames + std::string(37, '\x11') + frames + "TAG" + std::string(125, ' ');
    std::string err;
    auto info = eng::ReadMp3Info(Bytes(file), &err);
    ASSERT_TRUE(info) << err;
    // The tag's size leaves out its own 10-byte header: 10 + 300 + 4 bytes of junk puts the first
    // frame at 314.
    EXPECT_EQ(info->firstFrameOffset, id3.size() + 4);
    EXPECT_EQ(info->frames, 40);
}

TEST(Mp3Info, XingAndVbriFrameCounts) {
    // A stereo MPEG 1 first frame with an Xing header after 32 bytes of side information.
    std::string xing = CraftFrames(0xFB, 0x90, 0x44, 1);
    // Twelve bytes replace twelve, so the frame keeps its 417 bytes and the next header stays
    // where the walk expects it. Flag bit 0x1 says that a frame count follows.
    xing.replace(4 + 32, 12, "Xing" + Be32(0x1) + Be32(1234));
    auto info = eng::ReadMp3Info(Bytes(xing + CraftFrames(0xFB, 0x90, 0x44, 3)), nullptr);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->frameCountFromTag);
    // Only four frames are really there, so 1234 can have come from nowhere but the tag.
    EXPECT_EQ(info->frames, 1234);
    // An Info header without the frame-count flag: the frames are walked, the tag frame not
    // counted.
    std::string info0 = CraftFrames(0xFB, 0x90, 0x44, 1);
    // 0x6 announces the byte count and the seek table but leaves bit 0x1 clear.
    info0.replace(4 + 32, 8, "Info" + Be32(0x6));
    info = eng::ReadMp3Info(Bytes(info0 + CraftFrames(0xFB, 0x90, 0x44, 5)), nullptr);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->frameCountFromTag);
    EXPECT_EQ(info->frames, 5);
    // VBRI sits 32 bytes after the header; frames at offset 14 of it.
    std::string vbri = CraftFrames(0xFB, 0x90, 0x44, 1);
    // The ten zero bytes fill the version, delay, quality and byte count fields ahead of the frame
    // count.
    vbri.replace(4 + 32, 18, "VBRI" + std::string(10, '\0') + Be32(777));
    info = eng::ReadMp3Info(Bytes(vbri + CraftFrames(0xFB, 0x90, 0x44, 2)), nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frames, 777);
}

TEST(Mp3Info, EncodedFilesTagAndWalkAgree) {
    for (int channels : {1, 2}) {
        for (int rate : {44100, 22050}) {
            audio_fixtures::Mp3Options o;
            o.seconds = 1.5;
            o.channels = channels;
            o.sampleRate = rate;
            std::string err;
            auto tagged = eng::ReadMp3Info(Bytes(EncodeMp3(o)), &err);
            ASSERT_TRUE(tagged) << err;
            // Nothing else in the options changes, so both encodings hold the same sound and their
            // counts can be compared.
            o.infoTag = false;
            auto walked = eng::ReadMp3Info(Bytes(EncodeMp3(o)), &err);
            ASSERT_TRUE(walked) << err;
            EXPECT_TRUE(tagged->frameCountFromTag);
            EXPECT_FALSE(walked->frameCountFromTag);
            EXPECT_EQ(tagged->frames, walked->frames) << channels << " " << rate;
            EXPECT_EQ(tagged->sampleRate, rate);
            EXPECT_EQ(tagged->channels, channels);
            // The encoder adds its delay and pads the last frame: a few frames at most.
            EXPECT_GE(tagged->durationMs(), 1500);
            // Three frames last 3 * 1152 * 1000 / 44100, about 78 ms, and as long at 22050 Hz,
            // where a frame has 576 samples.
            EXPECT_LE(tagged->durationMs(), 1500 + 3 * tagged->samplesPerFrame * 1000.0 / rate);
        }
    }
}

TEST(Mp3Info, WholeStreamHasEveryFrameItsHeaderCounts) {
    // Ten frames announced: all there, or the last four missing at a frame's end.
    std::string head = CraftFrames(0xFB, 0x90, 0x44, 1);
    // The frame carrying the tag is not one of the ten, so the whole stream below has eleven
    // frames.
    head.replace(4 + 32, 12, "Xing" + Be32(0x1) + Be32(10));
    const std::string whole = head + CraftFrames(0xFB, 0x90, 0x44, 10);
    std::string err;
    EXPECT_TRUE(eng::ReadWholeMp3Info(Bytes(whole), &err)) << err;
    // Unpadded frames of this header are 417 bytes, so the cut falls on a frame boundary and
    // leaves no broken frame to give it away.
    const std::string cut = whole.substr(0, whole.size() - 4 * 417);
    // The plain reader takes the tag's count without comparing it with the data, so the cut stream
    // still passes here.
    EXPECT_TRUE(eng::ReadMp3Info(Bytes(cut), nullptr));
    EXPECT_FALSE(eng::ReadWholeMp3Info(Bytes(cut), &err));
    EXPECT_EQ(err, "MP3 stream cut short (6 of 10 frames)");
    // An encoded song cut in half; without a count in its header nothing says it is short.
    audio_fixtures::Mp3Options o;
    o.seconds = 2;
    const std::string song = EncodeMp3(o);
    EXPECT_TRUE(eng::ReadWholeMp3Info(Bytes(song), &err)) << err;
    EXPECT_FALSE(eng::ReadWholeMp3Info(Bytes(song.substr(0, song.size() / 2)), &err));
    o.infoTag = false;
    const std::string untagged = EncodeMp3(o);
    EXPECT_TRUE(eng::ReadWholeMp3Info(Bytes(untagged.substr(0, untagged.size() / 2)), &err)) << err;
    EXPECT_FALSE(eng::ReadWholeMp3Info(Bytes(std::string("<html></html>")), &err));
}

TEST(Mp3Info, RefusesWhatIsNotMp3) {
    // A fixed seed gives the same noise on each run. Eleven set bits in a row start about one byte
    // position in 2048, so some false syncs are to be expected among the 100000 bytes.
    std::mt19937 rng(7);
    std::string noise(100000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // The last entry gives its length explicitly to keep the zero bytes; its size field reads 127
    // * 128 + 127 = 16383 bytes, with none of them present.
    const std::string cases[] = {
        "",
        "<html><body>404 Not Found</body></html>",
        noise,
        audio_fixtures::MakeWav(0.5),
        CraftFrames(0xFB, 0x90, 0x44, 1).substr(0, 200),     // one cut-off frame
        std::string("ID3\x04\x00\x00\x00\x00\x7F\x7F", 10),  // a tag larger than the file
    };
    for (const std::string& c : cases) {
        // Fresh for each case, so a message left by an earlier refusal cannot satisfy the check
        // below.
        std::string err;
        EXPECT_FALSE(eng::ReadMp3Info(Bytes(c), &err)) << c.substr(0, 20);
        EXPECT_FALSE(err.empty());
    }
}

TEST(AudioFile, ProbeNamesTheFileAndTellsWavFromMp3) {
    testing_support::TempDir t;
    audio_fixtures::WriteFile(t.path() / "a.wav", audio_fixtures::MakeWav(0.2, 22050, 2));
    audio_fixtures::WriteFile(t.path() / "b.mp3", EncodeMp3());
    audio_fixtures::WriteFile(t.path() / "c.mp3", "not audio at all");
    std::string err;
    auto wav = eng::ProbeAudioFile(t.path() / "a.wav", &err);
    ASSERT_TRUE(wav) << err;
    EXPECT_EQ(wav->kind, eng::AudioFileInfo::Kind::Wav);
    // 0.2 s at 22050 Hz is exactly 4410 sample frames, so no rounding blurs the 200 ms.
    EXPECT_DOUBLE_EQ(wav->durationMs, 200);
    EXPECT_EQ(wav->channels, 2);
    auto mp3 = eng::ProbeAudioFile(t.path() / "b.mp3", &err);
    ASSERT_TRUE(mp3) << err;
    EXPECT_EQ(mp3->kind, eng::AudioFileInfo::Kind::Mp3);
    // The extension does not make it an MP3: the contents are what gets refused.
    EXPECT_FALSE(eng::ProbeAudioFile(t.path() / "c.mp3", &err));
    EXPECT_NE(err.find("c.mp3"), std::string::npos) << err;
    EXPECT_NE(err.find("not an MP3"), std::string::npos) << err;
    EXPECT_FALSE(eng::ProbeMp3File(t.path() / "a.wav", &err));
    EXPECT_NE(err.find("a.wav"), std::string::npos) << err;
    EXPECT_FALSE(eng::ProbeAudioFile(t.path() / "none.mp3", &err));
    EXPECT_NE(err.find("none.mp3: file not found"), std::string::npos) << err;
}

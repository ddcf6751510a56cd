/*
 * Checks that eng::ParseMpegAudio reads the frame count, format and length from MP3 bytes and
 * refuses other input with a reason.
 */
#include "engine/audio_clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/mp3_fixture.h"

namespace {

TEST(AudioClip, AcceptsMpegFramesAndRefusesTheRest) {
    const std::string mp3 = testing_support::MakeMp3(100 * testing_support::kMp3FrameBytes - 1);
    auto clip = eng::ParseMpegAudio(mp3);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames, 100u);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_EQ(clip->channels, 1);
    // 100 frames of 1152 samples at 44100 Hz last about 2612.24 ms.
    EXPECT_NEAR(clip->lengthMs, 100 * 1152 * 1000.0 / 44100, 0.01);
    // An ID3v2 tag in front is skipped.
    std::string tagged = std::string("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + "abcde" + mp3;
    // The tag header's last byte, 5, is the size that covers "abcde".
    EXPECT_TRUE(eng::ParseMpegAudio(tagged));
    std::string why;
    for (const std::string& bad : std::vector<std::string>{std::string(), std::string("<html>not found</html>"), mp3.substr(0, 200)}) {
        EXPECT_FALSE(eng::ParseMpegAudio(bad, &why)) << bad.size();
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace

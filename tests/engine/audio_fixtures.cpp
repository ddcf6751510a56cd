/*
 * Builds sound data in memory as byte strings, which a test can hand straight to a reader or put
 * on disk with WriteFile. CraftFrames takes its frame length from the engine's own header parser,
 * so tests built on it rely on that parser being right. The MP3 path depends on LAME's order of
 * calls: settings, parameter setup, encoding, flush, tag, close.
 */
#include "tests/engine/audio_fixtures.h"

#include <lame/lame.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/audio/audio_file.h"

namespace audio_fixtures {

std::string EncodeMp3(const Mp3Options& o) {
    lame_t gf = lame_init();
    lame_set_in_samplerate(gf, o.sampleRate);
    // Set explicitly because LAME may otherwise pick an output rate to suit the bitrate, and the
    // tests expect the rate they asked for.
    lame_set_out_samplerate(gf, o.sampleRate);
    lame_set_num_channels(gf, o.channels);
    lame_set_mode(gf, o.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, o.kbps);
    lame_set_bWriteVbrTag(gf, o.infoTag ? 1 : 0);
    lame_set_quality(gf, 7);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("lame_init_params failed");
    }
    // Samples per channel, not in total: 1.5 s at 22050 Hz gives 33075 for mono and stereo alike.
    const int n = static_cast<int>(o.seconds * o.sampleRate);
    std::vector<short> pcm(static_cast<std::size_t>(n) * o.channels);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < o.channels; ++c)
            pcm[static_cast<std::size_t>(i) * o.channels + c] =
                static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * i / o.sampleRate));
    // LAME's stated worst case is 1.25 * samples + 7200 bytes; twice that also leaves room for the
    // flush.
    std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * n + 7200) * 2);
    int bytes = o.channels == 1
                    ? lame_encode_buffer(gf, pcm.data(), pcm.data(), n, out.data(), static_cast<int>(out.size()))
                    : lame_encode_buffer_interleaved(gf, pcm.data(), n, out.data(), static_cast<int>(out.size()));
    if (bytes < 0) throw std::runtime_error("lame_encode_buffer failed");
    // The encoder still holds buffered samples; without the flush the end of the tone would be
    // missing.
    bytes += lame_encode_flush(gf, out.data() + bytes, static_cast<int>(out.size()) - bytes);
    std::string mp3(reinterpret_cast<char*>(out.data()), static_cast<std::size_t>(bytes));
    if (o.infoTag) {
        // The first frame was a placeholder; the encoder fills it in only now.
        unsigned char tag[4096];
        const std::size_t t = lame_get_lametag_frame(gf, tag, sizeof tag);
        // As many bytes go in as come out, so the frames behind the tag do not move.
        mp3.replace(0, t, reinterpret_cast<char*>(tag), t);
    }
    lame_close(gf);
    return mp3;
}

// Least significant byte first, as RIFF wants: 44100 in four bytes is 44 AC 00 00.
static void Le(std::string& s, unsigned v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string MakeWav(double seconds, int sampleRate, int channels) {
    const unsigned frames = static_cast<unsigned>(seconds * sampleRate);
    const unsigned data = frames * 2u * static_cast<unsigned>(channels);
    std::string w = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36.
    Le(w, 36 + data, 4);
    w += "WAVEfmt ";
    Le(w, 16, 4);
    Le(w, 1, 2);  // PCM
    Le(w, static_cast<unsigned>(channels), 2);
    Le(w, static_cast<unsigned>(sampleRate), 4);
    Le(w, static_cast<unsigned>(sampleRate * channels * 2), 4);
    Le(w, static_cast<unsigned>(channels * 2), 2);
    Le(w, 16, 2);
    w += "data";
    Le(w, data, 4);
    w.append(data, '\0');
    return w;
}

std::string CraftFrames(unsigned char b1, unsigned char b2, unsigned char b3, int frames) {
    const unsigned char head[4] = {0xFF, b1, b2, b3};
    auto h = eng::ParseMp3FrameHeader(head);
    if (!h) throw std::runtime_error("CraftFrames: not a valid header");
    // frameBytes includes the four header bytes, so the header overwrites the start and the length
    // stays right for the next frame's sync.
    std::string one(static_cast<std::size_t>(h->frameBytes), '\0');
    one.replace(0, 4, reinterpret_cast<const char*>(head), 4);
    std::string s;
    for (int i = 0; i < frames; ++i) s += one;
    return s;
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps bytes from being translated as line ends. The temporary stream closes at
    // the end of the statement, so the file is complete on return.
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace audio_fixtures

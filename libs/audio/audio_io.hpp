// Writing finished audio: MP3 through LAME, WAV as 16-bit PCM.
#pragma once
#include <string>
#include <vector>

#include "dsp.hpp"

namespace songgen {

// Constant bit rate with a LAME info frame, so that gapless decoders drop
// the encoder delay and time 0 of the file is time 0 of the song.
std::vector<unsigned char> encodeMp3(const Bus& audio, int kbps);
std::vector<unsigned char> encodeWav(const std::vector<float>& mono);
std::vector<unsigned char> encodeWavStereo(const Bus& audio);

// Writes through a temporary file and a rename, creating directories.
void writeFile(const std::string& path, const std::vector<unsigned char>& data);
void writeText(const std::string& path, const std::string& text);

}  // namespace songgen

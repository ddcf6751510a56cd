// The clip check on downloaded bytes: a song or preview file as the server sent it.
#include "engine/audio/audio_file.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const std::span<const unsigned char> bytes(data, size);
    auto info = eng::ReadMp3Info(bytes, &why);
    auto whole = eng::ReadWholeMp3Info(bytes, &why);
    // Whole is the stricter check.
    if (whole && !info) __builtin_trap();
    if (info) (void)info->durationMs();
    return 0;
}

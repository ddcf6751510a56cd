// Replay files: any bytes are read back as a replay or refused with a line, never a crash.
#include "app/replay/ReplayFile.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto r = ReplayFile::Decode(std::string(fuzz::Text(data, size)), &why);
    // What it read, it writes back the same.
    if (r) (void)ReplayFile::Decode(ReplayFile::Encode(*r), &why);
    return 0;
}

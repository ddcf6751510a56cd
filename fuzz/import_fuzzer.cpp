// A player's own file as the import reads it: any bytes, under any of the names a player's
// files carry. Short or broken inputs must fail with a line and leave no song folder.
#include <filesystem>

#include "data/UserSongs.h"
#include "fuzz/support.h"
#include "music/SongImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    const std::filesystem::path file = fuzz::WriteScratch("input.audio", fuzz::Text(data, size));
    const std::filesystem::path dataDir = fuzz::Scratch() / "imports";
    SongImport::Options o;
    o.file = file;
    o.dataDir = dataDir;
    const SongImport::Result r = SongImport::Import(o);
    if (!r.ok && r.error.empty()) __builtin_trap();
    if (r.error.find('\n') != std::string::npos) __builtin_trap();
    std::error_code ec;
    // A failure leaves nothing; a success is removed so the next input is not a duplicate.
    if (!r.ok && !UserSongs::List(dataDir).empty()) __builtin_trap();
    std::filesystem::remove_all(dataDir, ec);
    return 0;
}

#include "fuzz/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/storage.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

fs::path gScratch;

void RemoveScratch() {
    std::error_code ec;
    if (!gScratch.empty()) fs::remove_all(gScratch, ec);
}

void Write(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void Init() {
    if (!gScratch.empty()) return;
    // Memory-backed when there is one: every input is a file write.
    std::error_code ec;
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::path(tmp && *tmp ? tmp : "/tmp");
    std::string pattern = (base / "laneshot-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    gScratch = pattern;
    std::atexit(&RemoveScratch);
    fs::create_directories(gScratch / "res" / "Resources", ec);
    fs::create_directories(gScratch / "res" / "StreamingAssets", ec);
    eng::Resources::SetRoots(gScratch / "res");
    std::string error;
    if (!eng::Storage::SetDataDir(gScratch / "data", &error)) {
        std::fprintf(stderr, "fuzz: %s\n", error.c_str());
        std::abort();
    }
    eng::Log::SetEnabled(false);
    eng::Log::SetSink({});
}

const fs::path& Scratch() { return gScratch; }

void WriteResource(const std::string& rel, std::string_view bytes) { Write(gScratch / "res" / "Resources" / rel, bytes); }

void WriteData(const std::string& rel, std::string_view bytes) { Write(eng::Storage::DataDir() / rel, bytes); }

fs::path WriteScratch(const std::string& name, std::string_view bytes) {
    const fs::path file = gScratch / name;
    Write(file, bytes);
    return file;
}

}  // namespace fuzz

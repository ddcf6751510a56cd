/*
 * Reads the install id from the data directory, or makes a random one and writes it there. The id
 * stays in the current game context beside the directory it came from, so Get reads the file again
 * when that directory changes or after Reset. An id that could not be written is still returned
 * until then.
 */
#include "data/InstallId.h"

#include <random>

#include "engine/context.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace {

constexpr const char* kFile = "installId";

// The id read and the data directory it was read from.
struct Read {
    std::string id, dir;
};
std::string& Cached() { return eng::Context::Current().Get<Read>().id; }
std::string& CachedDir() { return eng::Context::Current().Get<Read>().dir; }

bool Valid(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string Fresh() {
    // Not the game's seeded generator: two installs must not share an id.
    std::random_device rd;
    static const char* const hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 8; ++i) {
        // Each of the 8 draws gives 4 digits from its low 16 bits, lowest first (0x12ab gives
        // "ba21"), which makes the 32 that Valid demands.
        const unsigned v = rd();
        for (int k = 0; k < 4; ++k) id.push_back(hex[(v >> (k * 4)) & 15]);
    }
    return id;
}

}  // namespace

std::string InstallId::Get() {
    const std::string dir = eng::Storage::DataDir().string();
    if (!Cached().empty() && CachedDir() == dir) return Cached();
    CachedDir() = dir;
    const auto path = eng::Storage::DataDir() / kFile;
    std::string id;
    if (auto text = eng::ReadFile(path)) {
        id = *text;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    }
    if (!Valid(id)) {
        // A missing or blank file is a normal first start, so only unusable text is reported.
        if (!id.empty()) eng::Log::Warning("install id: " + path.string() + " holds no valid id; making a new one");
        id = Fresh();
        std::string error;
        if (!dir.empty() && !eng::WriteFileAtomic(path, id + "\n", &error))
            eng::Log::Warning("install id: cannot keep it (" + error + "); this start uses a new one");
    }
    Cached() = id;
    return id;
}

void InstallId::Reset() {
    Cached().clear();
    CachedDir().clear();
}

void InstallId::Reserve(eng::Context& c) { c.Reserve<Read>("install id"); }

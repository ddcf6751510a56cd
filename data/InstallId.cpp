#include "data/InstallId.h"

#include <optional>
#include <random>

#include "engine/log.h"
#include "engine/storage.h"

namespace {

std::optional<std::string> gId;

bool Valid(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string Fresh() {
    // From the system's entropy, not the game's seeded stream: two players with the same
    // --seed are still two players.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const unsigned v = rd();
        for (int k = 0; k < 4; ++k) s += hex[(v >> (k * 8)) & 0xf], s += hex[(v >> (k * 8 + 4)) & 0xf];
    }
    return s;
}

}  // namespace

void InstallId::Reset() { gId.reset(); }

std::string InstallId::Get() {
    if (gId) return *gId;
    const auto file = eng::Storage::DataDir() / "installId";
    if (auto text = eng::ReadFile(file)) {
        std::string s = *text;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (Valid(s)) return *(gId = s);
        eng::Log::Warning("install id: " + file.string() + " is not an id; making a new one");
    }
    std::string id = Fresh();
    std::string error;
    if (!eng::Storage::DataDir().empty() && !eng::WriteFileAtomic(file, id + "\n", &error))
        eng::Log::Warning("install id: cannot write " + file.string() + " (" + error + ")");
    return *(gId = id);
}

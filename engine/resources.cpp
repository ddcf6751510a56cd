/*
 * Maps relative resource paths to files on disk. Resolve and StreamingFile check the path, then
 * probe the overlay root and after it the base root, so an overlay file hides the base file of the
 * same path. Until SetRoots has given a root, lookups find nothing.
 */
#include "engine/resources.h"

#include "engine/storage.h"

namespace eng {

namespace fs = std::filesystem;

void Resources::SetRoots(fs::path base, fs::path overlay) {
    state().base = std::move(base);
    state().overlay = std::move(overlay);
}

// A resource path must stay inside its root: no absolute paths, no "..".
static bool SafeRelative(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    // Whole path parts are compared, so "a..b" is accepted, while "a/../b" is refused even though
    // it would stay inside.
    const fs::path rel(p);
    for (const auto& part : rel)
        if (part == "..") return false;
    return true;
}

static std::optional<fs::path> Probe(const fs::path& dir, std::string_view rel,
                                     std::initializer_list<const char*> exts) {
    // With an error code the file test does not throw; a failed test counts as not found.
    std::error_code ec;
    const fs::path exact = dir / fs::path(rel);
    if (fs::is_regular_file(exact, ec)) return exact;
    for (const char* e : exts) {
        fs::path f = dir / fs::path(std::string(rel) + e);
        if (fs::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

// The overlay is tried with all the extensions before the base is looked at, so an overlay ".json"
// wins over a base ".txt".
std::optional<fs::path> Resources::Resolve(std::string_view path, std::initializer_list<const char*> exts) {
    if (!SafeRelative(path)) return std::nullopt;
    if (!state().overlay.empty())
        if (auto f = Probe(state().overlay / "Resources", path, exts)) return f;
    if (!state().base.empty()) return Probe(state().base / "Resources", path, exts);
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    auto f = Resolve(path, {".txt", ".csv", ".json", ".bytes"});
    if (!f) return std::nullopt;
    return ReadFile(*f);
}

std::optional<fs::path> Resources::StreamingFile(std::string_view rel) {
    if (!SafeRelative(rel)) return std::nullopt;
    if (!state().overlay.empty())
        if (auto f = Probe(state().overlay / "StreamingAssets", rel, {})) return f;
    if (!state().base.empty()) return Probe(state().base / "StreamingAssets", rel, {});
    return std::nullopt;
}

}  // namespace eng

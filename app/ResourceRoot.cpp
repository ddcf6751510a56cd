/*
 * Locates the resource directory and checks that its contents are complete. Find takes a directory
 * named by the caller as it is, or else tries the Candidates derived from the running executable's
 * place. CheckWhole then compares a root with its manifest. Failures come back as nullopt or
 * false, with one line in `error` when that pointer is not null.
 */
#include "app/ResourceRoot.h"

#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace ResourceRoot {

namespace {

// An empty path means the link could not be read; Find reports that instead of searching relative
// to nothing.
fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

// An exeDir of /usr/bin gives /usr/share/laneshot/assets, then /usr/assets.
std::vector<fs::path> Candidates(const fs::path& exeDir) {
    const fs::path up = exeDir.parent_path();
    return {up / "share" / "laneshot" / "assets", up / "assets"};
}

std::optional<fs::path> Find(const fs::path& given, std::string* error) {
    std::error_code ec;
    if (!given.empty()) {
        // A named directory that does not exist is an error; falling back to the candidates would
        // hide a mistyped path.
        if (fs::is_directory(given, ec)) return given;
        if (error) *error = "resources directory " + given.string() + " does not exist";
        return std::nullopt;
    }
    const fs::path exeDir = ExecutableDir();
    if (exeDir.empty()) {
        if (error)
            *error = "cannot find the game's resources: /proc/self/exe is unreadable (name them with --resources DIR)";
        return std::nullopt;
    }
    std::string searched;
    for (const fs::path& c : Candidates(exeDir)) {
        if (fs::is_directory(c, ec)) return c;
        searched += (searched.empty() ? "" : " and ") + c.string();
    }
    if (error)
        *error = "cannot find the game's resources: searched " + searched +
                 " (reinstall the game, or name them with --resources DIR)";
    return std::nullopt;
}

bool CheckWhole(const fs::path& root, std::string* error) {
    std::ifstream in(root / "manifest");
    if (!in) {
        if (error)
            *error = "resources in " + root.string() +
                     " are incomplete: no manifest (reinstall the game, or name a whole tree with --resources DIR)";
        return false;
    }
    std::size_t listed = 0, missing = 0;
    std::string first, line;
    std::error_code ec;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        ++listed;
        // An entry whose lookup fails with an error counts as missing too, since the error_code
        // overload returns false.
        if (fs::exists(root / line, ec)) continue;
        if (missing++ == 0) first = line;
    }
    if (missing == 0) return true;
    if (error)
        *error = "resources in " + root.string() + " are incomplete: " + std::to_string(missing) + " of " +
                 std::to_string(listed) + " files missing, first " + first +
                 " (reinstall the game, or name a whole tree with --resources DIR)";
    return false;
}

}  // namespace ResourceRoot

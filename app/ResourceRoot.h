#pragma once
// Where the game's packed resources are. Named on the command line, or found from the place of
// the running executable: the installed tree first (<prefix>/bin/laneshot reads
// <prefix>/share/laneshot/assets), then the build tree (<build>/app/laneshot reads
// <build>/assets). Nothing else is searched, so an installed game never reads the tree it was
// built in. A root is whole when every file its manifest lists is there.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ResourceRoot {

// The places searched from an executable in `exeDir`, in order.
std::vector<std::filesystem::path> Candidates(const std::filesystem::path& exeDir);
// `given` when not empty, else the first candidate that exists; nullopt with one line naming
// the places searched.
std::optional<std::filesystem::path> Find(const std::filesystem::path& given, std::string* error);
// false with one line naming the root and what is missing from it.
bool CheckWhole(const std::filesystem::path& root, std::string* error);

}  // namespace ResourceRoot

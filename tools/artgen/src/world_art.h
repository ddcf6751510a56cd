#pragma once
// The world's pictures and meshes: the three colour sets of every recoloured scene renderer
// (Textures/<scene>/<renderer>_T1..T3, one for each material under Materials/Scenes), the
// pictures of the track's entities, weapons and effects, and the block meshes (Meshes/...).
#include <filesystem>
#include <string>

namespace art {

struct WorldArtCounts {
    int sceneTextures = 0, textures = 0, meshes = 0;
};

bool WriteWorldArt(const std::filesystem::path& source, const std::filesystem::path& out, WorldArtCounts* counts,
                   std::string* why);

}  // namespace art

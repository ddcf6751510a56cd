#pragma once
// The sprites of every atlas the screens use, by name.
#include <filesystem>
#include <vector>

#include "atlas.h"
#include "tables.h"

namespace art {

// Fills the catalogue with the game's sprites: the named ones of each atlas, a cover for every
// song, an icon for every weapon and scene, a picture for every scene; then, for each sprite
// a template draws (uses) that has no art of its own, a picture in the same style chosen by
// its name (each one is listed in `notes`). Sprites drawn by templates are painted at the
// largest size they are drawn at.
void BuildUiSprites(Catalogue& c, const Tables& t, const std::vector<SpriteUse>& uses, std::vector<std::string>* notes);

}  // namespace art

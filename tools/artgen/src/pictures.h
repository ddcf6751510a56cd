#pragma once
// The bigger pictures: song covers, the menu backgrounds, scene pictures and weapon icons.
#include <string>

#include "raster.h"

namespace art {

// How a scene looks, for its picture and its textures: base hue (turns) and what stands
// beside the road.
struct SceneTheme {
    enum class Kind { Harbor, Dunes, Neon, Glacier, Orchard, Space, SpaceSquare, Random };
    Kind kind = Kind::Neon;
    float hue = 0.86f;
};
SceneTheme ThemeOf(const std::string& scene);

void Cover(Canvas& c, int songId, const std::string& title);
// The main menu's two backgrounds (0 and 1).
void MenuBackground(Canvas& c, int which);
// A scene's picture: the road running into that scene's horizon.
void ScenePicture(Canvas& c, const SceneTheme& t);
// A weapon seen from the side, by its name in the weapon table (unknown names get a generic
// blaster in a colour of their own).
void WeaponIcon(Canvas& c, const std::string& weapon, float hue);

}  // namespace art

#pragma once
// The game's own icon for desktops and launchers: a neon track with its five lanes running
// into the distance, blocks on three of them and the gun at the bottom. One drawing, written
// both as SVG and as PNGs of any size, so the two always show the same picture.
#include <string>

namespace art {

// laneshot.svg and laneshot-<N>.png for N in 48, 128 and 256, into `dir`.
bool WriteAppIcons(const std::string& dir, std::string* why);

}  // namespace art

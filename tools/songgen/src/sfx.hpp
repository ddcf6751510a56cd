// The short sounds of the menus, the coins, the countdown and the weapons.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace songgen {

// The fixed interface sounds, by file name.
const std::vector<std::string>& interfaceSoundNames();
// Shot sound names used when the weapon table is not there.
const std::vector<std::string>& fallbackShotNames();

std::vector<float> interfaceSound(const std::string& name, std::uint64_t seed);
// A weapon shot; `index` picks the flavour so that neighbouring weapons differ.
std::vector<float> shotSound(const std::string& name, std::size_t index, std::uint64_t seed);

}  // namespace songgen

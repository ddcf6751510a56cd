#pragma once
// The game's look: neon tubes on a dark ground. The palette and the pieces every screen is
// made of (panels, buttons, badges, icons), so that all pictures share one style.
#include <string>

#include "raster.h"

namespace art::style {

// The dark ground and the neon colours.
inline const Rgba kInk = Hex(0x07061a);
inline const Rgba kNight = Hex(0x120c33);
inline const Rgba kDusk = Hex(0x241a5c);
inline const Rgba kCyan = Hex(0x2ae6ff);
inline const Rgba kMagenta = Hex(0xff3ad8);
inline const Rgba kViolet = Hex(0x9d6cff);
inline const Rgba kGold = Hex(0xffcf3a);
inline const Rgba kLime = Hex(0x4dff9a);
inline const Rgba kRed = Hex(0xff3d5e);
inline const Rgba kOrange = Hex(0xff8a3d);
inline const Rgba kBlue = Hex(0x3d7bff);
inline const Rgba kWhite = Hex(0xffffff);

// Room left around a panel or button inside its sprite for the glow.
inline constexpr float kGlowMargin = 6;

// A dark glass panel with a neon edge; returns the nine-slice border that keeps its corners.
int Panel(Canvas& c, Rgba accent, float radius = 22, float fillAlpha = 0.92f);
// A lit button: a filled pill of the accent colour with a bright edge and a sheen. `dim`
// draws the unlit look (outline only) used for choices that are not taken.
int Button(Canvas& c, Rgba accent, bool dim = false, float radius = -1);
// A small label plate in the corner of a row ("HOT", "NEW").
void Badge(Canvas& c, Rgba accent, const std::string& text);
// A list row: dark plate, a neon stripe on the left and a thin edge.
int Row(Canvas& c, Rgba accent, float glowAlpha = 0.6f);

// Icons, drawn centred in the canvas as neon strokes; `s` is the icon's size in pixels.
void IconPlay(Canvas& c, Rgba col, float s);
void IconStop(Canvas& c, Rgba col, float s);
void IconPause(Canvas& c, Rgba col, float s);
void IconClose(Canvas& c, Rgba col, float s);
void IconGear(Canvas& c, Rgba col, float s);
void IconGift(Canvas& c, Rgba col, float s);
void IconCalendar(Canvas& c, Rgba col, float s);
void IconNote(Canvas& c, Rgba col, float s);
void IconGun(Canvas& c, Rgba col, float s);
void IconLock(Canvas& c, Rgba col, float s);
void IconVideo(Canvas& c, Rgba col, float s);
void IconTick(Canvas& c, Rgba col, float s);
void IconArrow(Canvas& c, Rgba col, float s, bool left);
void IconRestart(Canvas& c, Rgba col, float s);
void IconNext(Canvas& c, Rgba col, float s);
void IconWheel(Canvas& c, Rgba col, float s);
void IconSound(Canvas& c, Rgba col, float s, bool on);
void IconVibrate(Canvas& c, Rgba col, float s);
void IconHanger(Canvas& c, Rgba col, float s);
void IconBomb(Canvas& c, Rgba col, float s);
void IconCrown(Canvas& c, Rgba col, float s);
void IconHome(Canvas& c, Rgba col, float s);

// A gold coin with a rim and a struck lane mark.
void Coin(Canvas& c);
// A star, filled and glowing, or its empty socket.
void StarFilled(Canvas& c, Rgba col);
void StarEmpty(Canvas& c);
// A pointing hand (the tutorial's guide).
void Hand(Canvas& c);

}  // namespace art::style

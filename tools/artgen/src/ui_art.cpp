/*
 * Fills the Catalogue with the UI sprites, each given as an atlas, a name, a size and a function
 * that paints a canvas. BuildUiSprites first adds a fixed list, screen by screen, along with
 * pictures for the rows of the tables. It then walks the sprites the templates use: one not yet in
 * the catalogue gets a picture picked by ByName and a note, and one that is there may be enlarged
 * to the size it is drawn at. The second pass looks up what the first has added, so the order
 * matters. Painters hold copies of their colours and texts, so they can run after the build
 * returns.
 */
#include "ui_art.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "pictures.h"
#include "style.h"

namespace art {

using namespace style;

namespace {

using Painter = std::function<void(Canvas&)>;

// The quality names of the weapon table (index = quality) and their colours.
struct Quality {
    // Part of four sprite names built below (for Epic: xEpic, BGEpic, SignEpic and Epic), so a
    // change of spelling or case renames those sprites.
    const char* name;
    Rgba colour;
    // The number of stars QualityFrame and QualitySign draw; 0 draws none.
    int stars;
};
// Uses the colours of style.h at start-up. That header is included above, so they are initialised
// before this table.
const Quality kQualities[] = {
    {"excellent", kLime, 1}, {"cherished", kCyan, 2}, {"Epic", kViolet, 3}, {"Legendary", kGold, 4}};

Painter SolidFill(Rgba c) {
    return [c](Canvas& k) { k.Flood(Solid(c)); };
}

// An icon on a round dark plate with a neon rim, for the menu's top buttons.
Painter Plate(Rgba rim, std::function<void(Canvas&, Rgba, float)> icon) {
    // Rim and icon are captured by value: they are parameters and would be gone by the time the
    // painter runs.
    return [rim, icon](Canvas& k) {
        const float s = static_cast<float>(std::min(k.width(), k.height()));
        const V2 o = k.centre();
        // On a 96 pixel sprite the disc's radius is 40, and the rim with its glow reaches about 47
        // of the 48 pixels to the side.
        k.Glow(Ring(o, s * 0.42f, 3), rim, 5, 0.5f);
        k.Fill(Circle(o, s * 0.42f), Radial(o, s * 0.42f, WithAlpha(kDusk, 0.95f), WithAlpha(kInk, 0.95f)));
        k.Fill(Ring(o, s * 0.42f, 3), Lighter(rim, 0.2f));
        // The icon's size is less than the disc's diameter of 0.84 s, which leaves a dark margin
        // around it.
        icon(k, Lighter(rim, 0.15f), s * 0.62f);
    };
}

Painter ButtonOf(Rgba accent, bool dim = false) {
    // A Painter returns nothing, so Button's nine-slice border is dropped. Sprites painted this
    // way are added whole, not sliced.
    return [accent, dim](Canvas& k) { Button(k, accent, dim); };
}

// A full-screen flash: clear in the middle, light along the edges.
void EdgeLight(Canvas& k) {
    const float w = static_cast<float>(k.width()), h = static_cast<float>(k.height());
    k.Flood([w, h](V2 p) {
        // dx and dy are the distances to the nearest side and to the nearest top or bottom edge, 0
        // at the edge and 1 in the middle.
        const float dx = std::min(p.x, w - p.x) / (w * 0.5f), dy = std::min(p.y, h - p.y) / (h * 0.5f);
        // The light ends a sixth of the width and a twelfth of the height in from the edges, on
        // 180 by 390 about 30 and 33 pixels, so the band looks even. 15 pixels from the left at
        // mid height, dx is 0.17, e is 0.5 and the opacity 0.25.
        const float e = std::clamp(1 - std::min(dx * 3.0f, dy * 6.0f), 0.0f, 1.0f);
        return Rgba{0.75f + 0.25f * e, 0.95f, 1, e * e};
    });
}

// Cracked glass: cracks running out from a blow on the lower middle of the screen, a reddish
// edge; most of the picture stays clear.
void CrackedGlass(Canvas& k) {
    const float w = static_cast<float>(k.width()), h = static_cast<float>(k.height());
    // The fixed seed gives the same cracks on each run. The picture draws on this one sequence
    // throughout, so adding or removing a Uniform call changes the cracks that come after it.
    Rng r(77);
    k.Flood([w, h](V2 p) {
        const float dx = std::min(p.x, w - p.x) / (w * 0.5f), dy = std::min(p.y, h - p.y) / (h * 0.5f);
        // The tint reaches further in than EdgeLight's, but the cube below keeps it faint: at e
        // 0.5 the opacity is 0.65 * 0.125, about 0.08.
        const float e = std::clamp(1 - std::min(dx * 1.3f, dy * 2.2f), 0.0f, 1.0f);
        return Rgba{1, 0.45f, 0.45f, 0.65f * e * e * e};
    });
    // On 720 by 1560 the blow lands at about (403, 967).
    const V2 hit{w * 0.56f, h * 0.62f};
    const Rgba line{1, 1, 1, 0.9f};
    for (int i = 0; i < 13; ++i) {
        V2 p = hit;
        // The 13 cracks start 27.7 degrees apart and stray by up to 12, so two neighbours keep at
        // least 3.7 degrees between them at the start.
        float ang = i * 360.0f / 13 + r.Uniform(-12, 12);
        float width = 3.2f;
        for (int s = 0; s < 9; ++s) {
            // Lengths are in pixels and do not scale with the canvas: nine pieces of 50 to 120
            // make a crack 450 to 1080 long.
            const V2 q = p + Polar(ang, r.Uniform(50, 120));
            k.Glow(Capsule(p, q, width / 2), Hex(0xffd0d0), 4, 0.25f);
            k.Fill(Capsule(p, q, width / 2), WithAlpha(line, 0.85f));
            // A short branch now and then.
            if (r.Uniform() < 0.45f) {
                // The branch leaves from p, the start of this piece, so it has to be drawn before
                // p moves on. Its radius of 0.3 of the width makes it 60 percent as thick as the
                // crack.
                const V2 b = p + Polar(ang + r.Uniform(-60, 60), r.Uniform(30, 80));
                k.Fill(Capsule(p, b, width * 0.3f), WithAlpha(line, 0.6f));
            }
            // The next piece starts where this one ended, which keeps the crack unbroken while its
            // direction drifts by up to 18 degrees.
            p = q;
            ang += r.Uniform(-18, 18);
            // The crack thins from 3.2 by 15 percent a piece; the ninth would be 0.87 wide and is
            // held at 1 so that it stays visible.
            width = std::max(1.0f, width * 0.85f);
        }
    }
    // Rings around the blow.
    for (int ring = 1; ring <= 3; ++ring) {
        // Base radii are 40, 80 and 120 pixels, with up to 6 added or taken away per ring and 10
        // per point.
        const float rad = 40.0f * ring + r.Uniform(-6, 6);
        std::vector<V2> pts;
        // Counting up to and including 13 gives 14 points and 13 pieces. The last point returns to
        // the angle of the first but strays on its own, so a ring's ends need not meet.
        for (int i = 0; i <= 13; ++i)
            pts.push_back(hit + Polar(i * 360.0f / 13 + r.Uniform(-8, 8), rad + r.Uniform(-10, 10)));
        for (std::size_t i = 1; i < pts.size(); ++i) k.Fill(Capsule(pts[i - 1], pts[i], 1.1f), WithAlpha(line, 0.7f));
    }
    // Painted last so that the bright spot covers the point where the cracks start.
    k.Glow(Circle(hit, 10), kWhite, 12, 0.6f);
    k.Fill(Circle(hit, 8), WithAlpha(kWhite, 0.9f));
}

// A progress bar's trough and its lit fill.
void BarTrough(Canvas& k) {
    const float h = static_cast<float>(k.height());
    const Shape s = RoundRect(k.centre(), {k.width() / 2.0f - 1, h / 2 - 1}, h / 2);
    k.Fill(s, WithAlpha(kInk, 0.9f));
    k.Fill(Outline(s, 2), WithAlpha(kWhite, 0.8f));
}
void BarFill(Canvas& k) {
    const float w = static_cast<float>(k.width()), h = static_cast<float>(k.height());
    // Inset 2 pixels at top and bottom where BarTrough's is 1, so a strip of the trough shows
    // around the fill. The radius equals the half height, which rounds the ends fully.
    const Shape s = RoundRect(k.centre(), {w / 2 - 1, h / 2 - 2}, h / 2 - 2);
    k.Fill(s, Linear({0, 0}, {w, 0}, kCyan, kMagenta));
    // The gloss covers 0.12 to 0.48 of the height, the upper half of the bar. The intersection
    // trims it at the round ends.
    k.Fill(Intersect(s, RoundRect({w / 2, h * 0.3f}, {w / 2, h * 0.18f}, 0)), WithAlpha(kWhite, 0.45f));
}

// A soft round light (the progress handle's glow, particles on screens).
void SoftDot(Canvas& k, Rgba c) {
    const V2 o = k.centre();
    const float r = k.width() * 0.5f;
    k.Flood([o, r, c](V2 p) {
        // t is 1 in the middle and 0 from r outwards. Squaring it makes the light fade softly:
        // halfway out the opacity is 0.25.
        const float t = std::clamp(1 - (p - o).Length() / r, 0.0f, 1.0f);
        return WithAlpha(Lighter(c, t * t * 0.8f), t * t);
    });
}

// The menu's top and bottom bars: dark glass with a neon line along both long edges.
void Bar(Canvas& k, Rgba accent) {
    const float w = static_cast<float>(k.width()), h = static_cast<float>(k.height());
    k.Flood(Linear({0, 0}, {0, h}, WithAlpha(kDusk, 0.92f), WithAlpha(kInk, 0.92f)));
    for (float y : {2.0f, h - 2}) {
        k.Glow(Capsule({0, y}, {w, y}, 1.2f), accent, 5, 0.6f);
        // The line runs 4 pixels past both sides, so its round ends fall off the canvas and it
        // meets the edges at full thickness.
        k.Fill(Capsule({-4, y}, {w + 4, y}, 1.4f), Lighter(accent, 0.4f));
    }
}

// A bottom tab: lit when chosen, dark otherwise.
void Tab(Canvas& k, bool lit) {
    const float m = 4;
    // Both states share this plate, so switching tabs does not shift the outline.
    const Shape s = RoundRect(k.centre(), {k.width() / 2.0f - m, k.height() / 2.0f - m}, 18);
    if (lit) {
        k.Glow(Outline(s, 3), kCyan, 6, 0.6f);
        k.Fill(s, Linear({0, m}, {0, static_cast<float>(k.height())}, WithAlpha(Mix(kCyan, kInk, 0.55f), 0.95f),
                         WithAlpha(Mix(kCyan, kInk, 0.85f), 0.95f)));
        k.Fill(Outline(s, 3), Lighter(kCyan, 0.4f));
    } else {
        k.Fill(s, WithAlpha(kInk, 0.85f));
        k.Fill(Outline(s, 2), WithAlpha(kViolet, 0.55f));
    }
}

// The coin counter's plate.
void GoldBar(Canvas& k) {
    const float m = kGlowMargin;
    // The radius is half the plate's height, which makes the ends half circles: 36 on a bar 84
    // high.
    const Shape s = RoundRect(k.centre(), {k.width() / 2.0f - m, k.height() / 2.0f - m}, (k.height() - 2 * m) / 2);
    k.Glow(Outline(s, 2.5f), kGold, 5, 0.5f);
    k.Fill(s, WithAlpha(kInk, 0.88f));
    k.Fill(Outline(s, 2.5f), Lighter(kGold, 0.2f));
}

// The red count bubble on the gift button.
void CountBubble(Canvas& k) {
    const V2 o = k.centre();
    // The radius follows the width alone; the 3 pixels left over are for the glow.
    const float r = k.width() * 0.5f - 3;
    k.Glow(Circle(o, r), kRed, 3, 0.6f);
    k.Fill(Circle(o, r), Linear(o + V2(0, -r), o + V2(0, r), Lighter(kRed, 0.2f), Darker(kRed, 0.3f)));
    k.Fill(Outline(Circle(o, r), 2), Lighter(kRed, 0.6f));
}

// A selection frame: a neon outline with brighter corner brackets, open in the middle.
void SelectFrame(Canvas& k, Rgba c) {
    const float m = kGlowMargin, w = static_cast<float>(k.width()), h = static_cast<float>(k.height());
    const Shape s = RoundRect(k.centre(), {w / 2 - m, h / 2 - m}, 14);
    // Neon lights just the edge, so what the frame is laid over shows through the middle.
    k.Neon(s, c, 3, 6);
    const float l = std::min(w, h) * 0.22f;
    for (float sx : {m + 2, w - m - 2})
        for (float sy : {m + 2, h - m - 2}) {
            // The arms point inwards from whichever corner this is. On 160 pixels the corners lie
            // at 8 and 152 and the arms are 35 long.
            const float dx = sx < w / 2 ? l : -l, dy = sy < h / 2 ? l : -l;
            k.Fill(Union(Capsule({sx, sy}, {sx + dx, sy}, 2.5f), Capsule({sx, sy}, {sx, sy + dy}, 2.5f)),
                   Lighter(c, 0.6f));
        }
}

// A weapon's quality frame: a dark square plate lit in the quality's colour.
void QualityFrame(Canvas& k, const Quality& q) {
    // The border Panel returns is not needed: this sprite is added whole, as a stretch would
    // distort the glow and the stars.
    Panel(k, q.colour, 16, 0.95f);
    const V2 o = k.centre();
    k.Fill(Circle(o, k.width() * 0.36f),
           Radial(o, k.width() * 0.36f, WithAlpha(q.colour, 0.22f), WithAlpha(q.colour, 0)));
    for (int i = 0; i < q.stars; ++i) {
        // Stars fill from the right: on 160 pixels they stand at x 144, 131, 118 and 105. The step
        // of 13 leaves 1 pixel between stars 12 across.
        const V2 p{k.width() - 16.0f - i * 13.0f, k.height() - 16.0f};
        k.Fill(Star(p, 6, 2.6f, 5), Lighter(q.colour, 0.3f));
    }
}

// The quality title's plate: a wide bar fading out to the right.
void QualityTitle(Canvas& k, Rgba c) {
    const float w = static_cast<float>(k.width()), h = static_cast<float>(k.height());
    // The right side slants in by 0.4 of the height: on 520 by 100 it goes from x 514 at the top
    // to 474 at the bottom. The line below ends at 442, short of that corner.
    const Shape s = Polygon({{6, 6}, {w - 6, 6}, {w - 6 - h * 0.4f, h - 6}, {6, h - 6}});
    k.Fill(s, Linear({0, 0}, {w, 0}, WithAlpha(Mix(c, kInk, 0.4f), 0.95f), WithAlpha(kInk, 0.2f)));
    k.Glow(Capsule({8, h - 7}, {w * 0.8f, h - 7}, 1.5f), c, 5, 0.6f);
    k.Fill(Capsule({8, h - 7}, {w * 0.85f, h - 7}, 1.5f), Lighter(c, 0.4f));
    k.Fill(Capsule({8, 7}, {w * 0.5f, 7}, 1), WithAlpha(Lighter(c, 0.4f), 0.7f));
}

// The quality's emblem: a diamond with as many stars as the quality's rank.
void QualitySign(Canvas& k, const Quality& q) {
    const V2 o = k.centre();
    const float s = k.width() * 0.44f;
    const Shape gem = Polygon({o + V2(0, -s), o + V2(s * 0.8f, 0), o + V2(0, s), o + V2(-s * 0.8f, 0)});
    k.Glow(gem, q.colour, 6, 0.6f);
    k.Fill(gem, Linear(o + V2(0, -s), o + V2(0, s), Lighter(q.colour, 0.3f), Darker(q.colour, 0.55f)));
    k.Fill(Outline(gem, 3), Lighter(q.colour, 0.5f));
    for (int i = 0; i < q.stars; ++i) {
        // Centres the row on the gem: four stars stand at -1.5, -0.5, 0.5 and 1.5 steps, a single
        // one at 0.
        const float x = o.x + (i - (q.stars - 1) / 2.0f) * s * 0.38f;
        k.Fill(Star({x, o.y}, s * 0.17f, s * 0.07f, 5), kWhite);
    }
}

// A day cell of the sign-in dialog.
void DayCell(Canvas& k, bool today) {
    Panel(k, today ? kGold : kViolet, 16, today ? 0.95f : 0.85f);
    const V2 o = k.centre() + V2(0, k.height() * 0.06f);
    // Coin takes its centre and size from the canvas it is given, so it is painted on a small one
    // of its own and then drawn into the cell.
    Canvas coin(static_cast<int>(k.width() * 0.5f), static_cast<int>(k.width() * 0.5f));
    Coin(coin);
    // Draw wants the top left corner, hence half the coin's size off: in a cell of 150 by 180 the
    // 75 pixel coin lands at (37, 63).
    k.Draw(coin, static_cast<int>(o.x - coin.width() / 2.0f), static_cast<int>(o.y - coin.height() / 2.0f),
           today ? 1.0f : 0.75f);
}

// Stars in a row (the rate prompt).
void StarRow(Canvas& k, int n) {
    // The largest square cell that fits n times, 80 pixels for five stars on 400 by 80. n must be
    // above 0, as it is divided by.
    const int cell = std::min(k.height(), k.width() / n);
    for (int i = 0; i < n; ++i) {
        Canvas s(cell, cell);
        StarFilled(s, kGold);
        // Space left over is split evenly between the two sides.
        k.Draw(s, (k.width() - cell * n) / 2 + i * cell, (k.height() - cell) / 2);
    }
}

// A picture for a sprite a template names that has no art of its own, by what its name says.
Painter ByName(const std::string& name, std::string* kind) {
    std::string n = name;
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes beyond ASCII.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    // A hash of the lower-cased name picks the accent's hue, so a name gets the same colour on
    // each run and in either case.
    std::uint32_t hsh = 2166136261u;
    for (unsigned char ch : n) hsh = (hsh ^ ch) * 16777619u;
    const Rgba accent = Hsv((hsh % 1000) / 1000.0f, 0.75f, 1);
    // The tests run from top to bottom and the first match wins, so special names must come before
    // general ones: "btn_play" becomes a play plate, not a button. BuildUiSprites compares the
    // kind "white" to choose a size, so that text must match there.
    if (has("white") || has("mask") || has("grey") || has("gray")) return *kind = "white", SolidFill(kWhite);
    // Has to come before the plain star test, which would catch these names too.
    if (has("star") && (has("bg") || has("empty") || has("off")))
        return *kind = "empty star", [](Canvas& k) { StarEmpty(k); };
    if (has("star")) return *kind = "star", [](Canvas& k) { StarFilled(k, kGold); };
    if (has("coin") || has("gold")) return *kind = "coin", [](Canvas& k) { Coin(k); };
    if (has("close") || n == "x")
        return *kind = "close",
               [](Canvas& k) { IconClose(k, kCyan, static_cast<float>(std::min(k.width(), k.height()))); };
    if (has("play")) return *kind = "play", Plate(kCyan, IconPlay);
    if (has("stop")) return *kind = "stop", Plate(kCyan, IconStop);
    if (has("pause")) return *kind = "pause", Plate(kCyan, IconPause);
    if (has("gift")) return *kind = "gift", Plate(kMagenta, IconGift);
    if (has("lock")) return *kind = "lock", Plate(kViolet, IconLock);
    if (has("bomb")) return *kind = "bomb", Plate(kRed, IconBomb);
    if (has("tick") || has("check") || has("pitch")) return *kind = "tick", Plate(kLime, IconTick);
    // A bare "ad" counts just as the whole name; searched for anywhere, it would also match names
    // such as "shadow" or "head".
    if (has("video") || has("_ad") || n == "ad") return *kind = "video button", ButtonOf(kLime);
    if (has("btn") || has("button")) return *kind = "button", ButtonOf(accent);
    if (has("cover") || has("icon")) return *kind = "cover", [](Canvas& k) { Cover(k, 0, "cover"); };
    if (has("light") || has("glow") || has("dot")) return *kind = "soft light", [](Canvas& k) { SoftDot(k, kWhite); };
    return *kind = "panel", [accent](Canvas& k) { Panel(k, accent); };
}

// Names whose pictures are flat fills: they keep their small size however large they are drawn.
const std::set<std::string> kFlat{"white", "mask", "zhezhao", "grey"};
// Soft pictures that look the same stretched: painted at their own size.
const std::set<std::string> kSoft{"light", "bar_glow"};

}  // namespace

// The table rows need the columns read below: at() throws when one is missing. `notes` must be
// valid as soon as a template uses a sprite that is not in the catalogue.
void BuildUiSprites(Catalogue& c, const Tables& t, const std::vector<SpriteUse>& uses,
                    std::vector<std::string>* notes) {
    auto add = [&](const std::string& atlas, const std::string& name, int w, int h, Painter p) -> SpriteDef& {
        return c.Add(atlas, name, w, h, std::move(p));
    };
    auto button = [&](const std::string& atlas, const std::string& name, int w, int h, Rgba accent, bool dim = false) {
        // The painter passes on the border Button returns, which AddSliced takes for the
        // nine-slice. Panels and rows below work the same way.
        c.AddSliced(atlas, name, w, h, [accent, dim](Canvas& k) { return Button(k, accent, dim); });
    };
    auto panel = [&](const std::string& atlas, const std::string& name, int w, int h, Rgba accent, float radius = 22) {
        c.AddSliced(atlas, name, w, h, [accent, radius](Canvas& k) { return Panel(k, accent, radius); });
    };
    auto row = [&](const std::string& atlas, const std::string& name, int w, int h, Rgba accent, float lit) {
        c.AddSliced(atlas, name, w, h, [accent, lit](Canvas& k) { return Row(k, accent, lit); });
    };
    auto cover = [&](const std::string& atlas, const std::string& name, int id, const std::string& title) {
        // The title is copied into the painter, so it does not depend on the table row it came
        // from.
        add(atlas, name, 160, 160, [id, title](Canvas& k) { Cover(k, id, title); });
    };
    // The preview icon over a cover: a dark disc with the symbol.
    auto preview = [&](const std::string& atlas, bool playing) {
        // The sprite is named after its symbol: while a song plays, the icon shows stop.
        add(atlas, playing ? "stop" : "play", 60, 60, [playing](Canvas& k) {
            const V2 o = k.centre();
            k.Fill(Circle(o, k.width() * 0.46f), WithAlpha(kInk, 0.7f));
            if (playing)
                IconStop(k, kWhite, k.width() * 0.8f);
            else
                IconPlay(k, kWhite, k.width() * 0.8f);
        });
    };

    // ---- Common: shared by every screen ----
    add("Common", "zhezhao", 16, 16, SolidFill({0, 0, 0, 0.63f}));
    add("Common", "white", 16, 16, SolidFill(kWhite));
    add("Common", "x", 72, 72, [](Canvas& k) { IconClose(k, kCyan, 72); });
    button("Common", "button3", 150, 72, kCyan);
    for (const Quality& q : kQualities)
        add("Common", std::string("x") + q.name, 160, 160, [q](Canvas& k) { SelectFrame(k, q.colour); });
    for (const CsvRow& s : t.scenes) {
        // The theme is worked out here, once per row, and copied into the painter.
        const SceneTheme theme = ThemeOf(s.at("scene"));
        add("Common", s.at("sceneTitle"), 360, 160, [theme](Canvas& k) { ScenePicture(k, theme); });
    }
    // Pieces for the dialogs and settings.
    panel("Common", "panel", 200, 200, kViolet);
    button("Common", "btn_cyan", 220, 84, kCyan);
    button("Common", "btn_pink", 220, 84, kMagenta);
    button("Common", "btn_gold", 220, 84, kGold);
    button("Common", "btn_green", 220, 84, kLime);
    button("Common", "btn_red", 220, 84, kRed);
    // The dim look, so it has an outline and a dark body where the other coloured buttons here are
    // filled.
    button("Common", "btn_grey", 220, 84, Hex(0x8a88aa), true);
    add("Common", "switch_on", 120, 64, [](Canvas& k) {
        const Shape s = RoundRect(k.centre(), {54, 26}, 26);
        k.Glow(s, kLime, 5, 0.5f);
        k.Fill(s, Mix(kLime, kInk, 0.55f));
        k.Fill(Outline(s, 2.5f), Lighter(kLime, 0.3f));
        // The knob sits 26 pixels right of the middle, at 60 + 26 = 86. switch_off mirrors it at
        // 34, so swapping the two looks like a slide.
        k.Fill(Circle({86, 32}, 20), kWhite);
    });
    add("Common", "switch_off", 120, 64, [](Canvas& k) {
        const Shape s = RoundRect(k.centre(), {54, 26}, 26);
        k.Fill(s, WithAlpha(kInk, 0.9f));
        k.Fill(Outline(s, 2.5f), WithAlpha(Hex(0x8a88aa), 0.8f));
        k.Fill(Circle({34, 32}, 20), Hex(0x8a88aa));
    });
    add("Common", "tick", 64, 64, [](Canvas& k) { IconTick(k, kLime, 64); });
    add("Common", "lock", 64, 64, [](Canvas& k) { IconLock(k, kViolet, 64); });
    add("Common", "arrow_left", 64, 64, [](Canvas& k) { IconArrow(k, kCyan, 64, true); });
    add("Common", "arrow_right", 64, 64, [](Canvas& k) { IconArrow(k, kCyan, 64, false); });
    add("Common", "video", 64, 64, [](Canvas& k) { IconVideo(k, kLime, 64); });
    add("Common", "coin", 64, 64, [](Canvas& k) { Coin(k); });
    add("Common", "star_on", 64, 64, [](Canvas& k) { StarFilled(k, kGold); });
    add("Common", "star_off", 64, 64, [](Canvas& k) { StarEmpty(k); });
    // Plate calls its icon with three arguments, so an icon that takes a further flag is wrapped
    // in a lambda that fixes it. The sound icons do the same.
    add("Common", "back", 72, 72, Plate(kCyan, [](Canvas& k, Rgba col, float s) { IconArrow(k, col, s, true); }));
    add("Common", "home", 72, 72, Plate(kCyan, IconHome));
    add("Common", "sound_on", 96, 96, Plate(kCyan, [](Canvas& k, Rgba col, float s) { IconSound(k, col, s, true); }));
    add("Common", "sound_off", 96, 96,
        Plate(Hex(0x8a88aa), [](Canvas& k, Rgba col, float s) { IconSound(k, col, s, false); }));
    add("Common", "vibrate", 96, 96, Plate(kMagenta, IconVibrate));
    add("Common", "frame", 160, 160, [](Canvas& k) { SelectFrame(k, kCyan); });

    // ---- Song: the song list ----
    preview("Song", false);
    preview("Song", true);
    button("Song", "button3", 150, 72, kMagenta);
    button("Song", "button4", 150, 72, kGold);
    add("Song", "hot", 64, 40, [](Canvas& k) { Badge(k, kRed, "HOT"); });
    add("Song", "sole", 64, 40, [](Canvas& k) { Badge(k, kLime, "NEW"); });
    add("Song", "clear", 84, 40, [](Canvas& k) { Badge(k, kGold, "CLEAR"); });
    add("Song", "difficulty", 96, 40, [](Canvas& k) { Badge(k, kMagenta, "EXPERT"); });
    // A song the player imported from their own files.
    add("Song", "mine", 76, 40, [](Canvas& k) { Badge(k, kCyan, "MINE"); });
    row("Song", "liebiaodi", 680, 150, kViolet, 0.35f);
    // The last value is Row's glowAlpha: 1.0 gives this row an edge opacity of 0.85, against 0.525
    // for the 0.35 of the plain row above.
    row("Song", "js_lb", 680, 150, kCyan, 1.0f);
    row("Song", "dujia_di", 680, 150, kLime, 0.7f);
    row("Song", "dujia_di2", 680, 150, kMagenta, 0.7f);
    row("Song", "dujia_di3", 680, 150, kGold, 0.8f);
    button("Song", "buy_btn", 150, 72, kGold);
    button("Song", "ad_btn", 150, 72, kLime);
    button("Song", "page_btn", 200, 72, kViolet);
    add("Song", "star_bg", 48, 48, [](Canvas& k) { StarEmpty(k); });
    add("Song", "star_fg", 48, 48, [](Canvas& k) { StarFilled(k, kGold); });
    add("Song", "mask", 16, 16, SolidFill(kWhite));
    cover("Song", "cover_default", 0, "");
    // atoi yields 0 for an id that is not a number, the same id the default cover uses.
    for (const CsvRow& s : t.songs) cover("Song", s.at("icon"), std::atoi(s.at("id").c_str()), s.at("name"));

    // ---- Main: the main menu ----
    add("Main", "white", 16, 16, SolidFill(kWhite));
    add("Main", "bg0", 720, 1560, [](Canvas& k) { MenuBackground(k, 0); });
    add("Main", "bg1", 720, 1560, [](Canvas& k) { MenuBackground(k, 1); });
    add("Main", "top_bar", 720, 140, [](Canvas& k) { Bar(k, kMagenta); });
    add("Main", "gold_bar", 250, 84, GoldBar);
    add("Main", "coin", 64, 64, [](Canvas& k) { Coin(k); });
    add("Main", "gift", 96, 96, Plate(kMagenta, IconGift));
    add("Main", "gift_count", 44, 44, CountBubble);
    add("Main", "singin", 96, 96, Plate(kCyan, IconCalendar));
    add("Main", "setting", 96, 96, Plate(kViolet, IconGear));
    add("Main", "tab_dark", 340, 140, [](Canvas& k) { Tab(k, false); });
    add("Main", "tab_light", 340, 140, [](Canvas& k) { Tab(k, true); });
    add("Main", "tab_music", 72, 72, [](Canvas& k) { IconNote(k, kCyan, 72); });
    add("Main", "tab_equip", 72, 72, [](Canvas& k) { IconGun(k, kMagenta, 72); });

    // ---- Equip: the weapon and scene store ----
    add("Equip", "white", 16, 16, SolidFill(kWhite));
    add("Equip", "BG", 520, 100, [](Canvas& k) { QualityTitle(k, kViolet); });
    // The neutral emblem: with 0 stars the loop in QualitySign draws nothing over the gem.
    add("Equip", "Sign", 100, 100, [](Canvas& k) { QualitySign(k, {"", kViolet, 0}); });
    for (const Quality& q : kQualities) {
        add("Equip", std::string("BG") + q.name, 520, 100, [q](Canvas& k) { QualityTitle(k, q.colour); });
        add("Equip", std::string("Sign") + q.name, 100, 100, [q](Canvas& k) { QualitySign(k, q); });
        add("Equip", q.name, 160, 160, [q](Canvas& k) { QualityFrame(k, q); });
    }
    for (const CsvRow& e : t.equips) {
        const int quality = std::clamp(std::atoi(e.at("quality").c_str()), 1, 4);
        // Spreads the hues so that neighbouring ids look different: id 1 gives 0.637, id 2 gives
        // 0.774 and id 4 wraps from 1.048 to 0.048. fmod keeps the sign, so ids are expected to be
        // 0 or more.
        const float hue = std::fmod(0.5f + std::atoi(e.at("id").c_str()) * 0.137f, 1.0f);
        const std::string name = e.at("name");
        (void)quality;
        add("Equip", e.at("icon"), 160, 160, [name, hue](Canvas& k) { WeaponIcon(k, name, hue); });
    }
    for (const CsvRow& s : t.scenes) {
        const SceneTheme theme = ThemeOf(s.at("scene"));
        add("Equip", s.at("icon"), 160, 160, [theme](Canvas& k) {
            Canvas pic(k.width(), k.height());
            ScenePicture(pic, theme);
            k.Draw(pic, 0, 0);
            // The frame goes on after the picture and takes its colour from the scene's own hue.
            const Shape f = RoundRect(k.centre(), {k.width() / 2.0f - 3, k.height() / 2.0f - 3}, 14);
            k.Fill(Outline(f, 3), Lighter(Hsv(theme.hue, 0.7f, 1), 0.3f));
        });
    }
    add("Equip", "equiped", 64, 64, Plate(kLime, IconTick));
    add("Equip", "slider_bg", 300, 24, BarTrough);
    add("Equip", "slider_fill", 300, 24, BarFill);

    // ---- SingIn: the daily gift ----
    add("SingIn", "qiandao_1", 150, 180, [](Canvas& k) { DayCell(k, false); });
    add("SingIn", "qiandao_2", 150, 180, [](Canvas& k) { DayCell(k, true); });
    panel("SingIn", "bg", 200, 200, kMagenta);
    add("SingIn", "light", 200, 200, [](Canvas& k) { SoftDot(k, kGold); });
    add("SingIn", "pitchOn", 64, 64, [](Canvas& k) { IconTick(k, kLime, 64); });

    // ---- account: the results screen and the run's end ----
    add("account", "white", 16, 16, SolidFill(kWhite));
    add("account", "mask", 16, 16, SolidFill(kWhite));
    add("account", "coin", 64, 64, [](Canvas& k) { Coin(k); });
    add("account", "turntable", 96, 96, Plate(kGold, IconWheel));
    add("account", "gift", 96, 96, Plate(kMagenta, IconGift));
    add("account", "star_bg", 110, 110, [](Canvas& k) { StarEmpty(k); });
    add("account", "star_fg", 110, 110, [](Canvas& k) { StarFilled(k, kGold); });
    add("account", "newrecord", 170, 56, [](Canvas& k) {
        const Shape s = RoundRect(k.centre(), {k.width() / 2.0f - 4, k.height() / 2.0f - 4}, 14);
        k.Glow(s, kMagenta, 5, 0.6f);
        k.Fill(s, Linear({0, 0}, {0, static_cast<float>(k.height())}, Lighter(kMagenta, 0.1f), Darker(kMagenta, 0.4f)));
        k.Fill(Outline(s, 2), Lighter(kMagenta, 0.6f));
    });
    button("account", "btn", 300, 110, kCyan);
    button("account", "btn_ad", 300, 110, kLime);
    button("account", "btn_buy", 190, 110, kGold);
    button("account", "btn_next", 190, 110, kMagenta);
    // Added whole and not as a sliced button, because a nine-slice stretch would pull the icon out
    // of shape.
    add("account", "restart", 130, 110, [](Canvas& k) {
        Button(k, kViolet);
        IconRestart(k, kWhite, k.height() * 0.7f);
    });
    row("account", "liebiaodi", 640, 160, kViolet, 0.35f);
    row("account", "js_lb", 640, 160, kCyan, 1.0f);
    row("account", "dujia_di", 640, 160, kLime, 0.7f);
    row("account", "dujia_di2", 640, 160, kMagenta, 0.7f);
    row("account", "dujia_di3", 640, 160, kGold, 0.8f);
    cover("account", "cover", 0, "");
    preview("account", false);
    preview("account", true);
    add("account", "hot", 64, 32, [](Canvas& k) { Badge(k, kRed, "HOT"); });
    add("account", "sole", 64, 32, [](Canvas& k) { Badge(k, kLime, "NEW"); });
    add("account", "bomb", 160, 160, Plate(kRed, IconBomb));
    add("account", "miss", 160, 160, Plate(kRed, [](Canvas& k, Rgba col, float s) { IconClose(k, col, s); }));
    add("account", "expert", 160, 160, Plate(kMagenta, IconCrown));
    add("account", "rate_stars", 400, 80, [](Canvas& k) { StarRow(k, 5); });
    panel("account", "panel", 600, 600, kViolet, 28);
    add("account", "bar_bg", 400, 24, BarTrough);
    add("account", "bar_fill", 400, 24, BarFill);
    // The death dialog's countdown ring: its socket and the lit ring that empties.
    add("account", "ring_bg", 200, 200, [](Canvas& k) {
        // On 200 pixels the radius is 84 and the width 14, so the socket covers 77 to 91.
        k.Fill(Ring(k.centre(), k.width() * 0.42f, k.width() * 0.07f), WithAlpha(kInk, 0.85f));
        k.Fill(Outline(Ring(k.centre(), k.width() * 0.42f, k.width() * 0.07f), 1.5f), WithAlpha(kViolet, 0.6f));
    });
    add("account", "ring_fg", 200, 200, [](Canvas& k) {
        // The same radius as ring_bg but 12 wide, covering 78 to 90, so a pixel of the socket
        // stays visible on both sides. Change the two radii together.
        const Shape ring = Ring(k.centre(), k.width() * 0.42f, k.width() * 0.06f);
        k.Glow(ring, kLime, 5, 0.6f);
        k.Fill(ring, Lighter(kLime, 0.3f));
    });
    add("account", "ad_icon", 64, 64, [](Canvas& k) { IconVideo(k, kLime, 64); });
    add("account", "star_mark", 64, 64, [](Canvas& k) { StarFilled(k, kGold); });

    // ---- GameRun: the in-run screen and the mode pickers ----
    add("GameRun", "white", 16, 16, SolidFill(kWhite));
    // The name is listed in kFlat, so the last loop leaves this plate at its size however large it
    // is drawn.
    add("GameRun", "grey", 200, 110, [](Canvas& k) {
        k.Fill(RoundRect(k.centre(), {k.width() / 2.0f - kGlowMargin, k.height() / 2.0f - kGlowMargin}, 24), kWhite);
    });
    // The name is listed in kSoft: the smooth falloff survives stretching, so this sprite is kept
    // small too.
    add("GameRun", "light", 180, 390, EdgeLight);
    add("GameRun", "crack", 720, 1560, CrackedGlass);
    add("GameRun", "pause", 76, 76, Plate(kCyan, IconPause));
    add("GameRun", "star_bg", 54, 54, [](Canvas& k) { StarEmpty(k); });
    add("GameRun", "star_fg", 54, 54, [](Canvas& k) { StarFilled(k, kGold); });
    add("GameRun", "bar_bg", 500, 20, BarTrough);
    add("GameRun", "bar_fill", 500, 20, BarFill);
    add("GameRun", "bar_glow", 64, 64, [](Canvas& k) { SoftDot(k, kCyan); });
    add("GameRun", "hand", 130, 130, Hand);
    add("GameRun", "outfit", 130, 130, Plate(kMagenta, IconHanger));
    panel("GameRun", "panel", 680, 560, kViolet, 28);
    button("GameRun", "btn_continue", 380, 120, kLime);
    button("GameRun", "btn_end", 380, 120, kRed);
    // The dim and lit sprites of a pair have the same size and so the same border, 24 + 6 + 3 =
    // 33, which lets one replace the other in place.
    button("GameRun", "mode_btn", 240, 110, kCyan, true);
    button("GameRun", "mode_on", 240, 110, kCyan);
    button("GameRun", "expert_btn", 200, 110, kMagenta, true);
    button("GameRun", "expert_on", 200, 110, kMagenta);
    add("GameRun", "dot", 22, 22, [](Canvas& k) {
        k.Glow(Circle(k.centre(), 6), kWhite, 3, 0.8f);
        k.Fill(Circle(k.centre(), 6), kWhite);
    });

    // ---- what the templates draw ----
    for (const SpriteUse& u : uses) {
        // Null when neither the lists above nor the tables have supplied a sprite of this name in
        // this atlas.
        SpriteDef* d = c.Find(u.atlas, u.name);
        if (!d) {
            std::string kind;
            Painter p = ByName(u.name, &kind);
            // A size below 4 pixels counts as not given and becomes 64. Otherwise the drawn size
            // is rounded up and capped at 720 by 1560: 150.2 gives 151 and a width of 900 gives
            // 720.
            const int w = kFlat.count(u.name) || u.w < 4 ? 64 : static_cast<int>(std::ceil(std::min(u.w, 720.0f)));
            const int h = kFlat.count(u.name) || u.h < 4 ? 64 : static_cast<int>(std::ceil(std::min(u.h, 1560.0f)));
            // White fills need no detail, so they are cut down to 16 by 16 whatever size was
            // worked out above.
            c.Add(u.atlas, u.name, kind == "white" ? 16 : w, kind == "white" ? 16 : h, std::move(p));
            notes->push_back("no art of its own for Atlas/" + u.atlas + ":" + u.name + " (" + u.where + "): drew a " +
                             kind);
            continue;
        }
        // Painted at the size it is drawn at, so it stays sharp; flat fills stay small.
        if (kFlat.count(u.name) || kSoft.count(u.name) || u.w < 4 || u.h < 4) continue;
        // Sizes grow but do not shrink, and width and height are handled apart: a 150 by 72 button
        // drawn at 200 by 60 becomes 200 by 72. With several uses of a sprite, the largest width
        // and the largest height win.
        d->w = std::max(d->w, static_cast<int>(std::ceil(std::min(u.w, 720.0f))));
        d->h = std::max(d->h, static_cast<int>(std::ceil(std::min(u.h, 1560.0f))));
    }
}

}  // namespace art

/*
 * Paints the game's panels, buttons, rows, badges and icons into a Canvas the caller has sized. A
 * piece builds its outline as a Shape and paints it from back to front, glow first and pale
 * highlights late, so the order of the paint calls decides what ends up on top. Icons mostly hand
 * a Shape to Tube for strokes or to Glyph for filled bodies, and place their points as fractions
 * of s from the canvas centre, with y growing downwards. Panel, Button and Row also return the
 * border that a nine-slice stretch must leave alone.
 */
#include "style.h"

#include <algorithm>

namespace art::style {

namespace {

// The usual icon stroke: glow, tube and core.
void Tube(Canvas& c, const Shape& s, Rgba col, float width) {
    // `width` has to be the thickness of the stroke already built into the shape: here it sets
    // just the glow's reach and the core.
    c.Glow(s, col, width * 1.6f, 0.55f);
    c.Fill(s, col);
    // The core is 0.44 of the tube's width: a 10 pixel tube reaches 5 from its middle line, and
    // shrinking it by 2.8 leaves 2.2. A `width` well above the real thickness would make the core
    // vanish.
    c.Fill(Offset(s, -width * 0.28f), Lighter(col, 0.55f));
}

// A filled glyph: translucent body, neon edge.
void Glyph(Canvas& c, const Shape& s, Rgba col, float width) {
    c.Glow(s, col, width * 1.8f, 0.5f);
    // The body is translucent, so what was painted before shows through. The two edge bands come
    // after it because they also reach inwards over it.
    c.Fill(s, WithAlpha(Darker(col, 0.35f), 0.55f));
    c.Fill(Outline(s, width), col);
    c.Fill(Outline(s, width * 0.4f), Lighter(col, 0.6f));
}

// Capsule takes a radius, hence the half. Its round ends let two lines that share a point join
// without a notch.
Shape Line(V2 a, V2 b, float w) { return Capsule(a, b, w / 2); }

}  // namespace

int Panel(Canvas& c, Rgba accent, float radius, float fillAlpha) {
    const float m = kGlowMargin;
    const V2 ctr = c.centre();
    // The body stops kGlowMargin short of the canvas on each side, so the light outside its edge
    // has somewhere to fall.
    const V2 half{c.width() / 2.0f - m, c.height() / 2.0f - m};
    const Shape body = RoundRect(ctr, half, radius);
    // The glow is taken from the edge band and not from the body: Glow is at full strength inside
    // its shape, so the body would be flooded with the accent.
    c.Glow(Outline(body, 3), accent, 5, 0.55f);
    c.Fill(body, Linear({0, m}, {0, c.height() - m}, WithAlpha(kDusk, fillAlpha), WithAlpha(kInk, fillAlpha)));
    // A faint sheen along the top edge.
    c.Fill(Intersect(body, RoundRect({ctr.x, m + 10}, {half.x - radius * 0.6f, 10}, 10)), WithAlpha(kWhite, 0.05f));
    c.Fill(Outline(body, 3), accent);
    // A 1 pixel band on a body shrunk by 1 lies 0.5 to 1.5 pixels inside the edge, on the inner
    // half of the 3 pixel band just painted.
    c.Fill(Outline(Offset(body, -1), 1), Lighter(accent, 0.6f));
    // Corner, margin and 4 pixels of slack: the default radius gives 22 + 6 + 4 = 32. The upper
    // limit keeps opposite borders from meeting (99 on a 200 pixel sprite). std::clamp needs its
    // low bound not above its high one, so the shorter side must be at least 4 pixels.
    return std::clamp(static_cast<int>(radius + m + 4), 1, std::min(c.width(), c.height()) / 2 - 1);
}

int Button(Canvas& c, Rgba accent, bool dim, float radius) {
    const float m = kGlowMargin;
    const V2 ctr = c.centre();
    const V2 half{c.width() / 2.0f - m, c.height() / 2.0f - m};
    // A negative radius asks for one derived from the height: 72 pixels high gives half.y 30 and
    // radius 18, and from a half.y of 40 upwards it stays at 24.
    if (radius < 0) radius = std::min(half.y * 0.6f, 24.0f);
    const Shape body = RoundRect(ctr, half, radius);
    // Both looks share the body and the returned border, so a lit and a dim sprite of the same
    // size can replace each other without a shift.
    if (dim) {
        c.Glow(Outline(body, 2.5f), accent, 4, 0.3f);
        c.Fill(body, WithAlpha(kNight, 0.82f));
        c.Fill(Outline(body, 2.5f), WithAlpha(accent, 0.75f));
    } else {
        c.Glow(Outline(body, 3), accent, 6, 0.6f);
        c.Fill(body, Linear({0, m}, {0, c.height() - m}, WithAlpha(Mix(accent, kInk, 0.25f), 0.97f),
                            WithAlpha(Mix(accent, kInk, 0.62f), 0.97f)));
        // The sheen covers the top 45 percent of the body: 72 pixels high, it runs from y 6 to y
        // 33, just short of the middle at 36. The intersection keeps it inside the rounded
        // corners.
        const Shape sheen =
            Intersect(body, RoundRect({ctr.x, m + half.y * 0.45f}, {half.x - 4, half.y * 0.45f}, radius * 0.8f));
        c.Fill(sheen, Linear({0, m}, {0, m + half.y}, WithAlpha(kWhite, 0.22f), WithAlpha(kWhite, 0.02f)));
        c.Fill(Outline(body, 3), Lighter(accent, 0.35f));
        c.Fill(Outline(Offset(body, -1.2f), 1), WithAlpha(kWhite, 0.55f));
    }
    // Panel's rule with 3 pixels of slack: radius 18 gives 27 on a button 72 high, below the limit
    // of 35.
    return std::clamp(static_cast<int>(radius + m + 3), 1, std::min(c.width(), c.height()) / 2 - 1);
}

void Badge(Canvas& c, Rgba accent, const std::string& text) {
    // The glow below reaches 3 pixels, so half of kGlowMargin is room enough.
    const float m = 3;
    const V2 ctr = c.centre();
    const Shape body = RoundRect(ctr, {c.width() / 2.0f - m, c.height() / 2.0f - m}, (c.height() - 2 * m) * 0.35f);
    c.Glow(body, accent, 3, 0.5f);
    c.Fill(body, Linear({0, m}, {0, c.height() - m}, Lighter(accent, 0.15f), Darker(accent, 0.3f)));
    c.Fill(Outline(body, 1.5f), Lighter(accent, 0.6f));
    // The text size follows the height alone, 20 pixels on a plate 40 high, so a longer word needs
    // a wider canvas from the caller.
    c.Text(text, {ctr.x, ctr.y + 0.5f}, c.height() * 0.5f, kWhite, 2);
}

int Row(Canvas& c, Rgba accent, float glowAlpha) {
    const float m = kGlowMargin;
    const V2 ctr = c.centre();
    const V2 half{c.width() / 2.0f - m, c.height() / 2.0f - m};
    const float radius = 18;
    const Shape body = RoundRect(ctr, half, radius);
    c.Glow(Outline(body, 2), accent, 5, 0.35f * glowAlpha);
    c.Fill(body, Linear({m, 0}, {static_cast<float>(c.width()), 0}, WithAlpha(Mix(kDusk, accent, 0.18f), 0.9f),
                        WithAlpha(kInk, 0.88f)));
    // The stripe on the left edge.
    const Shape stripe = Intersect(body, RoundRect({m + 5, ctr.y}, {5, half.y}, 0));
    // The stripe is painted before the thin edge, so the edge line runs on over it.
    c.Glow(stripe, accent, 6, 0.7f * glowAlpha);
    c.Fill(stripe, Lighter(accent, 0.2f));
    // A glowAlpha of 0.35 gives an edge opacity of 0.525 and 1 gives 0.85; above 1.3 it would pass
    // 1.
    c.Fill(Outline(body, 2), WithAlpha(accent, 0.35f + 0.5f * glowAlpha));
    // 18 + 6 + 12 = 36 takes in the corner, which ends at x 24, and the stripe at x 6 to 16, so
    // stretching the middle leaves both alone. There is no clamp as in Panel: the canvas must be
    // more than 72 pixels wide and high or the borders meet.
    return static_cast<int>(radius + m + 12);
}

// ---- icons ----

void IconPlay(Canvas& c, Rgba col, float s) {
    // The triangle reaches 0.32 s to the right but 0.22 s to the left. Its weight lies towards the
    // flat side, and this brings the centroid to within 0.04 s of the centre.
    const V2 o = c.centre();
    const float w = s * 0.09f;
    Glyph(
        c,
        Offset(Polygon({o + V2(-s * 0.22f, -s * 0.3f), o + V2(s * 0.32f, 0), o + V2(-s * 0.22f, s * 0.3f)}), s * 0.04f),
        col, w);
}

void IconStop(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    Glyph(c, RoundRect(o, {s * 0.24f, s * 0.24f}, s * 0.06f), col, s * 0.09f);
}

void IconPause(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.16f;
    // Both bars go in as one Union, so glow and fill are laid down once; two Tube calls would add
    // up their glows where they overlap.
    Tube(c,
         Union(Line(o + V2(-s * 0.15f, -s * 0.24f), o + V2(-s * 0.15f, s * 0.24f), w),
               Line(o + V2(s * 0.15f, -s * 0.24f), o + V2(s * 0.15f, s * 0.24f), w)),
         col, w);
}

void IconClose(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.085f;
    // The dark disc goes down first so that the cross stays readable over a busy picture.
    c.Fill(Circle(o, s * 0.4f), WithAlpha(kInk, 0.75f));
    Tube(c, Ring(o, s * 0.4f, w), col, w);
    const float k = s * 0.16f;
    Tube(c, Union(Line(o + V2(-k, -k), o + V2(k, k), w), Line(o + V2(-k, k), o + V2(k, -k), w)), col, w);
}

void IconGear(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    // The teeth added below span 0.24 s to 0.42 s from the centre, so they overlap this disc of
    // 0.3 s and the union has no gaps.
    std::vector<Shape> parts{Circle(o, s * 0.3f)};
    for (int i = 0; i < 8; ++i)
        parts.push_back(Rotated(RoundRect(o + V2(s * 0.33f, 0), {s * 0.09f, s * 0.075f}, s * 0.02f), o, i * 45.0f));
    // The hole is cut before Glyph sees the shape, so the neon edge follows the hole as well.
    Glyph(c, Subtract(Union(std::move(parts)), Circle(o, s * 0.12f)), col, s * 0.07f);
}

void IconGift(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre() + V2(0, s * 0.05f);
    const float w = s * 0.07f;
    // Painted from back to front: box, lid, ribbon, bow. The lid ends at -0.07 s and the box
    // begins at -0.1 s, so no gap opens between them. Ribbon and bow stay gold whatever `col` is.
    Glyph(c, RoundRect(o + V2(0, s * 0.1f), {s * 0.28f, s * 0.2f}, s * 0.03f), col, w);
    Glyph(c, RoundRect(o + V2(0, -s * 0.14f), {s * 0.33f, s * 0.07f}, s * 0.03f), col, w);
    Tube(c, Line(o + V2(0, -s * 0.2f), o + V2(0, s * 0.3f), w), kGold, w);
    Tube(c,
         Union(Ring(o + V2(-s * 0.1f, -s * 0.28f), s * 0.08f, w * 0.8f),
               Ring(o + V2(s * 0.1f, -s * 0.28f), s * 0.08f, w * 0.8f)),
         kGold, w * 0.8f);
}

void IconCalendar(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre() + V2(0, s * 0.04f);
    const float w = s * 0.07f;
    Glyph(c, RoundRect(o, {s * 0.32f, s * 0.3f}, s * 0.06f), col, w);
    Tube(c, Line(o + V2(-s * 0.3f, -s * 0.12f), o + V2(s * 0.3f, -s * 0.12f), w * 0.8f), col, w * 0.8f);
    // The pins run from -0.38 s to -0.24 s, across the page's top edge at -0.3 s.
    Tube(c,
         Union(Line(o + V2(-s * 0.15f, -s * 0.38f), o + V2(-s * 0.15f, -s * 0.24f), w),
               Line(o + V2(s * 0.15f, -s * 0.38f), o + V2(s * 0.15f, -s * 0.24f), w)),
         Lighter(col, 0.3f), w);
    // A tick on the day.
    Tube(c,
         Union(Line(o + V2(-s * 0.13f, s * 0.08f), o + V2(-s * 0.03f, s * 0.18f), w),
               Line(o + V2(-s * 0.03f, s * 0.18f), o + V2(s * 0.15f, -s * 0.01f), w)),
         kGold, w);
}

void IconNote(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.08f;
    // The corner radius equals the half height, which makes the heads pills. Each turns about its
    // own centre, so the tilt does not move it off its stem.
    const Shape heads = Union(Rotated(RoundRect(o + V2(-s * 0.17f, s * 0.22f), {s * 0.11f, s * 0.08f}, s * 0.08f),
                                      o + V2(-s * 0.17f, s * 0.22f), -20),
                              Rotated(RoundRect(o + V2(s * 0.2f, s * 0.14f), {s * 0.11f, s * 0.08f}, s * 0.08f),
                                      o + V2(s * 0.2f, s * 0.14f), -20));
    const Shape stems = Union(Line(o + V2(-s * 0.08f, s * 0.2f), o + V2(-s * 0.08f, -s * 0.28f), w),
                              Line(o + V2(s * 0.29f, s * 0.12f), o + V2(s * 0.29f, -s * 0.36f), w));
    const Shape beam = Polygon({o + V2(-s * 0.12f, -s * 0.3f), o + V2(s * 0.33f, -s * 0.4f),
                                o + V2(s * 0.33f, -s * 0.28f), o + V2(-s * 0.12f, -s * 0.18f)});
    // Heads, stems and beam are merged first so that the neon edge runs round the whole note and
    // not across the joints.
    Glyph(c, Union({heads, stems, beam}), col, w * 0.7f);
}

void IconGun(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.06f;
    auto P = [&](float x, float y) { return o + V2(s * x, s * y); };
    // The points go once round the silhouette. Polygon needs them in order, so a new one belongs
    // between its neighbours.
    const Shape body =
        Polygon({P(-0.4f, -0.12f), P(0.2f, -0.12f), P(0.26f, -0.18f), P(0.42f, -0.18f), P(0.42f, -0.02f), P(0.1f, 0.0f),
                 P(0.02f, 0.06f), P(-0.06f, 0.32f), P(-0.24f, 0.32f), P(-0.16f, 0.04f), P(-0.4f, 0.04f)});
    Glyph(c, body, col, w);
    Tube(c, Line(P(-0.3f, -0.04f), P(0.12f, -0.04f), w * 0.8f), kGold, w * 0.8f);
}

void IconLock(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre() + V2(0, s * 0.08f);
    const float w = s * 0.08f;
    // Angles follow Polar with y downwards: 180 is left, 270 up and 360 right, so this is the
    // upper half of the ring.
    Tube(c, Arc(o + V2(0, -s * 0.12f), s * 0.16f, w, 180, 360), col, w);
    // The legs carry on from the arc's ends and stop at -0.02 s, inside the body, whose top is at
    // -0.06 s.
    Tube(c,
         Union(Line(o + V2(-s * 0.16f, -s * 0.12f), o + V2(-s * 0.16f, -s * 0.02f), w),
               Line(o + V2(s * 0.16f, -s * 0.12f), o + V2(s * 0.16f, -s * 0.02f), w)),
         col, w);
    Glyph(c, RoundRect(o + V2(0, s * 0.12f), {s * 0.26f, s * 0.18f}, s * 0.05f), col, w);
    c.Fill(Circle(o + V2(0, s * 0.1f), s * 0.05f), Lighter(col, 0.6f));
}

void IconVideo(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.07f;
    Glyph(c, RoundRect(o + V2(-s * 0.08f, 0), {s * 0.26f, s * 0.2f}, s * 0.06f), col, w);
    Glyph(c,
          Polygon({o + V2(s * 0.2f, -s * 0.04f), o + V2(s * 0.4f, -s * 0.16f), o + V2(s * 0.4f, s * 0.16f),
                   o + V2(s * 0.2f, s * 0.04f)}),
          col, w);
    c.Fill(Offset(Polygon({o + V2(-s * 0.14f, -s * 0.09f), o + V2(0.02f * s, 0), o + V2(-s * 0.14f, s * 0.09f)}), 1),
           Lighter(col, 0.7f));
}

void IconTick(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.12f;
    Tube(c,
         Union(Line(o + V2(-s * 0.26f, 0), o + V2(-s * 0.06f, s * 0.2f), w),
               Line(o + V2(-s * 0.06f, s * 0.2f), o + V2(s * 0.3f, -s * 0.2f), w)),
         col, w);
}

void IconArrow(Canvas& c, Rgba col, float s, bool left) {
    const V2 o = c.centre();
    // k mirrors x: at 1 the tip lies at -0.12 s and points left, at -1 it lies at 0.12 s and
    // points right.
    const float w = s * 0.12f, k = left ? 1.0f : -1.0f;
    Tube(c,
         Union(Line(o + V2(k * s * 0.12f, -s * 0.26f), o + V2(-k * s * 0.12f, 0), w),
               Line(o + V2(-k * s * 0.12f, 0), o + V2(k * s * 0.12f, s * 0.26f), w)),
         col, w);
}

void IconRestart(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.1f;
    // The sweep covers 280 degrees, from the upper right down and round to the upper left, and
    // leaves the gap at the top.
    Tube(c, Arc(o, s * 0.26f, w, -60, 220), col, w);
    // The arrowhead sits on the arc's starting end, so the radius and the angle must match the
    // call above.
    const V2 tip = o + Polar(-60, s * 0.26f);
    c.Fill(Polygon({tip + V2(-s * 0.16f, -s * 0.02f), tip + V2(s * 0.1f, -s * 0.12f), tip + V2(s * 0.04f, s * 0.14f)}),
           Lighter(col, 0.3f));
}

void IconNext(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.07f;
    // The first triangle's tip at 0 passes the second's flat side at -0.02 s, and both are grown,
    // so they merge under one shared edge.
    Glyph(c,
          Union(Offset(Polygon({o + V2(-s * 0.34f, -s * 0.24f), o + V2(0.0f, 0), o + V2(-s * 0.34f, s * 0.24f)}),
                       s * 0.03f),
                Offset(Polygon({o + V2(-s * 0.02f, -s * 0.24f), o + V2(s * 0.32f, 0), o + V2(-s * 0.02f, s * 0.24f)}),
                       s * 0.03f)),
          col, w);
}

void IconWheel(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.06f;
    static const Rgba slices[] = {kMagenta, kCyan, kGold, kViolet, kLime, kOrange};
    for (int i = 0; i < 6; ++i) {
        // A slice spans 60 degrees and the first starts straight up. It is a triangle, so halfway
        // along its outer edge lies at 0.38 s * cos 30, about 0.33 s, a little inside the ring.
        const V2 a = o + Polar(i * 60.0f - 90, s * 0.38f), b = o + Polar(i * 60.0f - 30, s * 0.38f);
        c.Fill(Polygon({o, a, b}), WithAlpha(slices[i], 0.55f));
    }
    Tube(c, Ring(o, s * 0.38f, w), col, w);
    for (int i = 0; i < 6; ++i) c.Fill(Line(o, o + Polar(i * 60.0f - 90, s * 0.36f), w * 0.6f), Lighter(col, 0.5f));
    // The hub covers the point where the spokes meet, and the pointer comes last so that it lies
    // over the rim.
    c.Fill(Circle(o, s * 0.07f), kWhite);
    c.Fill(Polygon({o + V2(-s * 0.07f, -s * 0.46f), o + V2(s * 0.07f, -s * 0.46f), o + V2(0, -s * 0.33f)}), kWhite);
}

void IconSound(Canvas& c, Rgba col, float s, bool on) {
    // Moved left to leave room for the waves or the cross on the right.
    const V2 o = c.centre() + V2(-s * 0.08f, 0);
    const float w = s * 0.07f;
    Glyph(c,
          Polygon({o + V2(-s * 0.24f, -s * 0.1f), o + V2(-s * 0.1f, -s * 0.1f), o + V2(s * 0.06f, -s * 0.26f),
                   o + V2(s * 0.06f, s * 0.26f), o + V2(-s * 0.1f, s * 0.1f), o + V2(-s * 0.24f, s * 0.1f)}),
          col, w);
    if (on) {
        Tube(c, Arc(o + V2(s * 0.06f, 0), s * 0.16f, w, -45, 45), col, w);
        Tube(c, Arc(o + V2(s * 0.06f, 0), s * 0.3f, w, -45, 45), col, w);
    } else {
        const V2 x = o + V2(s * 0.3f, 0);
        const float k = s * 0.1f;
        Tube(c, Union(Line(x + V2(-k, -k), x + V2(k, k), w), Line(x + V2(-k, k), x + V2(k, -k), w)), kRed, w);
    }
}

void IconVibrate(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.07f;
    Glyph(c, RoundRect(o, {s * 0.14f, s * 0.26f}, s * 0.05f), col, w);
    // k is the side: it moves the zigzag out to the left or right and flips its bends, so the two
    // mirror each other.
    for (float k : {-1.0f, 1.0f}) {
        const V2 b = o + V2(k * s * 0.26f, 0);
        Tube(c,
             Union(Line(b + V2(0, -s * 0.18f), b + V2(k * s * 0.06f, -s * 0.06f), w * 0.8f),
                   Union(Line(b + V2(k * s * 0.06f, -s * 0.06f), b + V2(0, s * 0.06f), w * 0.8f),
                         Line(b + V2(0, s * 0.06f), b + V2(k * s * 0.06f, s * 0.18f), w * 0.8f))),
             col, w * 0.8f);
    }
}

void IconHanger(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    const float w = s * 0.075f;
    // The hook turns 220 degrees from the left over the top. The end is written as 400 and not 40
    // so that it stays above the start.
    Tube(c, Arc(o + V2(0, -s * 0.2f), s * 0.08f, w, 180, 400), col, w);
    Tube(c,
         Union({Line(o + V2(0, -s * 0.1f), o + V2(-s * 0.36f, s * 0.16f), w),
                Line(o + V2(0, -s * 0.1f), o + V2(s * 0.36f, s * 0.16f), w),
                Line(o + V2(-s * 0.36f, s * 0.16f), o + V2(s * 0.36f, s * 0.16f), w)}),
         col, w);
    c.Fill(Star(o + V2(s * 0.22f, s * 0.3f), s * 0.1f, s * 0.04f, 4, 0), kGold);
}

void IconBomb(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre() + V2(-s * 0.04f, s * 0.06f);
    const float w = s * 0.07f;
    Glyph(c, Circle(o, s * 0.28f), col, w);
    // The fuse starts at (0.16, -0.24) s, 0.29 s from the centre and so about on the rim of the
    // 0.28 s body, and bends up to (0.28, -0.36) s beside the spark.
    Tube(c, Arc(o + V2(s * 0.28f, -s * 0.24f), s * 0.12f, w * 0.8f, 180, 270), Lighter(col, 0.3f), w * 0.8f);
    c.Glow(Circle(o + V2(s * 0.3f, -s * 0.38f), s * 0.04f), kGold, s * 0.06f, 0.9f);
    c.Fill(Star(o + V2(s * 0.3f, -s * 0.38f), s * 0.09f, s * 0.03f, 4, 0), kGold);
}

void IconCrown(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    auto P = [&](float x, float y) { return o + V2(s * x, s * y); };
    Glyph(c,
          Polygon({P(-0.34f, 0.22f), P(-0.38f, -0.16f), P(-0.16f, 0.02f), P(0, -0.3f), P(0.16f, 0.02f),
                   P(0.38f, -0.16f), P(0.34f, 0.22f)}),
          col, s * 0.07f);
}

void IconHome(Canvas& c, Rgba col, float s) {
    const V2 o = c.centre();
    auto P = [&](float x, float y) { return o + V2(s * x, s * y); };
    Glyph(c,
          Polygon({P(-0.3f, 0.3f), P(-0.3f, -0.02f), P(-0.38f, -0.02f), P(0, -0.34f), P(0.38f, -0.02f), P(0.3f, -0.02f),
                   P(0.3f, 0.3f)}),
          col, s * 0.07f);
}

void Coin(Canvas& c) {
    const V2 o = c.centre();
    // The inset leaves room for the glow: on 64 pixels r is 29, and disc plus glow reach 1.04 r,
    // about 30 of the 32 there are.
    const float r = std::min(c.width(), c.height()) * 0.5f - 3;
    c.Glow(Circle(o, r * 0.92f), kGold, r * 0.12f, 0.5f);
    c.Fill(Circle(o, r * 0.92f), Linear(o + V2(-r, -r), o + V2(r, r), Hex(0xfff0a0), Hex(0xe08a10)));
    c.Fill(Ring(o, r * 0.72f, r * 0.08f), WithAlpha(Hex(0xa85a00), 0.8f));
    c.Fill(Star(o, r * 0.46f, r * 0.2f, 5),
           Linear(o + V2(0, -r * 0.5f), o + V2(0, r * 0.5f), Hex(0xfff6c8), Hex(0xf0a020)));
    c.Fill(Outline(Star(o, r * 0.46f, r * 0.2f, 5), r * 0.05f), WithAlpha(Hex(0xa85a00), 0.7f));
    c.Fill(Outline(Circle(o, r * 0.92f), r * 0.07f), Hex(0xfff4b0));
    // A highlight on the upper left.
    c.Fill(Arc(o, r * 0.8f, r * 0.07f, 195, 255), WithAlpha(kWhite, 0.85f));
}

void StarFilled(Canvas& c, Rgba col) {
    // With one point up, the lower points reach down just cos 36 = 0.81 of the radius, so the star
    // is moved down a little to look centred.
    const V2 o = c.centre() + V2(0, c.height() * 0.03f);
    const float r = std::min(c.width(), c.height()) * 0.5f - 4;
    const Shape star = Offset(Star(o, r * 0.9f, r * 0.4f, 5), r * 0.06f);
    c.Glow(star, col, r * 0.14f, 0.6f);
    c.Fill(star, Linear(o + V2(0, -r), o + V2(0, r), Lighter(col, 0.55f), Darker(col, 0.15f)));
    c.Fill(Outline(star, r * 0.06f), Lighter(col, 0.7f));
}

void StarEmpty(Canvas& c) {
    // Centre, radius and shape match StarFilled, so at the same canvas size the filled star covers
    // its socket. Change them together.
    const V2 o = c.centre() + V2(0, c.height() * 0.03f);
    const float r = std::min(c.width(), c.height()) * 0.5f - 4;
    const Shape star = Offset(Star(o, r * 0.9f, r * 0.4f, 5), r * 0.06f);
    c.Fill(star, WithAlpha(kInk, 0.7f));
    c.Fill(Outline(star, r * 0.07f), WithAlpha(Hex(0x7a70b8), 0.9f));
}

void Hand(Canvas& c) {
    const float s = std::min(c.width(), c.height());
    const V2 o = c.centre() + V2(s * 0.06f, s * 0.1f);
    auto P = [&](float x, float y) { return o + V2(s * x, s * y); };
    const float f = s * 0.075f;  // finger half width
    // One Union makes the outline follow the silhouette and not the seams between the fingers.
    const Shape hand = Union({
        RoundRect(P(0.02f, 0.12f), {s * 0.2f, s * 0.18f}, s * 0.09f),  // palm
        Capsule(P(-0.1f, 0.0f), P(-0.1f, -0.38f), f),                  // index, pointing up
        Capsule(P(0.03f, -0.02f), P(0.03f, -0.1f), f),                 // folded fingers
        Capsule(P(0.14f, 0.0f), P(0.14f, -0.07f), f * 0.95f), Capsule(P(0.23f, 0.04f), P(0.23f, -0.02f), f * 0.85f),
        Capsule(P(-0.16f, 0.18f), P(-0.3f, 0.04f), f * 0.9f),  // thumb
    });
    // The touch ring under the fingertip.
    c.Glow(Ring(P(-0.1f, -0.4f), s * 0.1f, s * 0.02f), kCyan, s * 0.03f, 0.7f);
    // The ring goes under the hand, so it is painted first. It marks the spot pointed at: (-0.04,
    // -0.3) s from the canvas centre, about (60, 26) on a 130 pixel sprite.
    c.Fill(Ring(P(-0.1f, -0.4f), s * 0.1f, s * 0.02f), Lighter(kCyan, 0.3f));
    c.Glow(hand, kCyan, s * 0.04f, 0.6f);
    c.Fill(hand, Linear(P(0, -0.4f), P(0, 0.3f), Hex(0xffffff), Hex(0xcfd8ff)));
    c.Fill(Outline(hand, s * 0.025f), kCyan);
}

}  // namespace art::style

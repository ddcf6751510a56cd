/*
 * Turns anchors, pivot and size into a rect and a local position, and maps screen points onto the
 * plane of a rect. Rects are not cached: each query climbs the parents for their current sizes.
 * Setters that alter size, anchors or pivot go through ChangeGeometry, which records anchored
 * positions across the subtree, applies the change and then rewrites the local positions. Its
 * scratch buffer is a shared static, so these setters are meant for one thread at a time.
 */
#include "engine/ui/rect_transform.h"

#include <utility>
#include <vector>

#include "engine/camera.h"

namespace eng {

static Rect ParentRect(const Node* n) {
    const Node* p = n ? n->parent() : nullptr;
    // Only the direct parent counts: a plain node in between gives a zero rect. The call recurses
    // upwards until a parent has no RectTransform.
    if (RectTransform* pr = RectTransform::Of(p)) return pr->rect();
    return {};
}

Rect RectTransform::rect() const {
    const Rect pr = ParentRect(node());
    // Stretched anchors 0 to 1 with a delta of -20 in a parent 200 wide give 180. RectIn in
    // raycast.cpp repeats this formula, so the two must change together.
    const float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    const float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

Vec2 RectTransform::AnchorReference() const {
    const Rect pr = ParentRect(node());
    // The point between the anchors, picked by the pivot, in the parent's local space. For a
    // parent spanning -100..100 and anchors 0.25 to 0.75, a pivot of 0.5 gives 0 and a pivot of 0
    // gives -50.
    return {pr.x + pr.width * Lerp(anchorMin_.x, anchorMax_.x, pivot_.x),
            pr.y + pr.height * Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
}

Vec2 RectTransform::anchoredPosition() const {
    if (!node()) return {};
    const Vec2 ref = AnchorReference();
    const Vec3 lp = node()->localPosition();
    return {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::set_anchoredPosition(Vec2 v) {
    if (!node()) return;
    const Vec2 ref = AnchorReference();
    const Vec3 lp = node()->localPosition();
    // The inverse of anchoredPosition(); z is carried over because anchoring works only in the
    // plane.
    node()->set_localPosition({ref.x + v.x, ref.y + v.y, lp.z});
}

namespace {
struct Kept {
    RectTransform* rt;
    Vec2 ap;
};
// Reused between calls so steady-state relayout does not allocate.
std::vector<Kept>& KeptBuffer() {
    static std::vector<Kept> buf;
    return buf;
}
void Collect(Node* n, std::vector<Kept>& out) {
    for (std::size_t i = 0; i < n->childCount(); ++i) {
        Node* c = n->child(i);
        if (auto* rt = RectTransform::Of(c)) out.push_back({rt, rt->anchoredPosition()});
        // Descends through nodes without a rect too, as there may be rects below them.
        Collect(c, out);
    }
}
}  // namespace

template <class F>
void RectTransform::ChangeGeometry(F&& change) {
    // Without a node there is no local position to preserve.
    if (!node()) {
        change();
        return;
    }
    auto& buf = KeptBuffer();
    const std::size_t base = buf.size();  // re-entrant: nested changes use the tail
    // Everything must be recorded before change() runs, since anchored positions are computed from
    // the current geometry.
    buf.push_back({this, anchoredPosition()});
    Collect(node(), buf);
    change();
    // Each write uses the new geometry. A child anchored to the right edge at -10 in a centred
    // parent 200 wide sits at x = 90; widening the parent to 300 moves it to 140. The order is
    // free, because rects do not depend on positions. Indexing stays valid if a nested call grows
    // the buffer.
    for (std::size_t i = base; i < buf.size(); ++i) buf[i].rt->set_anchoredPosition(buf[i].ap);
    buf.resize(base);
}

void RectTransform::set_anchorMin(Vec2 v) {
    // Setting the same value again skips the walk over the subtree.
    if (v == anchorMin_) return;
    ChangeGeometry([&] { anchorMin_ = v; });
}
void RectTransform::set_anchorMax(Vec2 v) {
    if (v == anchorMax_) return;
    ChangeGeometry([&] { anchorMax_ = v; });
}
void RectTransform::set_anchors(Vec2 mn, Vec2 mx) {
    if (mn == anchorMin_ && mx == anchorMax_) return;
    // Both anchors change in one pass, so the subtree is walked once.
    ChangeGeometry([&] {
        anchorMin_ = mn;
        anchorMax_ = mx;
    });
}
void RectTransform::set_pivot(Vec2 v) {
    if (v == pivot_) return;
    ChangeGeometry([&] { pivot_ = v; });
}
void RectTransform::set_sizeDelta(Vec2 v) {
    if (v == sizeDelta_) return;
    ChangeGeometry([&] { sizeDelta_ = v; });
}

void RectTransform::SetSize(float w, float h) {
    ChangeGeometry([&] {
        anchorMin_ = anchorMax_ = {0.5f, 0.5f};
        sizeDelta_ = {w, h};
    });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = ParentRect(node());
    // Solves the size formula of rect() for the delta: a size of 80 with anchors 0 to 1 in a
    // parent 200 wide needs 80 - 200 = -120. The other axis keeps its delta.
    Vec2 sd = sizeDelta_;
    if (axis == Axis::Horizontal)
        sd.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else
        sd.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    set_sizeDelta(sd);
}

void RectTransform::Stretch() {
    ChangeGeometry([&] {
        anchorMin_ = {0, 0};
        anchorMax_ = {1, 1};
        sizeDelta_ = {0, 0};
    });
    // ChangeGeometry has just restored the old anchored position, so the offset is cleared
    // afterwards to make the rect cover the parent.
    set_anchoredPosition({});
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    const Rect r = rect();
    // With no node there is no transform to apply, so the local corners are returned.
    if (!node()) {
        out[0] = {r.x, r.y, 0};
        out[1] = {r.x, r.y + r.height, 0};
        out[2] = {r.x + r.width, r.y + r.height, 0};
        out[3] = {r.x + r.width, r.y, 0};
        return;
    }
    const Mat4 m = node()->localToWorld();
    out[0] = m.MultiplyPoint({r.x, r.y, 0});
    out[1] = m.MultiplyPoint({r.x, r.y + r.height, 0});
    out[2] = m.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
    out[3] = m.MultiplyPoint({r.x + r.width, r.y, 0});
}

namespace RectTransformUtility {

Vec3 WorldToScreenPoint(const Camera* cam, Vec3 world) {
    if (!cam) return {world.x, world.y, 0};
    return cam->WorldToScreenPoint(world);
}

bool ScreenPointToWorldPointInRectangle(const RectTransform* rt, Vec2 screen, const Camera* cam, Vec3* world) {
    if (!rt || !rt->node()) return false;
    Vec3 origin, dir;
    if (!cam) {
        // The line is followed in both directions, so the starting depth sets no limit: an
        // unrotated rect at z = 5 is met at t = 1005.
        origin = {screen.x, screen.y, -1000};
        dir = {0, 0, 1};
    } else {
        origin = cam->ScreenToWorldPoint({screen.x, screen.y, cam->nearClip});
        const Vec3 far = cam->ScreenToWorldPoint({screen.x, screen.y, cam->farClip});
        // Left unnormalised, so t is 0 at the near plane and 1 at the far plane.
        dir = far - origin;
    }
    const Vec3 normal = rt->node()->rotation().Rotate({0, 0, 1});
    const Vec3 p0 = rt->node()->position();
    const float denom = Dot(normal, dir);
    // The line runs parallel to the rect's plane, so there is no single meeting point; world is
    // left untouched.
    if (std::fabs(denom) < 1e-9f) return false;
    const float t = Dot(normal, p0 - origin) / denom;
    *world = origin + dir * t;
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, Vec2 screen, const Camera* cam, Vec2* local) {
    Vec3 w;
    if (!ScreenPointToWorldPointInRectangle(rt, screen, cam, &w)) return false;
    const Vec3 l = rt->node()->InverseTransformPoint(w);
    *local = {l.x, l.y};
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rt, Vec2 screen, const Camera* cam) {
    Vec2 l;
    // The conversion comes first because it rejects a null rt before rect() is called on it.
    return ScreenPointToLocalPointInRectangle(rt, screen, cam, &l) && rt->rect().Contains(l);
}

}  // namespace RectTransformUtility

}  // namespace eng

/*
 * Walks the canvases of the world to build the draw list and to find which graphic a screen point
 * hits. Both walks take the sorted root canvases and go down node by node, with Enter deriving
 * each node's context (matrix, rect, canvas, group and mask state) from its parent's. CollectNode
 * emits a node before its children, while HitNode goes through roots and siblings backwards and
 * tests children before their parent, so what is drawn later is hit first. Contributions that
 * affect both drawing and hits belong in Enter, which keeps the two in step. The list of roots and
 * the table of component kinds are static and unlocked.
 */
#include "engine/ui/raycast.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/world.h"

namespace eng {

namespace {

// World -> screen for one camera, with the camera's matrix computed once per pass.
struct Projector {
    // Null means the canvas is drawn straight onto the screen, so world x and y are already screen
    // coordinates.
    const Camera* cam = nullptr;
    Mat4 w2c;
    // Multiplied back in after worldToLocal, which divides by the camera's scale. Without it,
    // scaling the camera's node would zoom the picture.
    Vec3 scale{1, 1, 1};
    explicit Projector(const Camera* c) : cam(c) {
        if (cam) {
            w2c = cam->node()->worldToLocal();
            scale = cam->node()->lossyScale();
        }
    }
    Vec2 operator()(Vec3 w) const {
        if (!cam) return {w.x, w.y};
        const Vec3 l = w2c.MultiplyPoint(w);
        const Vec3 p{l.x * scale.x, l.y * scale.y, l.z * scale.z};
        // Half the visible height: fixed for an orthographic camera, growing with depth for a
        // perspective one. A depth of 0 is replaced by a tiny value to avoid dividing by zero.
        // With a half height of 5, a point at y = 2.5 lands at 0.5 + 2.5 / 10 = 0.75 of the screen
        // height.
        float halfH = cam->orthographicSize;
        if (!cam->orthographic) halfH = std::tan(cam->fieldOfView * 0.5f * kDeg2Rad) * (p.z != 0 ? p.z : 1e-6f);
        const float halfW = halfH * cam->aspect();
        return {(0.5f + p.x / (2 * halfW)) * static_cast<float>(Screen::width),
                (0.5f + p.y / (2 * halfH)) * static_cast<float>(Screen::height)};
    }
};

// What a component is, found by dynamic_cast once per concrete type and then by its type_info:
// a hit test walks every component of a screen, and casts dominate otherwise.
enum : unsigned { kCanvas = 1, kGroup = 2, kMask = 4, kGraphic = 8, kRaycaster = 16, kRect = 32, kSlot = 64 };
unsigned Kinds(const Component* c) {
    // Grows by one entry per concrete type and is searched linearly. Entries are compared by
    // address; a second type_info object for the same type would only add another entry with the
    // same bits.
    static std::vector<std::pair<const std::type_info*, unsigned>> known;
    const std::type_info* t = &typeid(*c);
    for (const auto& [ti, k] : known)
        if (ti == t) return k;
    unsigned k = 0;
    if (dynamic_cast<const Canvas*>(c)) k |= kCanvas;
    if (dynamic_cast<const CanvasGroup*>(c)) k |= kGroup;
    if (dynamic_cast<const RectMask*>(c)) k |= kMask;
    if (dynamic_cast<const Graphic*>(c)) k |= kGraphic;
    if (dynamic_cast<const GraphicRaycaster*>(c)) k |= kRaycaster;
    if (dynamic_cast<const RectTransform*>(c)) k |= kRect;
    if (dynamic_cast<const WorldSlot*>(c)) k |= kSlot;
    known.push_back({t, k});
    return k;
}

// The rect a rect transform has inside a parent rect (RectTransform::rect without the lookup).
Rect RectIn(const RectTransform* rt, const Rect& pr) {
    // Anchors take a fraction of the parent and sizeDelta is added to it. For a parent width of
    // 400, anchors 0 and 1, a sizeDelta of -20 and pivot 0.5, the width is 380 and x is -190. This
    // must stay in agreement with RectTransform::rect.
    const Vec2 amin = rt->anchorMin(), amax = rt->anchorMax(), pv = rt->pivot(), sd = rt->sizeDelta();
    const float w = pr.width * (amax.x - amin.x) + sd.x;
    const float h = pr.height * (amax.y - amin.y) + sd.y;
    return {-pv.x * w, -pv.y * h, w, h};
}

// State inherited down the tree. Each node works on its own copy, so what it changes reaches its
// subtree but not its siblings.
struct Ctx {
    Mat4 m;
    const RectTransform* rt = nullptr;  // this node's, if any
    Rect rect;                          // its rect (zero when it has none)
    const Projector* proj = nullptr;
    Canvas* canvas = nullptr;
    // Stays false until a canvas with an accepting raycaster is entered.
    bool raycastOk = false;
    bool blocks = true;
    float alpha = 1;
    // The clip rect is in screen space and means something only while this flag is set.
    bool clipped = false;
    Rect clip;
};

// One vector kept between calls so that its capacity is reused. Both passes fill it and iterate
// over it, so neither may be started from inside the other.
std::vector<Canvas*>& RootBuffer() {
    static std::vector<Canvas*> roots;
    return roots;
}

// Stops at the first enabled canvas on each branch, since nested ones are handled while walking
// that root. A disabled canvas is passed through, so enabled canvases below it become roots.
void FindRoots(Node* n, std::vector<Canvas*>& out) {
    if (!n->activeSelf() || n->destroyed()) return;
    if (auto* c = n->GetComponent<Canvas>(); c && c->enabled()) {
        out.push_back(c);
        return;
    }
    for (std::size_t i = 0; i < n->childCount(); ++i) FindRoots(n->child(i), out);
}

// Roots are gathered in scene order, and the sort moves a canvas only past a strictly greater
// order, so ties keep scene order. Orders 2, 0, 2, 1 become 0, 1, 2, 2.
void SortedRoots(std::vector<Canvas*>& out) {
    out.clear();
    World& w = World::Get();
    for (std::size_t i = 0; i < w.rootCount(); ++i) FindRoots(w.root(i), out);
    // Insertion sort: stable and, unlike std::stable_sort, allocation-free (a touch must not
    // allocate).
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j)
            std::swap(out[j], out[j - 1]);
}

Mat4 ParentMatrix(const Node* n) { return n->parent() ? n->parent()->localToWorld() : Mat4{}; }
// RectTransform::Of accepts null, so a canvas without a parent gets a zero rect and its size comes
// from sizeDelta alone.
Rect ParentRectOf(const Node* n) {
    const RectTransform* pr = RectTransform::Of(n->parent());
    return pr ? pr->rect() : Rect{};
}

// Takes the extremes of all four corners, because rotation or mirroring can put any of them on the
// outside.
Rect Bounds(const Vec2 c[4]) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rects that do not overlap give a zero size instead of a negative one: spans 0 to 10 and 20 to 30
// give x = 20 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The order is bottom-left, top-left, top-right, bottom-right. InQuad relies on it to tell the
// left edge from the bottom one. The context's proj must be set.
void Corners(const Ctx& c, Vec2 out[4]) {
    const Rect& r = c.rect;
    const Vec3 l[4] = {
        {r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}};
    for (int i = 0; i < 4; ++i) out[i] = (*c.proj)(c.m.MultiplyPoint(l[i]));
}

// Twice the signed area of the triangle o, a, b. The sign tells on which side of the line from o
// to a the point b lies.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Point in a convex quad of either winding; a quad with no area holds nothing.
bool InQuad(Vec2 p, const Vec2 q[4], float* u, float* v) {
    const float area = Cross(q[0], q[1], q[3]);
    if (std::fabs(area) < 1e-6f) return false;
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        // A point inside is on the same side of all four edges, whichever way the quad winds. Zero
        // counts for neither side, so points on an edge are inside.
        const float c = Cross(q[i], q[(i + 1) % 4], p);
        pos = pos || c > 0;
        neg = neg || c < 0;
    }
    if (pos && neg) return false;
    // Coordinates along the bottom edge (u) and the left edge (v), for the local point.
    const Vec2 e1 = q[3] - q[0], e2 = q[1] - q[0], d = p - q[0];
    // Solves d = u * e1 + v * e2. With e1 = (10, 0), e2 = (0, 4) and d = (5, 1), det is 40, u is
    // 0.5 and v is 0.25. The area test above has the same magnitude as det, so the divisions are
    // never by zero.
    const float det = e1.x * e2.y - e1.y * e2.x;
    *u = (d.x * e2.y - d.y * e2.x) / det;
    *v = (e1.x * d.y - e1.y * d.x) / det;
    return true;
}

// Applies what a node contributes to its subtree's context.
bool Enter(Node* n, const Ctx& parent, Ctx& c) {
    // False makes the caller skip the whole subtree.
    if (!n->activeSelf() || n->destroyed()) return false;
    c = parent;
    // Extends the parent's matrix by one step, so no node has to walk its chain of ancestors.
    c.m = parent.m * Mat4::TRS(n->localPosition(), n->localRotation(), n->localScale());
    c.rt = nullptr;
    // The rect has to be found before the loop over contributions, because a mask needs its
    // corners wherever it stands in the component list.
    for (const auto& comp : n->components())
        if (Kinds(comp.get()) & kRect) {
            c.rt = static_cast<const RectTransform*>(comp.get());
            break;
        }
    // A node without a rect has no size; its children are laid out against nothing.
    c.rect = c.rt ? RectIn(c.rt, parent.rect) : Rect{};
    for (const auto& comp : n->components()) {
        if (!comp->enabled()) continue;
        const unsigned kind = Kinds(comp.get());
        if (kind & kCanvas) {
            c.canvas = static_cast<Canvas*>(comp.get());
            GraphicRaycaster* rc = nullptr;
            for (const auto& other : n->components())
                if (Kinds(other.get()) & kRaycaster) {
                    rc = static_cast<GraphicRaycaster*>(other.get());
                    break;
                }
            // Replaces the inherited value instead of combining with it: a nested canvas needs a
            // raycaster of its own, or nothing directly under it can be hit.
            c.raycastOk = rc && rc->enabled() && rc->AcceptsRaycasts();
        } else if (kind & kGroup) {
            auto* g = static_cast<CanvasGroup*>(comp.get());
            // Group alphas multiply, so 0.5 inside 0.5 gives 0.25. A group that ignores its
            // parents starts again from 1, and likewise drops an ancestor's refusal of raycasts.
            c.alpha = (g->ignoreParentGroups ? 1 : c.alpha) * g->alpha;
            c.blocks = (g->ignoreParentGroups || c.blocks) && g->blocksRaycasts;
        } else if (kind & kMask) {
            // Clips to the screen bounding box of the mask's rect, narrowed by any outer mask. The
            // node's own graphics are clipped as well as its descendants.
            if (c.rt) {
                Vec2 q[4];
                Corners(c, q);
                const Rect r = Bounds(q);
                c.clip = c.clipped ? Intersect(c.clip, r) : r;
                c.clipped = true;
            }
        }
    }
    return true;
}

void CollectNode(Node* n, const Ctx& parent, std::vector<UIDrawItem>& out) {
    Ctx c;
    if (!Enter(n, parent, c)) return;
    // Checked only on the node that holds the canvas, by its layer's bit: layer 5 tests bit 32.
    // Returning here also drops any canvases nested below.
    if (c.canvas && c.canvas->node() == n && c.canvas->eventCamera() &&
        !(c.canvas->eventCamera()->cullingMask & (1u << static_cast<unsigned>(n->layer()))))
        return;  // this canvas is on a layer its camera does not draw
    if (c.rt) {
        for (const auto& comp : n->components()) {
            if (!(Kinds(comp.get()) & kGraphic) || !comp->enabled()) continue;
            auto* g = static_cast<Graphic*>(comp.get());
            UIDrawItem item;
            item.graphic = g;
            item.canvas = c.canvas;
            Corners(c, item.corners);
            item.alpha = g->color.a * c.alpha;
            // A graphic that is not maskable ignores the clip here, and HitNode skips the clip
            // test for it in the same way.
            item.clipped = c.clipped && g->maskable;
            item.clip = c.clip;
            out.push_back(item);
        }
    }
    // A slot comes after its node's graphics and before its children, so the children cover it. It
    // needs no rect, its item carries no corners or clip, and a node yields at most one.
    for (const auto& comp : n->components()) {
        if (!(Kinds(comp.get()) & kSlot) || !comp->enabled()) continue;
        UIDrawItem item;
        item.slot = static_cast<const WorldSlot*>(comp.get());
        item.canvas = c.canvas;
        item.alpha = c.alpha;
        out.push_back(item);
        break;
    }
    for (std::size_t i = 0; i < n->childCount(); ++i) CollectNode(n->child(i), c, out);
}

bool HitNode(Node* n, const Ctx& parent, Vec2 p, UIRaycastHit* hit) {
    Ctx c;
    if (!Enter(n, parent, c)) return false;
    // Later siblings are drawn on top, so they are asked first. The loop decrements inside its
    // condition because the index is unsigned.
    for (std::size_t i = n->childCount(); i-- > 0;)
        if (HitNode(n->child(i), c, p, hit)) return true;
    // Tested only after the children, since a nested canvas or a group that ignores its parents
    // can accept a hit that this node refuses. Alpha plays no part, so a fully faded graphic can
    // still be hit.
    if (!c.raycastOk || !c.blocks) return false;
    if (!c.rt) return false;
    for (const auto& comp : n->components()) {
        if (!(Kinds(comp.get()) & kGraphic) || !comp->enabled()) continue;
        auto* g = static_cast<Graphic*>(comp.get());
        if (!g->raycastTarget) continue;
        if (g->maskable && c.clipped && !c.clip.Contains(p)) continue;
        Vec2 q[4];
        Corners(c, q);
        float u = 0, v = 0;
        if (!InQuad(p, q, &u, &v)) continue;
        const Rect& r = c.rect;
        // Turns the fractions back into the node's local space: x = -50, width 100 and u = 0.75
        // give 25. The graphic can still refuse the point, and the search then goes on.
        if (!g->IsRaycastLocationValid({r.x + u * r.width, r.y + v * r.height})) continue;
        hit->graphic = g;
        hit->node = n;
        hit->camera = c.canvas ? c.canvas->eventCamera() : nullptr;
        hit->screen = p;
        hit->world = c.m.MultiplyPoint({r.x + u * r.width, r.y + v * r.height, 0});
        return true;
    }
    return false;
}

}  // namespace

namespace UIRaycast {

void CollectDrawList(std::vector<UIDrawItem>& out) {
    out.clear();
    auto& roots = RootBuffer();
    SortedRoots(roots);
    for (Canvas* root : roots) {
        // One projector serves the whole root, nested canvases included. Contexts only point to
        // it, so none may outlive this iteration.
        const Projector proj(root->eventCamera());
        Ctx base;
        // Starts from the parent's matrix because Enter applies the root's own transform. Groups
        // and masks above the root canvas are not consulted: the base context starts at full alpha
        // and unclipped.
        base.m = ParentMatrix(root->node());
        base.rect = ParentRectOf(root->node());
        base.proj = &proj;
        CollectNode(root->node(), base, out);
    }
}

bool Raycast(Vec2 screen, UIRaycastHit* hit) {
    auto& roots = RootBuffer();
    SortedRoots(roots);
    // Goes from the last drawn root to the first and stops at the first hit. On a miss *hit is
    // left untouched; it may be null when only the answer matters.
    for (std::size_t i = roots.size(); i-- > 0;) {
        Canvas* root = roots[i];
        const Projector proj(root->eventCamera());
        Ctx base;
        base.m = ParentMatrix(root->node());
        base.rect = ParentRectOf(root->node());
        base.proj = &proj;
        UIRaycastHit h;
        if (HitNode(root->node(), base, screen, &h)) {
            if (hit) *hit = h;
            return true;
        }
    }
    return false;
}

bool ScreenRectOf(const RectTransform* rt, Rect* out) {
    if (!rt || !rt->node()) return false;
    const Canvas* canvas = nullptr;
    // Climbs from the node itself to the nearest canvas. Without one the projector has no camera
    // and world x and y are used as they are.
    for (const Node* n = rt->node(); n && !canvas; n = n->parent()) canvas = n->GetComponent<Canvas>();
    const Projector proj(canvas ? canvas->eventCamera() : nullptr);
    // Fills in by hand just what Corners reads. Enter is not used, so masks and active state do
    // not affect the result.
    Ctx c;
    c.m = rt->node()->parent() ? rt->node()->parent()->localToWorld() : Mat4{};
    c.m = c.m * Mat4::TRS(rt->node()->localPosition(), rt->node()->localRotation(), rt->node()->localScale());
    c.proj = &proj;
    c.rt = rt;
    c.rect = rt->rect();
    Vec2 q[4];
    Corners(c, q);
    *out = Bounds(q);
    return true;
}

}  // namespace UIRaycast

}  // namespace eng

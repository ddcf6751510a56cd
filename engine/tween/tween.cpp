/*
 * Moves node, rect transform and graphic properties, or plain floats, over time, singly or in
 * sequences. The Tweens functions take a Core from the registry and return a handle holding only
 * its id; handle methods look that id up among the live cores, so a stale handle has no effect.
 * Update advances each tween without a parent through GotoTime, and Progress captures the start
 * value, then drives a sequence's items or applies the eased value. Ended cores stay on the live
 * list until the outermost Update takes them off and clears them for reuse.
 */
#include "engine/tween/tween.h"
#include "engine/context.h"
#include "engine/context_parts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/node_ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace eng {

// The one place here that touches id_; the rest goes from handle to core by id and lookup.
struct TweenAccess {
    static Tween Make(std::uint64_t id) {
        Tween t;
        t.id_ = id;
        return t;
    }
    static std::uint64_t Id(const Tween& t) { return t.id_; }
};

namespace {

// Up to four floats: the start and end values of whatever a tween moves.
struct Quad {
    float v[4] = {0, 0, 0, 0};
};
// Unused components are 0 in both start and end, so Lerp4 can treat all four alike.
Quad Q(float a) { return {{a, 0, 0, 0}}; }
Quad Q(Vec2 a) { return {{a.x, a.y, 0, 0}}; }
Quad Q(Vec3 a) { return {{a.x, a.y, a.z, 0}}; }
Quad Q(Color a) { return {{a.r, a.g, a.b, a.a}}; }
Vec2 V2(const Quad& q) { return {q.v[0], q.v[1]}; }
Vec3 V3(const Quad& q) { return {q.v[0], q.v[1], q.v[2]}; }
Color C4(const Quad& q) { return {q.v[0], q.v[1], q.v[2], q.v[3]}; }
Quad Lerp4(const Quad& a, const Quad& b, float t) {
    Quad r;
    for (int i = 0; i < 4; ++i) r.v[i] = Lerp(a.v[i], b.v[i], t);
    return r;
}
// Angles take the short way round.
Vec3 LAngles(Vec3 a, Vec3 b, float t) {
    // Gives the angle equal to the goal that lies within 180 degrees of the start. From 350 to 10
    // the difference is -340, which becomes 20, so the goal is 370 and the turn goes 20 forward. A
    // goal a whole turn away gives no motion.
    auto near = [](float from, float to) {
        float d = std::fmod(to - from, 360.0f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        return from + d;
    };
    return Lerp(a, Vec3{near(a.x, b.x), near(a.y, b.y), near(a.z, b.z)}, t);
}

// What a tween moves. The built-in properties are read and written here rather than through
// closures, so starting one allocates nothing.
enum class Prop : std::uint8_t {
    None,  // a sequence or an interval
    Position,
    LocalPosition,
    LocalAxis,
    Scale,
    Rotation,
    LocalRotation,
    Anchor,
    AnchorAxis,
    GraphicAlpha,
    GroupAlpha,
    GraphicColor,
    Accessor,  // a getter and a setter
    Value,     // a fixed range handed to a callback
};

struct Core;
// One entry of a sequence, either a child tween or a callback. start counts from the end of the
// sequence's own delay, and fired keeps a callback from running again on later frames.
struct Item {
    float start = 0;
    Core* child = nullptr;
    std::function<void()> callback;
    bool fired = false;
};

// The state behind one tween or sequence. Clear assigns a fresh Core, so the initial values given
// here are also what a reused one starts from; a new field needs one that suits reuse.
struct Core {
    std::uint64_t id = 0;
    // Compared with what a caller searches for and not followed, so it may point at anything.
    const void* target = nullptr;
    const void* alias = nullptr;  // a node's rect transform answers for the node
    NodeRef link;
    // Kept apart from link, because an empty link alone could not tell "never linked" from "the
    // node is gone".
    bool linked = false;
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    // -1 means for ever; otherwise at least 1.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Prop prop = Prop::None;
    // Must be of the type that prop implies, since Capture and Apply cast it without a check.
    void* object = nullptr;  // the node, rect transform, graphic or canvas group moved
    int axis = 0;
    Quad from, to;
    std::function<float()> get;      // Accessor
    std::function<void(float)> set;  // Accessor, Value
    std::function<void()> onStart, onUpdate, onComplete;
    // started is set once the delay is over, finished at the end and killed when stopped early or
    // when the linked node is gone. drop is a mark Update uses while it clears the list.
    bool started = false, killed = false, finished = false, drop = false;
    // Not owned: every core belongs to the registry's store.
    Core* parent = nullptr;
    bool isSequence = false;
    std::vector<Item> items;
    float lastEnd = 0, lastStart = 0;

    // Length with the delay. A delay of 0.5, a duration of 2 and 3 loops give 6.5. An endless
    // tween counts as one round, and a sequence has no loops of its own.
    float Total() const {
        if (isSequence) return delay + duration;
        return delay + duration * static_cast<float>(loops < 0 ? 1 : loops);
    }
    // A linked tween stops counting as alive the moment its node is gone, without anyone killing
    // it.
    bool Alive() const { return !killed && !finished && (!linked || link.get()); }

    // Reads the start value.
    void Capture() {
        // Both casts are made up front, but only the one that fits prop is used.
        auto* n = static_cast<Node*>(object);
        auto* rt = static_cast<RectTransform*>(object);
        switch (prop) {
            case Prop::Position: from = Q(n->position()); break;
            case Prop::LocalPosition: from = Q(n->localPosition()); break;
            case Prop::LocalAxis: {
                const Vec3 p = n->localPosition();
                from = Q(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
                break;
            }
            case Prop::Scale: from = Q(n->localScale()); break;
            case Prop::Rotation: from = Q(n->eulerAngles()); break;
            case Prop::LocalRotation: from = Q(n->localEulerAngles()); break;
            case Prop::Anchor: from = Q(rt->anchoredPosition()); break;
            case Prop::AnchorAxis: from = Q(axis == 0 ? rt->anchoredPosition().x : rt->anchoredPosition().y); break;
            case Prop::GraphicAlpha: from = Q(static_cast<Graphic*>(object)->color.a); break;
            case Prop::GroupAlpha: from = Q(static_cast<CanvasGroup*>(object)->alpha); break;
            case Prop::GraphicColor: from = Q(static_cast<Graphic*>(object)->color); break;
            case Prop::Accessor: from = Q(get()); break;
            case Prop::None:
            case Prop::Value: break;
        }
    }

    // Writes the value at eased progress p.
    void Apply(float p) {
        auto* n = static_cast<Node*>(object);
        auto* rt = static_cast<RectTransform*>(object);
        const Quad q = Lerp4(from, to, p);
        switch (prop) {
            case Prop::Position: n->set_position(V3(q)); break;
            case Prop::LocalPosition: n->set_localPosition(V3(q)); break;
            case Prop::LocalAxis: {
                // The whole position is read again on each call so that only one axis changes;
                // tweens of x and y can then run on one node together.
                Vec3 v = n->localPosition();
                (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = q.v[0];
                n->set_localPosition(v);
                break;
            }
            case Prop::Scale: n->set_localScale(V3(q)); break;
            // Rotations do not use q, as a plain lerp from 350 to 10 would go the long way.
            case Prop::Rotation: n->set_eulerAngles(LAngles(V3(from), V3(to), p)); break;
            case Prop::LocalRotation: n->set_localEulerAngles(LAngles(V3(from), V3(to), p)); break;
            case Prop::Anchor: rt->set_anchoredPosition(V2(q)); break;
            case Prop::AnchorAxis: {
                Vec2 v = rt->anchoredPosition();
                (axis == 0 ? v.x : v.y) = q.v[0];
                rt->set_anchoredPosition(v);
                break;
            }
            case Prop::GraphicAlpha: static_cast<Graphic*>(object)->color.a = q.v[0]; break;
            case Prop::GroupAlpha: static_cast<CanvasGroup*>(object)->alpha = q.v[0]; break;
            case Prop::GraphicColor: static_cast<Graphic*>(object)->color = C4(q); break;
            case Prop::Accessor:
            case Prop::Value:
                if (set) set(q.v[0]);
                break;
            case Prop::None: break;
        }
    }
};

// Tweens come and go many times a second (a recoil on every hit), so finished ones are kept
// for reuse: once the most that ever ran at one time exist, starting one allocates nothing.
struct Registry {
    std::vector<Core*> live;                   // in creation order
    std::vector<std::unique_ptr<Core>> store;  // every core ever made
    std::vector<Core*> spare;                  // finished, ready for reuse
    std::vector<Core*> retired;                // taken off the live list this pass
    // Raised before use, so ids begin at 1 and 0 stands for no tween.
    std::uint64_t nextId = 0;
    // How many Update calls are under way, as a callback may call Update again. Only the outermost
    // one recycles cores.
    int depth = 0;
};
Registry& reg() { return Context::Current().Get<Registry>(); }

// Only marks, down through nested sequences, and runs no callback. The cores stay where they are,
// so this can be called while the live list is being walked.
void KillCore(Core* c) {
    c->killed = true;
    for (auto& it : c->items)
        if (it.child) KillCore(it.child);
}

// Clears a finished core for reuse; a sequence keeps the room it had for its items.
void Clear(Core* c) {
    std::vector<Item> items = std::move(c->items);
    items.clear();
    *c = Core{};
    c->items = std::move(items);
}

// A core that is killed, finished or has lost its node may still be on the list; it is reported as
// not found, so its handle goes inactive at once.
Core* Find(std::uint64_t id) {
    if (id == 0) return nullptr;
    for (Core* c : reg().live)
        if (c->id == id) return c->Alive() ? c : nullptr;
    return nullptr;
}

Core* NewCore(float duration) {
    Registry& r = reg();
    Core* c = nullptr;
    if (!r.spare.empty()) {
        c = r.spare.back();
        r.spare.pop_back();
    } else {
        r.store.push_back(std::make_unique<Core>());
        c = r.store.back().get();
    }
    // A reused core gets a new id, so handles to the tween it held before no longer find it.
    c->id = ++r.nextId;
    c->duration = std::max(0.0f, duration);
    r.live.push_back(c);
    return c;
}

// The flag is set before the callback runs, so a callback that completes or kills its own tween
// finds it already ended and onComplete runs once.
void Finish(Core* c) {
    if (c->finished) return;
    c->finished = true;
    if (c->onComplete) c->onComplete();
}

// Declared early because Progress and GotoTime call each other for the children of a sequence.
void GotoTime(Core* c, float t);

void Progress(Core* c, float t) {
    // The start value is read on the first step after the delay and not at creation, so the tween
    // sets out from wherever the object is by then.
    if (!c->started) {
        c->started = true;
        c->Capture();
        if (c->onStart) c->onStart();
    }
    if (c->isSequence) {
        for (std::size_t i = 0; i < c->items.size(); ++i) {
            Item& it = c->items[i];
            // Skips and does not stop, because Insert can put an early item behind a later one.
            if (t < it.start) continue;
            if (it.callback) {
                if (!it.fired) {
                    it.fired = true;
                    it.callback();
                }
            } else if (it.child && it.child->Alive()) {
                // The child's time is capped at its own length, so a long frame still lands on its
                // end and finishes it: with start 1, length 0.5 and t = 1.8, the child goes to 0.5
                // and not 0.8.
                GotoTime(it.child, std::min(t - it.start, it.child->Total()));
            }
        }
    } else if (c->prop != Prop::None) {
        // A tween with no duration goes straight to its end value.
        float p = 1;
        if (c->duration > 0) {
            // With a duration of 2 and t = 5, loop is 2 and local is 1, so p is 0.5 in the third
            // round.
            float loop = std::floor(t / c->duration);
            float local = t - loop * c->duration;
            // Past the last round, time is held at its end. With a duration of 2 and 3 loops, t =
            // 6 would give loop 3 and local 0, the start value; it becomes loop 2 and local 2, so
            // p is 1.
            if (c->loops >= 0 && loop >= static_cast<float>(c->loops)) {
                loop = static_cast<float>(c->loops - 1);
                local = c->duration;
            }
            p = local / c->duration;
            // Odd rounds run backwards. A Yoyo of 2 loops therefore ends with p at 0, back on its
            // start value.
            if (c->loopType == LoopType::Yoyo && static_cast<long long>(loop) % 2 == 1) p = 1 - p;
        }
        c->Apply(Evaluate(c->ease, p));
    }
    if (c->onUpdate) c->onUpdate();
}

// Moves a tween to time t (delay included) and finishes it at its end.
void GotoTime(Core* c, float t) {
    // Recorded during the delay too, or the delay would never run out.
    c->elapsed = t;
    if (t < c->delay) return;
    // object may have gone together with the node, so nothing may be read or written through it
    // from here on.
    if (c->linked && !c->link.get()) {
        c->killed = true;
        return;
    }
    Progress(c, t - c->delay);
    // A callback in Progress may have killed the tween, and then onComplete must not run. An
    // endless tween does not finish here.
    if (c->loops >= 0 && t >= c->Total() && !c->killed) Finish(c);
}

void CompleteCore(Core* c) {
    if (!c->Alive()) return;
    if (c->loops < 0) {
        // Forever: end on the end value.
        const int keep = c->loops;
        // At the end of a round an endless tween wraps to p = 0, the start value. Counted as a
        // single loop, it is held at p = 1 and ends on the end value.
        c->loops = 1;
        GotoTime(c, c->Total());
        c->loops = keep;
        Finish(c);
    } else {
        GotoTime(c, c->Total());
    }
}

Core* Link(Core* c, Node* n) {
    c->link.reset(n);
    c->linked = true;
    return c;
}

Tween Handle(Core* c) { return TweenAccess::Make(c->id); }

Core* Of(const Tween& t) { return Find(TweenAccess::Id(t)); }

// A tween of a built-in property of `object`, killed with the node `link`, found by `target`.
template <class T>
Core* PropTween(Prop prop, void* object, Node* link, const void* target, T to, float s, int axis = 0) {
    // The type of to picks the Q overload and has to suit prop: a float for one axis or an alpha,
    // a Vec3 for a position. from stays empty until Capture reads it.
    Core* c = NewCore(s);
    c->prop = prop;
    c->object = object;
    c->axis = axis;
    c->to = Q(to);
    c->target = target;
    if (link) {
        Link(c, link);
        c->alias = RectTransform::Of(link);
    }
    return c;
}

}  // namespace

// ---- handle ----

Tween& Tween::SetDelay(float s) {
    // A negative delay counts as none.
    if (Core* c = Of(*this)) c->delay = std::max(0.0f, s);
    return *this;
}
Tween& Tween::SetEase(Ease e) {
    if (Core* c = Of(*this)) c->ease = e;
    return *this;
}
// Any negative count becomes -1, for ever, and 0 becomes 1. Sequences ignore the call.
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Core* c = Of(*this); c && !c->isSequence) {
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        c->loopType = type;
    }
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (Core* c = Of(*this)) c->target = target;
    return *this;
}
Tween& Tween::SetLink(Node* n) {
    if (Core* c = Of(*this)) Link(c, n);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
    if (Core* c = Of(*this)) c->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (Core* c = Of(*this)) c->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (Core* c = Of(*this)) c->onComplete = std::move(fn);
    return *this;
}
bool Tween::IsActive() const { return Of(*this) != nullptr; }
// False while the delay is still running, although IsActive is already true.
bool Tween::IsPlaying() const {
    Core* c = Of(*this);
    return c && c->started;
}
// A tween inside a sequence is left alone, since its sequence drives it. With complete, the tween
// jumps to its end and onComplete runs first; without it, onComplete does not run.
void Tween::Kill(bool complete) {
    Core* c = Of(*this);
    if (!c || c->parent) return;
    if (complete) CompleteCore(c);
    KillCore(c);
}
void Tween::Complete() {
    Core* c = Of(*this);
    if (c && !c->parent) CompleteCore(c);
}
float Tween::Duration() const {
    Core* c = Of(*this);
    // The length of one round, without delay or loops, and 0 once the tween has ended.
    return c ? c->duration : 0;
}
float Tween::Elapsed() const {
    Core* c = Of(*this);
    return c ? c->elapsed : 0;
}

// ---- sequences ----

static Sequence& AddItem(Sequence& s, float at, Tween t, std::function<void()> cb, bool advance) {
    // A callback, when given, decides the kind of item and t is ignored. advance tells whether a
    // later Join lines up with this item.
    Core* seq = Of(s);
    if (!seq) return s;
    Item it;
    it.start = at;
    if (cb) {
        it.callback = std::move(cb);
    } else {
        Core* child = Of(t);
        // Nothing is added unless the child is alive, not yet started and in no other sequence. A
        // sequence inside itself would recurse without end.
        if (!child || child->parent || child == seq || child->started) return s;
        child->parent = seq;
        // A sequence needs a finite length, so an endless child plays one round.
        if (child->loops < 0) child->loops = 1;
        it.child = child;
    }
    // The child's delay and loops are counted at this moment, so they have to be set before it is
    // added; the sequence does not grow for later changes.
    const float end = at + (it.child ? it.child->Total() : 0);
    seq->items.push_back(std::move(it));
    seq->duration = std::max(seq->duration, end);
    if (advance) {
        seq->lastStart = at;
        seq->lastEnd = end;
    }
    return s;
}

// Starts at the end of everything added so far. After an Append of 1 s and a Join of 2 s, the next
// Append starts at 2.
Sequence& Sequence::Append(Tween t) {
    Core* seq = Of(*this);
    return seq ? AddItem(*this, seq->duration, t, nullptr, true) : *this;
}
Sequence& Sequence::Join(Tween t) {
    Core* seq = Of(*this);
    return seq ? AddItem(*this, seq->lastStart, t, nullptr, true) : *this;
}
Sequence& Sequence::Insert(float at, Tween t) { return AddItem(*this, std::max(0.0f, at), t, nullptr, false); }
Sequence& Sequence::AppendInterval(float s) {
    if (Core* seq = Of(*this)) {
        // A tween joined next starts together with the interval, not after it.
        seq->lastStart = seq->duration;
        seq->duration += std::max(0.0f, s);
        seq->lastEnd = seq->duration;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Core* seq = Of(*this);
    // The start used by Join is left alone, so a Join after a callback still pairs with the tween
    // before it.
    return seq ? AddItem(*this, seq->duration, {}, std::move(fn), false) : *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    return AddItem(*this, std::max(0.0f, at), {}, std::move(fn), false);
}

// ---- creation ----

namespace Tweens {

// The node serves as the object moved, the link that ends the tween and the target it is found by.
Tween Move(Node* n, Vec3 to, float s) { return Handle(PropTween(Prop::Position, n, n, n, to, s)); }
Tween LocalMove(Node* n, Vec3 to, float s) { return Handle(PropTween(Prop::LocalPosition, n, n, n, to, s)); }
Tween LocalMoveX(Node* n, float to, float s) { return Handle(PropTween(Prop::LocalAxis, n, n, n, to, s, 0)); }
Tween LocalMoveY(Node* n, float to, float s) { return Handle(PropTween(Prop::LocalAxis, n, n, n, to, s, 1)); }
Tween LocalMoveZ(Node* n, float to, float s) { return Handle(PropTween(Prop::LocalAxis, n, n, n, to, s, 2)); }
Tween Scale(Node* n, Vec3 to, float s) { return Handle(PropTween(Prop::Scale, n, n, n, to, s)); }
Tween Scale(Node* n, float to, float s) { return Scale(n, Vec3{to, to, to}, s); }
Tween Rotate(Node* n, Vec3 to, float s) { return Handle(PropTween(Prop::Rotation, n, n, n, to, s)); }
Tween LocalRotate(Node* n, Vec3 to, float s) { return Handle(PropTween(Prop::LocalRotation, n, n, n, to, s)); }
Tween AnchorPos(RectTransform* rt, Vec2 to, float s) {
    // The rect transform is what moves, but the link and target are its node, so a search by
    // either finds the tween.
    return Handle(PropTween(Prop::Anchor, rt, rt->node(), rt->node(), to, s));
}
Tween AnchorPosX(RectTransform* rt, float to, float s) {
    return Handle(PropTween(Prop::AnchorAxis, rt, rt->node(), rt->node(), to, s, 0));
}
Tween AnchorPosY(RectTransform* rt, float to, float s) {
    return Handle(PropTween(Prop::AnchorAxis, rt, rt->node(), rt->node(), to, s, 1));
}
// Colour tweens are found by the graphic or canvas group, not by the node.
Tween Fade(Graphic* g, float a, float s) {
    Core* c = PropTween(Prop::GraphicAlpha, g, g->node(), g, a, s);
    // PropTween set this to the node's rect transform; without clearing it, killing by the rect
    // transform would stop the fade as well.
    c->alias = nullptr;
    return Handle(c);
}
Tween Fade(CanvasGroup* g, float a, float s) {
    Core* c = PropTween(Prop::GroupAlpha, g, g->node(), g, a, s);
    c->alias = nullptr;
    return Handle(c);
}
Tween ColorTo(Graphic* g, Color to, float s) {
    Core* c = PropTween(Prop::GraphicColor, g, g->node(), g, to, s);
    c->alias = nullptr;
    return Handle(c);
}
Tween Value(float from, float to, float s, std::function<void(float)> onValue) {
    // No link and no target, so only the handle or KillAll stops it early unless SetLink or
    // SetTarget is called. from is set here because Capture does nothing for Value.
    Core* c = PropTween(Prop::Value, nullptr, nullptr, nullptr, to, s);
    c->from = Q(from);
    c->set = std::move(onValue);
    return Handle(c);
}
Tween To(std::function<float()> get, std::function<void(float)> set, float to, float s) {
    Core* c = PropTween(Prop::Accessor, nullptr, nullptr, nullptr, to, s);
    c->get = std::move(get);
    c->set = std::move(set);
    return Handle(c);
}
Sequence NewSequence() {
    // The duration starts at 0 and grows as items are added.
    Core* c = NewCore(0);
    c->isSequence = true;
    Sequence s;
    static_cast<Tween&>(s) = Handle(c);
    return s;
}

// Children are left to their sequence, and a null target matches nothing.
static bool Matches(const Core* c, const void* target) {
    return !c->parent && c->Alive() && target && (c->target == target || c->alias == target);
}

int Kill(const void* target, bool complete) {
    int n = 0;
    // Walked by index because an onComplete may start a tween and make the list reallocate.
    for (std::size_t i = 0; i < reg().live.size(); ++i) {
        Core* c = reg().live[i];
        if (!Matches(c, target)) continue;
        if (complete) CompleteCore(c);
        KillCore(c);
        ++n;
    }
    return n;
}

int Complete(const void* target) {
    int n = 0;
    for (std::size_t i = 0; i < reg().live.size(); ++i) {
        Core* c = reg().live[i];
        if (!Matches(c, target)) continue;
        CompleteCore(c);
        ++n;
    }
    return n;
}

// Here a null target counts all tweens, those still in their delay included. A sequence counts as
// one.
int PlayingCount(const void* target) {
    int n = 0;
    for (const Core* c : reg().live)
        if (!c->parent && c->Alive() && (!target || c->target == target || c->alias == target)) ++n;
    return n;
}

void KillAll() {
    // KillCore runs no callbacks, so the list cannot change during this loop.
    for (Core* c : reg().live) KillCore(c);
}

void Reset() {
    // The lists hold bare pointers into store, so they are emptied before it frees the cores. Ids
    // begin again at 1, so handles must not be kept across a reset.
    reg().live.clear();
    reg().spare.clear();
    reg().retired.clear();
    reg().store.clear();
    reg().nextId = 0;
}
}  // namespace Tweens

void parts::Tweens(Context& c) {
    c.Reserve<Registry>("tweens", [](Registry&) { Tweens::Reset(); });
}

namespace Tweens {

void Update(float dt) {
    Registry& r = reg();
    ++r.depth;
    // Tweens made during this pass wait for the next one.
    const std::size_t n = r.live.size();
    // Cores leave the list only at the end of the outermost pass, so the first n entries stay in
    // place even when callbacks add more.
    for (std::size_t i = 0; i < n; ++i) {
        Core* c = r.live[i];
        // A child gets its time from its sequence; advancing it here too would move it twice.
        if (c->parent || !c->Alive()) continue;
        GotoTime(c, c->elapsed + dt);
    }
    if (--r.depth == 0) {
        // Mark first, then recycle: a sequence's children point at it until they go too.
        for (Core* c : r.live) {
            // The outermost sequence decides for all its members: a child that has ended stays
            // while the sequence runs, because the items still point at it.
            const Core* top = c;
            while (top->parent) top = top->parent;
            c->drop = !top->Alive();
        }
        // Keeps the order of those that remain, so tweens go on running in the order they were
        // made.
        std::erase_if(r.live, [&r](Core* c) {
            if (c->drop) r.retired.push_back(c);
            return c->drop;
        });
        // Callbacks are destroyed only now, with the live list whole again.
        for (Core* c : r.retired) Clear(c);
        // Offered for reuse only after being cleared, so NewCore can hand them out as they are.
        r.spare.insert(r.spare.end(), r.retired.begin(), r.retired.end());
        r.retired.clear();
    }
}

}  // namespace Tweens

}  // namespace eng

#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/loop.h"
#include "engine/node_ref.h"
#include "engine/reset.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace eng {

struct TweenAccess {
    static Tween Make(std::uint64_t id) {
        Tween t;
        t.id_ = id;
        return t;
    }
    static std::uint64_t Id(const Tween& t) { return t.id_; }
};

namespace {

struct Core;
struct Item {
    float start = 0;
    Core* child = nullptr;
    std::function<void()> callback;
    bool fired = false;
};

struct Core {
    std::uint64_t id = 0;
    const void* target = nullptr;
    const void* alias = nullptr;  // a node's rect transform answers for the node
    NodeRef link;
    bool linked = false;
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::function<void()> capture;           // reads the start value
    std::function<void(float)> apply;        // writes the value at eased progress
    std::function<void()> onStart, onUpdate, onComplete;
    bool started = false, killed = false, finished = false, drop = false;
    Core* parent = nullptr;
    bool isSequence = false;
    std::vector<Item> items;
    float lastEnd = 0, lastStart = 0;

    float Total() const {
        if (isSequence) return delay + duration;
        return delay + duration * static_cast<float>(loops < 0 ? 1 : loops);
    }
    bool Alive() const { return !killed && !finished && (!linked || link.get()); }
};

struct Registry {
    std::vector<std::unique_ptr<Core>> all;
    std::uint64_t nextId = 0;
    int depth = 0;
};
Registry& reg() {
    static Registry r;
    return r;
}

void KillCore(Core* c) {
    c->killed = true;
    for (auto& it : c->items)
        if (it.child) KillCore(it.child);
}

const bool registered = (OnReset([] {
                             reg().all.clear();
                             reg().nextId = 0;
                         }),
                         true);

void EnsureHooked() {
    (void)registered;
    FrameLoop& loop = FrameLoop::Get();
    if (!loop.tweens) loop.tweens = [](float dt) { Tweens::Update(dt); };
}

Core* Find(std::uint64_t id) {
    if (id == 0) return nullptr;
    for (auto& c : reg().all)
        if (c->id == id) return c->Alive() ? c.get() : nullptr;
    return nullptr;
}

Core* NewCore(float duration) {
    EnsureHooked();
    auto c = std::make_unique<Core>();
    c->id = ++reg().nextId;
    c->duration = std::max(0.0f, duration);
    Core* raw = c.get();
    reg().all.push_back(std::move(c));
    return raw;
}

void Finish(Core* c) {
    if (c->finished) return;
    c->finished = true;
    if (c->onComplete) c->onComplete();
}

void GotoTime(Core* c, float t);

void Progress(Core* c, float t) {
    if (!c->started) {
        c->started = true;
        if (c->capture) c->capture();
        if (c->onStart) c->onStart();
    }
    if (c->isSequence) {
        for (std::size_t i = 0; i < c->items.size(); ++i) {
            Item& it = c->items[i];
            if (t < it.start) continue;
            if (it.callback) {
                if (!it.fired) {
                    it.fired = true;
                    it.callback();
                }
            } else if (it.child && it.child->Alive()) {
                GotoTime(it.child, std::min(t - it.start, it.child->Total()));
            }
        }
    } else if (c->apply) {
        float p = 1;
        if (c->duration > 0) {
            float loop = std::floor(t / c->duration);
            float local = t - loop * c->duration;
            if (c->loops >= 0 && loop >= static_cast<float>(c->loops)) {
                loop = static_cast<float>(c->loops - 1);
                local = c->duration;
            }
            p = local / c->duration;
            if (c->loopType == LoopType::Yoyo && static_cast<long long>(loop) % 2 == 1) p = 1 - p;
        }
        c->apply(Evaluate(c->ease, p));
    }
    if (c->onUpdate) c->onUpdate();
}

// Moves a tween to time t (delay included) and finishes it at its end.
void GotoTime(Core* c, float t) {
    c->elapsed = t;
    if (t < c->delay) return;
    if (c->linked && !c->link.get()) {
        c->killed = true;
        return;
    }
    Progress(c, t - c->delay);
    if (c->loops >= 0 && t >= c->Total() && !c->killed) Finish(c);
}

void CompleteCore(Core* c) {
    if (!c->Alive()) return;
    if (c->loops < 0) {
        // Forever: end on the end value.
        const int keep = c->loops;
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

template <class T>
Core* PropTween(Node* link, const void* target, std::function<T()> get, std::function<void(T)> set, T to, float s,
                T (*lerp)(T, T, float)) {
    Core* c = NewCore(s);
    auto from = std::make_shared<T>();
    c->capture = [from, get] { *from = get(); };
    c->apply = [from, set, to, lerp](float p) { set(lerp(*from, to, p)); };
    c->target = target;
    if (link) {
        Link(c, link);
        c->alias = RectTransform::Of(link);
    }
    return c;
}

Vec3 L3(Vec3 a, Vec3 b, float t) { return Lerp(a, b, t); }
Vec2 L2(Vec2 a, Vec2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
float L1(float a, float b, float t) { return Lerp(a, b, t); }
Color LC(Color a, Color b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)}; }
// Angles take the short way round.
Vec3 LAngles(Vec3 a, Vec3 b, float t) {
    auto near = [](float from, float to) {
        float d = std::fmod(to - from, 360.0f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        return from + d;
    };
    return Lerp(a, Vec3{near(a.x, b.x), near(a.y, b.y), near(a.z, b.z)}, t);
}

}  // namespace

// ---- handle ----

Tween& Tween::SetDelay(float s) {
    if (Core* c = Of(*this)) c->delay = std::max(0.0f, s);
    return *this;
}
Tween& Tween::SetEase(Ease e) {
    if (Core* c = Of(*this)) c->ease = e;
    return *this;
}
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
bool Tween::IsPlaying() const {
    Core* c = Of(*this);
    return c && c->started;
}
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
    return c ? c->duration : 0;
}
float Tween::Elapsed() const {
    Core* c = Of(*this);
    return c ? c->elapsed : 0;
}

// ---- sequences ----

static Sequence& AddItem(Sequence& s, float at, Tween t, std::function<void()> cb, bool advance) {
    Core* seq = Of(s);
    if (!seq) return s;
    Item it;
    it.start = at;
    if (cb) {
        it.callback = std::move(cb);
    } else {
        Core* child = Of(t);
        if (!child || child->parent || child == seq || child->started) return s;
        child->parent = seq;
        if (child->loops < 0) child->loops = 1;
        it.child = child;
    }
    const float end = at + (it.child ? it.child->Total() : 0);
    seq->items.push_back(std::move(it));
    seq->duration = std::max(seq->duration, end);
    if (advance) {
        seq->lastStart = at;
        seq->lastEnd = end;
    }
    return s;
}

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
        seq->lastStart = seq->duration;
        seq->duration += std::max(0.0f, s);
        seq->lastEnd = seq->duration;
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Core* seq = Of(*this);
    return seq ? AddItem(*this, seq->duration, {}, std::move(fn), false) : *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    return AddItem(*this, std::max(0.0f, at), {}, std::move(fn), false);
}

// ---- creation ----

namespace Tweens {

Tween Move(Node* n, Vec3 to, float s) {
    return Handle(PropTween<Vec3>(n, n, [n] { return n->position(); }, [n](Vec3 v) { n->set_position(v); }, to, s, L3));
}
Tween LocalMove(Node* n, Vec3 to, float s) {
    return Handle(PropTween<Vec3>(n, n, [n] { return n->localPosition(); }, [n](Vec3 v) { n->set_localPosition(v); }, to, s, L3));
}
static Tween LocalAxis(Node* n, int axis, float to, float s) {
    return Handle(PropTween<float>(
        n, n, [n, axis] { const Vec3 p = n->localPosition(); return axis == 0 ? p.x : axis == 1 ? p.y : p.z; },
        [n, axis](float v) {
            Vec3 p = n->localPosition();
            (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
            n->set_localPosition(p);
        },
        to, s, L1));
}
Tween LocalMoveX(Node* n, float to, float s) { return LocalAxis(n, 0, to, s); }
Tween LocalMoveY(Node* n, float to, float s) { return LocalAxis(n, 1, to, s); }
Tween LocalMoveZ(Node* n, float to, float s) { return LocalAxis(n, 2, to, s); }
Tween Scale(Node* n, Vec3 to, float s) {
    return Handle(PropTween<Vec3>(n, n, [n] { return n->localScale(); }, [n](Vec3 v) { n->set_localScale(v); }, to, s, L3));
}
Tween Scale(Node* n, float to, float s) { return Scale(n, Vec3{to, to, to}, s); }
Tween Rotate(Node* n, Vec3 to, float s) {
    return Handle(PropTween<Vec3>(n, n, [n] { return n->eulerAngles(); }, [n](Vec3 v) { n->set_eulerAngles(v); }, to, s, LAngles));
}
Tween LocalRotate(Node* n, Vec3 to, float s) {
    return Handle(PropTween<Vec3>(n, n, [n] { return n->localEulerAngles(); }, [n](Vec3 v) { n->set_localEulerAngles(v); }, to, s, LAngles));
}
Tween AnchorPos(RectTransform* rt, Vec2 to, float s) {
    return Handle(PropTween<Vec2>(rt->node(), rt->node(), [rt] { return rt->anchoredPosition(); },
                                  [rt](Vec2 v) { rt->set_anchoredPosition(v); }, to, s, L2));
}
static Tween AnchorAxis(RectTransform* rt, int axis, float to, float s) {
    return Handle(PropTween<float>(
        rt->node(), rt->node(), [rt, axis] { return axis == 0 ? rt->anchoredPosition().x : rt->anchoredPosition().y; },
        [rt, axis](float v) {
            Vec2 p = rt->anchoredPosition();
            (axis == 0 ? p.x : p.y) = v;
            rt->set_anchoredPosition(p);
        },
        to, s, L1));
}
Tween AnchorPosX(RectTransform* rt, float to, float s) { return AnchorAxis(rt, 0, to, s); }
Tween AnchorPosY(RectTransform* rt, float to, float s) { return AnchorAxis(rt, 1, to, s); }
Tween Fade(Graphic* g, float a, float s) {
    Core* c = PropTween<float>(g->node(), g, [g] { return g->color.a; }, [g](float v) { g->color.a = v; }, a, s, L1);
    c->alias = nullptr;
    return Handle(c);
}
Tween Fade(CanvasGroup* g, float a, float s) {
    Core* c = PropTween<float>(g->node(), g, [g] { return g->alpha; }, [g](float v) { g->alpha = v; }, a, s, L1);
    c->alias = nullptr;
    return Handle(c);
}
Tween ColorTo(Graphic* g, Color to, float s) {
    Core* c = PropTween<Color>(g->node(), g, [g] { return g->color; }, [g](Color v) { g->color = v; }, to, s, LC);
    c->alias = nullptr;
    return Handle(c);
}
Tween Value(float from, float to, float s, std::function<void(float)> onValue) {
    Core* c = NewCore(s);
    c->apply = [from, to, onValue = std::move(onValue)](float p) {
        if (onValue) onValue(Lerp(from, to, p));
    };
    return Handle(c);
}
Tween To(std::function<float()> get, std::function<void(float)> set, float to, float s) {
    return Handle(PropTween<float>(nullptr, nullptr, std::move(get), std::move(set), to, s, L1));
}
Sequence NewSequence() {
    Core* c = NewCore(0);
    c->isSequence = true;
    Sequence s;
    static_cast<Tween&>(s) = Handle(c);
    return s;
}

static bool Matches(const Core* c, const void* target) {
    return !c->parent && c->Alive() && target && (c->target == target || c->alias == target);
}

int Kill(const void* target, bool complete) {
    int n = 0;
    for (std::size_t i = 0; i < reg().all.size(); ++i) {
        Core* c = reg().all[i].get();
        if (!Matches(c, target)) continue;
        if (complete) CompleteCore(c);
        KillCore(c);
        ++n;
    }
    return n;
}

int Complete(const void* target) {
    int n = 0;
    for (std::size_t i = 0; i < reg().all.size(); ++i) {
        Core* c = reg().all[i].get();
        if (!Matches(c, target)) continue;
        CompleteCore(c);
        ++n;
    }
    return n;
}

int PlayingCount(const void* target) {
    int n = 0;
    for (auto& c : reg().all)
        if (!c->parent && c->Alive() && (!target || c->target == target || c->alias == target)) ++n;
    return n;
}

void KillAll() {
    for (auto& c : reg().all) KillCore(c.get());
}

void Update(float dt) {
    Registry& r = reg();
    ++r.depth;
    // Tweens made during this pass wait for the next one.
    const std::size_t n = r.all.size();
    for (std::size_t i = 0; i < n; ++i) {
        Core* c = r.all[i].get();
        if (c->parent || !c->Alive()) continue;
        GotoTime(c, c->elapsed + dt);
    }
    if (--r.depth == 0) {
        // Mark first, then erase: a sequence's children point at it until they go too.
        for (auto& c : r.all) {
            const Core* top = c.get();
            while (top->parent) top = top->parent;
            c->drop = !top->Alive();
        }
        std::erase_if(r.all, [](const std::unique_ptr<Core>& c) { return c->drop; });
    }
}

}  // namespace Tweens

}  // namespace eng

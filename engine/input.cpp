#include "engine/input.h"

#include <deque>
#include <optional>

#include "engine/context_parts.h"
#include "engine/screen.h"

namespace eng {

namespace {
enum class Q { Down, Move, Up, Back, Focus, Quit, ScreenDown, ScreenMove, ScreenUp };
struct Queued {
    Q kind;
    Vec2 pos;
    bool focused;
    std::optional<double> atMs;  // the touch's own time; none: the frame's
};
// Input queued for the next frame and files dropped, waiting for the game.
struct Pending {
    std::deque<Queued> queue;
    std::vector<std::string> dropped;
};
std::deque<Queued>& queue() { return Context::Current().Get<Pending>().queue; }
std::vector<std::string>& dropped() { return Context::Current().Get<Pending>().dropped; }
}  // namespace

void Input::QueueTouchDown(Vec2 p, std::optional<double> atMs) { queue().push_back({Q::Down, p, false, atMs}); }
void Input::QueueTouchMove(Vec2 p, std::optional<double> atMs) { queue().push_back({Q::Move, p, false, atMs}); }
void Input::QueueTouchUp(std::optional<double> atMs) { queue().push_back({Q::Up, {}, false, atMs}); }
std::size_t Input::queued() { return queue().size(); }
void Input::QueueTouchAt(TouchEdge edge, Vec2 p) {
    const Q kind = edge == TouchEdge::Down ? Q::ScreenDown : edge == TouchEdge::Move ? Q::ScreenMove : Q::ScreenUp;
    queue().push_back({kind, p, false, std::nullopt});
}
void Input::QueueBack() { queue().push_back({Q::Back, {}, false, std::nullopt}); }
void Input::QueueFocus(bool focused) { queue().push_back({Q::Focus, {}, focused, std::nullopt}); }
void Input::QueueQuit() { queue().push_back({Q::Quit, {}, false, std::nullopt}); }

void Input::HostFileDropped(std::string path) { dropped().push_back(std::move(path)); }
void Input::QueueFileDrop(std::string path) { dropped().push_back(std::move(path)); }

std::vector<std::string> Input::TakeDroppedFiles() {
    std::vector<std::string> out;
    out.swap(dropped());
    return out;
}

void Input::ApplyQueued(HostEvents& ev) {
    State& s = state();
    // A whole touch (down and up) may arrive in one frame: both edges are seen that frame.
    // A touch timed later than this frame holds the queue back, so order is kept.
    while (!queue().empty()) {
        const Queued e = queue().front();
        if (e.atMs && *e.atMs > s.frameMs + 1e-6) break;
        queue().pop_front();
        const double at = e.atMs.value_or(s.frameMs);
        switch (e.kind) {
            case Q::Down: HostTouchDown(FromTopLeft(e.pos), at); break;
            case Q::Move: HostTouchMove(FromTopLeft(e.pos)); break;
            case Q::Up: HostTouchUp(s.pos, at); break;
            case Q::ScreenDown: HostTouchDown(e.pos); break;
            case Q::ScreenMove: HostTouchMove(e.pos); break;
            case Q::ScreenUp: HostTouchUp(e.pos); break;
            case Q::Back: s.back = true; break;
            case Q::Focus:
                ev.focusChanged = true;
                ev.focused = e.focused;
                break;
            case Q::Quit: ev.quit = true; break;
        }
    }
}

void Input::BeginFrame(double frameMs) {
    State& s = state();
    s.frameMs = frameMs;
    s.down = false;
    s.up = false;
    s.back = false;
}

void Input::HostTouchDown(Vec2 p, double atMs) {
    State& s = state();
    // Only the first finger counts: a second press while held is ignored.
    if (s.held) return;
    s.held = true;
    s.down = true;
    s.pos = p;
    s.downMs = atMs;
    if (s.listener) s.listener(TouchEdge::Down, p);
}

void Input::HostTouchMove(Vec2 p) {
    State& s = state();
    if (!s.held) return;
    s.pos = p;
    if (s.listener) s.listener(TouchEdge::Move, p);
}

void Input::HostTouchUp(Vec2 p, double atMs) {
    State& s = state();
    if (!s.held) return;
    s.held = false;
    s.up = true;
    s.pos = p;
    s.upMs = atMs;
    if (s.listener) s.listener(TouchEdge::Up, p);
}

void Input::Reset() {
    // The touch listener stays: it is the recorder's, installed once per start.
    State& s = state();
    const TouchListener listener = s.listener;
    s = State{};
    s.listener = listener;
    queue().clear();
    dropped().clear();
}

void parts::Input(Context& c) {
    c.Reserve<Input::State>("input");
    c.Reserve<Pending>("input queue");
    c.Get<Input::State>();
}

// On a screen 720 high, y 100 becomes 620.
Vec2 Input::FromTopLeft(Vec2 p) { return {p.x, static_cast<float>(Screen::height) - p.y}; }

}  // namespace eng

#include "engine/input.h"

#include <deque>
#include <optional>

#include "engine/screen.h"

namespace eng {

bool Input::held_ = false;
bool Input::down_ = false;
bool Input::up_ = false;
bool Input::back_ = false;
Vec2 Input::pos_{};
double Input::frameMs_ = 0;
double Input::downMs_ = 0;
double Input::upMs_ = 0;
Input::TouchListener Input::listener_ = nullptr;

namespace {
enum class Q { Down, Move, Up, Back, Focus, Quit, ScreenDown, ScreenMove, ScreenUp };
struct Queued {
    Q kind;
    Vec2 pos;
    bool focused;
    std::optional<double> atMs;  // the touch's own time; none: the frame's
};
std::deque<Queued>& queue() {
    static std::deque<Queued> q;
    return q;
}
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

namespace {
std::vector<std::string>& dropped() {
    static std::vector<std::string> d;
    return d;
}
}  // namespace

void Input::HostFileDropped(std::string path) { dropped().push_back(std::move(path)); }
void Input::QueueFileDrop(std::string path) { dropped().push_back(std::move(path)); }

std::vector<std::string> Input::TakeDroppedFiles() {
    std::vector<std::string> out;
    out.swap(dropped());
    return out;
}

void Input::ApplyQueued(HostEvents& ev) {
    // A whole touch (down and up) may arrive in one frame: both edges are seen that frame.
    // A touch timed later than this frame holds the queue back, so order is kept.
    while (!queue().empty()) {
        const Queued e = queue().front();
        if (e.atMs && *e.atMs > frameMs_ + 1e-6) break;
        queue().pop_front();
        const double at = e.atMs.value_or(frameMs_);
        switch (e.kind) {
            case Q::Down: HostTouchDown(FromTopLeft(e.pos), at); break;
            case Q::Move: HostTouchMove(FromTopLeft(e.pos)); break;
            case Q::Up: HostTouchUp(pos_, at); break;
            case Q::ScreenDown: HostTouchDown(e.pos); break;
            case Q::ScreenMove: HostTouchMove(e.pos); break;
            case Q::ScreenUp: HostTouchUp(e.pos); break;
            case Q::Back: back_ = true; break;
            case Q::Focus: ev.focusChanged = true; ev.focused = e.focused; break;
            case Q::Quit: ev.quit = true; break;
        }
    }
}

void Input::BeginFrame(double frameMs) {
    frameMs_ = frameMs;
    down_ = false;
    up_ = false;
    back_ = false;
}

void Input::HostTouchDown(Vec2 p, double atMs) {
    // Only the first finger counts: a second press while held is ignored.
    if (held_) return;
    held_ = true;
    down_ = true;
    pos_ = p;
    downMs_ = atMs;
    if (listener_) listener_(TouchEdge::Down, p);
}

void Input::HostTouchMove(Vec2 p) {
    if (!held_) return;
    pos_ = p;
    if (listener_) listener_(TouchEdge::Move, p);
}

void Input::HostTouchUp(Vec2 p, double atMs) {
    if (!held_) return;
    held_ = false;
    up_ = true;
    pos_ = p;
    upMs_ = atMs;
    if (listener_) listener_(TouchEdge::Up, p);
}

void Input::Reset() {
    held_ = down_ = up_ = back_ = false;
    pos_ = {};
    sink_ = nullptr;
    frameMs_ = downMs_ = upMs_ = 0;
    queue().clear();
    dropped().clear();
}

Vec2 Input::FromTopLeft(Vec2 p) { return {p.x, static_cast<float>(Screen::height) - p.y}; }

}  // namespace eng

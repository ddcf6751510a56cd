#include "engine/input.h"

#include <deque>

#include "engine/screen.h"

namespace eng {

bool Input::held_ = false;
bool Input::down_ = false;
bool Input::up_ = false;
bool Input::back_ = false;
Vec2 Input::pos_{};
Input::TouchListener Input::listener_ = nullptr;

namespace {
enum class Q { Down, Move, Up, Back, Focus, Quit, ScreenDown, ScreenMove, ScreenUp };
struct Queued {
    Q kind;
    Vec2 pos;
    bool focused;
};
std::deque<Queued>& queue() {
    static std::deque<Queued> q;
    return q;
}
}  // namespace

void Input::QueueTouchDown(Vec2 p) { queue().push_back({Q::Down, p, false}); }
void Input::QueueTouchMove(Vec2 p) { queue().push_back({Q::Move, p, false}); }
void Input::QueueTouchUp() { queue().push_back({Q::Up, {}, false}); }
void Input::QueueTouchAt(TouchEdge edge, Vec2 p) {
    const Q kind = edge == TouchEdge::Down ? Q::ScreenDown : edge == TouchEdge::Move ? Q::ScreenMove : Q::ScreenUp;
    queue().push_back({kind, p, false});
}
void Input::QueueBack() { queue().push_back({Q::Back, {}, false}); }
void Input::QueueFocus(bool focused) { queue().push_back({Q::Focus, {}, focused}); }
void Input::QueueQuit() { queue().push_back({Q::Quit, {}, false}); }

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
    while (!queue().empty()) {
        const Queued e = queue().front();
        queue().pop_front();
        switch (e.kind) {
            case Q::Down: HostTouchDown(FromTopLeft(e.pos)); break;
            case Q::Move: HostTouchMove(FromTopLeft(e.pos)); break;
            case Q::Up: HostTouchUp(pos_); break;
            case Q::ScreenDown: HostTouchDown(e.pos); break;
            case Q::ScreenMove: HostTouchMove(e.pos); break;
            case Q::ScreenUp: HostTouchUp(e.pos); break;
            case Q::Back: back_ = true; break;
            case Q::Focus: ev.focusChanged = true; ev.focused = e.focused; break;
            case Q::Quit: ev.quit = true; break;
        }
    }
}

void Input::BeginFrame() {
    down_ = false;
    up_ = false;
    back_ = false;
}

void Input::HostTouchDown(Vec2 p) {
    // Only the first finger counts: a second press while held is ignored.
    if (held_) return;
    held_ = true;
    down_ = true;
    pos_ = p;
    if (listener_) listener_(TouchEdge::Down, p);
}

void Input::HostTouchMove(Vec2 p) {
    if (!held_) return;
    pos_ = p;
    if (listener_) listener_(TouchEdge::Move, p);
}

void Input::HostTouchUp(Vec2 p) {
    if (!held_) return;
    held_ = false;
    up_ = true;
    pos_ = p;
    if (listener_) listener_(TouchEdge::Up, p);
}

void Input::Reset() {
    held_ = down_ = up_ = back_ = false;
    pos_ = {};
    sink_ = nullptr;
    queue().clear();
    dropped().clear();
}

Vec2 Input::FromTopLeft(Vec2 p) { return {p.x, static_cast<float>(Screen::height) - p.y}; }

}  // namespace eng

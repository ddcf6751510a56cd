#pragma once
// Primary touch (or left mouse button), back key and focus, as seen during the current frame.
// Positions are screen pixels of the design resolution with the origin at the bottom left.
// Each touch edge also keeps its own time on the frame clock's timeline (ms): when it
// happened, which is earlier than the frame that sees it. Whatever must be timed finer than a
// frame (tapping along with a beat) reads that time.
#include "engine/context.h"
#include "engine/host.h"
#include "engine/math.h"

#include <optional>
#include <string>
#include <vector>

namespace eng {

class Input {
public:
    // Frame state
    static bool touchHeld() { return state().held; }
    static bool touchDown() { return state().down; }  // pressed this frame
    static bool touchUp() { return state().up; }      // released this frame
    static Vec2 touchPosition() { return state().pos; }
    static bool backPressed() { return state().back; }
    // When the latest press and release happened, ms on the frame clock (0 before any).
    static double touchDownTimeMs() { return state().downMs; }
    static double touchUpTimeMs() { return state().upMs; }

    // Host side: called while polling, before the frame's game code runs. BeginFrame takes
    // the frame's time (ms on the frame clock): an edge given no time of its own gets it.
    static void BeginFrame(double frameMs = 0);
    static void HostTouchDown(Vec2 screenPos) { HostTouchDown(screenPos, state().frameMs); }
    static void HostTouchUp(Vec2 screenPos) { HostTouchUp(screenPos, state().frameMs); }
    static void HostTouchDown(Vec2 screenPos, double atMs);
    static void HostTouchMove(Vec2 screenPos);
    static void HostTouchUp(Vec2 screenPos, double atMs);
    static void HostBack() { state().back = true; }
    // A file dropped on the window (its path); handed to the game at the frame's start.
    static void HostFileDropped(std::string path);
    static std::vector<std::string> TakeDroppedFiles();
    static void Reset();

    // Scripted input (headless runs, tests): queued now, applied right after the host polled
    // the next frame. Positions are top-left design pixels. A touch given a time (ms on the
    // frame clock) happens then: it waits in the queue, and everything queued after it, until
    // the first frame whose time has reached it.
    static void QueueTouchDown(Vec2 topLeft, std::optional<double> atMs = std::nullopt);
    static void QueueTouchMove(Vec2 topLeft, std::optional<double> atMs = std::nullopt);
    static void QueueTouchUp(std::optional<double> atMs = std::nullopt);
    // Queued input not yet applied.
    static std::size_t queued();
    // A touch change in screen coordinates, exactly as a listener was told it (replays).
    enum class TouchEdge { Down, Move, Up };
    static void QueueTouchAt(TouchEdge edge, Vec2 screenPos);
    static void QueueBack();
    static void QueueFocus(bool focused);
    static void QueueQuit();
    static void QueueFileDrop(std::string path);
    static void ApplyQueued(HostEvents& ev);

    // Told of every change of the primary touch as it is applied (down, move, up), with its
    // screen position; one listener (the replay recorder). Null: none.
    using TouchListener = void (*)(TouchEdge edge, Vec2 screenPos);
    static void SetTouchListener(TouchListener l) { state().listener = l; }

    // While a sink is set, what the player does at the window (pointer, back key, keys, focus)
    // goes to it instead of the game, whose input then comes only from the queue (a recorded
    // run being watched, with its own controls). Null: the player plays.
    class PlayerSink {
    public:
        virtual ~PlayerSink() = default;
        virtual void Touch(TouchEdge edge, Vec2 screenPos) = 0;
        virtual void Back() = 0;
        // A key by its character (' ', '1', '+', ...; keypad keys as their characters).
        virtual void Key(char key) = 0;
    };
    static void SetPlayerSink(PlayerSink* s) { state().sink = s; }
    static PlayerSink* playerSink() { return state().sink; }

    // Converts top-left-origin design pixels (window, scripts) to screen coordinates.
    static Vec2 FromTopLeft(Vec2 p);

    // What the game context owns for this facade (engine/context.h); the queued input is the
    // input part's too (engine/input.cpp).
    struct State {
        bool held = false, down = false, up = false, back = false;
        Vec2 pos{};
        double frameMs = 0, downMs = 0, upMs = 0;
        TouchListener listener = nullptr;
        PlayerSink* sink = nullptr;
    };

private:
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng

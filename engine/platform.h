#pragma once
// Platform services the game treats as outside the engine. Each is an interface with a
// desktop provider behind it; tests may install their own.
#include <functional>
#include <memory>
#include <string>

#include "engine/context.h"

namespace eng {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual void Vibrate(int ms) = 0;
    virtual bool IsExcludedDevice() const = 0;
};

// No vibration motor on a desktop: the request is logged, and shown (a window shakes its
// picture) when a way to show it is given.
class DesktopVibrator : public Vibrator {
public:
    explicit DesktopVibrator(bool excluded, std::function<void(int ms)> show = nullptr)
        : excluded_(excluded), show_(std::move(show)) {}
    void Vibrate(int ms) override;
    bool IsExcludedDevice() const override { return excluded_; }
    int requests() const { return requests_; }

private:
    bool excluded_;
    std::function<void(int ms)> show_;
    int requests_ = 0;
};

struct Device {
    // Installed memory in megabytes; an injected value wins (tests).
    static int SystemMemoryMB();
    static std::string DeviceName();
    static void InjectMemoryMB(int mb);
    // Gives the allocator's free pages back to the system. The game calls it at quiet moments
    // (a run loaded, its results open): what a run's loading and end freed stays resident
    // otherwise, held by the allocator for later.
    static void ReturnFreeMemory();
};

class Platform {
public:
    // May be null: no vibrator available.
    static Vibrator* vibrator() { return state().vibrator.get(); }
    static void SetVibrator(std::unique_ptr<Vibrator> v) { state().vibrator = std::move(v); }
    static void Reset();

    // What the game context owns for this facade (engine/context.h).
    struct State {
        std::unique_ptr<Vibrator> vibrator;
        int injectedMemoryMB = 0;  // Device's: tests inject it
    };

private:
    friend struct Device;
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng

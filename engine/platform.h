#pragma once
// Platform services the game treats as outside the engine. Each is an interface with a
// desktop provider behind it; tests may install their own.
#include <functional>
#include <memory>
#include <string>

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
    static void InjectMemoryMB(int mb) { injectedMemoryMB_ = mb; }
    static inline int injectedMemoryMB_ = 0;
};

class Platform {
public:
    // May be null: no vibrator available.
    static Vibrator* vibrator() { return vibrator_.get(); }
    static void SetVibrator(std::unique_ptr<Vibrator> v) { vibrator_ = std::move(v); }
    static void Reset();

private:
    static std::unique_ptr<Vibrator> vibrator_;
};

}  // namespace eng

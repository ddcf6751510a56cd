#pragma once
// Opening web pages and the device's store page: a platform service. A desktop has no store
// app, so its provider writes the address to the log; tests install their own to see it.
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"

namespace eng {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address could not be handed on (the caller only logs it).
    virtual bool Open(const std::string& url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
public:
    bool Open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

class Urls {
public:
    // The installed opener; a desktop one when none was installed.
    static UrlOpener& opener();
    static void SetOpener(std::unique_ptr<UrlOpener> o) { state().opener = std::move(o); }
    static void Reset() { state().opener.reset(); }

    // What the game context owns for this facade (engine/context.h).
    struct State {
        std::unique_ptr<UrlOpener> opener;
    };

private:
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng

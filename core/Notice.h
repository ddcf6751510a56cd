#pragma once
// The rising tip ("Network link failure", "Failed to load the AD"): the tip dialog shows it
// and registers itself at start-up, so folders below the screens can say something too.
#include <functional>
#include <string>

class Notice {
public:
    // Nothing shows before a shower is registered (the line is still logged).
    static void Tip(const std::string& text);
    static void SetTipShower(std::function<void(const std::string&)> shower) { shower_ = std::move(shower); }

private:
    static inline std::function<void(const std::string&)> shower_;
};

#pragma once
// Opening web pages and the device's store page: a platform service. A desktop has no store
// app, so its provider writes the address to the log; tests install their own to see it.
#include <memory>
#include <string>
#include <vector>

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
    static void SetOpener(std::unique_ptr<UrlOpener> o) { opener_ = std::move(o); }
    static void Reset() { opener_.reset(); }

private:
    static inline std::unique_ptr<UrlOpener> opener_;
};

}  // namespace eng

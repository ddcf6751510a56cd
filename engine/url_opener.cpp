#include "engine/url_opener.h"

#include "engine/log.h"

namespace eng {

bool DesktopUrlOpener::Open(const std::string& url) {
    // Only addresses we built ourselves come here; nothing is run or fetched.
    opened_.push_back(url);
    Log::Info("open URL: " + url);
    return true;
}

UrlOpener& Urls::opener() {
    State& s = state();
    if (!s.opener) s.opener = std::make_unique<DesktopUrlOpener>();
    return *s.opener;
}

}  // namespace eng

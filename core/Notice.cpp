/*
 * Logs each tip, then hands it to the registered shower if there is one.
 */
#include "core/Notice.h"

#include "engine/log.h"

void Notice::Tip(const std::string& text) {
    eng::Log::Info("tip: " + text);
    if (shower_) shower_(text);
}

/*
 * Hands out texture ids that are indices into entries_, which only grows, so an id once given
 * keeps its meaning.
 */
#include "engine/gfx/texture_registry.h"

namespace eng::gfx {

TextureRegistry::TextureRegistry() {
    // The order of these three fixes their ids: "missing" must land on kMissing (1) and "soft dot"
    // on kSoftDot (2).
    entries_.push_back({"", "white"});
    entries_.push_back({"", "missing"});
    entries_.push_back({"", "soft dot"});
}

TextureId TextureRegistry::ForFile(std::string_view file) {
    if (file.empty()) return kMissing;
    if (auto it = byFile_.find(file); it != byFile_.end()) return it->second;
    const auto id = static_cast<TextureId>(entries_.size());
    entries_.push_back({std::string(file), std::string(file)});
    byFile_.emplace(std::string(file), id);
    return id;
}

TextureId TextureRegistry::Reserve(std::string label) {
    const auto id = static_cast<TextureId>(entries_.size());
    entries_.push_back({"", std::move(label)});
    return id;
}

}  // namespace eng::gfx

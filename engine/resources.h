#pragma once
// Packed resources. A resource root holds "Resources/" (loaded by path without extension,
// e.g. "csv/song_list") and "StreamingAssets/" (files by relative path). An overlay root, when
// set, is searched first, file by file.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/context.h"

namespace eng {

class Resources {
public:
    static void SetRoots(std::filesystem::path base, std::filesystem::path overlay = {});
    static const std::filesystem::path& base() { return state().base; }
    static const std::filesystem::path& overlay() { return state().overlay; }

    // The file behind a resource path; tries the path as given, then with each extension.
    static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                        std::initializer_list<const char*> extensions);
    // Text resource (".txt", ".csv", ".json" or as given); nullopt when absent.
    static std::optional<std::string> LoadText(std::string_view resourcePath);
    // A file of the streaming area, searched in the overlay first.
    static std::optional<std::filesystem::path> StreamingFile(std::string_view relPath);
    // The streaming directory of the base root.
    static std::filesystem::path StreamingDir() { return state().base / "StreamingAssets"; }

    // What the game context owns for this facade (engine/context.h).
    struct State {
        std::filesystem::path base, overlay;
    };

private:
    static State& state() { return Context::Current().Get<State>(); }
};

}  // namespace eng

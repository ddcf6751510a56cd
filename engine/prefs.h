#pragma once
// Stored preferences: strings by key, kept in one file in private storage. Every change is
// written at once through the atomic file write, so the file always holds a whole set.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Prefs {
public:
    // The stored string, or def when the key is absent.
    static std::string GetString(std::string_view key, std::string_view def = {});
    static bool HasKey(std::string_view key);
    static std::vector<std::string> Keys();
    // Stores the value and rewrites the file; false (with a reason) when the file could not be
    // written. The value is kept in memory either way.
    static bool SetString(std::string_view key, std::string_view value, std::string* error = nullptr);
    static bool DeleteKey(std::string_view key, std::string* error = nullptr);

    // The preferences file of the current private storage directory (empty when none is set).
    static std::filesystem::path FilePath();
    static constexpr const char* kFileName = "prefs.json";

    // Forgets what is in memory; the next access reads the file again.
    static void Reset();
};

}  // namespace eng

#include "data/JsonDataTool.h"

#include <filesystem>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/storage.h"

namespace fs = std::filesystem;

namespace {
// Save files only ever live in private storage; without it set, a save path would point at
// the file-system root.
void RequireStorage() {
    if (eng::Storage::DataDir().empty()) throw std::runtime_error("no private storage directory is set");
}
}  // namespace

std::string JsonDataTool::josnDir() { return eng::Storage::DataDir().string() + "/json"; }

bool JsonDataTool::FileExists(const std::string& path) {
    RequireStorage();
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string JsonDataTool::LoadText(const std::string& path, LoadMode mode) {
    if (mode == LoadMode::Resouces) {
        auto text = eng::Resources::LoadText(path);
        if (!text) throw std::runtime_error("resource not found: " + path);
        return *text;
    }
    auto text = eng::ReadFile(path);
    if (!text) throw std::runtime_error("cannot read " + path);
    return *text;
}

std::string JsonDataTool::StripBom(const std::string& text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::string JsonDataTool::FallBack(const std::string& path, const std::string& why, const std::string& text) {
    eng::Log::Info(why + " 错误的字符串解析 :\n" + text);
    std::string copy = eng::Prefs::GetString(path);
    eng::Log::Info(why + " PlayerPrefs  解析 :\n" + copy);
    return copy;
}

void JsonDataTool::BothUnusable(const std::string& path, const std::string& why) {
    eng::Log::Error("save " + path + " and its preferences copy are both unusable (" + why +
                    "); starting from a new record");
}

void JsonDataTool::WriteText(const std::string& path, const std::string& json) {
    std::string error;
    try {
        RequireStorage();
        if (!eng::WriteFileAtomic(path, json, &error)) eng::Log::Error("save " + path + " not written: " + error);
    } catch (const std::exception& e) {
        eng::Log::Error("save " + path + " not written: " + e.what());
    }
    // The copy is kept even when the file could not be written.
    if (!eng::Prefs::SetString(path, json, &error))
        eng::Log::Error("preferences copy of " + path + " not written: " + error);
}

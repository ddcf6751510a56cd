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
    return fs::exists(path, ec);  // a link to nothing counts as missing
}

std::string JsonDataTool::LoadText(const std::string& path, LoadMode mode) {
    if (mode == LoadMode::Resouces) {
        auto text = eng::Resources::LoadText(path);
        if (!text) throw std::runtime_error("resource not found: " + path);
        return *text;
    }
    std::string text, why;
    if (eng::ReadSmallFile(path, text, &why) != eng::SmallFileStatus::Ok) throw std::runtime_error(why);
    return text;
}

std::string JsonDataTool::StripBom(const std::string& text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::string JsonDataTool::BackupKey(const std::string& path) {
    const fs::path& dir = eng::Storage::DataDir();
    if (dir.empty()) return path;
    // Lexically first (the path is built from the directory as typed), then as absolute paths.
    auto inside = [](const fs::path& file, fs::path root) -> std::string {
        root = root.lexically_normal();
        if (!root.has_filename()) root = root.parent_path();
        const fs::path rel = file.lexically_normal().lexically_relative(root);
        if (rel.empty() || *rel.begin() == ".." || *rel.begin() == ".") return {};
        return rel.generic_string();
    };
    std::string key = inside(path, dir);
    if (key.empty()) {
        std::error_code ec;
        const fs::path a = fs::absolute(path, ec), b = fs::absolute(dir, ec);
        if (!ec) key = inside(a, b);
    }
    return key.empty() ? path : key;
}

std::string JsonDataTool::BackupOf(const std::string& path) {
    const std::string key = BackupKey(path);
    if (eng::Prefs::HasKey(key)) return eng::Prefs::GetString(key);
    // Earlier runs keyed the copy by the path as typed ("d/json/x", "./d/json/x", "/abs/d/json/x").
    // The preferences live in the storage directory, so any such key names this file.
    if (eng::Prefs::HasKey(path)) return eng::Prefs::GetString(path);
    if (key == path) return {};
    for (const std::string& k : eng::Prefs::Keys())
        if (k.size() > key.size() && k.ends_with(key) && k[k.size() - key.size() - 1] == '/')
            return eng::Prefs::GetString(k);
    return {};
}

std::string JsonDataTool::FallBack(const std::string& path, const std::string& why, const std::string& text) {
    eng::Log::Info(why + " 错误的字符串解析 :\n" + text);
    std::string copy = BackupOf(path);
    eng::Log::Info(why + " PlayerPrefs  解析 :\n" + copy);
    return copy;
}

void JsonDataTool::Restored(const std::string& path, const std::string& why) {
    eng::Log::Alert(eng::LogLevel::Warning, "save " + path + " could not be used (" + eng::ClipForLine(why) +
                                                "); restored the record from its preferences copy");
}

void JsonDataTool::BothUnusable(const std::string& path, const std::string& why, const std::string& copyWhy) {
    eng::Log::Alert(eng::LogLevel::Error, "save " + path + " and its preferences copy are both unusable (" +
                                              eng::ClipForLine(why) + "; copy: " + eng::ClipForLine(copyWhy) +
                                              "); starting from a new record");
}

void JsonDataTool::Misfit(const std::string& path, const std::string& key) {
    eng::Log::Alert(eng::LogLevel::Warning, "save " + path + ": the value of \"" + eng::ClipForLine(key, 80) +
                                                "\" does not fit its field; it takes its default");
}

void JsonDataTool::WriteText(const std::string& path, const std::string& json) {
    std::string error;
    try {
        RequireStorage();
        if (!eng::WriteFileAtomic(path, json, &error))
            eng::Log::Alert(eng::LogLevel::Error, "save " + path + " not written: " + error);
    } catch (const std::exception& e) {
        eng::Log::Alert(eng::LogLevel::Error, "save " + path + " not written: " + e.what());
    }
    // The copy is kept even when the file could not be written.
    const std::string key = BackupKey(path);
    if (!eng::Prefs::SetString(key, json, &error))
        eng::Log::Alert(eng::LogLevel::Error, "preferences copy of " + path + " not written: " + error);
    else if (key != path && eng::Prefs::HasKey(path))
        eng::Prefs::DeleteKey(path);  // the copy an earlier run kept under the path as typed
}

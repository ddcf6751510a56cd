/*
 * Finds, reads and writes the records of imported songs, each in a folder named by its id. List
 * walks those folders, passes each record through FromJson and returns the accepted ones sorted by
 * id. ToJson and FromJson are a pair, so a field added to one needs adding to the other. Reload
 * resets the song and difficulty tables after the imported songs change.
 */
#include "data/UserSongs.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "data/JsonDataTool.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace UserSongs {

// Both ends belong to the range: 199999 is an imported song, 200000 is not.
bool IsUserSong(int songId) { return songId >= kFirstId && songId <= kLastId; }

std::filesystem::path Root(const std::filesystem::path& dataDir) { return dataDir / kFolder; }

std::filesystem::path Folder(const std::filesystem::path& dataDir, int songId) {
    return Root(dataDir) / std::to_string(songId);
}

std::filesystem::path Folder(int songId) { return Folder(eng::Storage::DataDir(), songId); }

std::string ToJson(const Record& r) {
    nlohmann::ordered_json j = {{"hash", r.hash},
                                {"source", r.source},
                                {"level", r.level},
                                {"bpm", r.bpm},
                                {"tempoFound", r.tempoFound},
                                {"notes", r.notes},
                                {"durationMs", r.durationMs},
                                {"song", json_record::ToValue(r.song)},
                                {"difficulty", json_record::ToValue(r.difficulty)}};
    return j.dump(1) + "\n";
}

bool FromJson(const std::string& text, Record* out, std::string* why) {
    try {
        const auto j = nlohmann::ordered_json::parse(text);
        // Filled locally and moved to the caller at the end, so a failed read leaves *out
        // untouched. Fields read with at() are required and throw when missing; those read with
        // value() fall back to a default.
        Record r;
        r.hash = j.at("hash").get<std::string>();
        r.source = j.value("source", std::string());
        r.level = j.value("level", std::string("normal"));
        r.bpm = j.at("bpm").get<float>();
        r.tempoFound = j.value("tempoFound", true);
        r.notes = j.value("notes", 0);
        r.durationMs = j.value("durationMs", 0);
        json_record::FromValue(j.at("song"), r.song);
        json_record::FromValue(j.at("difficulty"), r.difficulty);
        // Both rows must carry the same id, or the difficulty would belong to another song.
        if (!IsUserSong(r.song.id) || r.difficulty.id != r.song.id) {
            *why = "id " + std::to_string(r.song.id) + " is not an imported song's";
            return false;
        }
        *out = std::move(r);
        return true;
    } catch (const std::exception& e) {
        *why = e.what();
        return false;
    }
}

std::vector<Record> List(const std::filesystem::path& dataDir, std::vector<std::string>* problems) {
    std::vector<Record> out;
    std::error_code ec;
    // An empty data directory would turn Root into a path relative to the working directory.
    if (dataDir.empty() || !std::filesystem::is_directory(Root(dataDir), ec)) return out;
    for (const auto& dir : std::filesystem::directory_iterator(Root(dataDir), ec)) {
        const std::string name = dir.path().filename().string();
        int id = 0;
        const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), id);
        // The whole name must be a number in range. "100001" passes, while "100001.tmp" stops at
        // the dot and is skipped without a warning.
        if (err != std::errc{} || end != name.data() + name.size() || !IsUserSong(id)) continue;
        const auto text = eng::ReadFile(dir.path() / kRecord);
        Record r;
        std::string why = "no record";
        // The record must also carry its folder's id, because Folder builds a song's path from
        // that id alone.
        if (!text || !FromJson(*text, &r, &why) || r.song.id != id) {
            const std::string line =
                "imported song " + name + ": " + eng::ClipForLine(why, 120) + "; left out of the list";
            if (problems)
                problems->push_back(line);
            else
                eng::Log::Warning(line);
            continue;
        }
        out.push_back(std::move(r));
    }
    // Directory order is unspecified, so sorting keeps the list the same from run to run.
    std::sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.song.id < b.song.id; });
    return out;
}

void Reload() {
    // Both tables are reset together, since each imported song has a row in both.
    SongListMgr::Instance().Reset();
    DifficultyMgr::Instance().Reset();
}

}  // namespace UserSongs

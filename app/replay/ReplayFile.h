#pragma once
// A replay on disk: what is needed to play a run again exactly (the song and the files it was
// played on, the seeds, the player's records at the run's start, the primary-touch events on
// the game clock) and the run's report, to check the playback against.
//
// Layout: "LSREPLAY", then little-endian u32 format version, u32 length of the compressed
// body, u32 CRC-32 of the compressed body, u32 length of the body once inflated; then the
// body, a zlib stream of one JSON object.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct ReplayEvent {
    enum Kind : int { Down = 0, Move = 1, Up = 2, Seed = 3 };
    long long frame = 0;  // frames after the recording began (1: the first one)
    double tMs = 0;       // game-clock milliseconds after it began
    Kind kind = Down;
    float x = 0, y = 0;      // screen position (design pixels, bottom-left origin)
    std::uint64_t seed = 0;  // Seed: the game's generator was seeded afresh before this frame
};

struct ReplayData {
    static constexpr std::uint32_t kFormat = 1;
    std::uint32_t format = kFormat;
    std::string gameVersion;
    std::uint64_t launchSeed = 1;  // Random::seed() before the recording began
    std::uint64_t runSeed = 1;     // the seed the recording began with
    int song = 0;
    std::string beatMapHash, audioHash;  // SHA-256 of the files played on
    std::string mode = "short";
    bool expert = false;
    int weapon = 0, scene = 0;
    double audioOffsetMs = 0;
    int fps = 60;
    nlohmann::json records = nlohmann::json::object();  // save-file name -> record at the start
    std::vector<ReplayEvent> events;
    nlohmann::json report = nlohmann::json::object();
};

namespace ReplayFile {

// The bytes of a replay file.
std::string Encode(const ReplayData& r);
// The replay, or nullopt with one line saying what is wrong: cut short, not a replay, of a
// newer format, changed (checksum) or damaged.
std::optional<ReplayData> Decode(const std::string& bytes, std::string* why);

}  // namespace ReplayFile

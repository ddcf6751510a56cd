#pragma once
// Replays: every run that ends on the results screen (finished, or died and not revived) is
// recorded from the moment it waits for its start, and written under <data-dir>/replays/ by
// an engine worker; the last kMaxKept are kept, and every replay the player marked to keep.
// `laneshot --replay FILE` plays one back through the input queue.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/replay/ReplayFile.h"

class Replays {
public:
    static constexpr int kMaxKept = 50;
    static constexpr const char* kDir = "replays";
    static constexpr const char* kExtension = ".lsr";

    // Start-up: the recorder listens to the primary touch. On by default; a playback turns it off.
    static void Install();
    static void SetRecording(bool on);
    // The frame loop's drivers step: arms the recorder when a run waits for its start, writes
    // the replay when the run's results are paid, queues a playback's events.
    static void BeforeFrame();
    // The game's generator was seeded afresh between frames (the bot's start of a run).
    static void Reseeded(std::uint64_t seed);
    // The run so far ended on the results screen: its replay is written (leaving the game).
    static void Flush();

    // The report a replay holds and a playback must reproduce.
    static nlohmann::json RunReport();

    // The replay files, newest first; a kept one's name starts with "kept-".
    static std::filesystem::path Folder();
    static std::vector<std::filesystem::path> List();
    // Marks a replay to keep (out of the cap): its new path, or nullopt when it is not ours.
    static std::optional<std::filesystem::path> Keep(const std::filesystem::path& file);
    // The newest replay of the song whose score is `score` (the best run), if one exists.
    static std::optional<std::filesystem::path> BestRun(int song, int score);
    // Whether BestRun would find one (from an index of the folder, made again after a replay
    // is written or kept: the song list asks for every row it binds).
    static bool HasBestRun(int song, int score);
    // Drops the oldest unkept replays beyond kMaxKept in `dir`.
    static void Prune(const std::filesystem::path& dir);

    // Whether this game can play the replay: the song, its beat map and its music are the ones
    // it was played on. False with a line naming what differs.
    static bool CheckPlayable(const ReplayData& r, std::string* why);
    // Playback: from the first frame the run waits for its start, the replay's seed and events.
    static void StartPlayback(ReplayData r);
    // The playback is over: the recorder listens again (the player's game after a watch).
    static void EndPlayback();
    static bool PlaybackDone();  // every event queued
    static bool ResultsPaid();   // the results screen has paid the run and its coins landed

    // SHA-256 of the beat map and the music of a song as this game has them; empty when missing.
    static std::string BeatMapHash(int song);
    static std::string AudioHash(int song);
    static std::filesystem::path AudioFile(int song);
};

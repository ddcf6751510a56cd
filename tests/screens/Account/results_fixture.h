#pragma once
// Runs that end: a packed song started through the start area, a bomb struck at the gun's
// tip, a run's tally set by hand, and the save files as they are on disk.
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/PoolMgr.h"
#include "core/UIManager.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameLogic.h"
#include "gameplay/GameRunData.h"
#include "gameplay/PlayerLogic.h"
#include "gameplay/entities/Bombs.h"
#include "music/NativeAudioMgr.h"
#include "tests/screens/GameRun/hud_fixture.h"

namespace results_test {

using hud_test::HudGame;
using hud_test::kPackedSong;

inline GameState State() { return GameLogic::Instance().State(); }

inline bool IsOpen(UIView id) {
    const ViewBase* v = UIManager::Instance().GetView(id);
    return v && v->isOpen();
}

inline bool Exists(UIView id) { return UIManager::Instance().GetView(id) != nullptr; }

// The song prepared as the song list does, the gun flown in, the start area tapped.
inline bool StartRun(HudGame& g, int song = kPackedSong) {
    g.Prepare(song);
    if (!g.RunUntil(GameState::RunWait)) return false;
    return g.Tap("GameRunView:start") == 0 && State() == GameState::BlockRun;
}

// A bomb right at the gun's tip, and the frame's hit test.
inline void StrikeBomb() {
    PlayerLogic& player = PlayerLogic::Instance();
    auto* bomb = static_cast<BombBase*>(PoolMgr::Get(PoolType::Bomb));
    bomb->SetPosition(player.bullet()->grandSonPos());
    bomb->Init(8, 20, bomb->_Pos().x);
    BlockLogic::Instance().Bombs.push_back(bomb);
    player.Hit(16);
}

// The tally of a run of the packed song that has just ended.
inline void RunEnded(int coinsHit, int stars, int score, int song = kPackedSong) {
    GameRunData& run = GameRunData::Instance();
    run.Reset();
    for (int i = 0; i < coinsHit; ++i) run.hitGoldCount++;
    run.SetStar(stars);
    run.sorce = score;
    BlockLogic& track = BlockLogic::Instance();
    track.ToPalyMp3Id = song;
    track.lastSongId = song;
    NativeAudioMgr::Instance().SongID = song;
}

// A save file as it is on disk (null when there is none).
inline nlohmann::json SaveFile(const std::filesystem::path& dataDir, const std::string& name) {
    std::ifstream in(dataDir / "json" / name);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

inline nlohmann::json SongOnDisk(const std::filesystem::path& dataDir, int song) {
    const nlohmann::json user = SaveFile(dataDir, "userData.json");
    if (user.is_object())
        for (const auto& s : user["songDatas"])
            if (s["songID"] == song) return s;
    return nullptr;
}

}  // namespace results_test

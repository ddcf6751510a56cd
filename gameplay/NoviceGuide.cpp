/*
 * Reads the tutorial's state from the player record and hands its song to the track.
 */
#include "gameplay/NoviceGuide.h"

#include "data/UserData.h"
#include "gameplay/BlockLogic.h"

bool NoviceGuide::IsNoviceGuide() { return UserDataCtrl::Instance().IsFirstLogic(); }

void NoviceGuide::PlaySong() {
    BlockLogic& track = BlockLogic::Instance();
    track.ToPalyMp3Id = SongId;
    track.PrepareBlockAndSong(SongId);
}

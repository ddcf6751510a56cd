#include "gameplay/SongStart.h"

#include "data/UserData.h"
#include "gameplay/BlockLogic.h"
#include "music/LoadingMp3.h"

namespace SongStart {

bool Start(int songId, Dialog dialog) {
    BlockLogic& track = BlockLogic::Instance();
    track.ToPalyMp3Id = songId;
    LoadingMp3Ctrl::Instance().SetTitle(dialog == Dialog::Unlocked, songId, false);
    return track.PrepareBlockAndSong(songId);
}

bool Buy(int songId, int cost, ISongPurchaseListener& asker) {
    UserDataCtrl& user = UserDataCtrl::Instance();
    if (!user.BuySong(songId, cost)) {
        asker.PurchaseEnded(songId, ISongPurchaseListener::Outcome::TooFewCoins);
        return false;
    }
    // The coins and the song are one record: saved now in one write, so neither a crash nor
    // a failed download can leave the coins paid and the song missing.
    user.WriteData();
    Start(songId, Dialog::Unlocked);
    asker.PurchaseEnded(songId, ISongPurchaseListener::Outcome::Bought);
    return true;
}

}  // namespace SongStart

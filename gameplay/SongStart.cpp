#include "gameplay/SongStart.h"

#include "core/PicturesAhead.h"
#include "data/UserData.h"
#include "gameplay/BlockLogic.h"
#include "music/LoadingMp3.h"

namespace SongStart {

void AskRunPictures() {
    if (!PicturesAhead::Drawing()) return;
    // The largest first: they are decoded in the order asked.
    PicturesAhead::View(UIView::GameRunView);
    PicturesAhead::Pools();
    for (const std::string& scene : BlockLogic::Instance().RunSceneNames()) PicturesAhead::Scene(scene);
}

bool Start(int songId, Dialog dialog) {
    BlockLogic& track = BlockLogic::Instance();
    track.ToPalyMp3Id = songId;
    LoadingMp3Ctrl::Instance().SetTitle(dialog == Dialog::Unlocked, songId, false);
    // The run's scene and screen show as soon as the music is in: their pictures get ready
    // while it prepares. The results screen's template is read now too (a large file), so
    // opening it at the song's end only builds it.
    AskRunPictures();
    PicturesAhead::Template(UIView::AccountsView);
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

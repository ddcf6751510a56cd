// A purchase through the song start alone, with no song list: what the one who asked hears,
// what is paid and saved, and how far the song gets towards its run.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/UserData.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/GameLogic.h"
#include "gameplay/SongStart.h"
#include "music/LoadingMp3.h"
#include "tests/gameplay/track_fixture.h"

using track_test::TrackGame;
using Outcome = ISongPurchaseListener::Outcome;

namespace {

struct Asker final : ISongPurchaseListener {
    std::vector<std::pair<int, Outcome>> heard;
    void PurchaseEnded(int songId, Outcome outcome) override { heard.emplace_back(songId, outcome); }
};

bool Ready() {
    const GameState s = GameLogic::Instance().State();
    return s == GameState::GameReady || s == GameState::RunWait;
}

// The loading dialog, open and showing its failure.
bool DialogFailed() {
    const LoadingMp3Ctrl* d = LoadingMp3Ctrl::InstanceOrNull();
    return d && d->IsOpen && !d->NetWork;
}

template <class F>
bool Until(TrackGame& g, F done, double limitMs) {
    for (double t = 0; t < limitMs; t += 1000.0 / 60) {
        if (done()) return true;
        g.game().Frames(1);
    }
    return done();
}

nlohmann::json Saved(TrackGame& g) {
    std::ifstream in(g.game().dataDir() / "json/userData.json");
    return nlohmann::json::parse(in, nullptr, false);
}

bool Owns(const nlohmann::json& record, int song) {
    for (const auto& s : record.value("songDatas", nlohmann::json::array()))
        if (s.value("songID", 0) == song) return true;
    return false;
}

}  // namespace

TEST(SongStart, ABoughtSongIsPaidSavedAndPreparedAndItsRunBecomesReady) {
    TrackGame g;
    UserDataCtrl::Instance().AddGold(300);
    Asker asker;
    ASSERT_TRUE(SongStart::Buy(2023, 300, asker));
    EXPECT_EQ(asker.heard, (std::vector<std::pair<int, Outcome>>{{2023, Outcome::Bought}}));
    const nlohmann::json saved = Saved(g);
    EXPECT_EQ(saved["goldCount"], 0);
    EXPECT_TRUE(Owns(saved, 2023));
    EXPECT_EQ(BlockLogic::Instance().ToPalyMp3Id, 2023);
    const LoadingMp3Ctrl& dialog = LoadingMp3Ctrl::Instance();
    EXPECT_TRUE(dialog.IsOpen);
    EXPECT_TRUE(dialog.netloading);  // the unlocked form
    EXPECT_EQ(dialog.ShowLoadingSongId, 2023);

    ASSERT_TRUE(Until(g, Ready, 10000));
    EXPECT_EQ(BlockLogic::Instance().lastSongId, 2023);
    EXPECT_FALSE(dialog.IsOpen);
}

TEST(SongStart, TooFewCoinsPayNothingAndStartNothing) {
    TrackGame g;
    UserDataCtrl::Instance().AddGold(299);
    Asker asker;
    EXPECT_FALSE(SongStart::Buy(2023, 300, asker));
    EXPECT_EQ(asker.heard, (std::vector<std::pair<int, Outcome>>{{2023, Outcome::TooFewCoins}}));
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 299);
    EXPECT_FALSE(UserDataCtrl::Instance().data().HasSong(2023));
    EXPECT_EQ(BlockLogic::Instance().ToPalyMp3Id, 0);
    EXPECT_FALSE(LoadingMp3Ctrl::HasInstance());
    g.game().RunMs(2000);
    EXPECT_FALSE(Ready());
}

// Paid for, the song is the player's however its files turn out; a failure shows on the
// loading dialog and no run starts.
TEST(SongStart, APaidSongWhoseFilesFailStaysOwnedAndStartsNoRun) {
    struct Case {
        const char* what;
        const char* beatMap;  // written over the test song's map; null: a playable one
        bool failsAtOnce;     // the beat map is read before the music is asked for
    };
    const Case cases[] = {
        {"a beat map that is not one", "{\"chapters\": 3", true},
        {"a song the server does not have", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackGame g;
        if (c.beatMap)
            g.MapFile(track_test::kPlain, c.beatMap);
        else
            g.Map(track_test::kPlain, "a1[J],a1[J],a1[J]");
        UserDataCtrl::Instance().AddGold(100);
        Asker asker;
        ASSERT_TRUE(SongStart::Buy(track_test::kPlain, 100, asker));
        EXPECT_EQ(asker.heard.size(), 1u);
        EXPECT_TRUE(Owns(Saved(g), track_test::kPlain));
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 0);
        if (c.failsAtOnce) {
            EXPECT_TRUE(DialogFailed());
        }
        EXPECT_TRUE(Until(g, DialogFailed, 20000));
        g.game().RunMs(1000);
        EXPECT_FALSE(Ready());
    }
}

// The audio-offset dialog as a player meets it, by headless script: opened from the settings'
// row, taps at chosen moments against the click track, the nudge buttons, the value saved on
// closing; and the back key in the settings.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/Notice.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "music/ClickTrack.h"
#include "screens/Setting/CalibrationView.h"
#include "screens/Setting/SettingView.h"
#include "screens/Setting/SmallDialogs.h"
#include "tests/screens/Song/menu_fixture.h"
#include "tests/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::TempDir;

constexpr const char* kRow = "SettingView:Scroll View/Viewport/Content/AudioOffset/SetBtn";
constexpr const char* kPad = "CalibrationView:panel/bg/Tap";

// A returning player's data directory, a settings file with the offset in force, and a script
// that opens the dialog; Run adds the steps and the closing dump.
struct Journey {
    TempDir t;
    json steps = json::array({{{"wait_ms", 800}},
                              {{"tap", "MainView:Top/Setting"}},
                              {{"wait_ms", 1000}},
                              {{"tap", kRow}},
                              {{"wait_for", {{"calibration", "tapping"}}}, {"timeout_ms", 5000}}});

    explicit Journey(double offsetMs) {
        menu_test::WriteFile(t.path() / "data/json/userData.json", menu_test::Record(100).dump());
        // Today's gift already claimed: no sign-in dialog over the menu.
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
        menu_test::WriteFile(t.path() / "data/json/singIn.json",
                             json{{"day", 3}, {"lastSingInTime", now.count()}}.dump());
        menu_test::WriteFile(t.path() / "settings.json", json{{"audioOffsetMs", offsetMs}}.dump());
    }
    std::string at(const char* name) const { return (t.path() / name).string(); }
    // The tap on click n (4 is the first after the count-in) lagMs after it is heard.
    void TapClick(int n, double lagMs) { steps.push_back({{"tap", kPad}, {"at_ms", ClickTrack::ClickMs(n) + lagMs}}); }
    json Dump(const char* name) const {
        std::ifstream in(at(name));
        return json::parse(in);
    }
    json Settings() const {
        std::ifstream in(t.path() / "settings.json");
        return json::parse(in);
    }
    void Run() {
        // Headless with no audio device, so the clicks run on the virtual clock the taps are timed on.
        const auto p = testing_support::RunCommand(
            "env -u SDL_AUDIODRIVER " + testing_support::LauncherPath().string() + " --headless --seed 1 --settings " +
            at("settings.json") + " --data-dir " + at("data") + " --script " + Script());
        ASSERT_EQ(p.status, 0) << p.out;
    }
    std::string Script() {
        std::ofstream(at("script.json")) << steps.dump();
        return at("script.json");
    }
};

}  // namespace

// Sixteen taps a known lag after their clicks, with a jitter of ±6 ms: the offset becomes the lag
// (whatever offset was in force), within 2 ms, with or without three wild taps among them.
TEST(Calibration, ScriptedTapsInTheDialogFindAKnownLag) {
    const struct {
        const char* name;
        double lag;
        std::vector<int> wild;  // taps 150 ms off
    } cases[] = {{"late", 47, {}}, {"late, three wild", 47, {2, 9, 13}}, {"early, three wild", -36, {0, 7, 15}}};
    for (const auto& c : cases) {
        Journey j(20);
        for (int i = 0; i < OffsetCalibration::kTaps; ++i) {
            const double jitter = i % 4 == 0 ? -6 : i % 4 == 2 ? 6 : 0;
            const bool wild = std::find(c.wild.begin(), c.wild.end(), i) != c.wild.end();
            j.TapClick(OffsetCalibration::kCountIn + i, c.lag + jitter + (wild ? (i % 2 ? 150 : -150) : 0));
        }
        j.steps.push_back({{"dump", j.at("tapped.json")}});
        j.Run();
        const json cal = j.Dump("tapped.json")["calibration"];
        EXPECT_EQ(cal["taken"], 16) << c.name;
        EXPECT_EQ(cal["trusted"], 16 - static_cast<int>(c.wild.size())) << c.name;
        EXPECT_EQ(cal["phase"], "nudging") << c.name;
        EXPECT_NEAR(cal["offsetMs"].get<double>(), c.lag, 2) << c.name;
        EXPECT_EQ(cal["dialog"]["value"], OffsetText(cal["offsetMs"])) << c.name;
        EXPECT_EQ(cal["dialog"]["result"], "Taps say " + OffsetText(cal["offsetMs"]) + " (" +
                                               std::to_string(cal["trusted"].get<int>()) + " of 16 steady)")
            << c.name;
        EXPECT_GT(cal["dialog"]["blocks"].get<int>(), 0) << c.name;
    }
}

// Nine taps, and the count-in tapped too (not counted): too few to trust, the dialog says so
// once the clicks to tap to are over, and the old value stays.
TEST(Calibration, TooFewTapsKeepTheOldValue) {
    Journey j(-15);
    for (int n = 0; n < 4 + 9; ++n) j.TapClick(n, 30);
    j.steps.push_back({{"wait_for", {{"calibration", "nudging"}}}, {"timeout_ms", 6000}});
    j.steps.push_back({{"dump", j.at("few.json")}});
    j.Run();
    const json cal = j.Dump("few.json")["calibration"];
    EXPECT_EQ(cal["taken"], 9);
    EXPECT_FALSE(cal["enough"]);
    EXPECT_EQ(cal["offsetMs"], -15);
    EXPECT_EQ(cal["dialog"]["result"], "Only 9 of 16 taps were steady: it stays -15 ms");
}

// Straight to the by-eye step: each nudge moves the offset in force at once and shows it; the
// back key closes the dialog, which saves the value and shows it on the settings' row.
TEST(Calibration, TheNudgeButtonsSetTheValueSavedOnClosing) {
    Journey j(20);
    j.steps = json::array({{{"wait_ms", 800}},
                           {{"tap", "MainView:Top/Setting"}},
                           {{"wait_ms", 1000}},
                           {{"tap", kRow}},
                           {{"wait_ms", 400}},  // the dialog pops in
                           {{"tap", "CalibrationView:panel/bg/Skip"}},
                           {{"wait_for", {{"calibration", "nudging"}}}, {"timeout_ms", 5000}}});
    for (const char* b : {"Plus10", "Plus10", "Minus1", "Plus1", "Plus1", "Minus10"})
        j.steps.push_back({{"tap", std::string("CalibrationView:panel/bg/Nudge/") + b}});
    j.steps.push_back({{"wait_ms", 300}});
    j.steps.push_back({{"dump", j.at("nudged.json")}});
    j.steps.push_back({{"key", "back"}});
    j.steps.push_back({{"dump", j.at("closed.json")}});
    j.Run();
    const json nudged = j.Dump("nudged.json")["calibration"];
    EXPECT_EQ(nudged["offsetMs"], 31);
    EXPECT_EQ(nudged["dialog"]["value"], "+31 ms");
    EXPECT_EQ(nudged["dialog"]["result"], "");
    EXPECT_EQ(nudged["taken"], 0);
    const json closed = j.Dump("closed.json")["calibration"];
    EXPECT_EQ(closed["phase"], "idle");
    EXPECT_EQ(closed["row"], "+31 ms");
    EXPECT_EQ(j.Settings()["audioOffsetMs"], 31);
}

// In the settings the back key closes the dialog on top first, then the screen itself with the
// tip rising over it, back to the menu.
TEST(Calibration, TheBackKeyClosesTheDialogThenTheSettingsAndTheirTip) {
    menu_test::MenuGame m;
    // The launcher's settings file, holding what the game runs with, so closing can save.
    menu_test::WriteFile(m.dataDir() / "settings.json", eng::Settings::All().dump());
    ASSERT_EQ(eng::Settings::Load(m.dataDir() / "settings.json", nullptr), eng::Settings::LoadResult::Ok);
    ASSERT_TRUE(m.Tap("MainView:Top/Setting"));
    m.RunMs(1200);
    ASSERT_TRUE(m.Tap(kRow));
    m.RunMs(300);
    ASSERT_TRUE(CalibrationViewCtrl::HasInstance());
    eng::Input::QueueBack();
    m.Frames(2);
    EXPECT_FALSE(CalibrationViewCtrl::HasInstance());
    EXPECT_TRUE(SettingViewCtrl::Instance().view()->isOpen());
    EXPECT_FALSE(TipsViewViewCtrl::HasInstance() && TipsViewViewCtrl::Instance().view()->isOpen())
        << "saved without a word";
    Notice::Tip("Network link failure");
    m.Frames(2);
    ASSERT_TRUE(TipsViewViewCtrl::Instance().view()->isOpen());
    eng::Input::QueueBack();
    m.Frames(2);
    EXPECT_FALSE(SettingViewCtrl::Instance().view()->isOpen());
    EXPECT_FALSE(TipsViewViewCtrl::Instance().view()->isOpen());
    EXPECT_TRUE(SongViewCtrl::Instance().ViewAs<SongView>()->isOpen());
}

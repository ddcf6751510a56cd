// The daily sign-in: the seven-day cycle, the doubled claim, and which claims a calendar day
// allows in time zones east and west of UTC, on a clock the test sets.
#include <cstdlib>
#include <ctime>

#include "core/TimeTool.h"
#include "data/SingInData.h"
#include "screens/SingIn/SingInView.h"
#include "services/GoogleAdsMgr.h"
#include "tests/screens/Song/menu_fixture.h"

using namespace menu_test;

namespace {

// Stands the game's wall clock (and the process's time zone) where a case wants it.
class FakeClock {
public:
    explicit FakeClock(const char* tz) {
        const char* old = std::getenv("TZ");
        hadTz_ = old != nullptr;
        if (old) oldTz_ = old;
        setenv("TZ", tz, 1);
        tzset();
        TimeTool::SetClock([this] { return now_ * 1000; });
    }
    ~FakeClock() {
        TimeTool::SetClock(nullptr);
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Local wall-clock time in the zone.
    void SetLocal(int y, int mo, int d, int h, int mi) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_isdst = -1;
        now_ = static_cast<std::int64_t>(mktime(&tm));
    }

private:
    std::int64_t now_ = 0;
    bool hadTz_ = false;
    std::string oldTz_;
};

nlohmann::json SignedRecord(int day, std::int64_t last) { return {{"day", day}, {"lastSingInTime", last}}; }

}  // namespace

TEST(SignIn, AFreshRecordWalksTheCycleThroughTheBigDayIntoTheNextWithoutResetsForMissedDays) {
    FakeClock clock("UTC0");
    MenuGame m;
    SingInDataCtrl& s = SingInDataCtrl::Instance();
    s.ClearData();
    int paid = 0;
    // Claims on days 1..8 of a month, skipping a week between the 3rd and the 4th claim.
    const int days[] = {1, 2, 3, 11, 12, 13, 14, 15};
    for (int i = 0; i < 8; ++i) {
        clock.SetLocal(2027, 3, days[i], 12, 0);
        ASSERT_TRUE(s.CanSingIn()) << i;
        paid += SingInViewCtrl::awards[s.NextCell()];
        s.SingIn();
        EXPECT_EQ(s.data().day, i < 7 ? i + 1 : 1) << i;
        EXPECT_FALSE(s.CanSingIn()) << i;  // one claim a day
        if (i == 6) {
            EXPECT_EQ(paid, 6 * 50 + 1200);
        }
    }
    EXPECT_EQ(paid, 6 * 50 + 1200 + 50);
    // The record on disk follows each claim.
    std::ifstream in(m.dataDir() / "json/singIn.json");
    EXPECT_EQ(nlohmann::json::parse(in)["day"], 1);
}

TEST(SignIn, ClaimsAcrossMonthAndYearEndsAndAroundLocalMidnightEastAndWestOfUtc) {
    struct Case {
        const char* tz;
        int last[5];  // y, mo, d, h, mi of the last claim, local
        int now[5];
        bool can;
    } cases[] = {
        {"UTC0", {2027, 1, 31, 20, 0}, {2027, 2, 1, 8, 0}, true},       // month end
        {"UTC0", {2027, 12, 31, 23, 0}, {2028, 1, 1, 0, 30}, true},     // year end
        {"JST-9", {2027, 5, 10, 0, 30}, {2027, 5, 10, 23, 50}, false},  // east: same local day
        {"JST-9", {2027, 5, 10, 23, 50}, {2027, 5, 11, 0, 10}, true},   // east: just after local midnight
        {"PST8", {2027, 5, 10, 16, 30}, {2027, 5, 10, 23, 59}, false},  // west: after UTC midnight, same local day
        {"PST8", {2027, 5, 10, 23, 59}, {2027, 5, 11, 0, 1}, true},     // west: just after local midnight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.now[1]) + "/" + std::to_string(c.now[2]));
        FakeClock clock(c.tz);
        MenuGame m;
        SingInDataCtrl& s = SingInDataCtrl::Instance();
        clock.SetLocal(c.last[0], c.last[1], c.last[2], c.last[3], c.last[4]);
        s.ClearData();
        s.SingIn();
        clock.SetLocal(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4]);
        EXPECT_EQ(s.CanSingIn(), c.can);
    }
}

TEST(SignIn, TheDialogOpensAtStartUpAndAPlainClaimPaysWhenTheCoinsLand) {
    FakeClock clock("UTC0");
    clock.SetLocal(2027, 6, 1, 9, 0);
    testing_support::TempDir t;
    MenuOptions o;
    o.dataDir = t.path() / "data";
    WriteFile(o.dataDir / "json/singIn.json", SignedRecord(6, 0).dump());
    // The fixture's returning player has had the day's gift; this one has not.
    WriteFile(o.dataDir / "json/userData.json", Record(10).dump());
    testing_support::GameOptions g;
    g.dataDir = o.dataDir;
    g.signInDue = true;
    testing_support::Game game(g);
    game.Frames(2);
    SingInViewCtrl* c = SingInViewCtrl::InstanceOrNull();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->view(), nullptr);
    EXPECT_TRUE(c->view()->ButtonsShown());
    EXPECT_EQ(c->view()->TicksShown(), 6);
    EXPECT_EQ(c->view()->Highlighted(), 6);
    game.RunMs(500);
    std::string why;
    auto p = ScriptSupport::TapTarget("SingInView:Claim", &why);
    ASSERT_TRUE(p) << why;
    eng::Input::QueueTouchDown(*p);
    game.Frames(1);
    eng::Input::QueueTouchUp();
    game.Frames(1);
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 10);  // not before the coins land
    game.RunMs(4000);
    EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, 1210);
    EXPECT_EQ(SingInDataCtrl::Instance().data().day, 7);
    EXPECT_FALSE(UIManager::Instance().GetView(UIView::SingInView));  // the claim closed it
}

TEST(SignIn, TheDoubledClaimPaysTwiceTheGiftOnlyOnceTheVideoPays) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled);
        FakeClock clock("UTC0");
        clock.SetLocal(2027, 6, 1, 9, 0);
        MenuOptions o;
        if (filled) o.settings["adProvider"] = "fill";
        MenuGame m(o);
        SingInDataCtrl::Instance().ClearData();
        SingInViewCtrl::Instance().OpenFrom();
        SingInViewCtrl::Instance().ToSingIn(2);
        m.RunMs(4000);
        EXPECT_EQ(UserDataCtrl::Instance().data().goldCount, filled ? 100 : 0);
        EXPECT_EQ(SingInDataCtrl::Instance().data().day, filled ? 1 : 7);
    }
}

// The event gateway and the analytics record: prefixes, the hold-back cache, counters that
// survive restarts, the progress events and the bomb chance that follows the play count.
#include <gtest/gtest.h>

#include "core/TimeTool.h"
#include "data/FireBaseMgr.h"
#include "data/LogEventData.h"
#include "data/UserData.h"
#include "engine/analytics.h"
#include "gameplay/BlockLogic.h"
#include "gameplay/RunningLogEvent.h"
#include "tests/data/data_test_util.h"

namespace {

// Records what reaches the service; the dependency check answers at once.
class FakeService : public eng::AnalyticsService {
public:
    explicit FakeService(std::vector<std::string>* sent) : sent_(sent) {}
    void CheckDependencies(std::function<void(const std::string&)> done) override { done("available"); }
    void LogEvent(const std::string& name) override { sent_->push_back(name); }

private:
    std::vector<std::string>* sent_;
};

class AnalyticsEvents : public data_test::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        eng::Analytics::SetService(std::make_unique<FakeService>(&sent));
    }
    // The service ready and the configuration active, as at a normal start.
    FireBaseMgr& Ready() {
        FireBaseMgr& f = FireBaseMgr::Instance();
        f.InitFireBase();
        f.Update();
        sent.clear();
        return f;
    }
    static void RegisteredDaysAgo(int days) {
        LogEventDataCtrl::Instance().Data().RegisterDate = TimeTool::ToTimestamp() - days * 86400;
    }
    std::vector<std::string> sent;
};

TEST_F(AnalyticsEvents, PrefixNamesTheDayAndTheGroup) {
    struct Case {
        int daysAgo;
        ABTest group;
        const char* expected;
    } cases[] = {
        {0, ABTest::Base, "New_Base_Song_2016PlayCount"},
        {0, ABTest::Undefined, "New_Undefined_Song_2016PlayCount"},
        {0, ABTest::Archive, "New_Archive100_Song_2016PlayCount"},
        {2, ABTest::ExpertMd, "Old_ExpertMd_Song_2016PlayCount"},
        {2, ABTest::CoinGt, "Old_CoinGt_Song_2016PlayCount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        LogEventDataCtrl::Instance().ClearData();
        RegisteredDaysAgo(c.daysAgo);
        UserDataCtrl::Instance().SetABString(c.group);
        Ready().LoginEvent("Song_ 2016 PlayCount");  // spaces go
        ASSERT_EQ(sent, std::vector<std::string>{c.expected});
        EXPECT_TRUE(data_test::LogHas(std::string("FireBase Log - Android   : ") + c.expected, eng::LogLevel::Warning));
    }
}

// The example of the event table: the third run's start on the first day, group Base.
TEST_F(AnalyticsEvents, ThirdRunStartOnTheFirstDay) {
    UserDataCtrl::Instance().SetABString(ABTest::Base);
    Ready();
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    log.Data().playCount = 3;
    log.PlayLogEvent(2016);
    log.PlayCountAndID(2016);
    FireBaseMgr::Instance().LoginEvent("Lose_" + MathTools::KeepThree(log.Data().playCount) + "StartPlaying");
    EXPECT_EQ(sent, (std::vector<std::string>{"New_Base_Song_2016PlayCount", "New_Base_Song_003Play2016",
                                              "New_Base_Lose_003StartPlaying"}));
}

// Held back until the configuration is active, then sent in order with the group current
// then: unprefixed at once, prefixed one per tick.
TEST_F(AnalyticsEvents, HeldUntilTheConfigurationIsActiveThenSentInOrder) {
    FireBaseMgr& f = FireBaseMgr::Instance();
    f.startRemote = [] {};  // the fetch has not completed
    f.InitFireBase();
    f.LoginEvent("A");
    f.LogEventNoPrefix("Plain one");
    f.LoginEvent("B");
    f.Update();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(f.logCach, (std::vector<std::string>{"A", "B"}));

    UserDataCtrl::Instance().SetABString(ABTest::EquipEt);  // the fetched group
    f.RemoteActivated();
    f.Update();
    EXPECT_EQ(sent, (std::vector<std::string>{"SuccesTest_________________________", "Version100", "Version100_New",
                                              "Plainone"}));
    sent.clear();
    f.Update();
    EXPECT_EQ(sent, std::vector<std::string>{"New_EquipEt_A"});
    f.Update();
    EXPECT_EQ(sent, (std::vector<std::string>{"New_EquipEt_A", "New_EquipEt_B"}));
}

TEST_F(AnalyticsEvents, TheHundredAndFirstHeldEventDropsTheOldest) {
    FireBaseMgr& f = FireBaseMgr::Instance();
    for (int i = 0; i < 101; ++i) f.LoginEvent("E" + std::to_string(i));
    ASSERT_EQ(f.logCach.size(), 100u);
    EXPECT_EQ(f.logCach.front(), "E1");
    EXPECT_EQ(f.logCach.back(), "E100");
}

TEST_F(AnalyticsEvents, NoServiceSendsNothingAndKeepsEventsHeld) {
    eng::Analytics::Reset();
    FireBaseMgr& f = FireBaseMgr::Instance();
    f.InitFireBase();
    f.LoginEvent("A");
    f.LogEventNoPrefix("B");
    f.Update();
    EXPECT_FALSE(f.IsInit());
    EXPECT_EQ(f.logCach.size() + f.logCachTwo.size(), 2u);
    EXPECT_TRUE(f.sent().empty());
}

// Counters are saved and read back at the next start; the return event goes once.
TEST_F(AnalyticsEvents, CountersSurviveRestartsAndTheReturnEventGoesOnce) {
    Ready();
    LogEventDataCtrl& log = LogEventDataCtrl::Instance();
    log.PlayAtFirstDay();
    log.PlayAtFirstDay();
    log.AddResurgence(2016);
    log.LogPlayCountAtSceondDay();  // still the first day: nothing
    EXPECT_EQ(sent, (std::vector<std::string>{"New_Undefined_Lose_001ToPlay", "New_Undefined_Lose_002ToPlay"}));
    RegisteredDaysAgo(1);
    log.WriteData();
    sent.clear();

    for (int start = 0; start < 2; ++start) {
        LogEventDataCtrl::SetInstanceNull();  // the next start reads the file
        LogEventDataCtrl& again = LogEventDataCtrl::Instance();
        EXPECT_EQ(again.Data().playCount, 2);
        EXPECT_EQ(again.ResurgenceCount(2016), 1);
        again.LogPlayCountAtSceondDay();
        again.WriteData();
    }
    EXPECT_EQ(sent, std::vector<std::string>{"Old_Undefined_Retention_Finish002Return"});
    EXPECT_EQ(LogEventDataCtrl::Instance().Data().FirstDay, 2);
}

// A jump from 10 % to 65 % sends the 20 % event (named 65) now and the next ones later; the
// 100 % event is sent although five steps of 0.2 add up to a little more than 1.
TEST_F(AnalyticsEvents, ProgressEventsOnePerFrame) {
    Ready();
    LogEventDataCtrl::Instance().Data().playCount = 4;
    RunningLogEvent& run = RunningLogEvent::Instance();
    run.Reset();
    for (float p : {0.1f, 0.65f, 0.65f, 0.65f, 0.7f, 1.0f, 1.0f, 1.0f}) run.UpdateProgressEvent(SongLenth::Short, p);
    EXPECT_EQ(sent, (std::vector<std::string>{"New_Undefined_Lose_004Played065", "New_Undefined_Lose_004Played065",
                                              "New_Undefined_Lose_004Played065", "New_Undefined_Lose_004Played100",
                                              "New_Undefined_Lose_004Played100"}));
    sent.clear();
    RegisteredDaysAgo(1);  // not the first day: none
    run.Reset();
    run.UpdateProgressEvent(SongLenth::Short, 0.5f);
    EXPECT_TRUE(sent.empty());
}

}  // namespace

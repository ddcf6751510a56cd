/*
 * Exercises the message bus: registration, sending, and leaving the chain of listeners kept for an
 * id. A listener stub writes "name:id" to a shared call list and then runs an optional hook, so
 * the tests can compare the exact order of calls, nested ones included. The fixture empties that
 * list before a test and turns logging on, because several refusals are visible only as log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MessageCtrl.h"
#include "engine/log.h"

namespace {

std::vector<std::string> g_calls;

class Listener : public IEventLister {
public:
    Listener(std::string name, std::vector<MsgId> ids) : name_(std::move(name)), ids_(std::move(ids)) {}
    const std::vector<MsgId>& msgIds() const override { return ids_; }
    // The bus is given the address of this listener's own id list, not a list built for the call.
    void RegistEventListen(IEventLister* l) override { MessageCtrl::Instance().RegisterEvent(l, &ids_); }
    void UnRegistEventListen(IEventLister* l) override { MessageCtrl::Instance().UnRegistEventListen(l, &ids_); }
    void ProcessEvent(MessageBody& m) override {
        // Recorded before the hook runs, so whatever the hook sends is listed after the message
        // that caused it.
        g_calls.push_back(name_ + ":" + std::to_string(m.msgId));
        if (onEvent) onEvent(m);
    }
    std::function<void(MessageBody&)> onEvent;

private:
    std::string name_;
    std::vector<MsgId> ids_;
};

std::size_t ChainLength(MsgId id) {
    std::size_t n = 0;
    // An id with no listeners has a null head and counts as 0.
    for (MessageNode* node = MessageCtrl::Instance().Head(id); node; node = node->next) ++n;
    return n;
}

bool LogHas(const std::string& text) {
    // Matches part of a line anywhere in the history, so the text need not come from the latest
    // call.
    for (const auto& l : eng::Log::history())
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

class Bus : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        eng::Log::SetEnabled(true);
    }
};

}  // namespace

TEST_F(Bus, ListenersAreCalledInRegistrationOrder) {
    const MsgId gold = Id(MainMes::RefeshGold);
    Listener menu("menu", {gold}), results("results", {gold});
    menu.RegistEventListen(&menu);
    results.RegistEventListen(&results);
    MessageSend::Send(MainMes::RefeshGold);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"menu:7", "results:7"}));
}

TEST_F(Bus, DuplicateRegistrationIsRefusedWithError) {
    const MsgId id = Id(SongMes::PlaySongClick);
    Listener a("a", {id}), b("b", {id});
    a.RegistEventListen(&a);
    b.RegistEventListen(&b);
    // Refusal must not depend on where the listener sits in the chain, so both ends are tried; two
    // entries and one call for each show nothing was added.
    b.RegistEventListen(&b);  // already the last
    a.RegistEventListen(&a);  // already the head
    EXPECT_EQ(ChainLength(id), 2u);
    EXPECT_TRUE(LogHas(" 已经被注册过的消息体"));
    MessageSend::Send(id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:13", "b:13"}));
}

TEST_F(Bus, UnregisteringMiddleAndLastKeepsOthersInOrder) {
    const MsgId id = Id(SongMes::Audition);
    Listener a("a", {id}), b("b", {id}), c("c", {id});
    for (Listener* l : {&a, &b, &c}) l->RegistEventListen(l);
    b.UnRegistEventListen(&b);
    MessageSend::Send(id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:18", "c:18"}));
    // With b gone, c is the last entry and a the head. Removing them in this order empties the
    // chain from its end.
    c.UnRegistEventListen(&c);
    a.UnRegistEventListen(&a);
    EXPECT_EQ(MessageCtrl::Instance().Head(id), nullptr);  // the id itself is gone
    g_calls.clear();
    MessageSend::Send(id);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(LogHas("没有注册当前ID = 18"));
}

TEST_F(Bus, UnregisteringUnknownIdLogsAndUnknownListenerIsIgnored) {
    const MsgId id = Id(GradeMes::NoThanks);
    Listener a("a", {id}), stranger("s", {id});
    stranger.UnRegistEventListen(&stranger);
    EXPECT_TRUE(LogHas("注销的消息不存在 msgid==87"));
    a.RegistEventListen(&a);
    // The id now exists but its chain holds only a, so the search finds no match and has to leave
    // a in place.
    stranger.UnRegistEventListen(&stranger);
    EXPECT_EQ(ChainLength(id), 1u);
}

TEST_F(Bus, ListenerUnregisteringInsideItsHandlerDoesNotStopTheOthers) {
    const MsgId id = Id(DiedMes::Continue);
    Listener a("a", {id}), b("b", {id}), c("c", {id});
    for (Listener* l : {&a, &b, &c}) l->RegistEventListen(l);
    // Each handler takes out the entry being called: a leaves as head, which makes b the head when
    // it leaves in turn. The send still has to reach c, and the second send shows that both
    // removals lasted.
    a.onEvent = [&](MessageBody&) { a.UnRegistEventListen(&a); };
    b.onEvent = [&](MessageBody&) { b.UnRegistEventListen(&b); };
    MessageSend::Send(id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:41", "b:41", "c:41"}));
    g_calls.clear();
    MessageSend::Send(id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:41"}));
}

TEST_F(Bus, NestedSendsAreHandledBeforeTheOuterReturns) {
    const MsgId outer = Id(CoinsMes::GetCoins), inner = Id(CoinsMes::CoinClose);
    Listener a("a", {outer, inner});
    a.RegistEventListen(&a);
    a.onEvent = [](MessageBody& m) {
        // The same listener also receives CoinClose. Without this test it would send CoinClose
        // from inside CoinClose without end.
        if (m.msgId == Id(CoinsMes::GetCoins)) {
            EXPECT_EQ(m.objs.at(0).AsInt(), 200);
            MessageSend::Send(CoinsMes::CoinClose);
            // Runs once the inner send has returned, so its place after "a:61" proves that sending
            // is synchronous and not queued.
            g_calls.push_back("after");
        }
    };
    MessageSend::Send(CoinsMes::GetCoins, {MessageValue::Int(200)});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:60", "a:61", "after"}));
}

TEST_F(Bus, AbsentIdListDoesNothing) {
    Listener a("a", {});
    MessageCtrl::Instance().RegisterEvent(&a, nullptr);
    MessageCtrl::Instance().UnRegistEventListen(&a, nullptr);
    EXPECT_TRUE(eng::Log::history().empty());
}

// Pins sample ids as numbers, since log lines and the expected call strings carry the number and
// not the name. An enumerator inserted ahead of one of these can shift it.
TEST(MessageIds, EnumerationsKeepTheirNumbers) {
    EXPECT_EQ(Id(MainMes::Max), 12);
    EXPECT_EQ(Id(SongMes::CloseAudition), 19);
    EXPECT_EQ(Id(RunningMes::GameStart), 28);
    EXPECT_EQ(Id(SettingMes::Sound), 36);
    EXPECT_EQ(Id(AccountMes::ClickBg), 52);
    EXPECT_EQ(Id(SceneEquipMes::ItemClick), 98);
    EXPECT_EQ(Id(GMMes::ThreeStar), 130);
    EXPECT_EQ(Id(FirstDifficultyViewMes::Max), 139);
    EXPECT_EQ(Id(GameLogicMes::Test), 2002);
}

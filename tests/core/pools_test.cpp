/*
 * Covers object pools, the queue that fills them in small steps, and the loaders for atlases and
 * materials. Stub factories stand in for the real pooled classes, so a test can see how many
 * objects were made and which one comes back. The pools, the preload queue and the managers are
 * reached through shared instances, so a test that swaps a factory puts the former one back, and
 * the loader tests set the resource roots before they load.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "core/LoadMgr.h"
#include "core/PoolMgr.h"
#include "core/Preloaded.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "tests/support/game_fixture.h"
#include "tests/support/heap_count.h"

namespace {

struct Thing : IPool {
    PoolType type;
    bool active = false;
    int index = 0, resets = 0;
    explicit Thing(PoolType t) : type(t) {}
    void SetIsActive(bool a) override { active = a; }
    bool IsActive() const override { return active; }
    PoolType poolType() const override { return type; }
    void Reset() override { ++resets; }
    void Dispone() override {}
    void SetIndex(int i) override { index = i; }
    int Index() const override { return index; }
};

// Registers a factory for a pool id for the length of a test.
struct Factory {
    PoolType type;
    PoolMgr::Factory old;
    // Owns the objects, while the pool receives plain pointers. They stay valid only as long as
    // this Factory lives.
    std::vector<std::unique_ptr<Thing>> made;
    explicit Factory(PoolType t) : type(t) {
        // Registering returns the former factory, kept for the destructor. The lambda holds this
        // object's address, so a Factory must not be copied or moved while it is registered.
        old = PoolMgr::RegisterFactory(t, [this] {
            made.push_back(std::make_unique<Thing>(type));
            // The object is already in the list when its index is set, so indices start at 1.
            made.back()->SetIndex(static_cast<int>(made.size()));
            return made.back().get();
        });
    }
    ~Factory() { PoolMgr::RegisterFactory(type, old); }
};

}  // namespace

TEST(Pools, ReturningTwiceQueuesOnce) {
    Factory f(PoolType::Bomb);
    IPool* a = PoolMgr::Get(PoolType::Bomb);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsActive());
    PoolMgr::Reset(a);
    // The object is idle already, so this call must neither queue it again nor reset it again. A
    // double entry would hand one object to two users.
    PoolMgr::Reset(a);
    Pools* p = PoolMgr::Instance().Find(PoolType::Bomb);
    EXPECT_EQ(p->GetCount(), 1);
    EXPECT_EQ(p->ActiveCount(), 0);
    EXPECT_EQ(static_cast<Thing*>(a)->resets, 1);
    EXPECT_EQ(PoolMgr::Get(PoolType::Bomb), a);
    EXPECT_EQ(p->allCreate, 1);
}

TEST(Pools, TenFromThreeIdleReusesOldestFirstAndMakesSeven) {
    Factory f(PoolType::Block_Red);
    std::vector<IPool*> first;
    for (int i = 0; i < 3; ++i) first.push_back(PoolMgr::Get(PoolType::Block_Red));
    // Returned in the order 1, 0, 2 and expected back in that order: the idle queue is first in,
    // first out. Three reused and seven new objects bring the total made to 10.
    PoolMgr::Reset(first[1]);
    PoolMgr::Reset(first[0]);
    PoolMgr::Reset(first[2]);
    std::vector<IPool*> got;
    for (int i = 0; i < 10; ++i) got.push_back(PoolMgr::Get(PoolType::Block_Red));
    EXPECT_EQ(got[0], first[1]);
    EXPECT_EQ(got[1], first[0]);
    EXPECT_EQ(got[2], first[2]);
    EXPECT_EQ(f.made.size(), 10u);
    EXPECT_EQ(PoolMgr::Instance().Find(PoolType::Block_Red)->allCreate, 10);
    EXPECT_EQ(PoolMgr::Instance().Find(PoolType::Block_Red)->ActiveCount(), 10);
}

// Returning every object a pool has made, and taking them again, allocates nothing: the idle
// queue has room for all of them from the moment they are made.
TEST(Pools, ReturningAndTakingAllocateNothingOnceMade) {
    Factory f(PoolType::Block_Pink);
    std::vector<IPool*> out;
    out.reserve(33);
    for (int i = 0; i < 33; ++i) out.push_back(PoolMgr::Get(PoolType::Block_Pink));
    // Taken after the 33 objects exist, so their creation is not counted. The loops below
    // overwrite out in place and need no memory of their own.
    const long long before = testing_support::HeapAllocations();
    // The second round shows that the queue's room can be used again and does not run out after
    // one pass.
    for (int round = 0; round < 2; ++round) {
        for (IPool* p : out) PoolMgr::Reset(p);
        for (IPool*& p : out) p = PoolMgr::Get(PoolType::Block_Pink);
    }
    EXPECT_EQ(testing_support::HeapAllocations() - before, 0);
    EXPECT_EQ(f.made.size(), 33u);
}

TEST(Pools, AnIdWithoutAClassGivesNothing) {
    eng::Log::SetEnabled(true);
    EXPECT_EQ(PoolMgr::Get(PoolType::Unit), nullptr);
    EXPECT_EQ(eng::Log::history().back().text, "no pooled class for Unit");
    // Returning null has to be harmless; the test passes this line simply by getting beyond it.
    PoolMgr::Reset(nullptr);
    EXPECT_STREQ(PoolTemplatePath(PoolType::LongBlock_GreenSquare), "Prefabs/Blocks/KX_Square_001b");
}

TEST(Preloaded, RunsOneStepOnEverySecondTick) {
    std::vector<int> ran;
    Preloaded& p = Preloaded::Instance();
    // i is captured by value because the step runs long after this loop has ended.
    for (int i = 0; i < 3; ++i) p.assetLoads.push([&ran, i] { ran.push_back(i); });
    p.Update(0, 16);
    EXPECT_TRUE(ran.empty());  // first tick: only banks time
    p.Update(0, 16);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    p.Update(0, 16);
    EXPECT_EQ(ran.size(), 1u);  // the tick after a step runs nothing
    p.Update(0, 16);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    p.Update(0, 50);  // a long tick after a short one: nothing banked beyond itself
    EXPECT_EQ(ran.size(), 2u);
    // The length of a tick does not decide: the 50 ms tick ran nothing, yet this 10 ms one runs
    // step 2. Ticks 2, 4 and 6 ran steps 0, 1 and 2.
    p.Update(0, 10);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    p.Update(0, 16);
    EXPECT_FLOAT_EQ(p.timer, 0);  // an empty queue banks nothing
}

TEST(Preloaded, WarmsThePoolsOnTheShareLaneAsTheClassesLand) {
    testing_support::Game game;
    game.Frames(1);
    Factory bomb(PoolType::Bomb), blue(PoolType::LongBlock_Blue);
    // A kind without its class is skipped.
    PoolMgr::Factory green = PoolMgr::RegisterFactory(PoolType::Block_Green, nullptr);
    Preloaded::Instance().LoadBlock();
    EXPECT_EQ(Preloaded::Instance().assetLoads.size(), 15u);
    // At one step on every second tick, 15 steps take about 30 ticks, so 45 frames leave some to
    // spare.
    game.Frames(45);
    EXPECT_TRUE(Preloaded::Instance().assetLoads.empty());
    EXPECT_EQ(PoolMgr::Instance().Find(PoolType::Bomb)->GetCount(), 10);
    EXPECT_EQ(PoolMgr::Instance().Find(PoolType::LongBlock_Blue)->GetCount(), 15);
    EXPECT_EQ(PoolMgr::Instance().Find(PoolType::Block_Green), nullptr);  // no class: skipped
    // This factory was swapped out by hand, without a Factory object to restore it, so it has to
    // be put back here.
    PoolMgr::RegisterFactory(PoolType::Block_Green, green);
}

TEST(LoadMgr, PathsModesAndTheSixAtlases) {
    eng::Resources::SetRoots(testing_support::AssetsDir());
    EXPECT_EQ(LoadMgr::FullPath(LoadPath::Resources, "csv/song_list"), "csv/song_list");
    EXPECT_EQ(LoadMgr::FullPath(LoadPath::StreamingAssetsPath, "mp3/1.mp3"),
              (testing_support::AssetsDir() / "StreamingAssets").string() + "/mp3/1.mp3");
    // A path kind with no known root gives an empty string, so callers can tell it from a usable
    // path.
    EXPECT_EQ(LoadMgr::FullPath(static_cast<LoadPath>(9), "x"), "");
    // The same atlas name loads further down, so in these two calls it is the pairing of mode and
    // path kind that gives null.
    EXPECT_EQ(LoadMgr::Load<eng::SpriteAtlas>(LoadMode::WebRequest, LoadPath::Resources, "Atlas/Song"), nullptr);
    EXPECT_EQ(LoadMgr::Load<eng::SpriteAtlas>(LoadMode::Resouces, LoadPath::StreamingAssetsPath, "Atlas/Song"),
              nullptr);

    AtlasMgr& a = AtlasMgr::Instance();
    for (const auto& atlas : {a.Song_altas(), a.SingIn_altas(), a.Main_altas(), a.Equip_altas(),
                              AtlasMgr::Common_Atlas(), AtlasMgr::Account_Atlas()}) {
        ASSERT_TRUE(atlas);
        EXPECT_GT(atlas->spriteCount(), 0u) << atlas->path();
    }
    EXPECT_TRUE(AtlasMgr::GetCommonSprite("zhezhao"));
    EXPECT_TRUE(a.GetSingInSprite("qiandao_2"));
    EXPECT_FALSE(a.GetSongSprite("no-such-sprite"));
    // The static atlases survive a new manager; the others are the manager's.
    auto common = AtlasMgr::Common_Atlas();
    // Drops the manager. The next Instance() call makes a new one, which has to load its own
    // atlases again on request.
    AtlasMgr::SetInstanceNull();
    EXPECT_EQ(AtlasMgr::Common_Atlas(), common);
    EXPECT_TRUE(AtlasMgr::Instance().Song_altas());
}

TEST(MaterialMgr, CachesByNameAndReadsAnewOnRequest) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "Resources/Materials");
    // The file sits under Resources/Materials as Red.json, yet it is asked for as plain "Red": the
    // manager supplies the folder and the extension.
    std::ofstream(dir.path() / "Resources/Materials/Red.json") << R"({"color": [1, 0, 0, 1]})";
    eng::Resources::SetRoots(dir.path());
    MaterialMgr& m = MaterialMgr::Instance();
    auto a = m.GetAMaterial("Red");
    ASSERT_TRUE(a);
    EXPECT_EQ(m.GetAMaterial("Red"), a);
    // Getmaterial bypasses the cache and yields a separate object, so changes to it do not reach
    // users of the cached one.
    EXPECT_NE(m.Getmaterial("Red"), a);
    EXPECT_FALSE(m.GetAMaterial("Missing"));
    // A failed load leaves no entry behind, so the cache does not hold a null under that name.
    EXPECT_EQ(m.dic.count("Missing"), 0u);
}

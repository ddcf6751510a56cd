// Weapon models: every weapon of the table builds from its template with the nodes the gun
// drives; the cache, the stand, lines, layers and the bell follow their rules.
#include <gtest/gtest.h>

#include <fstream>

#include "core/AppSet.h"
#include "data/CsvTables.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "gameplay/Equip.h"
#include "gameplay/PreviewEquip.h"
#include "tests/support/game_fixture.h"

namespace {

// Turns the logEnabled setting on, since one test below reads the log. The overlay is a directory
// whose Resources tree supplies a test's own tables and templates; without an argument the path
// stays empty.
testing_support::GameOptions LoggedOn(std::filesystem::path overlay = {}) {
    testing_support::GameOptions o;
    o.settings = {{"logEnabled", true}};
    o.resourcesOverlay = std::move(overlay);
    return o;
}

// Looks for a case-sensitive piece of text in Error entries from index from onwards. Callers pass
// the history size taken just before the action, so errors logged during start-up cannot satisfy
// the check. With nothing logged since then the loop has no turns and the answer is false.
bool AnyErrorSince(std::size_t from, const std::string& part) {
    const auto& h = eng::Log::history();
    for (std::size_t i = from; i < h.size(); ++i)
        if (h[i].level == eng::LogLevel::Error && h[i].text.find(part) != std::string::npos) return true;
    return false;
}

// Walks depth first and lists a node before its children, starting with n itself, which must not
// be null. Entries are appended, so the caller passes an empty vector.
void LayersBelow(const eng::Node* n, std::vector<std::pair<std::string, int>>& out) {
    out.emplace_back(n->name(), n->layer());
    for (std::size_t i = 0; i < n->childCount(); ++i) LayersBelow(n->child(i), out);
}

}  // namespace

TEST(WeaponModels, EveryWeaponOfTheTableBuildsWithTheNodesTheGunDrives) {
    testing_support::Game game(LoggedOn());
    game.Frames(1);
    const auto& rows = EquipListMgr::Instance().GetData();
    // An empty table would let the loop below pass without checking a single weapon.
    ASSERT_FALSE(rows.empty());
    for (const EquipList& row : rows) {
        SCOPED_TRACE(row.name);
        Equip* e = PreviewEquip::Instance().GetEquipByID(row.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GameObj->name(), row.name + "(Clone)");
        // The three nodes form a chain, GameObj over Son over grandSon, and the lines hang from
        // the last one, so moving an upper node carries everything below it.
        EXPECT_EQ(e->Son->parent(), e->GameObj);
        EXPECT_EQ(e->grandSon->parent(), e->Son);
        for (eng::Node* line : {e->Line1, e->Line2, e->Line3}) {
            EXPECT_EQ(line->parent(), e->grandSon);
            EXPECT_FALSE(line->activeSelf());  // the cache hands models out with their lines off
            // Without this guard a line with no children would skip the inner loop and count as
            // correct.
            ASSERT_GT(line->childCount(), 0u);
            for (std::size_t i = 0; i < line->childCount(); ++i)
                EXPECT_NE(line->child(i)->GetComponent<eng::ParticleSystem>(), nullptr);
        }
        EXPECT_EQ(e->Son->localPosition(), eng::Vec3(0, 0, 0));
        EXPECT_EQ(e->grandSon->localPosition(), eng::Vec3(0, 0, 0));
        EXPECT_NE(e->playable, nullptr);
        EXPECT_NE(e->animator, nullptr);
        EXPECT_NE(e->lineReb, nullptr);
        // Comparing two booleans checks both directions: the Jingle Bell must have its bell node,
        // and every other weapon must have none.
        EXPECT_EQ(e->bellShow != nullptr, row.name == "Jingle Bell");
        EXPECT_EQ(PreviewEquip::Instance().GetEquipByID(row.id), e);  // built once
    }
    // Each id was asked for twice, yet the cache holds one entry per row, so the second request
    // added nothing.
    EXPECT_EQ(PreviewEquip::Instance().equips.size(), rows.size());
}

TEST(WeaponModels, AnUnknownWeaponOrAModelWithoutItsNodesYieldsNoModel) {
    // Declared before the game so that it is destroyed after it: the files stay in place for as
    // long as the game may read them.
    testing_support::TempDir overlay;
    std::filesystem::create_directories(overlay.path() / "Resources/csv");
    std::filesystem::create_directories(overlay.path() / "Resources/Prefabs/Equips");
    // The stream is a temporary, closed at the end of this statement, so the table is complete on
    // disk before the game starts. Row 7 points at the broken template written next; row 2016 has
    // no template in the overlay and still has to build.
    std::ofstream(overlay.path() / "Resources/csv/equip_list.csv")
        << "id,type,quality,icon,name,describe,unlock,cost,soundName\n"
           "2016,1,1,equip_2016,Accurate,x,2,0,s\n"
           "7,1,1,equip_7,Hollow,x,2,0,s\n";
    // The template has both pivot nodes and two of the lines. Line3 is the only one of the driven
    // nodes left out, so the error expected below must name it.
    std::ofstream(overlay.path() / "Resources/Prefabs/Equips/Hollow.json")
        << R"({"name": "Hollow", "children": [{"name": "BulletChild", "children": [{"name": "BulletGrandson",
              "children": [{"name": "Line1"}, {"name": "Line2"}]}]}]})";
    testing_support::Game game(LoggedOn(overlay.path()));
    game.Frames(1);
    std::size_t from = eng::Log::history().size();
    EXPECT_EQ(PreviewEquip::Instance().GetEquipByID(99), nullptr);
    EXPECT_TRUE(AnyErrorSince(from, "Prefabs/Equips/"));
    // The mark moves forward so that the error for id 99 is not searched again.
    from = eng::Log::history().size();
    EXPECT_EQ(PreviewEquip::Instance().GetEquipByID(7), nullptr);
    EXPECT_TRUE(AnyErrorSince(from, "\"Line3\""));
    // A failed build must not stop a later weapon from building in the same game.
    EXPECT_NE(PreviewEquip::Instance().GetEquipByID(2016), nullptr);
}

TEST(WeaponModels, LinesSwitchOneAtATimeAndAShownLineKeepsItsParticles) {
    testing_support::Game game(LoggedOn());
    game.Frames(1);
    Equip* e = PreviewEquip::Instance().GetEquipByID(2016);
    ASSERT_NE(e, nullptr);
    // The rows run in order on one model, so each also checks that the line of the row before went
    // off. None comes last and leaves every line off, which makes the next request for Line1 a
    // real switch from off to on.
    const struct {
        ShowLine line;
        bool l1, l2, l3;
    } cases[] = {{ShowLine::Line1, true, false, false},
                 {ShowLine::Line2, false, true, false},
                 {ShowLine::Line3, false, false, true},
                 {ShowLine::None, false, false, false}};
    for (const auto& c : cases) {
        e->ChangeLine(c.line);
        EXPECT_EQ(e->Line1->activeSelf(), c.l1);
        EXPECT_EQ(e->Line2->activeSelf(), c.l2);
        EXPECT_EQ(e->Line3->activeSelf(), c.l3);
    }
    // Turning a line on restarts its particles; asking again for the line already shown does not.
    e->ChangeLine(ShowLine::Line1);
    auto* spark = e->Line1->child(0)->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(spark, nullptr);
    game.Frames(30);
    ASSERT_GT(spark->particleCount(), 0);
    // No frame runs between this reading and the comparison, so only a restart by ChangeLine could
    // change the time. The particle count was above zero before the call, so finding it at zero
    // afterwards would also give a restart away.
    const float t = spark->time();
    e->ChangeLine(ShowLine::Line1);
    EXPECT_FLOAT_EQ(spark->time(), t);
    EXPECT_GT(spark->particleCount(), 0);
}

TEST(WeaponModels, ALayerChangeSparesLineAndMaskSubtrees) {
    testing_support::TempDir overlay;
    std::filesystem::create_directories(overlay.path() / "Resources/Prefabs/Equips");
    // Line1 starts on the UI layer but is expected to change, while Line is not: the name has to
    // match in full, not just at its start. Glow has an ordinary name and is spared only because
    // it sits under Line.
    std::ofstream(overlay.path() / "Resources/Prefabs/Equips/Accurate.json")
        << R"({"name": "Accurate", "children": [{"name": "BulletChild", "children": [{"name": "BulletGrandson",
              "children": [{"name": "Model"}, {"name": "Line1", "layer": "UI"}, {"name": "Line2"}, {"name": "Line3"},
                           {"name": "Line", "layer": "UI", "children": [{"name": "Glow", "layer": "UI"}]},
                           {"name": "PhotoMask", "layer": "UI"}]}]}]})";
    testing_support::Game game(LoggedOn(overlay.path()));
    game.Frames(1);
    Equip* e = PreviewEquip::Instance().GetEquipByID(2016);
    ASSERT_NE(e, nullptr);
    e->NeedChangeLayer(AppLayers::Effect2DLayer);
    std::vector<std::pair<std::string, int>> layers;
    LayersBelow(e->GameObj, layers);
    for (const auto& [name, layer] : layers) {
        const bool spared = name == "Line" || name == "Glow" || name == "PhotoMask";
        EXPECT_EQ(layer, spared ? AppLayers::UILayer : AppLayers::Effect2DLayer) << name;
    }
}

TEST(WeaponModels, TheStandShowsOneWeaponAtATime) {
    testing_support::Game game(LoggedOn());
    game.Frames(1);
    PreviewEquip& p = PreviewEquip::Instance();
    const eng::Vec3 stand{10, 0, 5}, at{10, 1, 5};
    p.ShowEquip(2, stand, at);
    Equip* carbine = p.NowEquip;
    ASSERT_NE(carbine, nullptr);
    ASSERT_NE(p.showStand, nullptr);
    EXPECT_TRUE(p.isShow);
    EXPECT_EQ(p.showStand->position(), stand);
    const eng::Vec3 c = carbine->GameObj->position();
    // The weapon is placed from at, not from stand: x is 10 + 0.2 and y is 1 + 0.9. The bell
    // further down gets 1 + 0.8, so the height offset depends on the weapon.
    EXPECT_NEAR(c.x, 10.2f, 1e-4f);  // weapon 2 sits a little higher and to the side
    EXPECT_NEAR(c.y, 1.9f, 1e-4f);
    EXPECT_EQ(carbine->GameObj->layer(), AppLayers::Effect2DLayer);
    EXPECT_TRUE(carbine->playable->isPlaying());

    // The same weapon again stays where it is and keeps playing.
    game.Frames(10);
    // Ten frames have moved the animation on, so a restart by the second ShowEquip would show as a
    // time below this one.
    const float played = carbine->playable->time();
    p.ShowEquip(2, stand, at);
    EXPECT_EQ(carbine->GameObj->position(), c);
    EXPECT_TRUE(carbine->playable->isPlaying());
    EXPECT_GE(carbine->playable->time(), played);

    // Another weapon parks the first and stops its animation; the bell shows on the stand.
    p.ShowEquip(2003, stand, at);
    Equip* bell = p.NowEquip;
    ASSERT_NE(bell, nullptr);
    // A replaced weapon is moved far away and not destroyed, so the carbine pointer remains usable
    // after the switch.
    EXPECT_EQ(carbine->GameObj->position(), eng::Vec3(-5000, -5000, 0));
    EXPECT_EQ(carbine->GameObj->layer(), AppLayers::DefaultLayer);
    EXPECT_FALSE(carbine->playable->isPlaying());
    EXPECT_NEAR(bell->GameObj->position().y, 1.8f, 1e-4f);
    ASSERT_NE(bell->bellShow, nullptr);
    EXPECT_TRUE(bell->bellShow->activeSelf());
    carbine->ShowBell(true);  // a weapon without the bell ignores it

    // Hiding parks the weapon and the stand at the same far point, and also undoes what showing
    // set: the layer, the bell and isShow.
    p.HideEquip();
    EXPECT_EQ(bell->GameObj->position(), eng::Vec3(-5000, -5000, 0));
    EXPECT_EQ(bell->GameObj->layer(), AppLayers::DefaultLayer);
    EXPECT_FALSE(bell->bellShow->activeSelf());
    EXPECT_FALSE(p.isShow);
    EXPECT_EQ(p.showStand->position(), eng::Vec3(-5000, -5000, 0));
}

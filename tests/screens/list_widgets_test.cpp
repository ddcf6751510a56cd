/*
 * Drives the recycling list, the list entry slide and the store's scroll rect on small scenes
 * built by hand, without booting the game. ListScene writes its prefabs to a temporary resource
 * root, creates the list from them and records each binding, so a test can compare the live chain
 * with the history of binds. Touches are only queued and take effect as frames run, so the tests
 * run a frame after each one. The engine log is shared by the tests, and a test that installs a
 * sink must remove it before the variables it captures go away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "app/GameComponents.h"
#include "engine/log.h"
#include "engine/res/assets.h"
#include "engine/resources.h"
#include "engine/tween/tween.h"
#include "screens/common/ItemView.h"
#include "screens/common/M_ScrollRect.h"
#include "screens/common/M_VerticalScrollRect.h"
#include "tests/engine/ui_scene.h"
#include "tests/support/game_fixture.h"

using namespace ui_test;
namespace fs = std::filesystem;

namespace {

// A 600 x 800 list in the middle of the screen, rows 600 x 164, no spacing.
struct ListScene : Scene {
    testing_support::TempDir res;
    M_VerticalScrollRect* list = nullptr;
    std::vector<int> bound;  // every data index bound, in order

    explicit ListScene(float spacing = 0) {
        // The component types must be registered before Instantiate, since the prefabs refer to
        // them by name.
        RegisterGameComponents();
        eng::Resources::SetRoots(res.path());
        // Some tests read Log::history, so logging is switched on and any sink left from earlier
        // is dropped.
        eng::Log::SetEnabled(true);
        eng::Log::SetSink(nullptr);
        Write("Prefabs/Row.json", R"({"name": "Row", "components": [{"type": "RectTransform", "sizeDelta": [600, 164]},
                                      {"type": "Image"}, {"type": "ItemView"}]})");
        // Content is anchored and pivoted at the top edge with no height of its own, so rows hang
        // down from y = 0. The layout group controls no child sizes, so rows keep their 600 x 164.
        Write("Prefabs/List.json", R"({"name": "List", "components": [
              {"type": "RectTransform", "sizeDelta": [600, 800]}, {"type": "Image"}, {"type": "RectMask"},
              {"type": "M_VerticalScrollRect", "m_Content": "Content", "Item": "Prefabs/Row"}],
            "children": [{"name": "Content", "components": [
              {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]},
              {"type": "VerticalLayoutGroup", "spacing": )" +
                                       std::to_string(spacing) + R"(, "childControlWidth": false,
               "childControlHeight": false, "childForceExpandWidth": false, "childForceExpandHeight": false}]}]})");
        eng::Node* n = eng::Assets::Instantiate("Prefabs/List", canvas);
        list = n->GetComponent<M_VerticalScrollRect>();
        // Must be set before SetItemCount, which binds the first rows. The callback holds this, so
        // the scene has to stay where it was built.
        list->OnDataChanged([this](VerticalItem* it) { bound.push_back(it->dataIndex); });
    }
    void Write(const std::string& rel, const std::string& text) {
        const fs::path f = res.path() / "Resources" / rel;
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
    // Follows Next until null, so it must not be called while a test has tied the chain into a
    // loop.
    std::vector<int> Live() const {
        std::vector<int> out;
        for (VerticalItem* i = list->FirstItem; i; i = i->Next) out.push_back(i->dataIndex);
        return out;
    }
    // A drag at screen centre moving the finger by dy (top-left pixels) over a few frames.
    void Drag(float dy, int steps = 8) {
        eng::Input::QueueTouchDown({360, 780});
        Frames();
        for (int i = 1; i <= steps; ++i) {
            // The travel is split evenly: dy = -300 in 8 steps is 37.5 px a frame, ending at y =
            // 480. A negative dy moves the finger up and brings later rows into view.
            eng::Input::QueueTouchMove({360, 780 + dy * static_cast<float>(i) / static_cast<float>(steps)});
            Frames();
        }
        eng::Input::QueueTouchUp();
        Frames();
    }
};

// The store's scroll view: 600 x 400 in the middle of the screen, free to scroll on one axis.
M_ScrollRect* StoreScroll(Scene& s, bool horizontal, float contentW, float contentH) {
    eng::Node* view = Box(s.canvas, "Store", 360, 780, 600, 400);
    view->AddComponent<eng::Image>();
    auto* sr = view->AddComponent<M_ScrollRect>();
    sr->horizontal = horizontal;
    sr->vertical = !horizontal;
    // Unrestricted content is not pulled back at its edges, so the speeds the tests measure come
    // from dragging and inertia alone.
    sr->movementType = eng::ScrollRect::MovementType::Unrestricted;
    sr->content = eng::Node::Create("Content", view)->AddComponent<eng::RectTransform>();
    sr->content->SetSize(contentW, contentH);
    return sr;
}

}  // namespace

TEST(RecyclingList, FewerRowsThanFitBuildsOneEachAndNeverChanges) {
    // Three rows take 492 px of the 800, so there is nothing to recycle.
    ListScene s;
    s.list->SetItemCount(3);
    EXPECT_EQ(s.Live(), (std::vector<int>{0, 1, 2}));
    s.Drag(-300);
    s.Frames(120);
    s.Drag(300);
    s.Frames(120);
    // The history still has just the three first bindings, so neither drag rebound a row.
    EXPECT_EQ(s.bound, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.list->rowsCreated(), 3);
    EXPECT_NEAR(s.list->FakeContentPos.y, 0, 0.5f);  // sprang back
}

TEST(RecyclingList, NoRowsBuildsNothing) {
    ListScene s;
    s.list->SetItemCount(0);
    // Dragging with no first row must do no harm.
    s.Drag(-300);
    s.Frames(30);
    EXPECT_TRUE(s.bound.empty());
    EXPECT_EQ(s.list->FirstItem, nullptr);
    EXPECT_EQ(s.list->rowsCreated(), 0);
}

TEST(RecyclingList, ScrollingRecyclesAWindowOfRows) {
    ListScene s;
    s.list->SetItemCount(1000);
    // Four rows cover 656 px and five cover 820, so the fifth is the first to pass the 800 px
    // bottom edge.
    EXPECT_EQ(s.Live(), (std::vector<int>{0, 1, 2, 3, 4}));  // rows reaching just past the bottom
    // The integer division gives 4, so at most 8 rows may be live at once.
    const int cap = static_cast<int>(800 / 164) + 4;
    int most = 0;
    for (int k = 0; k < 6; ++k) {
        s.Drag(-600);
        for (int f = 0; f < 30; ++f) {
            s.Frames();
            // Sampled on each frame, because a surplus of rows in the middle of a fling would be
            // gone once the list settles.
            most = std::max(most, s.list->liveRows());
        }
    }
    EXPECT_LE(most, cap);
    const std::vector<int> live = s.Live();
    ASSERT_FALSE(live.empty());
    // Shows that the list really travelled; otherwise the checks on recycling would prove nothing.
    EXPECT_GT(live.front(), 10);
    for (std::size_t i = 1; i < live.size(); ++i) EXPECT_EQ(live[i], live[i - 1] + 1);
    // Content sits inside the window band, rows keep their data order on screen.
    const float P = 164;
    // The fake position runs over all 1000 rows, while the real one leaves out the rows recycled
    // above. With row 20 in front the two differ by 20 x 164 = 3280 px.
    EXPECT_NEAR(s.list->RealContentPos().y, s.list->FakeContentPos.y - P * static_cast<float>(live.front()), 0.01f);
    EXPECT_LE(s.list->rowsCreated(), cap + 1);
    // Back to the top: the first data row returns and the list settles at 0.
    for (int k = 0; k < 30 && s.Live().front() != 0; ++k) {
        s.Drag(700);
        s.Frames(20);
    }
    // Time for the last fling to die down and for the list to spring back from beyond the top.
    s.Frames(200);
    EXPECT_EQ(s.Live().front(), 0);
    EXPECT_NEAR(s.list->FakeContentPos.y, 0, 0.5f);
}

TEST(RecyclingList, ParkedRowDisposedAgainIsLoggedAndIgnored) {
    ListScene s;
    s.list->SetItemCount(10);
    // Kept before the removal, because the chain no longer leads to this row afterwards.
    VerticalItem* first = s.list->FirstItem;
    s.list->RemoveFirst();
    EXPECT_EQ(s.list->verticalItems.size(), 1u);
    s.list->DisposeItem(first);
    // Parking a row twice would let two data rows be given the same item later.
    EXPECT_EQ(s.list->verticalItems.size(), 1u);
    EXPECT_EQ(eng::Log::history().back().text, " 已经包含 此元素了 ？？Row");
    EXPECT_EQ(s.Live().front(), 1);
}

TEST(RecyclingList, ChainEditsAndTheLoopGuard) {
    ListScene s;
    s.list->SetItemCount(50);
    s.list->AddAtEnd();
    EXPECT_EQ(s.Live(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The layout group places children in sibling order, so the node order has to follow the
    // chain, here and for the first row below.
    EXPECT_EQ(s.list->m_Content->node()->child(5), s.list->EndItem()->Item->node());
    s.list->RemoveEnd();
    s.list->RemoveFirst();
    // Row 5 and row 0 were parked just before, so putting row 0 back takes one of them instead of
    // creating a seventh.
    s.list->AddAtFirst();
    EXPECT_EQ(s.Live(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(s.list->m_Content->node()->child(0), s.list->FirstItem->Item->node());
    EXPECT_EQ(s.list->rowsCreated(), 6);  // the parked rows were reused
    // A chain that loops is reported instead of hanging.
    VerticalItem* end = s.list->EndItem();
    end->Next = s.list->FirstItem;
    // The walk gives up and returns null, so callers of EndItem must be ready for null even when
    // the list has rows.
    EXPECT_EQ(s.list->EndItem(), nullptr);
    EXPECT_EQ(eng::Log::history().back().text, " 死循环检测 ， 超过 100 次了 ");
    // The loop is undone before the scene goes away, so later walks along the chain end again.
    end->Next = nullptr;
}

// The guards count moves along Next: 101 moves may still end on the last row.
TEST(RecyclingList, LoopGuardsAllowAHundredAndOneMoves) {
    struct Case {
        int rows;
        bool endFound;
    } cases[] = {{102, true}, {103, false}};
    // The last of 102 rows is 101 moves from the first and passes; with 103 rows it takes 102
    // moves and the guard steps in.
    for (const auto& c : cases) {
        ListScene s;
        std::vector<std::string> errors;
        eng::Log::SetSink([&](const eng::LogLine& l) {
            if (l.level == eng::LogLevel::Error) errors.push_back(l.text);
        });
        s.list->ItemHeight = 1;  // every data row gets a live row
        s.list->SetItemCount(c.rows);
        // The count is right even for 103 rows, where EndItem gives up.
        ASSERT_EQ(s.list->liveRows(), c.rows);
        VerticalItem* end = s.list->EndItem();
        ASSERT_EQ(end != nullptr, c.endFound) << c.rows;
        if (end) {
            EXPECT_EQ(end->dataIndex, c.rows - 1);
            // Removing the end has to find the last row too, and must manage it at the limit
            // without logging an error.
            s.list->RemoveEnd();
            EXPECT_EQ(s.list->liveRows(), c.rows - 1);
            EXPECT_TRUE(errors.empty()) << c.rows << ": " << errors.front();
        } else {
            EXPECT_EQ(errors, (std::vector<std::string>{" 死循环检测 ， 超过 100 次了 "}));
        }
        // The sink refers to errors, which ends with this pass of the loop, so it is removed
        // first.
        eng::Log::SetSink(nullptr);
    }
}

TEST(ListView, EntrySlideRunsInSiblingOrder) {
    Scene s;
    std::vector<ItemView*> rows;
    for (int i = 0; i < 3; ++i) {
        eng::Node* n = Box(s.canvas, "r" + std::to_string(i), 360, 200 + 200.0f * static_cast<float>(i), 600, 164);
        rows.push_back(n->AddComponent<ItemView>());
    }
    rows[0]->node()->SetAsLastSibling();  // sibling order now r1, r2, r0
    // A copy, because PlayListAnmation sorts the vector it is given in place, and rows must keep
    // the creation order for the checks below.
    std::vector<ItemView*> order = rows;
    ListView::PlayListAnmation(order);
    EXPECT_EQ(order, (std::vector<ItemView*>{rows[1], rows[2], rows[0]}));
    for (ItemView* r : rows) EXPECT_FLOAT_EQ(r->rectTrans->anchoredPosition().x, 1500);
    // Each row starts 0.05 s after the one before it, so the earlier a row stands in sibling
    // order, the further it has come from 1500 by now.
    eng::Tweens::Update(0.12f);  // r1 has moved for 0.12 s, r2 for 0.07 s, r0 for 0.02 s
    const float x1 = rows[1]->rectTrans->anchoredPosition().x, x2 = rows[2]->rectTrans->anchoredPosition().x,
                x0 = rows[0]->rectTrans->anchoredPosition().x;
    EXPECT_LT(x1, x2);
    EXPECT_LT(x2, x0);
    EXPECT_LT(x0, 1500);
    eng::Tweens::Update(1);
    for (ItemView* r : rows) EXPECT_FLOAT_EQ(r->rectTrans->anchoredPosition().x, 10);
}

TEST(MScrollRect, ReportsWhenAHorizontalFlingStopsAndCanBePaused) {
    Scene s;
    M_ScrollRect* sr = StoreScroll(s, true, 3000, 400);
    int stops = 0;
    sr->InertiaStop = [&] { ++stops; };
    eng::Input::QueueTouchDown({500, 780});
    s.Frames();
    for (int i = 1; i <= 4; ++i) {
        eng::Input::QueueTouchMove({500 - 60.0f * static_cast<float>(i), 780});
        s.Frames();
    }
    eng::Input::QueueTouchUp();
    s.Frames();
    // The fling must begin above the speed of 50 at which horizontal movement snaps to a stop, or
    // there would be no inertia to end.
    ASSERT_LT(sr->velocity().x, -50);
    s.Frames(600);
    EXPECT_EQ(sr->velocity().x, 0);
    // Reported once, and not again on the many still frames that follow.
    EXPECT_EQ(stops, 1);
    // Paused: no movement, and switching off stops a fling.
    sr->set_velocity({-500, 0});
    sr->SetLateUpdateState(false);
    EXPECT_EQ(sr->velocity().x, 0);
    const float x = sr->content->anchoredPosition().x;
    // A speed set while paused must not move the content either.
    sr->set_velocity({-500, 0});
    s.Frames(10);
    EXPECT_FLOAT_EQ(sr->content->anchoredPosition().x, x);
}

TEST(MScrollRect, InertiaSnapsHorizontalSpeedsUnderFiftyAndVerticalOnesUnderOne) {
    struct Case {
        bool horizontal;
        // The lower bound shows that slower speeds snap to zero; the upper one shows that the
        // speed really decayed close to the limit first, instead of being cut off early.
        float slowestLo, slowestHi;  // the slowest speed still moving
        // Only the horizontal stop is reported; a vertical one ends without calling InertiaStop.
        int stops;
    } cases[] = {{true, 50, 60, 1}, {false, 1, 1.2f, 0}};
    for (const auto& c : cases) {
        Scene s;
        M_ScrollRect* sr = StoreScroll(s, c.horizontal, 3000, 3000);
        int stops = 0;
        sr->InertiaStop = [&] { ++stops; };
        sr->set_velocity(c.horizontal ? eng::Vec2{-300, 0} : eng::Vec2{0, 300});
        float slowest = 1e9f;
        for (int f = 0; f < 600; ++f) {
            s.Frames();
            const float v = std::fabs(c.horizontal ? sr->velocity().x : sr->velocity().y);
            // Zero is left out, so slowest ends up as the last speed before the snap.
            if (v > 0) slowest = std::min(slowest, v);
        }
        EXPECT_EQ(sr->velocity(), (eng::Vec2{0, 0}));
        EXPECT_GE(slowest, c.slowestLo) << c.horizontal;
        EXPECT_LT(slowest, c.slowestHi) << c.horizontal;
        EXPECT_EQ(stops, c.stops) << c.horizontal;
    }
}

TEST(MScrollRect, SetPostionUpdateRebasesADragAfterCodeMovedTheContent) {
    Scene s;
    M_ScrollRect* sr = StoreScroll(s, true, 3000, 400);
    eng::Input::QueueTouchDown({500, 780});
    s.Frames();
    for (int i = 1; i <= 3; ++i) {
        eng::Input::QueueTouchMove({500 - 20.0f * static_cast<float>(i), 780});
        s.Frames();
    }
    const float dragged = sr->content->anchoredPosition().x;
    sr->content->set_anchoredPosition({dragged - 400, 0});  // the store jumps to another page
    // Makes the drag in progress count from the content's new place. Without it the next move
    // would still be measured from the old start, and the jump would be lost.
    sr->SetPostionUpdate();
    eng::Input::QueueTouchMove({420, 780});  // 20 px further
    s.Frames();
    // The jump of 400 and the finger's further 20 px, from 440 to 420, add up to 420. A drag still
    // tied to its old start would give dragged - 20.
    EXPECT_NEAR(sr->content->anchoredPosition().x, dragged - 420, 0.01f);
    eng::Input::QueueTouchUp();
    s.Frames();
}

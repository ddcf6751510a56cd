#pragma once
// The hidden test panel for developers: coins, invincibility, test advertisements, the
// analytics log, the frame-rate display, colour changes, a jump to the coin run (optionally
// with three stars), the A/B group, a wipe of all saved data and the song cache, and the log
// viewer. It opens by a rightward swipe along the top edge (GMCommand), which exists only
// where the remote value "RemoteGM" names this version.
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/math.h"
#include "engine/node.h"

// Watches for the opening swipe: press and release both inside the band along the top edge
// (gmSwipeBandPx high), the release at least gmSwipeDistancePx to the right of the press.
class GMCommand : public eng::Component {
public:
    eng::Vec2 startPos{};
    void Awake() override;
    void OnDestroy() override;
    // One frame of input.
    void Tick();
    static float BandPx();
    static float DistancePx();

private:
    bool pressedInBand_ = false;
    std::shared_ptr<bool> alive_;
};

class GMView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::GMView; }
    void InitCommponent() override;
    void AddGold();
    void ReduceGold();
    void Close();
};

class GMViewCtrl : public ViewCtrl<GMViewCtrl> {
public:
    UIView _UIType() const override { return UIView::GMView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    void AddGold();
    void ReduceGold();
    void Close();
    void OpenLog();
    // Only in a block run: the music fades, the pause button goes, the coin run starts and
    // the track is cleared.
    void JumpToGold();
    // Every saved record anew (the next start is a first start) and the song and preview caches
    // gone; nothing else is touched.
    void ClearData();
};

// The in-game log viewer: the latest log lines over the screen; a tap closes it.
class LogViewer {
public:
    static void Open();
    static void Close();
    static bool IsOpen();
};

#pragma once
// The audio-offset dialog, opened from the settings' "Audio offset" row, in two steps. Tap
// along: the click track plays through the music player and the player taps 16 times with it,
// each tap timed by its input event; the taps suggest the offset. See and nudge: blocks run down
// a track and cross the line on every click with a flash, and −10/−1/+1/+10 ms move the offset
// (at once, on the heard-music clock) until flash and click meet. Closing saves the value.
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"
#include "engine/audio/audio_system.h"
#include "music/OffsetCalibration.h"

namespace eng {
class Image;
class Node;
class Text;
}  // namespace eng

// "+12 ms", "-3 ms", "0 ms".
std::string OffsetText(double ms);

class CalibrationView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::CalibrationView; }
    void InitCommponent() override;

    // The tap-along controls or the track with its nudge buttons.
    void ShowStep(bool tapping);
    void SetValue(double ms);
    void SetHint(const std::string& text);
    void SetProgress(const std::string& text);
    // Places the blocks and the flash for the heard clock's reading.
    void DrawTrack(double heardMs);

    std::string value() const;
    std::string hint() const;
    std::string progress() const;
    bool tapShown() const;
    // Blocks on the track now, and how bright the line's flash is (0 to 1).
    int blocksShown() const;
    float flash() const;

    // The track's geometry (design pixels): blocks fall at kSpeed and reach the line kLead ms
    // after they appear at the top.
    static constexpr float kLineY = -220;
    static constexpr float kSpeed = 0.6f;  // px per ms
    static constexpr double kLeadMs = 850;
    static constexpr double kFlashMs = 160;

    eng::Text* valueText = nullptr;
    eng::Text* hintText = nullptr;
    eng::Text* progressText = nullptr;
    eng::Node* tap = nullptr;
    eng::Node* skip = nullptr;
    eng::Node* track = nullptr;
    eng::Node* nudge = nullptr;
    eng::Node* again = nullptr;
    std::vector<eng::Image*> flashImages;  // the band on the line and its glow
    std::vector<eng::Node*> blocks;
};

class CalibrationViewCtrl : public ViewCtrl<CalibrationViewCtrl> {
public:
    enum class Phase { Idle, Preparing, Tapping, Nudging, Failed };

    CalibrationViewCtrl();

    UIView _UIType() const override { return UIView::CalibrationView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;
    // Opens the dialog and starts the click track (made first if it is not there yet).
    void OpenFrom() override;
    // Saves the offset, stops the clicks, gives the menu its music back and disposes the dialog.
    void Close();

    // A tap on the pad: its event time on the frame clock (ms).
    void TapAt(double eventMs);
    void Nudge(double deltaMs);
    // The Float-lane step (also callable by tests).
    void Update();

    static const char* PhaseName(Phase p);
    Phase phase() const { return phase_; }
    // What the taps found, once tapping ended ("" before).
    const std::string& result() const { return result_; }
    CalibrationView* view() const { return ViewAs<CalibrationView>(); }

private:
    void TrackMade(bool ok, const std::string& error);
    void StartClicks();
    void StartTapping();
    void FinishTapping();
    void StartNudging();
    void Fail(const std::string& why);
    void ShowValue();
    // The heard-music clock at a moment of the frame clock: the song plays on at its pace, so
    // an earlier moment reads that much less than the clock reads now.
    double HeardAt(double frameMs) const;

    Phase phase_ = Phase::Idle;
    eng::MusicHandle handle_ = 0;
    int ticket_ = 0;           // the track job and load this dialog waits for
    bool byEye_ = false;       // skip tapping once the clicks play
    bool pausedMenu_ = false;  // the menu music was paused for the clicks
    std::string result_;
};

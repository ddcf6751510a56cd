#pragma once
// The dialog of a player's own songs: the progress of importing a file dropped on the window
// (the import runs on a worker; the dialog keeps the frames going), then the new song with a
// Play button; and the confirmation before an imported song is removed.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/ViewBase.h"
#include "core/ViewCtrl.h"

namespace eng {
class Button;
class Slider;
class Text;
}  // namespace eng

class ImportView : public ViewBase {
public:
    UIView _UIType() const override { return UIView::ImportView; }
    void InitCommponent() override;

    void SetTitle(const std::string& text);
    void SetProgress(float share);
    void ShowProgress(bool show);
    // Empty text: the button is hidden.
    void SetButtons(const std::string& yes, const std::string& no);

    std::string title() const;
    float progress() const;
    bool yesShown() const;

    eng::Text* titleText = nullptr;
    eng::Slider* bar = nullptr;
    eng::Text* percent = nullptr;
    eng::Button* yes = nullptr;
    eng::Button* no = nullptr;
    eng::Text* yesText = nullptr;
    eng::Text* noText = nullptr;
};

// Lives for the whole game (its dialog is hidden, not disposed): it listens for a row's long
// press and its per-frame callback stays registered.
class ImportViewCtrl : public ViewCtrl<ImportViewCtrl> {
public:
    enum class Phase { Idle, Importing, Imported, Failed, Confirm };

    ImportViewCtrl();

    UIView _UIType() const override { return UIView::ImportView; }
    const std::vector<MsgId>& msgIds() const override;
    void ProcessEvent(MessageBody& message) override;

    // Imports a file at the normal level on a worker thread; one import at a time.
    void Import(const std::string& path);
    // Asks before removing an imported song.
    void AskRemove(int songId);

    static const char* PhaseName(Phase p);
    Phase phase() const { return phase_; }
    int songId() const { return songId_; }
    const std::string& message() const { return message_; }

private:
    ImportView* view() const { return ViewAs<ImportView>(); }
    void Update();
    void Show();
    void Yes();
    void No();

    Phase phase_ = Phase::Idle;
    int songId_ = 0;
    std::string message_;
    // Written by the worker, read by the frame.
    std::shared_ptr<std::atomic<float>> progress_ = std::make_shared<std::atomic<float>>(0.0f);
};

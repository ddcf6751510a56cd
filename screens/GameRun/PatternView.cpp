/*
 * Lets the player pick the song's length and difficulty before a run. A tap goes through the view,
 * which plays the click sound, sends a PatternMes message and then redraws the choices; the
 * controller turns the message into the length and difficulty held by the shared BlockLogic. The
 * look in chosen_ and the track settings are separate state, so each new choice needs both a
 * message and a Show method. Picker 1 adds the expert choice, locked or open by the last song's
 * record. The functions at the end choose which picker opens and put both away.
 */
#include "screens/GameRun/PatternView.h"

#include <string>

#include "core/Notice.h"
#include "data/UserData.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "gameplay/BlockLogic.h"
#include "music/AudioMgr.h"
#include "screens/Died/FirstTimeViews.h"

namespace {

constexpr const char* kExpertTip = "Get 3 stars to unlock Expert Mode";

// A missing node is logged and returned as null. The users below test for null, so a gap in the
// layout costs one choice instead of a crash.
eng::Node* NodeAt(eng::Node* root, const char* path) {
    eng::Node* n = root ? root->Find(path) : nullptr;
    if (!n) eng::Log::Error(std::string("mode picker: no node \"") + path + "\"");
    return n;
}

void SetComponents(eng::Node* n, bool on) {
    if (auto* b = n->GetComponent<eng::Button>()) b->set_enabled(on);
    if (auto* i = n->GetComponent<eng::Image>()) i->set_enabled(on);
    if (auto* t = n->GetComponent<eng::Text>()) t->set_enabled(on);
}

// A choice is hidden by turning off its button, picture and texts (its own and its
// children's); the node stays.
void SetShown(eng::Node* n, bool on) {
    if (!n) return;
    SetComponents(n, on);
    // Goes one level down only; components on grandchildren keep their state.
    for (std::size_t i = 0; i < n->childCount(); ++i) SetComponents(n->child(i), on);
}

void OnClick(eng::Node* n, std::function<void()> fn) {
    if (eng::Button* b = n ? n->GetComponent<eng::Button>() : nullptr) b->onClick.AddListener(std::move(fn));
}

// Length and difficulty are written together, so a new choice replaces the whole of the previous
// one.
void SetTrack(SongLenth length, DifficultyModel model) {
    BlockLogic& track = BlockLogic::Instance();
    track.songLenth = length;
    track.SetDifficultyModel(model);
}

// The choices both pickers answer; false for any other message.
bool ApplyChoice(MsgId id) {
    // Both versions pass DifficultyModel::None, which clears an expert choice made earlier in the
    // same picker.
    if (id == Id(PatternMes::SimpleClick))
        SetTrack(SongLenth::Short, DifficultyModel::None);
    else if (id == Id(PatternMes::FullClick))
        SetTrack(SongLenth::Long, DifficultyModel::None);
    else
        return false;
    return true;
}

}  // namespace

const char* PatternChoiceName(PatternChoice c) {
    switch (c) {
        case PatternChoice::Short: return "short";
        case PatternChoice::Full: return "full";
        case PatternChoice::Expert: return "expert";
    }
    // Reached only by a value outside the enum; the function still has to return a valid string.
    return "short";
}

// ---- views -------------------------------------------------------------------------------

void PatternView::InitCommponent() {
    // Virtual, so picker 1 finds its extra nodes here too, before its own ShowSimple() touches
    // them.
    FindAndHook();
    // Sends the default choice without a tap, so the track does not keep the settings of an
    // earlier run. SimpleClick() is not used because it would also play the button sound.
    MessageSend::Send(PatternMes::SimpleClick);
    ShowSimple();
}

void PatternView::FindAndHook() {
    Simpled = NodeAt(_ui, "Simpled");
    simpleness = NodeAt(_ui, "simpleness");
    Fulled = NodeAt(_ui, "Fulled");
    Full = NodeAt(_ui, "Full");
    // The handlers capture this, so the buttons must not outlive the view.
    OnClick(simpleness, [this] { SimpleClick(); });
    OnClick(Full, [this] { FullClick(); });
}

void PatternView::SimpleClick() {
    AudioMgr::Instance().BtnSoun();
    MessageSend::Send(PatternMes::SimpleClick);
    ShowSimple();
}

void PatternView::FullClick() {
    AudioMgr::Instance().BtnSoun();
    MessageSend::Send(PatternMes::FullClick);
    ShowFull();
}

// Each choice has a plain node and a chosen node, and one of the two is shown. For the short
// version that means simpleness off and Simpled on, Full on and Fulled off. Hiding the plain node
// also disables its button, so the current choice cannot be picked twice.
void PatternView::ShowSimple() {
    chosen_ = PatternChoice::Short;
    SetShown(simpleness, false);
    SetShown(Simpled, true);
    SetShown(Full, true);
    SetShown(Fulled, false);
}

void PatternView::ShowFull() {
    chosen_ = PatternChoice::Full;
    SetShown(simpleness, true);
    SetShown(Simpled, false);
    SetShown(Full, false);
    SetShown(Fulled, true);
}

void PatternView1::FindAndHook() {
    // The shared choices are found and hooked by the base; without this call their pointers stay
    // null and SetShown() skips them.
    PatternView::FindAndHook();
    Difficulty = NodeAt(_ui, "Difficulty");
    difficultyBtn = Difficulty ? Difficulty->GetComponent<eng::Button>() : nullptr;
    Difficultyed = NodeAt(_ui, "Difficultyed");
    Greey = NodeAt(_ui, "Greey");
    OnClick(Difficulty, [this] { DifficultyClick(); });
    OnClick(Greey, [this] { GreeyClick(); });
}

void PatternView1::DifficultyClick() {
    AudioMgr::Instance().BtnSoun();
    MessageSend::Send(PatternMes::DifficultyClick);
    ShowDifficulty();
}

void PatternView1::GreeyClick() {
    AudioMgr::Instance().BtnSoun();
    // No Show method follows: a tap on the cover changes neither chosen_ nor the track, it only
    // makes the controller show the tip.
    MessageSend::Send(PatternMes::GreeyClick);
}

void PatternView1::ShowSimple() {
    PatternView::ShowSimple();
    // The expert nodes are switched as whole nodes, unlike the shared ones. This brings the plain
    // expert choice back after it was chosen; whether it takes touches is still up to
    // SetExpertOpen().
    if (Difficulty) Difficulty->SetActive(true);
    if (Difficultyed) Difficultyed->SetActive(false);
}

void PatternView1::ShowFull() {
    PatternView::ShowFull();
    if (Difficulty) Difficulty->SetActive(true);
    if (Difficultyed) Difficultyed->SetActive(false);
}

// Shows both shared choices in their plain form so the player can go back to either. The base Show
// methods are not called, since each would mark one of them as chosen.
void PatternView1::ShowDifficulty() {
    chosen_ = PatternChoice::Expert;
    SetShown(simpleness, true);
    SetShown(Full, true);
    SetShown(Simpled, false);
    SetShown(Fulled, false);
    if (Difficulty) Difficulty->SetActive(false);
    if (Difficultyed) Difficultyed->SetActive(true);
}

// The cover and the button are always set to opposite states: while expert is locked, Greey is
// active and the button refuses touches.
void PatternView1::SetExpertOpen(bool open) {
    if (Greey) Greey->SetActive(!open);
    if (difficultyBtn) difficultyBtn->interactable = open;
}

// ---- controllers -------------------------------------------------------------------------

const std::vector<MsgId>& PatternViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(PatternMes::SimpleClick), Id(PatternMes::FullClick)};
    return ids;
}

// The result can be ignored, because the ids listed above are exactly those ApplyChoice() answers.
void PatternViewCtrl::ProcessEvent(MessageBody& message) { ApplyChoice(message.msgId); }

const std::vector<MsgId>& PatternViewCtrl1::msgIds() const {
    static const std::vector<MsgId> ids{Id(PatternMes::SimpleClick), Id(PatternMes::FullClick),
                                        Id(PatternMes::DifficultyClick), Id(PatternMes::GreeyClick)};
    return ids;
}

void PatternViewCtrl1::ProcessEvent(MessageBody& message) {
    if (ApplyChoice(message.msgId)) return;
    if (message.msgId == Id(PatternMes::DifficultyClick)) {
        // Expert is played on the long version only, so this choice sets the length as well.
        SetTrack(SongLenth::Long, DifficultyModel::Difficulty);
    } else if (message.msgId == Id(PatternMes::GreeyClick)) {
        Notice::Tip(kExpertTip);
    }
}

void PatternViewCtrl1::OpenFrom() {
    ViewCtrl::OpenFrom();
    auto* v = ViewAs<PatternView1>();
    UserDataCtrl& user = UserDataCtrl::Instance();
    // Any non-zero value for the song in lastSongId opens expert mode, and 0 keeps it locked.
    // lastSongId must therefore be set before the picker opens.
    const bool open = user.GetDifficultyModel(BlockLogic::Instance().lastSongId) != 0;
    if (v) v->SetExpertOpen(open);
    // FirstDifficulty() is asked only when expert is open, so the introduction cannot appear over
    // a locked choice.
    if (open && user.FirstDifficulty()) FirstDifficultyViewCtrl::Instance().OpenFrom();
}

void OpenPatternPicker() {
    // Any value other than 1 leads to the plain picker.
    if (UserDataCtrl::Instance().data().ExpertMd == 1)
        PatternViewCtrl1::Instance().OpenFrom();
    else
        PatternViewCtrl::Instance().OpenFrom();
}

void DisposePatternPickers() {
    // InstanceOrNull() keeps the clean-up from creating a controller just to dispose of it. Both
    // are tried, so the caller need not know which picker was opened.
    if (auto* c = PatternViewCtrl::InstanceOrNull()) c->DisposeFrom();
    if (auto* c = PatternViewCtrl1::InstanceOrNull()) c->DisposeFrom();
}

void ClosePatternPickers() {
    if (auto* c = PatternViewCtrl::InstanceOrNull()) c->CloseFrom();
    if (auto* c = PatternViewCtrl1::InstanceOrNull()) c->CloseFrom();
}

/*
 * Builds and drives one row of the song list: it finds the row's controls by path, paints the
 * values the list binds into them and turns taps into messages that carry the song id. Playing,
 * buying, advertisements and previews are only asked for here, and the list writes the outcome
 * back through the setters. Handlers read SongID when they fire, so a row re-bound to another song
 * needs no new listeners. Init must come before the setters, which skip controls it has not found.
 * It also registers the row for the per-frame update that times a long press.
 */
#include "screens/Song/SongItemView.h"

#include "core/LoadMgr.h"
#include "core/MessageCtrl.h"
#include "data/UserSongs.h"
#include "engine/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "screens/Song/BestRuns.h"

namespace {
template <class T>
T* Child(eng::Node* root, const char* path) {
    // A missing node or component gives null instead of an error, so code that uses these pointers
    // tests them first.
    eng::Node* n = root->Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}

void Show(eng::Component* c, bool on) {
    if (c) c->node()->SetActive(on);
}
}  // namespace

void SongItemView::Init(int index, int id) {
    currentIndex = index;
    SongID = id;
    eng::Node* n = node();
    bg = Child<eng::Image>(n, "bg");
    icon = Child<eng::Image>(n, "icon");
    state = Child<eng::Image>(n, "icon/state");
    mask = Child<eng::Image>(n, "icon/mask");
    name = Child<eng::Text>(n, "name");
    tips = Child<eng::Text>(n, "tips");
    upRightTip = Child<eng::Image>(n, "upRightTip");
    playBtn = Child<eng::Button>(n, "PlayBtn");
    playBtnImage = Child<eng::Image>(n, "PlayBtn");
    BuyGoldBtn = Child<eng::Button>(n, "BuyGoldBtn");
    btn_Gold = Child<eng::Text>(n, "BuyGoldBtn/gold");
    ADBtn = Child<eng::Button>(n, "ADBtn");
    BestRunBtn = Child<eng::Button>(n, "BestRunBtn");
    // Children past kStarSlots are ignored, and missing ones leave their slots null: with two
    // children, starBgs[2] and stars[2] stay null.
    if (eng::Node* content = n->Find("star/Scroll View/Viewport/Content"))
        for (std::size_t i = 0; i < kStarSlots && i < content->childCount(); ++i) {
            starBgs[i] = Child<eng::Image>(content->child(i), "bg");
            stars[i] = Child<eng::Image>(content->child(i), "fg");
        }
    bgButton_ = Child<eng::Button>(n, "bg");
    if (bgButton_) bgButton_->onClick.AddListener([this] { Audition(); });
    // Paired with the removal in OnDestroy; without that the world would keep a pointer to a
    // destroyed row.
    eng::World::Get().AddUpdatable(this);
    if (auto* b = Child<eng::Button>(n, "icon")) b->onClick.AddListener([this] { Audition(); });
    if (playBtn) playBtn->onClick.AddListener([this] { ClickPlaySong(); });
    if (BuyGoldBtn) BuyGoldBtn->onClick.AddListener([this] { ClickBuyGold(); });
    if (ADBtn) ADBtn->onClick.AddListener([this] { ClickAD(); });
    if (BestRunBtn) BestRunBtn->onClick.AddListener([this] { ClickBestRun(); });
    // A score of 0 hides the button without asking for a replay.
    SetBestRun(0);
    HideMask();
}

// The badge and button picture are reset first because the row may still carry another song's.
// Later cases then overwrite earlier ones: with isHot 1, isNew 1 and isDifficulty 2 the badge ends
// as "clear".
void SongItemView::SetUpRightTip(int isHot, int isNew, int isDifficulty) {
    auto badge = [this](const char* sprite) {
        if (!upRightTip) return;
        upRightTip->set_enabled(true);
        upRightTip->sprite = AtlasMgr::Instance().GetSongSprite(sprite);
        upRightTip->SetNativeSize();
    };
    if (upRightTip) upRightTip->set_enabled(false);
    if (playBtnImage) playBtnImage->sprite = AtlasMgr::GetCommonSprite("button3");
    if (isHot == 1) badge("hot");
    if (isNew == 1) badge("sole");
    if (isDifficulty == 2) {
        badge("clear");
        if (playBtnImage) playBtnImage->sprite = AtlasMgr::Instance().GetSongSprite("button4");
    }
    if (isDifficulty == 1) {
        badge("difficulty");
        if (playBtnImage) playBtnImage->sprite = AtlasMgr::Instance().GetSongSprite("button3");
    }
}

// Must follow SetUpRightTip, which switches the badge off before choosing its own.
void SongItemView::SetMineTip() {
    if (!upRightTip) return;
    upRightTip->set_enabled(true);
    upRightTip->sprite = AtlasMgr::Instance().GetSongSprite("mine");
    upRightTip->SetNativeSize();
}

void SongItemView::Setbtn_Image(int isGet) {
    // A value outside 0 to 2 leaves the buttons as they were; inside it, one of the three is shown
    // and the others hidden.
    if (isGet < 0 || isGet > 2) return;
    Show(playBtn, isGet == 0);
    Show(BuyGoldBtn, isGet == 1);
    Show(ADBtn, isGet == 2);
}

// Touches the icon only on a change. A fresh row is in None, which matches neither state, so its
// first call sets the icon either way.
void SongItemView::SetState(bool notCurrent) {
    if (notCurrent && auditionState != AuditionState::Pause) {
        if (state) state->sprite = AtlasMgr::Instance().GetSongSprite("play");
        auditionState = AuditionState::Pause;
    } else if (!notCurrent && auditionState != AuditionState::Play) {
        if (state) state->sprite = AtlasMgr::Instance().GetSongSprite("stop");
        auditionState = AuditionState::Play;
    }
}

void SongItemView::SetBg(const std::shared_ptr<const eng::Sprite>& sprite) {
    if (bg) bg->sprite = sprite;
}

void SongItemView::SetIcon(const std::shared_ptr<const eng::Sprite>& sprite) {
    if (icon) icon->sprite = sprite;
}

void SongItemView::SetName(const std::string& songName, const std::string& author) {
    // Assigning keeps each text's buffer once it is long enough, so re-binding stops allocating.
    if (name) name->text.assign(songName);
    if (tips) tips->text.assign(author);
}

void SongItemView::SetPrice(int price) {
    goldCost = price;
    if (!btn_Gold) return;
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%d", price);
    btn_Gold->text.assign(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// With count 2 and showEmpty true, slots 0 and 1 are filled and slot 2 shows only its background.
void SongItemView::SetStars(int count, bool showEmpty) {
    for (int i = 0; i < kStarSlots; ++i) {
        if (starBgs[i]) starBgs[i]->set_enabled(showEmpty);
        if (stars[i]) stars[i]->set_enabled(i < count);
    }
}

// Looks the replay up by SongID, so the id must be set first. The score is kept only while the
// button is shown, and ClickBestRun relies on that.
void SongItemView::SetBestRun(int topScore) {
    IBestRuns* runs = IBestRuns::Get();
    const bool shown = topScore > 0 && runs && runs->Has(SongID, topScore);
    bestRunScore_ = shown ? topScore : 0;
    Show(BestRunBtn, shown);
}

void SongItemView::ClickBestRun() {
    if (IBestRuns* runs = IBestRuns::Get(); runs && bestRunScore_ > 0) runs->Watch(SongID, bestRunScore_);
}

void SongItemView::ShowMask(float fill) {
    if (!mask) return;
    mask->set_enabled(true);
    mask->fillAmount = fill;
}

void SongItemView::HideMask() {
    if (mask) mask->set_enabled(false);
}

void SongItemView::ClickPlaySong() { MessageSend::Send(SongMes::PlaySongClick, {MessageValue::Int(SongID)}); }
void SongItemView::ClickBuyGold() { MessageSend::Send(SongMes::GoldBuyClick, {MessageValue::Int(SongID)}); }
void SongItemView::ClickAD() { MessageSend::Send(SongMes::SongADClick, {MessageValue::Int(SongID)}); }

void SongItemView::EngineUpdate(float dt) {
    // A press whose release went to a dialog above leaves the button pressed: the touch
    // itself must still be down.
    if (!bgButton_ || !bgButton_->pressed() || !eng::Input::touchHeld()) {
        held_ = 0;
        return;
    }
    // held_ is 0 only on the first frame of a press. The flag is cleared here and not at release,
    // so that Audition can still see it when the click arrives.
    if (held_ == 0) longPressed_ = false;  // a new press
    const bool before = held_ >= kLongPressSeconds;
    held_ += dt;
    // Sends once per press, on the frame that crosses the limit. At 0.3 s a frame, held_ goes 0.3,
    // 0.6, 0.9: the third frame sends, and on the fourth "before" is already true.
    if (!before && held_ >= kLongPressSeconds && UserSongs::IsUserSong(SongID)) {
        longPressed_ = true;
        MessageSend::Send(ImportMes::AskRemove, {MessageValue::Int(SongID)});
    }
}

void SongItemView::OnDestroy() { eng::World::Get().RemoveUpdatable(this); }

void SongItemView::Audition() {
    // The click that ends a long press is swallowed once, so asking to remove a song does not also
    // start its preview.
    if (longPressed_) {
        longPressed_ = false;
        return;
    }
    if (auditionState == AuditionState::Play) {
        MessageSend::Send(SongMes::CloseAudition, {MessageValue::Int(SongID)});
    } else {
        if (mask) mask->set_enabled(true);
        MessageSend::Send(SongMes::Audition, {MessageValue::Int(SongID)});
    }
    if (!state) return;
    eng::Node* s = state->node();
    // Stops a bounce still running from an earlier tap, so two do not pull at the scale together;
    // the new one goes 1.1, 0.9, then rests at 1.0.
    eng::Tweens::Kill(s);
    s->set_localScale({1.1f, 1.1f, 1.1f});
    eng::Sequence seq = eng::Tweens::NewSequence();
    seq.Append(eng::Tweens::Scale(s, 0.9f, 0.1f));
    seq.Append(eng::Tweens::Scale(s, 1.0f, 0.05f));
    seq.SetLink(s);
}

const char* SongItemView::ActionName() const {
    if (playBtn && playBtn->node()->activeSelf()) return "Play";
    if (BuyGoldBtn && BuyGoldBtn->node()->activeSelf()) return "Buy";
    if (ADBtn && ADBtn->node()->activeSelf()) return "Watch";
    return "";
}

int SongItemView::FilledStars() const {
    int n = 0;
    for (const eng::Image* s : stars) n += s && s->enabled() ? 1 : 0;
    return n;
}

// Slot 0 answers for the others, since SetStars gives each background the same flag.
bool SongItemView::EmptyStarsShown() const { return starBgs[0] && starBgs[0]->enabled(); }

bool SongItemView::bestRunShown() const { return BestRunBtn && BestRunBtn->node()->activeSelf(); }

bool SongItemView::maskShown() const { return mask && mask->enabled(); }

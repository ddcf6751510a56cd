/*
 * Advertises the game's own songs through the eng::AdService interface, with simulated loading, a
 * fill chance, a full-screen page with a countdown and a banner strip. Each HouseAd is a thin
 * handle on a Slot that the service moves through its phases. Update is the clock: it finishes
 * loads, runs the open page and then delivers the queued events, so handlers run only from there
 * and may create or destroy advertisements. The handles refer back to the service, which therefore
 * has to outlive them.
 */
#include "services/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "data/CsvTables.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/res/template.h"
#include "engine/settings.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "music/AudioMgr.h"
#include "music/IEnumeratorMgr.h"

namespace {

constexpr const char* kPage = "Prefabs/UI/HouseAd/HouseAd";
constexpr const char* kBanner = "Prefabs/UI/HouseAd/Banner";
// Salts that keep the service's draws apart from the game's and from each other.
constexpr std::uint64_t kFillSalt = 0x486f757365466c6cULL, kSongSalt = 0x486f757365536e67ULL;

// An absent key takes the default silently; a present but unusable one also logs a warning. For a
// range of 0 to 100, both 101 and 50.5 are refused.
int Setting(const char* key, int def, int lo, int hi) {
    if (!eng::Settings::Has(key)) return def;
    const double v = eng::Settings::Get<double>(key, -1);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    if (!(v >= lo && v <= hi) || v != std::floor(v)) {
        eng::Log::Warning(std::string("settings: ") + key + " must be a whole number from " + std::to_string(lo) +
                          " to " + std::to_string(hi) + "; using " + std::to_string(def));
        return def;
    }
    return static_cast<int>(v);
}

int KindIndex(eng::AdKind k) { return static_cast<int>(k); }

eng::Node* Instantiate(const char* path) {
    // Null without a UI root or a usable template. The callers accept that, so a showing still
    // counts down and sends its events without a page.
    if (!CommonComs::TripleUIRoot) return nullptr;
    auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, path);
    eng::Node* n = tmpl ? tmpl->Instantiate(nullptr) : nullptr;
    if (!n) {
        eng::Log::Error(std::string("house advertisement: template \"") + path + "\" could not be built");
        return nullptr;
    }
    n->SetParent(CommonComs::TripleUIRoot, false);
    n->set_layer(AppLayers::UILayer);
    n->SetAsLastSibling();
    // The screen roots have no rect of their own: the page takes the canvas's size, as a
    // screen does.
    if (auto* rt = eng::RectTransform::Of(n); rt && CommonComs::CanvasRectTran) {
        const eng::Rect main = CommonComs::CanvasRectTran->rect();
        rt->set_anchoredPosition({0, 0});
        rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Horizontal, main.width);
        rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Vertical, main.height);
    }
    return n;
}

template <class T>
T* At(eng::Node* root, const char* path) {
    // A missing root, node or component gives null, and the callers then skip that element, so a
    // template may leave parts out.
    eng::Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<T>() : nullptr;
}

// The song shown: its cover and title on the page or the strip.
void Dress(eng::Node* root, const SongList& song) {
    // In a template with a "strip" node, the cover and texts are looked up below that node.
    if (root && root->Find("strip")) root = root->Find("strip");
    if (auto* cover = At<eng::Image>(root, "cover")) {
        cover->sprite = AtlasMgr::Instance().GetSongSprite(song.icon);
        if (!cover->sprite) cover->sprite = AtlasMgr::Instance().GetSongSprite("cover_default");
    }
    if (auto* title = At<eng::Text>(root, "Title")) title->text = song.name;
    if (auto* by = At<eng::Text>(root, "Author")) by->text = song.author;
}

// What the source held before the page's preview took it (a paused run's song), so that the
// song continues where it stood once the page closes.
struct Borrowed {
    std::shared_ptr<eng::AudioClip> clip;
    double ms = 0;
    bool playing = false;
    bool held = false;
    int token = 0;
} gBorrowed;

void StartPreview(int songId) {
    eng::AudioSource* s = CommonComs::AudioSour;
    // Numbers the showing, so that a clip arriving late can be told apart. If the page opens with
    // token 1 and closes, StopPreview makes it 2, and a clip still carrying 1 is ignored.
    const int token = ++gBorrowed.token;
    gBorrowed.held = false;
    if (!s || !IEnumeratorMgr::Instance) return;
    IEnumeratorMgr::Instance->PersistentLoadAudition(
        songId,
        [token](const std::shared_ptr<eng::AudioClip>& clip) {
            eng::AudioSource* src = CommonComs::AudioSour;
            if (token != gBorrowed.token || !src || !clip) return;  // the page closed meanwhile
            // Has to be taken before PlayAudition puts its own clip on the same source; afterwards
            // the run's clip and position could no longer be read.
            gBorrowed = {src->clip, src->timeMs(), src->isPlaying(), true, token};
            AudioMgr::Instance().PlayAudition(clip);
        },
        [](int) {});  // no preview on this machine: the page stays silent
}

void StopPreview() {
    // Raised even when nothing is held, which cancels a preview that is still loading.
    ++gBorrowed.token;
    eng::AudioSource* s = CommonComs::AudioSour;
    if (!gBorrowed.held || !s) return;
    gBorrowed.held = false;
    s->Stop();
    s->clip = gBorrowed.clip;
    if (!s->clip) return;
    // A source that was paused is also started first, to put it back at its position, and then
    // paused again: a run paused at 42000 ms stands at 42000 ms afterwards.
    s->PlayFrom(gBorrowed.ms);
    if (!gBorrowed.playing) s->Pause();
}

}  // namespace

// Life of one advertisement: Load leads from Idle to Loading, the draw in Update to Loaded or
// Failed, and a full-screen Show to Showing and then Done. Load may start the round again from
// Failed, Done or Loaded. A banner stays Loaded while it is on screen.
struct HouseAdService::Slot {
    eng::AdKind kind;
    eng::AdEvents events;
    enum Phase { Idle, Loading, Loaded, Failed, Showing, Done } phase = Idle;
    float loadLeft = 0;
    bool alive = true;
    bool shownOnce = false;
};

// The handle that callers own. Destroy and the destructor both call Forget, which may run twice
// because the second time it finds nothing left to remove.
class HouseAd : public eng::Ad {
public:
    HouseAd(HouseAdService& s, std::shared_ptr<HouseAdService::Slot> slot) : s_(s), slot_(std::move(slot)) {}
    ~HouseAd() override { s_.Forget(slot_); }
    void Load() override { s_.Load(slot_); }
    bool IsLoaded() const override { return slot_->phase == HouseAdService::Slot::Loaded; }
    void Show() override { s_.Show(slot_); }
    void Hide() override { s_.Hide(slot_); }
    void Destroy() override { s_.Forget(slot_); }

private:
    HouseAdService& s_;
    std::shared_ptr<HouseAdService::Slot> slot_;
};

// Read afresh for each load, page and update and not cached, so a changed setting counts from its
// next use.
HouseAdService::Config HouseAdService::Config::FromSettings() {
    Config c;
    c.fillPercent = Setting("adsFillPercent", c.fillPercent, 0, 100);
    c.loadMs = Setting("adsLoadMs", c.loadMs, 0, 600000);
    c.seconds = Setting("adsSeconds", c.seconds, 0, 600);
    return c;
}

HouseAdService::HouseAdService() {
    fill_.SeedFromGame(kFillSalt);
    songs_.SeedFromGame(kSongSalt);
}

HouseAdService::~HouseAdService() = default;

// Null when no service is installed or when it is another kind, such as FilledAdService.
HouseAdService* HouseAdService::Installed() { return dynamic_cast<HouseAdService*>(eng::Ads::service()); }

std::unique_ptr<eng::Ad> HouseAdService::Create(eng::AdKind kind, const std::string&, eng::AdEvents events) {
    auto slot = std::make_shared<Slot>();
    slot->kind = kind;
    slot->events = std::move(events);
    slots_.push_back(slot);
    return std::make_unique<HouseAd>(*this, std::move(slot));
}

void HouseAdService::Load(const std::shared_ptr<Slot>& slot) {
    // A repeated Load while loading does not restart the wait, and an advertisement on screen
    // cannot be reloaded under the viewer.
    if (!slot->alive || slot->phase == Slot::Loading || slot->phase == Slot::Showing) return;
    slot->phase = Slot::Loading;
    slot->loadLeft = static_cast<float>(Config::FromSettings().loadMs);
    ++counts_.loads[KindIndex(slot->kind)];
}

void HouseAdService::Show(const std::shared_ptr<Slot>& slot) {
    if (!slot->alive) return;
    if (slot->kind == eng::AdKind::Banner) {
        // Only brings back a strip that Hide switched off. Before the banner has loaded there is
        // no strip of this slot and nothing happens.
        if (banner_ && bannerSlot_ == slot) banner_.get()->SetActive(true);
        return;
    }
    // One showing at a time, and an advertisement is shown once.
    if (slot->phase != Slot::Loaded || showing_) {
        // The refusal is queued like any other event, so the caller's handler does not run inside
        // its own call to Show.
        Queue(slot, [](eng::AdEvents& e) {
            if (e.failedToShow) e.failedToShow(kNotLoaded);
        });
        return;
    }
    slot->phase = Slot::Showing;
    // Set before OpenPage, whose CountDown(0) returns at once when nothing is showing.
    showing_ = slot;
    ++counts_.shows[KindIndex(slot->kind)];
    OpenPage(slot);
    Queue(slot, [](eng::AdEvents& e) {
        if (e.opening) e.opening();
    });
}

void HouseAdService::Hide(const std::shared_ptr<Slot>& slot) {
    if (slot->kind == eng::AdKind::Banner && banner_ && bannerSlot_ == slot) banner_.get()->SetActive(false);
}

void HouseAdService::Forget(const std::shared_ptr<Slot>& slot) {
    // Marks the slot for those who still hold it: events already queued for it are then discarded
    // in Update. If its page is open, showing_ keeps the slot until the page closes.
    slot->alive = false;
    if (bannerSlot_ == slot) {
        if (banner_) banner_.get()->Destroy();
        banner_.reset();
        bannerSlot_.reset();
    }
    slots_.erase(std::remove(slots_.begin(), slots_.end(), slot), slots_.end());
}

void HouseAdService::Queue(const std::shared_ptr<Slot>& slot, std::function<void(eng::AdEvents&)> call) {
    events_.push_back({slot, std::move(call)});
}

int HouseAdService::PickSong() {
    const auto& rows = SongListMgr::Instance().GetData();
    // The id 0 stands for an empty table; without this return the draw would be used to index an
    // empty list.
    if (rows.empty()) return 0;
    return rows[static_cast<std::size_t>(songs_.Range(0, static_cast<int>(rows.size())))].id;
}

void HouseAdService::OpenPage(const std::shared_ptr<Slot>& slot) {
    // Counted in seconds, while Update and CountDown are given milliseconds.
    left_ = static_cast<float>(Config::FromSettings().seconds);
    pageSong_ = PickSong();
    eng::Node* page = Instantiate(kPage);
    page_.reset(page);
    closeBtn_.reset(page ? page->Find("Close") : nullptr);
    if (const SongList* song = SongListMgr::Instance().GetSingleData(pageSong_)) Dress(page, *song);
    if (auto* tag = At<eng::Text>(page, "Tag"))
        tag->text = slot->kind == eng::AdKind::Rewarded ? "Watch to the end for your reward" : "Advertisement";
    if (eng::Node* close = closeBtn_.get()) {
        close->SetActive(false);
        // Passes false for early because the button stays hidden until the countdown has ended.
        if (auto* b = close->GetComponent<eng::Button>()) b->onClick.AddListener([this] { ClosePage(false); });
    }
    StartPreview(pageSong_);
    // Fills in the countdown text before the first frame and, when adsSeconds is 0, shows the
    // Close button right away.
    CountDown(0);
}

void HouseAdService::ClosePage(bool early) {
    if (!showing_) return;  // a second close of the same showing does nothing
    // The slot is moved out first, so showing_ is already free when the closed event is delivered
    // and another advertisement can be shown from its handler.
    std::shared_ptr<Slot> slot = std::move(showing_);
    showing_.reset();
    slot->phase = Slot::Done;
    if (early) ++counts_.earlyCloses;
    // Watched to the end: the reward is earned as the page goes, so the touch that closed it
    // is over before the game pays (a revive resumes the run on the next touch).
    if (!early && slot->kind == eng::AdKind::Rewarded) {
        ++counts_.rewardsEarned;
        Queue(slot, [](eng::AdEvents& e) {
            if (e.rewardEarned) e.rewardEarned();
        });
    }
    if (eng::Node* page = page_.get()) page->Destroy();
    page_.reset();
    closeBtn_.reset();
    StopPreview();
    // Queued after the reward, and the queue keeps its order, so a handler hears of the reward
    // before the close.
    Queue(slot, [](eng::AdEvents& e) {
        if (e.closed) e.closed();
    });
}

void HouseAdService::CountDown(float ms) {
    if (!showing_) return;
    if (left_ > 0) {
        left_ -= ms / 1000.0f;
        if (left_ <= 0) {
            left_ = 0;
            if (eng::Node* close = closeBtn_.get()) close->SetActive(true);
        }
    } else if (eng::Node* close = closeBtn_.get(); close && !close->activeSelf()) {
        // Reached when the page began with no seconds to count, so the branch above never saw the
        // countdown end.
        close->SetActive(true);
    }
    if (auto* countText = At<eng::Text>(page_.get(), "Countdown")) {
        char buf[48];
        // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1; the final text appears only
        // when left_ is really 0.
        const int s = static_cast<int>(std::ceil(left_));
        if (s > 0 && showing_->kind == eng::AdKind::Rewarded)
            std::snprintf(buf, sizeof buf, "Reward in %d", s);
        else if (s > 0)
            std::snprintf(buf, sizeof buf, "%d", s);
        else
            std::snprintf(buf, sizeof buf, showing_->kind == eng::AdKind::Rewarded ? "Reward earned" : "");
        countText->text = buf;
    }
}

void HouseAdService::BuildBanner(const std::shared_ptr<Slot>& slot) {
    // There is a single strip: a newly loaded banner replaces the one on screen, even if another
    // advertisement built that.
    if (banner_) banner_.get()->Destroy();
    banner_.reset(Instantiate(kBanner));
    bannerSlot_ = slot;
    if (const SongList* song = SongListMgr::Instance().GetSingleData(PickSong())) Dress(banner_.get(), *song);
}

void HouseAdService::Update(float ms) {
    const Config config = Config::FromSettings();
    for (const std::shared_ptr<Slot>& slot : std::vector<std::shared_ptr<Slot>>(slots_)) {
        if (slot->phase != Slot::Loading) continue;
        slot->loadLeft -= ms;
        // A load time of 0 is therefore settled by the first Update that passes some time, not
        // inside Load.
        if (slot->loadLeft > 0) continue;
        const int k = KindIndex(slot->kind);
        // The draw runs from 0 to 99, so 30 percent fills on 0 to 29, a setting of 0 never fills
        // and 100 always does.
        if (fill_.Range(0, 100) < config.fillPercent) {
            slot->phase = Slot::Loaded;
            ++counts_.fills[k];
            if (slot->kind == eng::AdKind::Banner) BuildBanner(slot);  // a loaded banner shows itself
            Queue(slot, [](eng::AdEvents& e) {
                if (e.loaded) e.loaded();
            });
        } else {
            slot->phase = Slot::Failed;
            ++counts_.noFills[k];
            Queue(slot, [](eng::AdEvents& e) {
                if (e.failedToLoad) e.failedToLoad(kNoFill);
            });
        }
    }
    if (showing_) {
        // The back key closes the page; before the countdown ends that forfeits the reward.
        if (eng::Input::backPressed())
            ClosePage(left_ > 0);
        else
            CountDown(ms);
    }
    // Only what was queued before this point: a handler's own calls are delivered next frame.
    for (std::size_t n = events_.size(); n > 0 && !events_.empty(); --n) {
        // Taken off the queue before the call, because the handler may add events to it or destroy
        // the advertisement.
        Pending p = std::move(events_.front());
        events_.pop_front();
        // The queue does not keep a slot alive, so events of a destroyed advertisement are dropped
        // here.
        const std::shared_ptr<Slot> slot = p.slot.lock();
        if (!slot || !slot->alive) continue;
        eng::AdEvents copy = slot->events;  // the handler may replace the advertisement
        p.call(copy);
    }
}

std::string HouseAdService::showing() const {
    if (!showing_) return "";
    // Show returns early for banners, so whatever is showing and not rewarded is an interstitial.
    return showing_->kind == eng::AdKind::Rewarded ? "Rewarded" : "Interstitial";
}

bool HouseAdService::bannerShown() const { return banner_ && banner_.get()->activeSelf(); }

float HouseAdService::bannerHeight() const {
    if (!bannerShown()) return 0;
    // Measures the strip and not the root, because Instantiate stretches the root to the whole
    // canvas.
    const eng::Node* strip = banner_.get()->Find("strip");
    const auto* rt = strip ? eng::RectTransform::Of(strip) : nullptr;
    return rt ? rt->rect().height : 0;
}

// left_ keeps its last value after an early close, so it counts only while a page is showing.
float HouseAdService::secondsLeft() const { return showing_ ? left_ : 0; }

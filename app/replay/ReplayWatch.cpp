/*
 * Paces a playback's frames against a wall clock and turns the player's input into pause, speed
 * and stop. BeforeFrame does the pacing: it applies the timed controls that have come due, idles
 * while paused, waits when the next frame is early and turns drawing off for late ones. Touches,
 * keys and timed controls lead to the same few methods, which change the state and move the anchor
 * that due frames are counted from. ShowState copies that state to the strip once it is built, and
 * the destructor gives back the input, the drawing and the music's rate.
 */
#include "app/replay/ReplayWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "engine/audio/audio_system.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/res/template.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace {

constexpr const char* kStrip = "Prefabs/UI/Replay/WatchStrip";
// A watcher that cannot keep up (a slow renderer at 2x) runs at most this many frames per
// picture, and the rest of the backlog is let go rather than hurried through later.
constexpr long long kMaxBatch = 8;
// How often the picture is drawn again while paused.
constexpr double kIdleSec = 1.0 / 30;

// The strip's buttons and what each does.
struct Control {
    // A path below the strip's root, and the word that Apply takes for it.
    const char* node;
    const char* action;
};
constexpr Control kControls[] = {
    {"strip/Pause", "toggle"}, {"strip/Half", "0.5"}, {"strip/Normal", "1"}, {"strip/Double", "2"}};

std::string SpeedText(double speed) {
    char buf[16];
    std::snprintf(buf, sizeof buf, speed == 0.5 ? "0.5×" : "%g×", speed);
    return buf;
}

}  // namespace

// A frame rate of zero or less becomes 60, because BeforeFrame divides by the rate.
ReplayWatch::ReplayWatch(int fps, WallClock wall, WaitUntil wait)
    : fps_(fps > 0 ? fps : 60), wall_(std::move(wall)), wait_(std::move(wait)) {}

// The sink is cleared only if it is still this watch. Drawing may be off in the middle of a batch
// and the music may be halted or at another speed, so both are put back.
ReplayWatch::~ReplayWatch() {
    if (eng::Input::playerSink() == this) eng::Input::SetPlayerSink(nullptr);
    eng::FrameLoop::Get().SetDrawing(true);
    eng::Audio::SetClockRate(1);
}

// BeforeFrame calls this each time and only the first call counts. The anchor is set here so that
// time spent before the watch began does not make frames due.
void ReplayWatch::Start() {
    if (started_) return;
    started_ = true;
    eng::Input::SetPlayerSink(this);
    anchorWall_ = wall_();
    anchorFrames_ = gameFrames_;
}

void ReplayWatch::BuildStrip() {
    // The screen roots come with the start-up scene's first frame.
    if (stripTried_ || !CommonComs::TripleUIRoot) return;
    // Set before loading, so a template that cannot be built is logged once and not on each frame.
    stripTried_ = true;
    auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, kStrip);
    eng::Node* n = tmpl ? tmpl->Instantiate(nullptr) : nullptr;
    if (!n) {
        eng::Log::Error(std::string("replay: template \"") + kStrip + "\" could not be built");
        return;
    }
    n->SetParent(CommonComs::TripleUIRoot, false);
    n->set_layer(AppLayers::UILayer);
    if (auto* rt = eng::RectTransform::Of(n); rt && CommonComs::CanvasRectTran) {
        const eng::Rect main = CommonComs::CanvasRectTran->rect();
        rt->set_anchoredPosition({0, 0});
        rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Horizontal, main.width);
        rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Vertical, main.height);
    }
    strip_.reset(n);
    // Controls may have changed the speed or paused the run before the strip existed.
    ShowState();
}

void ReplayWatch::Anchor() {
    anchorWall_ = wall_();
    anchorFrames_ = gameFrames_;
}

void ReplayWatch::TogglePause() {
    paused_ = !paused_;
    eng::Log::Info(std::string("replay: ") + (paused_ ? "paused" : "playing") + " at frame " +
                   std::to_string(gameFrames_));
    // Without a new anchor the pause itself would count as playing time: 10 seconds at 60 frames
    // per second would make 600 frames due at once.
    if (!paused_) Anchor();
    // The game clock stands still while paused: so does the song heard.
    eng::Audio::SetClockRate(paused_ ? 0 : speed_);
    ShowState();
}

void ReplayWatch::SetSpeed(double speed) {
    if (speed != 0.5 && speed != 1 && speed != 2) return;
    speed_ = speed;
    eng::Log::Info("replay: speed " + SpeedText(speed_) + " at frame " + std::to_string(gameFrames_));
    // The new speed must not apply to time already played. After 10 seconds at 1x and 60 frames
    // per second, a switch to 2x on the old anchor would put 1200 frames due instead of 600.
    Anchor();
    // While paused the music stays at rate 0; TogglePause applies the new speed on resuming.
    if (!paused_) eng::Audio::SetClockRate(speed_);
    ShowState();
}

void ReplayWatch::ShowState() {
    eng::Node* root = strip_.get();
    if (!root) return;
    if (eng::Node* t = root->Find("strip/Pause/Text"))
        if (auto* text = t->GetComponent<eng::Text>()) text->text = paused_ ? "Play" : "Pause";
    if (eng::Node* t = root->Find("strip/Speed"))
        if (auto* text = t->GetComponent<eng::Text>()) text->text = paused_ ? "paused" : SpeedText(speed_);
    // The chosen speed stands out.
    const std::pair<const char*, double> speeds[] = {{"strip/Half", 0.5}, {"strip/Normal", 1}, {"strip/Double", 2}};
    for (const auto& [path, s] : speeds)
        if (eng::Node* b = root->Find(path))
            if (auto* image = b->GetComponent<eng::Image>())
                image->color = s == speed_ ? eng::Color{0.95f, 0.6f, 0.2f, 1} : eng::Color{0.16f, 0.2f, 0.36f, 1};
}

// What is left over goes to std::stod, which throws on a word that is no number, so a new action
// needs its own branch here as well as in ParseControls.
void ReplayWatch::Apply(const std::string& action) {
    if (action == "toggle")
        TogglePause();
    else if (action == "pause") {
        if (!paused_) TogglePause();
    } else if (action == "play") {
        if (paused_) TogglePause();
    } else if (action == "back")
        Back();
    else
        SetSpeed(std::stod(action));
}

void ReplayWatch::Touch(eng::Input::TouchEdge edge, eng::Vec2 p) {
    if (edge != eng::Input::TouchEdge::Down || !strip_) return;
    for (const Control& c : kControls) {
        eng::Rect r;
        const eng::Node* button = strip_.get()->Find(c.node);
        if (button && eng::UIRaycast::ScreenRectOf(eng::RectTransform::Of(button), &r) && r.Contains(p))
            return Apply(c.action);
    }
}

// Only sets the flag. BeforeFrame sees it, also from within its pause loop, and returns false.
void ReplayWatch::Back() {
    stopped_ = true;
    eng::Log::Info("replay: stopped watching at frame " + std::to_string(gameFrames_));
}

void ReplayWatch::Key(char key) {
    switch (key) {
        case ' ': TogglePause(); break;
        case '1': SetSpeed(0.5); break;
        case '2': SetSpeed(1); break;
        case '3': SetSpeed(2); break;
        // One step down: 2 goes to 1, and both 1 and 0.5 go to 0.5.
        case '-': SetSpeed(speed_ == 2 ? 1 : 0.5); break;
        case '+':
        case '=': SetSpeed(speed_ == 0.5 ? 1 : 2); break;
        default: break;
    }
}

// Fills out only when the whole text is well formed. "300:2,120:pause" gives the pause at 120
// first, then the speed at 300; an empty text gives an empty list.
bool ReplayWatch::ParseControls(const std::string& text, std::vector<Timed>* out, std::string* why) {
    std::vector<Timed> controls;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const auto colon = item.find(':');
        const std::string tick = colon == std::string::npos ? "" : item.substr(0, colon);
        const std::string action = colon == std::string::npos ? "" : item.substr(colon + 1);
        const bool known = action == "pause" || action == "play" || action == "back" || action == "0.5" ||
                           action == "1" || action == "2";
        // At most 12 digits, which keeps std::stoll below within range.
        if (tick.empty() || tick.size() > 12 || tick.find_first_not_of("0123456789") != std::string::npos || !known) {
            if (why) *why = "'" + item + "' is not TICK:ACTION (pause, play, 0.5, 1, 2 or back)";
            return false;
        }
        controls.push_back({std::stoll(tick), action});
    }
    // Stable, so controls on the same tick run in the order they were written.
    std::stable_sort(controls.begin(), controls.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    if (out) *out = std::move(controls);
    return true;
}

bool ReplayWatch::CheckControls(const std::string& text, std::string* why) { return ParseControls(text, nullptr, why); }

bool ReplayWatch::SetControls(const std::string& text, std::string* why) {
    nextControl_ = 0;
    return ParseControls(text, &controls_, why);
}

bool ReplayWatch::BeforeFrame() {
    Start();
    BuildStrip();
    // Over whatever dialog opened since.
    if (eng::Node* n = strip_.get()) n->SetAsLastSibling();
    // Counts calls and idle pictures, not game frames, so a "play" listed after a "pause" is still
    // reached.
    ++steps_;
    while (nextControl_ < controls_.size() && controls_[nextControl_].tick <= steps_)
        Apply(controls_[nextControl_++].action);
    eng::FrameLoop& loop = eng::FrameLoop::Get();
    while (paused_ && !stopped_) {
        wait_(wall_() + kIdleSec);
        if (!loop.IdleFrame()) return false;
        // The controls' list goes on counting while paused.
        ++steps_;
        while (nextControl_ < controls_.size() && controls_[nextControl_].tick <= steps_)
            Apply(controls_[nextControl_++].action);
    }
    if (stopped_) return false;
    const double now = wall_();
    // At 60 frames per second and 2x the rate is 120, so half a second after an anchor at frame
    // 100, frame 160 is due. The tiny addition below keeps a product that rounding left just under
    // a whole number from losing a frame.
    const double rate = fps_ * speed_;
    // The frames due by now, counted from the last change of speed or pause.
    long long due = anchorFrames_ + static_cast<long long>(std::floor((now - anchorWall_) * rate + 1e-9));
    if (due <= gameFrames_) {
        wait_(anchorWall_ + static_cast<double>(gameFrames_ + 1 - anchorFrames_) / rate);
        due = gameFrames_ + 1;
    }
    if (due - gameFrames_ > kMaxBatch) {
        // Behind by more than a batch: let the rest go, counting from here.
        due = gameFrames_ + kMaxBatch;
        // With 140 frames played and 160 due, the batch ends at 148 and counting goes on from
        // there. The other 12 frames are not skipped; they are played later, at the normal pace.
        anchorWall_ = now;
        anchorFrames_ = due;
    }
    ++gameFrames_;
    // Late frames are played undrawn up to the one due now.
    loop.SetDrawing(gameFrames_ >= due);
    return true;
}

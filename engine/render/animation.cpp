/*
 * Turns clip JSON into curves and plays them on a node and its children. FromJson checks and
 * builds a clip; SampleAt evaluates its curves at one clip time, and Apply writes each result to
 * the node that the curve's path names. Animator and PlayableDirector register with World when
 * enabled, and their Step advances a time and samples. Animator lets its time run on and leaves
 * wrapping to Sample, while PlayableDirector ignores the clip's wrapMode, keeps its time within
 * the clip by its own loop flag and calls SampleAt directly.
 */
#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/res/assets.h"
#include "engine/ui/widgets.h"

namespace eng {

using nlohmann::json;

namespace {

const std::pair<const char*, AnimProperty> kProperties[] = {{"localPosition", AnimProperty::LocalPosition},
                                                            {"localEulerAngles", AnimProperty::LocalEulerAngles},
                                                            {"localScale", AnimProperty::LocalScale},
                                                            {"anchoredPosition", AnimProperty::AnchoredPosition},
                                                            {"alpha", AnimProperty::Alpha},
                                                            {"color", AnimProperty::Color},
                                                            {"active", AnimProperty::Active}};

void Apply(Node* n, AnimProperty p, const float v[4]) {
    switch (p) {
        case AnimProperty::LocalPosition: n->set_localPosition({v[0], v[1], v[2]}); break;
        case AnimProperty::LocalEulerAngles: n->set_localEulerAngles({v[0], v[1], v[2]}); break;
        case AnimProperty::LocalScale: n->set_localScale({v[0], v[1], v[2]}); break;
        case AnimProperty::AnchoredPosition:
            if (auto* rt = RectTransform::Of(n)) rt->set_anchoredPosition({v[0], v[1]});
            break;
        case AnimProperty::Alpha:
            if (auto* g = n->GetComponent<Graphic>())
                g->color.a = v[0];
            else if (auto* cg = n->GetComponent<CanvasGroup>())
                cg->alpha = v[0];
            break;
        case AnimProperty::Color:
            if (auto* g = n->GetComponent<Graphic>())
                g->color = {v[0], v[1], v[2], v[3]};
            else if (auto* mr = n->GetComponent<MeshRenderer>())
                mr->color = {v[0], v[1], v[2], v[3]};
            break;
        case AnimProperty::Active:
            // SetActive is called only when the state really flips, so sampling the same value
            // every frame does not switch the node again and again.
            if (n->activeSelf() != (v[0] >= 0.5f)) n->SetActive(v[0] >= 0.5f);
            break;
    }
}

}  // namespace

std::size_t AnimationClip::ValueCount(AnimProperty p) {
    switch (p) {
        case AnimProperty::AnchoredPosition: return 2;
        case AnimProperty::Alpha:
        case AnimProperty::Active: return 1;
        case AnimProperty::Color: return 4;
        default: return 3;
    }
}

void AnimCurve::Evaluate(float t, float out[4]) const {
    std::fill(out, out + 4, 0.0f);
    if (keys.empty()) return;
    // Finds the first key later than t, which needs the keys in ascending time. Of several keys at
    // the same time the last one wins once t reaches it, so two keys at 0.5 make the value jump
    // there.
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
    if (after == keys.begin()) {
        std::copy(std::begin(keys.front().v), std::end(keys.front().v), out);
        return;
    }
    const AnimKey& a = *(after - 1);
    if (after == keys.end() || property == AnimProperty::Active) {
        std::copy(std::begin(a.v), std::end(a.v), out);
        return;
    }
    const AnimKey& b = *after;
    const float span = b.time - a.time;
    // Keys at 0 and 0.5 with t = 0.125 give u = 0.25, a quarter of the way from a to b. The guard
    // keeps a zero span from dividing.
    const float u = span > 0 ? (t - a.time) / span : 1;
    for (int i = 0; i < 4; ++i) out[i] = Lerp(a.v[i], b.v[i], u);
}

float AnimationClip::WrapTime(float t, float length, WrapMode mode) {
    // A clip without length has a single pose, at 0; fmod by zero below would give NaN.
    if (length <= 0) return 0;
    switch (mode) {
        case WrapMode::Once: return std::clamp(t, 0.0f, length);
        case WrapMode::Loop: {
            // fmod keeps the sign of t, so a negative time is shifted up: with length 2, t = 5
            // gives 1 and t = -0.5 gives 1.5.
            const float m = std::fmod(t, length);
            return m < 0 ? m + length : m;
        }
        case WrapMode::PingPong: {
            // One period is there and back, twice the length. With length 2, t = 3 is past the
            // turn and gives 4 - 3 = 1; t = -1 first becomes 3 and gives 1 too.
            float m = std::fmod(t, 2 * length);
            if (m < 0) m += 2 * length;
            return m <= length ? m : 2 * length - m;
        }
    }
    return 0;
}

void AnimationClip::Sample(Node* root, float t) const { SampleAt(root, WrapTime(t, length, wrapMode)); }

void AnimationClip::SampleAt(Node* root, float clipTime) const {
    if (!root) return;
    float v[4];
    for (const AnimCurve& c : curves) {
        Node* n = c.path.empty() ? root : root->Find(c.path);
        if (!n) continue;
        c.Evaluate(clipTime, v);
        Apply(n, c.property, v);
    }
}

// Stops at the first fault and returns null with the reason, so a clip is either whole or absent.
// Unknown keys are faults too, which makes a misspelt key show up instead of being ignored.
std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const std::string& path, const json& j,
                                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const AnimationClip> {
        if (error) *error = "animation clip \"" + path + "\": " + why;
        return nullptr;
    };
    if (!j.is_object() || !j.contains("curves") || !j["curves"].is_array()) return fail("needs a \"curves\" array");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "length" && it.key() != "wrapMode" && it.key() != "curves")
            return fail("unknown key \"" + it.key() + "\"");
    auto clip = std::make_shared<AnimationClip>();
    // Only the part after the last slash is kept, and Animator::Play(name) compares against it to
    // see whether the clip is already there.
    clip->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (j.contains("wrapMode")) {
        const json& w = j["wrapMode"];
        if (w == "Once")
            clip->wrapMode = WrapMode::Once;
        else if (w == "Loop")
            clip->wrapMode = WrapMode::Loop;
        else if (w == "PingPong")
            clip->wrapMode = WrapMode::PingPong;
        else
            return fail("\"wrapMode\" must be \"Once\", \"Loop\" or \"PingPong\"");
    }
    float last = 0;
    for (std::size_t ci = 0; ci < j["curves"].size(); ++ci) {
        const json& c = j["curves"][ci];
        const std::string where = "curve " + std::to_string(ci) + ": ";
        if (!c.is_object()) return fail(where + "a curve is an object");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "path" && it.key() != "property" && it.key() != "keys")
                return fail(where + "unknown key \"" + it.key() + "\"");
        AnimCurve curve;
        if (c.contains("path")) {
            if (!c["path"].is_string()) return fail(where + "\"path\" must be a child path");
            curve.path = c["path"].get<std::string>();
        }
        const json* prop = c.contains("property") ? &c["property"] : nullptr;
        // A missing property and one that is not a string both end up as "not found", so they
        // share the error below.
        const auto* found = prop && prop->is_string() ? std::find_if(std::begin(kProperties), std::end(kProperties),
                                                                     [&](auto& p) { return *prop == p.first; })
                                                      : std::end(kProperties);
        if (found == std::end(kProperties))
            return fail(where +
                        "\"property\" must be localPosition, localEulerAngles, localScale, anchoredPosition, alpha, "
                        "color or active");
        curve.property = found->second;
        const std::size_t n = ValueCount(curve.property);
        if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) return fail(where + "needs \"keys\"");
        for (const auto& k : c["keys"]) {
            // A key is its time followed by exactly the property's values: alpha takes two numbers
            // in all, color five. The unused places of v stay 0.
            if (!k.is_array() || k.size() != n + 1 ||
                !std::all_of(k.begin(), k.end(), [](const json& x) { return x.is_number(); }))
                return fail(where + "each key must be [time, " + std::to_string(n) + " value(s)]");
            AnimKey key;
            key.time = k[0].get<float>();
            for (std::size_t i = 0; i < n; ++i) key.v[i] = k[i + 1].get<float>();
            // Equal times are allowed and make a jump; going back would break the binary search in
            // Evaluate.
            if (!curve.keys.empty() && key.time < curve.keys.back().time)
                return fail(where + "key times must not go back");
            curve.keys.push_back(key);
        }
        // Times never fall within a curve, so its last key is its latest. Curves ending at 1.0 and
        // 1.5 give the clip a length of 1.5 unless the file sets one.
        last = std::max(last, curve.keys.back().time);
        clip->curves.push_back(std::move(curve));
    }
    clip->length = last;
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<float>() < 0)
            return fail("\"length\" must be a number of seconds");
        clip->length = j["length"].get<float>();
    }
    return clip;
}

// ---- Animator ----

void Animator::OnEnable() {
    World::Get().AddUpdatable(this);
    Play();
}
void Animator::OnDisable() {
    World::Get().RemoveUpdatable(this);
    playing_ = false;
}
// Removed here as well, so that World's list does not depend on OnDisable having run before
// destruction.
void Animator::OnDestroy() { World::Get().RemoveUpdatable(this); }

void Animator::Play() {
    time_ = 0;
    playing_ = clip != nullptr;
    // The first pose is applied at once, without waiting for the next Step.
    if (clip) clip->Sample(node(), 0);
}

bool Animator::Play(std::string_view name) {
    if (!clip || clip->name != name) {
        auto c = Assets::LoadAnimationClip("Animations/" + std::string(name));
        // When loading fails, the current clip stays and goes on as it was.
        if (!c) return false;
        clip = std::move(c);
    }
    Play();
    return true;
}

void Animator::Stop() { playing_ = false; }

void Animator::Step(float dt) {
    if (!playing_ || !clip) return;
    time_ += dt * speed;
    // Sampling comes before the end check so that the final pose is shown: with length 1, a step
    // from 0.98 to 1.03 is clamped to 1, applied, and only then does playing end. A negative speed
    // ends a Once clip as soon as the time falls below 0.
    clip->Sample(node(), time_);
    if (clip->wrapMode == WrapMode::Once && (time_ >= clip->length || time_ < 0)) playing_ = false;
}

// ---- PlayableDirector ----

void PlayableDirector::OnEnable() {
    World::Get().AddUpdatable(this);
    // Automatic play happens at the first enabling only. Play and Stop set awoken_ too, so a call
    // made before that enabling takes its place.
    if (playOnAwake && !awoken_) Play();
    awoken_ = true;
}
// The state and time are kept, so a director disabled while playing goes on from the same time
// when enabled again.
void PlayableDirector::OnDisable() { World::Get().RemoveUpdatable(this); }
void PlayableDirector::OnDestroy() { World::Get().RemoveUpdatable(this); }

void PlayableDirector::Play() {
    awoken_ = true;
    // Paused or playing directors keep their time. A stopped one restarts at 0, which also
    // discards a time set while it was stopped.
    if (state_ == State::Stopped) time_ = 0;
    state_ = State::Playing;
    if (clip) clip->SampleAt(node(), time_);
}

void PlayableDirector::Stop() {
    awoken_ = true;
    state_ = State::Stopped;
    time_ = 0;
}

void PlayableDirector::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void PlayableDirector::Resume() {
    if (state_ == State::Paused) state_ = State::Playing;
}

// Without a clip the duration is 0, so the time becomes 0. Nothing is sampled here; the pose
// follows with the next Step or Play.
void PlayableDirector::set_time(float t) { time_ = std::clamp(t, 0.0f, duration()); }

void PlayableDirector::Step(float dt) {
    if (state_ != State::Playing || !clip) return;
    time_ += dt;
    const float len = clip->length;
    bool ended = false;
    if (time_ >= len) {
        // Looping keeps the overshoot: with length 2, a time of 2.1 becomes 0.1. A clip of zero
        // length cannot be wrapped by fmod, so it ends even when loop is set.
        if (loop && len > 0)
            time_ = std::fmod(time_, len);
        else {
            time_ = len;
            ended = true;
        }
    }
    clip->SampleAt(node(), time_);
    // The time stays at the end, where time() still reports it, until Play starts over.
    if (ended) state_ = State::Stopped;
}

}  // namespace eng

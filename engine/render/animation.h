#pragma once
// Keyframe animation. A clip "Animations/<name>" is Animations/<name>.json:
//   {"length": 1.0, "wrapMode": "Once"|"Loop"|"PingPong",
//    "curves": [{"path": "Son/grandSon", "property": "localPosition",
//                "keys": [[0, 0,0,0], [0.5, 0,1,0]]}, ...]}
// Each key is [time, values...]; values are linearly interpolated between keys (held before
// the first and after the last). Properties and their value counts: localPosition,
// localEulerAngles, localScale (3), anchoredPosition (2), alpha (1: a Graphic's colour alpha,
// else a CanvasGroup's alpha), color (4: a Graphic's colour, else a MeshRenderer's), active
// (1: shown when >= 0.5, not interpolated). "path" is relative to the animated node ("" for
// itself); a path that names no node is skipped.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/node.h"
#include "engine/world.h"

namespace eng {

enum class AnimProperty { LocalPosition, LocalEulerAngles, LocalScale, AnchoredPosition, Alpha, Color, Active };
enum class WrapMode { Once, Loop, PingPong };

struct AnimKey {
    float time = 0;
    float v[4] = {};
};

struct AnimCurve {
    std::string path;
    AnimProperty property = AnimProperty::LocalPosition;
    std::vector<AnimKey> keys;  // ascending time
    // The curve's values at time t (clip time, already wrapped).
    void Evaluate(float t, float out[4]) const;
};

class AnimationClip {
public:
    std::string name;  // "Spin" for "Animations/Spin"
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimCurve> curves;

    // Maps a playing time onto the clip under a wrap mode: Once clamps to [0, length], Loop
    // repeats, PingPong goes back and forth.
    static float WrapTime(float t, float length, WrapMode mode);
    // Sets every curve's property at clip time t (not wrapped) on the nodes below root.
    void Sample(Node* root, float t) const;
    // The same at a clip time already inside [0, length].
    void SampleAt(Node* root, float clipTime) const;

    static std::shared_ptr<const AnimationClip> FromJson(const std::string& path, const nlohmann::json& j,
                                                         std::string* error);
    static std::size_t ValueCount(AnimProperty p);
};

// Plays one clip on its node while enabled; enabling it starts the clip from the beginning.
class Animator : public Component, public Updatable {
public:
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;

    // Plays the clip of that name: the current one when it matches, else "Animations/<name>".
    // False (logged) when there is no such clip.
    bool Play(std::string_view name);
    void Play();  // the current clip from the start
    void Stop();
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }
    // Advances and samples (what the frame loop calls).
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void EngineUpdate(float dt) override { Step(dt); }

private:
    bool playing_ = false;
    float time_ = 0;
};

// A timeline player: runs a clip on its node with play, pause, resume and stop.
class PlayableDirector : public Component, public Updatable {
public:
    enum class State { Stopped, Playing, Paused };

    std::shared_ptr<const AnimationClip> clip;
    bool loop = false;  // else the last frame holds and the director stops at the end
    bool playOnAwake = true;

    // From the current time (the start when stopped).
    void Play();
    // Back to the start; nothing is sampled.
    void Stop();
    void Pause();
    void Resume();
    State state() const { return state_; }
    bool isPlaying() const { return state_ == State::Playing; }
    float time() const { return time_; }
    void set_time(float t);
    float duration() const { return clip ? clip->length : 0; }
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void EngineUpdate(float dt) override { Step(dt); }

private:
    State state_ = State::Stopped;
    float time_ = 0;
    bool awoken_ = false;
};

}  // namespace eng

#pragma once
// The autoplay bot: plays a run through the same input path as a person — primary-touch down,
// drags and up through the engine's input queue — so the drag anchor, the sensitivity and the
// gun's range apply. Each frame it steers the gun's tip onto the next unstruck block (or coin
// in the coin run) and keeps it clear of bombs. Its own seeded generator decides its slips, so
// the game's random sequence is the same whichever bot plays.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/math.h"

// Reckless plays well but takes every bomb it meets (runs that must end on a bomb).
enum class BotLevel { Perfect, Good, Poor, Reckless };

const char* BotLevelName(BotLevel l);
std::optional<BotLevel> BotLevelFromName(std::string_view name);

class AutoplayBot {
public:
    // clock: the frame clock of the frames it plays in.
    AutoplayBot(BotLevel level, std::uint64_t seed, const eng::FrameClock& clock);

    // Looks at the run and queues this frame's touch input; call before each frame.
    void BeforeFrame();
    // Lifts the finger if it is down (queued for the next frame).
    void Release();

    BotLevel level() const { return level_; }
    bool touching() const { return touching_; }

private:
    struct Choice {
        bool skip = false;   // lets this block or coin pass
        bool aimAt = false;  // takes this bomb for a block
    };
    struct Seen {
        float z = 0;  // where it was last seen
        Choice choice;
    };
    struct Hazard {
        float x, nextX;  // now and after the track's next step
        bool bomb;
    };

    float TipXFor(float rootX) const;
    float RootXFor(float tipX) const;
    float TargetTipX(float tipZ, float tipNow);
    bool Safe(float tipX, bool strict) const;
    const Choice& ChoiceFor(const void* entity, float z, bool bomb);
    void Prune();
    float Draw01();

    BotLevel level_;
    const eng::FrameClock& clock_;
    std::mt19937_64 rng_;
    bool touching_ = false;
    eng::Vec2 finger_{};
    eng::Vec3 tipLocal_{};
    std::uint64_t frame_ = 0;
    std::vector<Hazard> hazards_;
    std::unordered_map<const void*, Seen> choices_;
};

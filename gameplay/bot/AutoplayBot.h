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

#include "engine/math.h"

class BlockBase;
class BombBase;

enum class BotLevel { Perfect, Good, Poor };

const char* BotLevelName(BotLevel l);
std::optional<BotLevel> BotLevelFromName(std::string_view name);

class AutoplayBot {
public:
    AutoplayBot(BotLevel level, std::uint64_t seed);

    // Looks at the run and queues this frame's touch input; call before each frame.
    void BeforeFrame();
    // Lifts the finger if it is down (queued for the next frame).
    void Release();

    BotLevel level() const { return level_; }
    bool touching() const { return touching_; }

private:
    struct Choice {
        bool skip = false;  // lets this one pass
        bool aimAt = false; // a bomb taken for a block
    };
    std::optional<float> TargetX();
    bool Safe(float rootX, float tipOffsetX) const;
    float Draw01();
    const Choice& ChoiceFor(const void* entity, int index, bool bomb);

    BotLevel level_;
    std::mt19937_64 rng_;
    bool touching_ = false;
    eng::Vec2 finger_{};
    std::unordered_map<const void*, std::pair<int, Choice>> choices_;
};

#pragma once
// The player's install id: made once, at random, and kept in the data directory, so that a
// player keeps the same remote-config groups (and the same analytics identity) across starts.
// A wiped data directory makes a new player.
#include <string>

namespace eng {
class Context;
}

class InstallId {
public:
    // 32 lower-case hexadecimal digits; created on first use.
    static std::string Get();
    // Forgets the id read (the next Get reads the data directory again).
    static void Reset();
    // Declares the id read at its place in the game context's order.
    static void Reserve(eng::Context& c);
};

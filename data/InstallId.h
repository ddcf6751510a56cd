#pragma once
// The player's install id: random, made on the first start and kept in the data directory,
// so a studio can tell players apart without knowing who they are.
#include <string>

class InstallId {
public:
    // 32 lower-case hex digits; made and stored on first use.
    static std::string Get();
    // Forgets the id read (the in-process reset); the file stays.
    static void Reset();
};

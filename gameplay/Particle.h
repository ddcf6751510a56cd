#pragma once
// One instance of an effect: its particle system and the clock of its current play.
#include "engine/math.h"

namespace eng {
class Node;
class ParticleSystem;
}  // namespace eng

class Particle {
public:
    Particle(eng::Node* root, eng::ParticleSystem* system) : node(root), particle(system) {}

    eng::Node* node = nullptr;                // the instance's root
    eng::ParticleSystem* particle = nullptr;  // the system on the root (may be missing)
    bool isPlaying = false;
    bool CanMove = false;  // drifts towards the player with the track
    float lifeTime = 1;    // seconds
    float timer = 0;       // seconds played

    // Stops and parks out of sight.
    void Reset();
    void SetPos(eng::Vec3 _pos);
    void MovePos(float _Z);
    void SetRot(eng::Vec3 _rot);
    // Restarts the system; the clock keeps what it had (a replay of a playing instance
    // therefore has less time left).
    void Play(float seconds);
    // The lifetime step.
    void _Update(float _times, float _speed);
};

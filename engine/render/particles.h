#pragma once
// CPU particle systems. Particles live in an array of fixed capacity (maxParticles), so a
// running system allocates nothing. Random draws come from each system's own generator,
// never from the game's seeded one, so effects cannot change a run's random sequence.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/world.h"

namespace eng {

// A constant, or a uniform draw between two values.
struct MinMaxFloat {
    float min = 0, max = 0;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a number
    MinMaxFloat(float a, float b) : min(a), max(b) {}
    float At(float t01) const { return min + (max - min) * t01; }
};

struct MinMaxColor {
    Color min{1, 1, 1, 1}, max{1, 1, 1, 1};
    MinMaxColor() = default;
    MinMaxColor(Color c) : min(c), max(c) {}  // NOLINT
    MinMaxColor(Color a, Color b) : min(a), max(b) {}
    Color At(float t01) const;
};

struct ParticleBurst {
    float time = 0;      // seconds into the cycle
    int count = 1;       // particles per burst
    int cycles = 1;      // how many times it repeats
    float interval = 0;  // seconds between repeats
};

enum class ParticleShape { Point, Sphere, Cone, Box };
enum class SimulationSpace { Local, World };

// Where particles start and which way they fly, in the node's local space: Point emits in
// every direction from the origin; Sphere from inside a sphere, outwards; Cone from a disc
// of `radius` facing +z, spreading by `angle` degrees; Box from inside a box, along +z.
struct ShapeModule {
    ParticleShape type = ParticleShape::Cone;
    float radius = 1;
    float angle = 25;
    Vec3 box{1, 1, 1};
};

struct Particle {
    Vec3 position;  // in the system's simulation space
    Vec3 velocity;
    float age = 0, lifetime = 1;
    float startSize = 1, size = 1;
    Color startColor, color;
};

class ParticleSystem : public Component, public Updatable {
public:
    enum class State { Stopped, Playing, Paused };

    // Main settings
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    MinMaxFloat startLifetime{5};
    MinMaxFloat startSpeed{5};
    MinMaxFloat startSize{1};
    MinMaxColor startColor;
    float gravity = 0;  // times 9.81 units/s^2 along world -y
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    // Emission
    float rate = 10;  // particles per second while playing
    std::vector<ParticleBurst> bursts;
    ShapeModule shape;
    // Over lifetime: colour and size go linearly from the start values to start x these.
    Color endColor{1, 1, 1, 1};
    float endSize = 1;
    // Drawing
    bool additive = false;
    std::shared_ptr<const Material> material;  // its texture and colour; null: a soft white dot

    // withChildren: the particle systems of every node below too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Emits n particles at once (the system need not be playing); beyond capacity they are dropped.
    void Emit(int n);
    // Runs the simulation as if dt seconds passed (what the frame loop calls).
    void Simulate(float dt);

    State state() const { return state_; }
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const { return state_ == State::Playing && emitting_; }
    // Still emitting or any particle alive.
    bool IsAlive() const { return isEmitting() || !particles_.empty(); }
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // ---- read by the draw list ----
    const Particle* particles() const { return particles_.data(); }
    // Simulation space to world: the node's matrix for Local, identity for World.
    Mat4 simulationToWorld() const;
    Vec3 WorldPosition(int i) const { return simulationToWorld().MultiplyPoint(particles_[i].position); }
    int layer() const { return node() ? node()->layer() : 0; }
    bool visible() const { return isActiveAndEnabled() && !particles_.empty(); }

    // Reseeds this system's own generator (tests).
    void SetRandomSeed(std::uint32_t seed) { rng_ = seed ? seed : 1; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void EngineUpdate(float dt) override { Simulate(dt); }

private:
    float Random01();
    void Reserve();
    void EmitOne();
    void ResetCycle();
    template <class F>
    void ForEach(bool withChildren, F f);

    State state_ = State::Stopped;
    bool emitting_ = false;
    bool awakePending_ = false;  // playOnAwake is honoured on the first step after enabling
    float time_ = 0;
    float emitDebt_ = 0;
    std::vector<int> burstsDone_;
    std::vector<Particle> particles_;
    std::uint32_t rng_ = 1;
};

}  // namespace eng

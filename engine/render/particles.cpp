/*
 * Advances particle systems on the CPU, from the random start of a particle to its removal.
 * EngineUpdate hands each frame's dt to Simulate, which first honours playOnAwake, then ages and
 * moves the live particles, then emits new ones through Emit and EmitOne. Play, Stop and Pause
 * only switch the state that Simulate reads, while Emit adds particles in any state. Burst counts,
 * emission debt and the cycle clock belong together: a fresh Play resets all three, a resume none.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/context.h"
#include "engine/context_parts.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kGravity = 9.81f;

// Each new system gets the next seed, so effects look different from one another but the
// same in every run; the count restarts with the in-process reset.
struct SeedSource {
    std::uint32_t next = 0x9E3779B9u;
    std::uint32_t Take() {
        next = next * 1664525u + 1013904223u;
        // Zero must not get out as a seed, since xorshift would stay at zero for ever.
        return next ? next : 1;
    }
};
SeedSource& seeds() { return Context::Current().Get<SeedSource>(); }

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

void parts::ParticleSeeds(Context& c) { c.Reserve<SeedSource>("particle seeds"); }

Color MinMaxColor::At(float t) const { return LerpColor(min, max, t); }

float ParticleSystem::Random01() {
    // xorshift32: small, fast and ours alone.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, as many as a float holds exactly, so the result runs from 0 to
    // 16777215/16777216 and never rounds up to 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
    // The system itself comes first. The walk then starts at the child nodes, so a second system
    // on this same node is not reached.
    f(*this);
    if (!withChildren || !node()) return;
    // Depth first over the nodes below, without collecting them first.
    struct Walk {
        static void Below(Node* n, F& f) {
            for (std::size_t i = 0; i < n->childCount(); ++i) {
                Node* ch = n->child(i);
                for (const auto& c : ch->components())
                    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) f(*ps);
                Below(ch, f);
            }
        }
    };
    Walk::Below(node(), f);
}

// Replaces whatever seed was there, so a SetRandomSeed made before Awake is lost.
void ParticleSystem::Awake() { rng_ = seeds().Take(); }

void ParticleSystem::OnEnable() {
    World::Get().AddUpdatable(this);
    // Play, Stop and Pause clear this flag, so an explicit call made before the first step wins
    // over playOnAwake.
    awakePending_ = true;
}
void ParticleSystem::OnDisable() { World::Get().RemoveUpdatable(this); }
void ParticleSystem::OnDestroy() { World::Get().RemoveUpdatable(this); }

void ParticleSystem::Reserve() {
    // EmitOne casts maxParticles to an unsigned size, where a negative value would become a huge
    // limit.
    if (maxParticles < 0) maxParticles = 0;
    if (particles_.capacity() < static_cast<std::size_t>(maxParticles)) particles_.reserve(maxParticles);
}

void ParticleSystem::ResetCycle() { burstsDone_.assign(bursts.size(), 0); }

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        ps.awakePending_ = false;
        // A resume keeps the clock, the debt and the burst counts, so the cycle goes on where it
        // was paused.
        if (ps.state_ == State::Paused) {
            ps.state_ = State::Playing;
            return;
        }
        if (ps.isEmitting()) return;
        ps.Reserve();
        ps.state_ = State::Playing;
        ps.emitting_ = true;
        ps.time_ = 0;
        ps.emitDebt_ = 0;
        ps.ResetCycle();
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEach(withChildren, [clear](ParticleSystem& ps) {
        ps.awakePending_ = false;
        // Without clear, the live particles still age and move to their end, because Simulate
        // skips only paused systems.
        ps.state_ = State::Stopped;
        ps.emitting_ = false;
        if (clear) ps.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        ps.awakePending_ = false;
        ps.state_ = State::Paused;
    });
}

Mat4 ParticleSystem::simulationToWorld() const {
    return simulationSpace == SimulationSpace::Local && node() ? node()->localToWorld() : Mat4{};
}

void ParticleSystem::EmitOne() {
    if (particles_.size() >= static_cast<std::size_t>(maxParticles)) return;
    Vec3 pos, dir{0, 0, 1};
    switch (shape.type) {
        case ParticleShape::Point:
        case ParticleShape::Sphere: {
            // A uniform z with a uniform angle spreads directions evenly over the sphere; the cube
            // root then fills its volume evenly instead of crowding the centre.
            const float z = Random01() * 2 - 1, a = Random01() * 2 * kPi, s = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {s * std::cos(a), s * std::sin(a), z};
            if (shape.type == ParticleShape::Sphere) pos = dir * (shape.radius * std::cbrt(Random01()));
            break;
        }
        case ParticleShape::Cone: {
            // The square root makes the spread even by area: a quarter of the draws fall within
            // half the radius.
            const float a = Random01() * 2 * kPi, r = std::sqrt(Random01());
            const Vec3 radial{std::cos(a), std::sin(a), 0};
            pos = radial * (shape.radius * r);
            // The further out on the disc, the more the direction leans out, up to the angle.
            const float lean = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * kPi / 180) * r;
            // The vector before scaling has length sqrt(1 + lean^2). With angle 45 and r 0.5, lean
            // is 0.5 and the direction tilts about 26.6 degrees.
            dir = Vec3{radial.x * lean, radial.y * lean, 1} * (1 / std::sqrt(1 + lean * lean));
            break;
        }
        case ParticleShape::Box:
            pos = {(Random01() - 0.5f) * shape.box.x, (Random01() - 0.5f) * shape.box.y,
                   (Random01() - 0.5f) * shape.box.z};
            break;
    }
    Particle p;
    p.lifetime = std::max(1e-4f, startLifetime.At(Random01()));
    const float speed = startSpeed.At(Random01());
    p.startSize = p.size = startSize.At(Random01());
    p.startColor = p.color = startColor.At(Random01());
    if (simulationSpace == SimulationSpace::World && node()) {
        pos = node()->TransformPoint(pos);
        // Only the rotation applies to the direction, so the node's scale does not alter the
        // speed.
        dir = node()->rotation().Rotate(dir);
    }
    p.position = pos;
    p.velocity = dir * speed;
    particles_.push_back(p);
}

void ParticleSystem::Emit(int n) {
    Reserve();
    for (int i = 0; i < n; ++i) EmitOne();
}

void ParticleSystem::Simulate(float dt) {
    if (awakePending_) {
        awakePending_ = false;
        if (playOnAwake && state_ == State::Stopped) Play(false);
    }
    // Comes after the playOnAwake check, so even a step of zero length can start the system.
    if (state_ == State::Paused || dt <= 0) return;

    // Gravity pulls along world -y, whatever the space.
    Vec3 g{0, -gravity * kGravity, 0};
    if (gravity != 0 && simulationSpace == SimulationSpace::Local && node())
        g = node()->worldToLocal().MultiplyVector(g);
    if (particles_.size() > static_cast<std::size_t>(std::max(maxParticles, 0)))
        particles_.resize(std::max(maxParticles, 0));
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is stepped next.
            // Removal is cheap, but the array's order is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        p.size = p.startSize * Lerp(1, endSize, t);
        p.color = Mul(p.startColor, LerpColor({1, 1, 1, 1}, endColor, t));
        ++i;
    }

    if (isEmitting()) {
        float from = time_;
        time_ += dt;
        // One pass per cycle the step covers; a huge step cannot spin for ever.
        for (int pass = 0; pass < 1000; ++pass) {
            const float to = std::min(time_, duration);
            for (std::size_t b = 0; b < bursts.size() && b < burstsDone_.size(); ++b) {
                const ParticleBurst& bu = bursts[b];
                // A burst due exactly at the end of the step waits for the next one, unless the
                // cycle ends there too and there would be no later chance.
                while (burstsDone_[b] < bu.cycles && bu.time + burstsDone_[b] * bu.interval <= to &&
                       (bu.time + burstsDone_[b] * bu.interval < to || to >= duration)) {
                    Emit(bu.count);
                    ++burstsDone_[b];
                }
            }
            // Within one cycle the step's own length counts, free of the clock's rounding.
            const float span = pass == 0 && time_ < duration ? dt : to - from;
            emitDebt_ += std::max(0.0f, rate) * span;
            // The fraction carries over: rate 10 with steps of 0.25 s gives 2.5, so 2 are emitted,
            // then 3.
            const int n = static_cast<int>(emitDebt_);
            emitDebt_ -= static_cast<float>(n);
            Emit(n);
            if (time_ < duration) break;
            // A looping cycle of no length must end here, as subtracting it would never use up the
            // time.
            if (!loop || duration <= 0) {
                time_ = std::max(duration, 0.0f);
                emitting_ = false;
                break;
            }
            // The surplus runs into the next cycle: at 4.9 of 5 s, a step of 0.3 spends 0.1 here
            // and 0.2 after the wrap.
            time_ -= duration;
            from = 0;
            ResetCycle();
        }
    }
    if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

}  // namespace eng

// World component budgets: one step of particle systems holding 2000 live particles in all
// (one big system, and 40 small ones), and collecting the draw list's renderables.
#include <benchmark/benchmark.h>

#include "engine/render/particles.h"
#include "engine/render/renderables.h"
#include "engine/reset.h"
#include "engine/world.h"

namespace {

// Systems that emit as fast as their particles die, so the live count holds at capacity.
void Fill(int systems, int perSystem) {
    for (int i = 0; i < systems; ++i) {
        auto* ps = eng::Node::Create("Fx")->AddComponent<eng::ParticleSystem>();
        ps->maxParticles = perSystem;
        ps->rate = perSystem * 4.0f;
        ps->startLifetime = {0.5f, 1.0f};
        ps->startSpeed = {1, 3};
        ps->gravity = 0.3f;
        ps->shape.type = eng::ParticleShape::Sphere;
        ps->simulationSpace = i % 2 ? eng::SimulationSpace::World : eng::SimulationSpace::Local;
        ps->endColor = {1, 1, 1, 0};
        ps->endSize = 0.2f;
    }
    for (int f = 0; f < 120; ++f) eng::World::Get().RunUpdatables(1.0f / 60);
}

int LiveParticles() {
    eng::Renderables r;
    eng::CollectWorldRenderables(r);
    int n = 0;
    for (const auto* p : r.particles) n += p->particleCount();
    return n;
}

void BM_StepParticles(benchmark::State& state) {
    const int systems = static_cast<int>(state.range(0));
    Fill(systems, 2000 / systems);
    for (auto _ : state) eng::World::Get().RunUpdatables(1.0f / 60);
    state.counters["particles"] = LiveParticles();
    state.counters["systems"] = systems;
    eng::ResetAll();
}
BENCHMARK(BM_StepParticles)->Arg(1)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_CollectRenderables(benchmark::State& state) {
    Fill(40, 50);
    eng::Renderables r;
    for (auto _ : state) {
        r.clear();
        eng::CollectWorldRenderables(r);
        benchmark::DoNotOptimize(r.particles.data());
    }
    state.counters["systems"] = static_cast<double>(r.particles.size());
    eng::ResetAll();
}
BENCHMARK(BM_CollectRenderables)->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Plays and stops the halo's particles, looking the system up once and keeping the result for
 * later calls.
 */
#include "gameplay/entities/Galaxy.h"

#include "engine/render/particles.h"

eng::ParticleSystem* Galaxy::Particles() {
    // The flag is separate from the pointer so that a failed search is also remembered and not
    // repeated.
    if (!found_) {
        found_ = true;
        particle_ = node()->GetComponent<eng::ParticleSystem>();
        if (!particle_) particle_ = node()->GetComponentInChildren<eng::ParticleSystem>(true);
    }
    return particle_;
}

void Galaxy::PlayEffect() {
    if (eng::ParticleSystem* p = Particles()) {
        p->Clear(true);
        p->Play(true);
    }
}

void Galaxy::Stop() {
    if (eng::ParticleSystem* p = Particles()) p->Stop(true, true);
}

/*
 * Keeps the instances of one effect type for reuse. Parteicles owns them, while ActivateParteicles
 * holds plain pointers to those being stepped, dropped once they stop playing.
 */
#include "gameplay/Effects.h"

#include <string>

#include "core/CommonComs.h"
#include "engine/log.h"
#include "engine/render/particles.h"
#include "engine/res/assets.h"

// The dimensionality only matters when an instance is created; a reused one stays under its first
// root.
void Effects::PlayEffect(EffectDimensionality is2Dor3D, eng::Vec3 Pos, eng::Vec3 Rot, float seconds, bool useOld,
                         bool loadFirst, bool _canMove) {
    Particle* p = nullptr;
    if (Parteicles.empty()) {
        p = AddEffect(is2Dor3D);
    } else if (useOld) {
        // Takes the first instance even if it is still playing, cutting that play short.
        p = Parteicles.front().get();
        p->Reset();
    } else {
        for (auto& e : Parteicles)
            if (!e->isPlaying) {
                p = e.get();
                break;
            }
        if (!p) p = AddEffect(is2Dor3D);
    }
    if (!p) return;
    // The instance now exists in the pool, which is all a pre-load needs.
    if (loadFirst) {
        p->Reset();
        return;
    }
    p->CanMove = _canMove;
    p->SetPos(Pos);
    p->SetRot(Rot);
    p->Play(seconds);
    ActivateParteicles.push_back(p);
}

Particle* Effects::AddEffect(EffectDimensionality is2Dor3D) {
    // One failed load stops further attempts for this pool.
    if (broken_) return nullptr;
    const bool is3D = is2Dor3D == EffectDimensionality::_3D;
    const std::string path = std::string(is3D ? path_3D : path_2D) + EffectTypeName(effectType);
    // The loader names the missing or bad template; one line is enough for the whole run.
    eng::Node* root = eng::Assets::Instantiate(path, is3D ? CommonComs::EffectRoot3D : CommonComs::EffectRoot2D);
    if (!root) {
        broken_ = true;
        return nullptr;
    }
    auto* system = root->GetComponent<eng::ParticleSystem>();
    if (!system) eng::Log::Error("effect " + path + " has no particle system on its root");
    // Held by unique_ptr, so pointers handed out stay valid when the vector grows.
    Parteicles.push_back(std::make_unique<Particle>(root, system));
    return Parteicles.back().get();
}

// Stops the first playing instance in pool order, so stacked plays need one call each.
void Effects::HideEffect() {
    for (auto& e : Parteicles)
        if (e->isPlaying) {
            e->Reset();
            return;
        }
}

void Effects::_UpdateEffect(float _times, float _speed) {
    // Runs backwards so that erasing index 2 only shifts entries already visited.
    for (std::size_t i = ActivateParteicles.size(); i-- > 0;) {
        Particle* p = ActivateParteicles[i];
        if (p->isPlaying)
            p->_Update(_times, _speed);
        else
            ActivateParteicles.erase(ActivateParteicles.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

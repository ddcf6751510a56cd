/*
 * Plays one effect instance for a set time: Play starts it, _Update counts the seconds, and Reset
 * stops and parks it when they run out.
 */
#include "gameplay/Particle.h"

#include "engine/node.h"
#include "engine/render/particles.h"

void Particle::Reset() {
    isPlaying = false;
    if (particle) particle->Stop();
    if (node) node->set_position({-5000, -5000, 0});
}

void Particle::SetPos(eng::Vec3 _pos) {
    if (node) node->set_position(_pos);
}

void Particle::MovePos(float _Z) {
    if (!node) return;
    eng::Vec3 p = node->position();
    p.z -= _Z;
    node->set_position(p);
}

void Particle::SetRot(eng::Vec3 _rot) {
    if (node) node->set_eulerAngles(_rot);
}

void Particle::Play(float seconds) {
    isPlaying = true;
    if (particle) {
        // Drops particles left from the previous play before starting again.
        particle->Clear();
        particle->Play();
    }
    lifeTime = seconds;
}

void Particle::_Update(float _times, float _speed) {
    if (!isPlaying) return;
    timer += _times;
    if (timer >= lifeTime) {
        // Zeroed here so that the next play gets its full lifetime.
        timer = 0;
        Reset();
        return;
    }
    if (CanMove) MovePos(_times * _speed);
}

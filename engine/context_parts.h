#pragma once
// The engine's own parts of the context whose state lives in one file each: each reserves its
// slot at its place in the order (engine/context.cpp declares the order).
namespace eng {
class Context;
namespace parts {
void Input(Context& c);
void Audio(Context& c);
void ParticleSeeds(Context& c);
void Meshes(Context& c);
void Prefs(Context& c);
void Tweens(Context& c);
void Assets(Context& c);
void Scenes(Context& c);
}  // namespace parts
}  // namespace eng

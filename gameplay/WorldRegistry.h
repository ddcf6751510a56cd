#pragma once
// Registers the template component types of the scenes and weapons (SceneMove,
// LineRebdererAni) (idempotent).
void RegisterWorldTypes();

#pragma once
// Registers the template component types of the scenes and weapons (SceneMove,
// LineRebdererAni) and the pools of the menu ornaments (idempotent).
void RegisterWorldTypes();

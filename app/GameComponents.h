#pragma once
// Registers the game's template component types (idempotent). Called at start-up and by the
// screen manager, so templates naming them load in every setting, tests included.
void RegisterGameComponents();

#pragma once
// Registers the game's template component types and the payers of the advertisement rewards
// (idempotent). Called at start-up and by the
// screen manager, so templates naming them load in every setting, tests included.
void RegisterGameComponents();

#pragma once
// Connects the lower folders to the units above them that they tell things: each lower folder
// declares a small listener, and this registers the game's implementation of every one (and
// the template component types). Called once per process before the game starts: by the
// launcher, the test main and the benchmark main. Calling it again changes nothing. It also
// declares the game's parts of the game context (engine/context.h) in their fixed order, and
// registers the script conditions.
void WireGame();

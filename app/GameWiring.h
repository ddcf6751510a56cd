#pragma once
// Connects the lower folders to the units above them that they tell things: each lower folder
// declares a small listener, and this registers the game's implementation of every one (and
// the template component types). Called once per process before the game starts: by the
// launcher, the test main and the benchmark main. Calling it again changes nothing. It also
// registers the game's resets in a fixed order and the script conditions, which used to
// register from static initialisers in whatever order the linker chose, or not at all when
// nothing else of their file was linked.
void WireGame();

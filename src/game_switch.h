// The way between the two games, the same in the desktop and the browser program.
#pragma once

#include <functional>

// The ant game's settings popup opens the zombie menu, whose button comes back to the ant game (its main
// scene, or the tutorial until it is done). The ant game's banner stays with the ant game: over the
// zombie menu it would cover the way back. `zombieReady` is asked before each switch (the browser reads
// the zombie content only when first needed); a false answer keeps the player where they are.
void InstallGameSwitch(std::function<bool()> zombieReady);

// Must not compile: the engine layer knows nothing of the game.
#include "world/sugar.h"

// Must not compile: the world sits below the match controller.
#include "match/game_controller.h"

// Must compile: the world sees its own folder and every layer below it.
#include "app/singleton.h"
#include "colony/team.h"
#include "platform/core/object.h"
#include "world/nest.h"

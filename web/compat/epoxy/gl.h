// The browser's WebGL 2 is GL ES 3.0: the toolchain's headers declare every call, nothing to load.
#pragma once
#include <GLES3/gl3.h>

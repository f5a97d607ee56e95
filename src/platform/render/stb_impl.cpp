// Debian's libimgui.a leaves its font rasteriser and rectangle packer to Debian's stb package
// (libstb), which the build does not link; these are the same stb headers compiled once here.
// The PNG writer of the screenshots lives here too.
// The packer first: the rasteriser uses its types when they are there.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/render/stb_impl.h"

int WritePng(const char* path, int w, int h, const unsigned char* rgba) {
    return stbi_write_png(path, w, h, 4, rgba, w * 4);
}

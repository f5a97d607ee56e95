#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/shader_sources.h"

// The program carries every file of shaders/ as written, so it draws the same from any folder.
TEST(ShaderSources, EveryShaderFileIsBuiltInAsWritten) {
    const std::filesystem::path dir = SC_SHADER_DIR;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".vert" && ext != ".frag") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(ShaderSource(entry.path().filename().string()), text.str()) << entry.path();
    }
    EXPECT_GT(files, 0) << "no shader files in " << dir;
    EXPECT_TRUE(ShaderSource("missing.frag").empty());
}

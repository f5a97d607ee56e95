#pragma once
// The files of a content directory, in the order the loader reads them.
#include <cstddef>
#include <string>

enum ContentFileIndex : unsigned {
    LEVELS_FILE, NEST_LEVELS_FILE, SKINS_FILE, FACTIONS_FILE, BOTS_FILE,
    SUGAR_FILE, BOT_NAMES_FILE, TEMPLATES_FILE, SCENE_FILE, ANIMATOR_FILE, CONTENT_FILE_COUNT,
};
extern const char* const kContentFileNames[CONTENT_FILE_COUNT];
inline constexpr size_t kMaxContentFileBytes = 1u << 20;

inline std::string ContentPath(const std::string& dir, ContentFileIndex f) {
    const std::string name = kContentFileNames[f];
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

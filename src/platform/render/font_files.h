#pragma once
// The UI's typefaces, DejaVu Sans regular and bold, found at run time: a build that ships them keeps
// them in the content root's fonts/ folder; otherwise fontconfig finds the installed family (Debian's
// fonts-dejavu-core), or its nearest TrueType stand-in with a warning.
#include <filesystem>
#include <string>
#include <string_view>

struct FontFiles {
    static constexpr const char* kFamily = "DejaVu Sans";
    static constexpr const char* kRegularFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
    static constexpr const char* kShippedFolder = "fonts";

    std::string regular, bold;  // readable font files
    std::string error;          // empty when both faces were found
    explicit operator bool() const { return error.empty(); }

    // For this process: the content root's fonts/ folder, then fontconfig.
    static FontFiles Find();
    // Each face from shippedDir when it holds a readable file of that name (empty: ships none), else fontconfig.
    static FontFiles Find(const std::filesystem::path& shippedDir);
    // fontconfig's TrueType file for family at the weight; empty, with the reason in error, when it has none.
    static std::string Match(std::string_view family, bool bold, std::string* error);
};

#pragma once
// The UI's typefaces, DejaVu Sans regular and bold, found at run time: a build that ships them keeps
// them in the content root's fonts/ folder; otherwise fontconfig finds the installed family (Debian's
// fonts-dejavu-core), or its nearest TrueType stand-in with a warning. A few texts use marks DejaVu
// lacks (the full-width exclamation mark); a fallback face that has them (Debian's fonts-droid-fallback)
// is merged into the atlas for those glyphs only. Without it such a mark is drawn as its plain twin.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

struct FontFiles {
    static constexpr const char* kFamily = "DejaVu Sans";
    static constexpr const char* kRegularFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
    static constexpr const char* kShippedFolder = "fonts";
    static constexpr const char* kFallbackFamily = "Droid Sans Fallback";
    static constexpr const char* kFallbackFile = "DroidSansFallbackFull.ttf";

    // The code points taken from the fallback face, each with the plain character drawn in its place
    // when no fallback face is installed.
    struct Substitute {
        char32_t codepoint;
        char32_t plain;
    };
    static constexpr Substitute kFallbackGlyphs[] = {
        {U'\uFF01', U'!'},  // full-width exclamation mark
    };

    std::string regular, bold;  // readable font files
    std::string fallback;       // readable font file with every kFallbackGlyphs code point; empty: none found
    std::string error;          // empty when both faces were found (a missing fallback is no error)
    explicit operator bool() const { return error.empty(); }

    // For this process: the content root's fonts/ folder, then fontconfig.
    static FontFiles Find();
    // Each face from shippedDir when it holds a readable file of that name (empty: ships none), else fontconfig.
    static FontFiles Find(const std::filesystem::path& shippedDir);
    // fontconfig's TrueType file for family at the weight; empty, with the reason in error, when it has none.
    static std::string Match(std::string_view family, bool bold, std::string* error);
    // fontconfig's TrueType file that has every code point, preferring `family`; empty, with the reason.
    static std::string MatchCovering(std::string_view family, std::span<const char32_t> codepoints,
                                     std::string* error);
};

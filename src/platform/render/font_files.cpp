/*
 * Resolves the regular, bold and fallback typefaces to file paths. Each is looked for in a shipped
 * folder first, then through fontconfig when the build has it. Both main faces are required, and
 * the first one not found ends the search with an error; a missing fallback only logs a warning.
 * Fontconfig answers with its nearest font, not necessarily the one asked for, so both match
 * functions check the result before returning its path.
 */
#include "platform/render/font_files.h"

#include <fstream>
#include <iterator>

#if SC_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "platform/core/content_dir.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {
// The error_code overload turns a missing path or a failed lookup into false instead of an
// exception. Opening the file as well catches one that exists but cannot be read by this process.
bool Readable(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    return in.good();
}

const char* FaceName(bool bold) { return bold ? "bold" : "regular"; }
}  // namespace

#if SC_FONTCONFIG
// Asks for an upright TrueType face of the family at the given weight. On failure it returns an
// empty string and fills error when that is non-null; on success error is left untouched.
std::string FontFiles::Match(std::string_view family, bool bold, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    // A private configuration, destroyed after the query: no fontconfig state outlives the call.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return fail("fontconfig cannot load its configuration");
    FcPattern* pattern = FcPatternCreate();
    const std::string familyText(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    // FcFontMatch expects both substitutions first: the configuration's rules are applied to the
    // request, then defaults fill the properties it leaves unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file, format, found;
    if (match) {
        // The strings fontconfig returns here belong to match, so they are copied into std::string
        // before the pattern is destroyed.
        FcChar8* s = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &s) == FcResultMatch) file = reinterpret_cast<const char*>(s);
        if (FcPatternGetString(match, FC_FONTFORMAT, 0, &s) == FcResultMatch) format = reinterpret_cast<const char*>(s);
        if (FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch) found = reinterpret_cast<const char*>(s);
        FcPatternDestroy(match);
    }
    // Everything is released before the checks below, so their early return has nothing left to
    // free.
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // The atlas reads TrueType outlines only; a bitmap or Type 1 stand-in would not load.
    if (file.empty() || format != "TrueType" || !Readable(file))
        return fail(fmt::format("fontconfig has no TrueType font for {} {} (Debian: install fonts-dejavu-core)",
                                familyText, FaceName(bold)));
    // A different family is accepted with a warning, so the UI still gets a usable face when the
    // preferred one is absent.
    if (found != familyText)
        Log::Warning("[FontFiles] {} is not installed; the {} face is {} ({})", familyText, FaceName(bold), found, file);
    return file;
}

// Like Match, but the required characters decide. No weight or slant is requested, since one
// fallback file serves both main faces.
std::string FontFiles::MatchCovering(std::string_view family, std::span<const char32_t> codepoints,
                                     std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return fail("fontconfig cannot load its configuration");
    FcCharSet* wanted = FcCharSetCreate();
    for (char32_t c : codepoints) FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    // Coverage ranks above the family in fontconfig's match, so a family without the marks loses to
    // any face that has them; the result's own character set is still checked below.
    FcPattern* pattern = FcPatternCreate();
    const std::string familyText(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file, format;
    bool covers = false;
    if (match) {
        FcChar8* s = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &s) == FcResultMatch) file = reinterpret_cast<const char*>(s);
        if (FcPatternGetString(match, FC_FONTFORMAT, 0, &s) == FcResultMatch) format = reinterpret_cast<const char*>(s);
        FcCharSet* has = nullptr;
        // The best match may still lack some of the characters. Every wanted code point must be in
        // the font's own set: with two wanted and one present, covers stays false and the file is
        // refused.
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has)
            covers = FcCharSetIsSubset(wanted, has) == FcTrue;
        FcPatternDestroy(match);
    }
    // wanted is needed by the subset test above, so it is freed only now.
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    FcConfigDestroy(config);
    if (file.empty() || format != "TrueType" || !covers || !Readable(file))
        return fail(fmt::format("fontconfig has no TrueType font with the full-width marks (Debian: install {})",
                                "fonts-droid-fallback"));
    return file;
}
#else
// Without fontconfig both lookups fail with a reason, so such a build needs the regular and bold
// files in its shipped folder; lacking the fallback file costs only a warning.
std::string FontFiles::Match(std::string_view family, bool bold, std::string* error) {
    if (error) *error = fmt::format("this build has no fontconfig to find {} {}", family, FaceName(bold));
    return {};
}

std::string FontFiles::MatchCovering(std::string_view family, std::span<const char32_t>, std::string* error) {
    if (error) *error = fmt::format("this build has no fontconfig to find {}", family);
    return {};
}
#endif

FontFiles FontFiles::Find(const fs::path& shippedDir) {
    FontFiles files;
    // Each face is resolved on its own, so the two may come from different places: a folder
    // holding only DejaVuSans.ttf supplies the regular face while the bold one goes to fontconfig.
    for (bool bold : {false, true}) {
        std::string& out = bold ? files.bold : files.regular;
        if (!shippedDir.empty() && Readable(shippedDir / (bold ? kBoldFile : kRegularFile))) {
            out = (shippedDir / (bold ? kBoldFile : kRegularFile)).string();
            continue;
        }
        std::string why;
        out = Match(kFamily, bold, &why);
        if (out.empty()) {
            // Stops at the first missing face. If regular fails, bold is not tried; if bold fails,
            // regular keeps its path but the result still tests false. The message also names the
            // folder when one was searched.
            files.error = shippedDir.empty() ? why
                                             : fmt::format("{}, and {} has no {}", why, shippedDir.string(),
                                                           bold ? kBoldFile : kRegularFile);
            return files;
        }
    }
    // Reached only with both main faces found, so nothing from here on sets files.error.
    if (!shippedDir.empty() && Readable(shippedDir / kFallbackFile)) {
        files.fallback = (shippedDir / kFallbackFile).string();
        return files;
    }
    // MatchCovering takes bare code points, so they are copied out of the substitute table; a new
    // table entry joins the coverage requirement without a change here.
    char32_t wanted[std::size(kFallbackGlyphs)];
    for (size_t i = 0; i < std::size(kFallbackGlyphs); ++i) wanted[i] = kFallbackGlyphs[i].codepoint;
    std::string why;
    files.fallback = MatchCovering(kFallbackFamily, wanted, &why);
    if (files.fallback.empty())
        Log::Warning("[FontFiles] {}; those marks are drawn as their plain characters", why);
    return files;
}

FontFiles FontFiles::Find() {
    ContentLookup shipped = ContentDir::Folder(kShippedFolder);
    // A failed folder lookup becomes an empty path, which the other overload reads as no shipped
    // fonts.
    return Find(shipped ? shipped.path : fs::path());
}

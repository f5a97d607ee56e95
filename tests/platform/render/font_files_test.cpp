// The UI's two faces come from a shipped fonts/ folder where it has them, face by face, and from
// fontconfig otherwise; either way the files named can be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/render/font_files.h"

namespace fs = std::filesystem;

namespace {
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        static int counter = 0;
        path = fs::temp_directory_path() / ("sc_font_files_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

bool ReadableFile(const std::string& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) && std::ifstream(file, std::ios::binary).good();
}
}  // namespace

TEST(FontFiles, ShippedFacesWinFaceByFaceAndFontconfigFillsTheRest) {
    struct Case {
        const char* what;
        std::vector<std::string> files, folders;  // made in the shipped folder
        bool regularShipped, boldShipped;
    };
    const std::vector<Case> cases = {
        {"both faces shipped", {FontFiles::kRegularFile, FontFiles::kBoldFile}, {}, true, true},
        {"only the regular face shipped", {FontFiles::kRegularFile}, {}, true, false},
        {"nothing shipped", {}, {}, false, false},
        {"a folder where the bold face should be", {FontFiles::kRegularFile}, {FontFiles::kBoldFile}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder shipped;
        for (const auto& f : c.files) std::ofstream(shipped.path / f) << "not really a font";
        for (const auto& f : c.folders) fs::create_directories(shipped.path / f);
        FontFiles files = FontFiles::Find(shipped.path);
        ASSERT_TRUE(files) << files.error;
        EXPECT_EQ(files.regular == (shipped.path / FontFiles::kRegularFile).string(), c.regularShipped) << files.regular;
        EXPECT_EQ(files.bold == (shipped.path / FontFiles::kBoldFile).string(), c.boldShipped) << files.bold;
        EXPECT_TRUE(ReadableFile(files.regular)) << files.regular;
        EXPECT_TRUE(ReadableFile(files.bold)) << files.bold;
        EXPECT_NE(files.regular, files.bold);
    }
}

TEST(FontFiles, FontconfigFindsTheInstalledFamilyAtEachWeight) {
    std::string why;
    const std::string regular = FontFiles::Match(FontFiles::kFamily, false, &why);
    ASSERT_FALSE(regular.empty()) << why;
    const std::string bold = FontFiles::Match(FontFiles::kFamily, true, &why);
    ASSERT_FALSE(bold.empty()) << why;
    // fonts-dejavu-core is what the build machine and the package rely on.
    EXPECT_EQ(fs::path(regular).filename(), FontFiles::kRegularFile);
    EXPECT_EQ(fs::path(bold).filename(), FontFiles::kBoldFile);
}

// The full-width marks come from a face that has them: a shipped one first, else fontconfig's, and with
// neither the UI still finds both of its faces (a missing fallback is a warning, not an error).
TEST(FontFiles, TheFallbackFaceIsShippedOrFoundAndNeverRequired) {
    ScratchFolder shipped;
    std::ofstream(shipped.path / FontFiles::kFallbackFile) << "not really a font";
    FontFiles withShipped = FontFiles::Find(shipped.path);
    ASSERT_TRUE(withShipped) << withShipped.error;
    EXPECT_EQ(withShipped.fallback, (shipped.path / FontFiles::kFallbackFile).string());

    ScratchFolder empty;
    FontFiles found = FontFiles::Find(empty.path);
    ASSERT_TRUE(found) << found.error;
    std::string why;
    char32_t marks[] = {U'\uFF01'};
    const std::string covering = FontFiles::MatchCovering(FontFiles::kFallbackFamily, marks, &why);
    EXPECT_EQ(found.fallback, covering);
    if (covering.empty()) GTEST_SKIP() << "no installed face has U+FF01 (Debian: fonts-droid-fallback): " << why;
    EXPECT_TRUE(ReadableFile(covering)) << covering;
    // DejaVu lacks the mark, so whatever fontconfig picks is not the main face.
    EXPECT_NE(fs::path(covering).filename(), FontFiles::kRegularFile);
}

// The content catalogue: one content file of the shipped set replaced by the fuzzer's bytes (the first
// byte picks which). The load either hands out a catalogue that passes its own checks or names the
// file of every error; nothing else in the folder is ever blamed.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/catalogue.h"
#include "content/content_files.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct Folder {
    fs::path dir;
    std::string shipped[CONTENT_FILE_COUNT];
    Folder() {
        dir = fs::temp_directory_path() / ("sc-fuzz-content-" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (unsigned f = 0; f < CONTENT_FILE_COUNT; ++f) {
            shipped[f] = Slurp(fs::path(SC_FUZZ_CONTENT_DIR) / kContentFileNames[f]);
            Write(static_cast<ContentFileIndex>(f), shipped[f]);
        }
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(ContentFileIndex f, const std::string& text) const {
        std::ofstream(ContentPath(dir.string(), f), std::ios::binary | std::ios::trunc) << text;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    static Folder folder;
    if (size == 0) return 0;
    const auto file = static_cast<ContentFileIndex>(data[0] % CONTENT_FILE_COUNT);
    folder.Write(file, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    CatalogueLoad load = Catalogue::LoadFromDirectory(folder.dir.string());
    FUZZ_CHECK(load.result.ok() == load.catalogue.has_value());
    const std::string broken = ContentPath(folder.dir.string(), file);
    // The other files are the shipped ones: only cross-file rules may name them, and only beside this one.
    bool namesIt = false;
    for (const auto& e : load.result.errors) namesIt = namesIt || e.file == broken;
    FUZZ_CHECK(load.result.ok() || namesIt);
    if (load.catalogue) {
        LoadResult again;
        load.catalogue->Validate(again, folder.dir.string());
        FUZZ_CHECK(again.ok());
        FUZZ_CHECK(!load.catalogue->antSkins.empty() && !load.catalogue->levelDatas.empty());
    }
    FUZZ_CHECK(!load.result.Lines().empty() || load.result.ok());
    folder.Write(file, folder.shipped[file]);
    return 0;
}

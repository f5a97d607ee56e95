/*
 * Finds the folder that holds the content and reports failures as text in a ContentLookup. Root
 * passes the executable's folder and the environment override to Locate, which checks candidates
 * with WhyUnreadable; Folder applies the same check to a subfolder of the result. Nothing is
 * cached, so each Root call reads the environment and searches the disk again.
 */
#include "platform/core/content_dir.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {
// The build defines SC_SHARE_FOLDER from its install layout.
constexpr const char* kShareFolder = SC_SHARE_FOLDER;

// Why dir is no readable folder; empty when it is one.
std::string WhyUnreadable(const fs::path& dir) {
    std::error_code ec;
    fs::file_status st = fs::status(dir, ec);
    // A missing path may also set an error code; it is let through here so that the next check can
    // word it.
    if (ec && ec != std::errc::no_such_file_or_directory) return "cannot be reached (" + ec.message() + ")";
    if (!fs::exists(st)) return "does not exist";
    if (!fs::is_directory(st)) return "is not a folder";
    // Opening the folder is the real test of read permission, which its status alone does not
    // show. The iterator is not used further.
    fs::directory_iterator it(dir, ec);
    if (ec) return "cannot be read (" + ec.message() + ")";
    return {};
}

ContentLookup Failed(std::string error) { return {{}, std::move(error)}; }
}  // namespace

ContentLookup ContentDir::Locate(const fs::path& programDir, std::string_view overrideDir) {
    if (!overrideDir.empty()) {
        std::error_code ec;
        fs::path dir = fs::absolute(fs::path(overrideDir), ec).lexically_normal();
        // If no absolute form can be made, the override is tried as given.
        if (ec) dir = fs::path(overrideDir);
        if (std::string why = WhyUnreadable(dir); !why.empty())
            return Failed(fmt::format("the content folder {} (from {}) {}", dir.string(), kOverrideVariable, why));
        return {dir, {}};
    }
    // Checked only after the override, so an override works even where the program's folder is
    // unknown.
    if (programDir.empty())
        return Failed(fmt::format("cannot tell where the program is, so no content folder was found; set {} to the "
                                  "folder that holds the game's content", kOverrideVariable));
    std::error_code ec;
    fs::path dir = fs::absolute(programDir, ec).lexically_normal();
    if (ec) dir = programDir;
    // "/opt/app/bin/" has an empty last part, and its parent is "/opt/app/bin": left alone, the
    // first step up would try the same folder again and use up a level.
    if (!dir.has_filename() && dir != dir.root_path()) dir = dir.parent_path();  // a trailing slash
    std::vector<std::string> tried;
    // From /opt/app/bin this looks in /opt/app/bin, /opt/app and /opt, nearest first.
    for (int up = 0; up <= kFoldersAbove; ++up) {
        fs::path candidate = dir / kShareFolder;
        tried.push_back(candidate.string());
        // An entry that is there but cannot be looked at (a link loop, a folder without search permission on
        // the way) is named with the reason rather than passed over for a folder further up.
        if (fs::exists(candidate, ec) || ec) {
            if (std::string why = WhyUnreadable(candidate); !why.empty())
                return Failed(fmt::format("the content folder {} {}", candidate.string(), why));
            return {candidate, {}};
        }
        // The file system root is its own parent, so there is nothing further up to try.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return Failed(fmt::format("no content folder found; tried {}; set {} to the folder that holds the game's content",
                              fmt::join(tried, ", "), kOverrideVariable));
}

ContentLookup ContentDir::Folder(const ContentLookup& root, std::string_view sub) {
    if (!root) return root;
    // sub should be relative: joining an absolute path would replace root.path instead of
    // extending it.
    fs::path dir = root.path / fs::path(sub);
    if (std::string why = WhyUnreadable(dir); !why.empty())
        return Failed(fmt::format("the content folder {} {}", dir.string(), why));
    return {dir, {}};
}

fs::path ContentDir::ProgramDir() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    fs::path dir(base);
    // SDL allocated the string, so it goes back through SDL_free once the path holds its own copy.
    SDL_free(base);
    return dir;
}

ContentLookup ContentDir::Root() {
    const char* env = std::getenv(kOverrideVariable);
    // An unset variable becomes an empty string, which Locate takes as no override.
    ContentLookup root = Locate(ProgramDir(), env ? env : "");
    if (root) Log::Info("[ContentDir] content from {}", root.path.string());
    return root;
}

// Runs the whole Root search each time; for several subfolders, call Root once and use the other
// overload.
ContentLookup ContentDir::Folder(std::string_view sub) { return Folder(Root(), sub); }

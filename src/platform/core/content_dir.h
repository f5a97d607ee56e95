#pragma once
// Where the program's content lives, found at run time so that one built program runs from its build
// tree, from an install prefix or from a copy: SC_CONTENT_DIR when it is set, otherwise the nearest
// share folder of the program (share/<program>, as the build's install layout names it) in the program's
// folder or up to two folders above it (installed: <prefix>/bin/<program> finds <prefix>/share/<program>;
// the build tree links its share folder to the source's assets/). The root holds one subfolder per game:
//
//   ContentLookup found = ContentDir::Folder("city");
//   if (!found) return Fail(found.error);        // names the folder, or every folder, it tried
//   LoadLayout(found.path / "layout.json");
#include <filesystem>
#include <string>
#include <string_view>

struct ContentLookup {
    std::filesystem::path path;  // the folder found; empty when none was
    std::string error;           // empty on success, otherwise what was looked for where and why it failed
    explicit operator bool() const { return error.empty(); }
};

class ContentDir {
public:
    static constexpr const char* kOverrideVariable = "SC_CONTENT_DIR";
    static constexpr int kFoldersAbove = 2;

    // The content root for this process: its environment and the folder of its executable.
    static ContentLookup Root();
    // A game's subfolder of the content root, e.g. "content".
    static ContentLookup Folder(std::string_view sub);

    // The content root of a program in programDir; overrideDir is SC_CONTENT_DIR's value (empty: unset),
    // relative to the working folder. An override is used alone: a wrong one is an error, not a fallback.
    static ContentLookup Locate(const std::filesystem::path& programDir, std::string_view overrideDir);
    // root's subfolder sub, checked to be a folder that can be read; a failed root passes its error on.
    static ContentLookup Folder(const ContentLookup& root, std::string_view sub);
    // The folder of the running executable; empty where the platform cannot tell.
    static std::filesystem::path ProgramDir();
};

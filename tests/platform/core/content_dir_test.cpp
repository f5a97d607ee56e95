// The content root is found beside the program or through SC_CONTENT_DIR, and a wrong one says where it looked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/content_dir.h"

namespace fs = std::filesystem;

namespace {
// A scratch folder tree, removed afterwards.
class Tree {
public:
    Tree() {
        static int counter = 0;
        root_ = fs::temp_directory_path() / ("sc_content_dir_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~Tree() {
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    fs::path operator/(const std::string& rel) const { return rel.empty() ? root_ : root_ / rel; }
    void Folder(const std::string& rel) const { fs::create_directories(root_ / rel); }
    void File(const std::string& rel) const {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << "{}";
    }

private:
    fs::path root_;
};

// Restores the working folder or an environment variable when the test ends.
struct WorkingFolder {
    fs::path saved = fs::current_path();
    explicit WorkingFolder(const fs::path& dir) { fs::current_path(dir); }
    ~WorkingFolder() { fs::current_path(saved); }
};
struct EnvVar {
    std::string name;
    bool had;
    std::string saved;
    EnvVar(const char* n, const std::string& value) : name(n), had(std::getenv(n) != nullptr) {
        if (had) saved = std::getenv(n);
        ::setenv(n, value.c_str(), 1);
    }
    ~EnvVar() {
        if (had) ::setenv(name.c_str(), saved.c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};
}  // namespace

TEST(ContentDir, LocatesTheNearestShareFolderOrTheOverride) {
    struct Case {
        const char* what;
        std::vector<std::string> folders, files;
        std::string program, override;
        std::string found;                   // relative to the tree; empty: an error is expected
        std::vector<std::string> mentions;   // texts the error names; "@path" is a path in the tree
    };
    const std::vector<Case> cases = {
        {"installed under a prefix", {"usr/bin", "usr/share/sugarcolony"}, {}, "usr/bin", "", "usr/share/sugarcolony", {}},
        {"a build tree's program", {"build/share/sugarcolony"}, {}, "build", "", "build/share/sugarcolony", {}},
        {"a build tree's test program two folders down", {"build/tests/zombie", "build/share/sugarcolony"}, {},
         "build/tests/zombie", "", "build/share/sugarcolony", {}},
        {"the nearest wins", {"a/b/share/sugarcolony", "a/share/sugarcolony"}, {}, "a/b", "", "a/b/share/sugarcolony", {}},
        {"a trailing slash, as SDL gives it", {"usr/bin", "usr/share/sugarcolony"}, {}, "usr/bin/", "",
         "usr/share/sugarcolony", {}},
        {"the override wins over the share folder", {"usr/bin", "usr/share/sugarcolony", "mine"}, {}, "usr/bin", "mine",
         "mine", {}},
        {"the override alone is needed", {"mine"}, {}, "", "mine", "mine", {}},
        {"too far above the program", {"a/b/c/d", "a/share/sugarcolony"}, {}, "a/b/c/d", "", "",
         {"@a/b/c/d/share/sugarcolony", "@a/b/c/share/sugarcolony", "@a/b/share/sugarcolony", "SC_CONTENT_DIR"}},
        {"a missing override does not fall back", {"usr/bin", "usr/share/sugarcolony"}, {}, "usr/bin", "gone", "",
         {"@gone", "SC_CONTENT_DIR", "does not exist"}},
        {"an override that is a file", {}, {"plain"}, "", "plain", "", {"@plain", "is not a folder"}},
        {"a share entry that is a file", {"usr/bin"}, {"usr/share/sugarcolony"}, "usr/bin", "", "",
         {"@usr/share/sugarcolony", "is not a folder"}},
        {"no program folder and no override", {}, {}, "", "", "", {"SC_CONTENT_DIR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        for (const auto& f : c.folders) tree.Folder(f);
        for (const auto& f : c.files) tree.File(f);
        WorkingFolder cwd(tree / "");  // a relative override is relative to the working folder
        ContentLookup got = ContentDir::Locate(c.program.empty() ? fs::path() : tree / c.program, c.override);
        if (!c.found.empty()) {
            ASSERT_TRUE(got) << got.error;
            EXPECT_EQ(got.path, tree / c.found);
            EXPECT_TRUE(got.path.is_absolute());
            continue;
        }
        EXPECT_FALSE(got);
        EXPECT_TRUE(got.path.empty());
        for (const auto& m : c.mentions) {
            std::string text = m[0] == '@' ? (tree / m.substr(1)).string() : m;
            EXPECT_NE(got.error.find(text), std::string::npos) << got.error << "\nshould name " << text;
        }
    }
}

TEST(ContentDir, AShareEntryThatCannotBeLookedAtIsNamedNotPassedOver) {
    Tree tree;
    tree.Folder("usr/bin");
    tree.Folder("usr/share");
    tree.Folder("share/sugarcolony");  // further up: must not be taken instead
    fs::create_symlink("sugarcolony", tree / "usr/share/sugarcolony");  // a link to itself
    ContentLookup got = ContentDir::Locate(tree / "usr/bin", "");
    EXPECT_FALSE(got);
    EXPECT_NE(got.error.find((tree / "usr/share/sugarcolony").string()), std::string::npos) << got.error;
    EXPECT_NE(got.error.find("cannot be reached"), std::string::npos) << got.error;
}

TEST(ContentDir, AnUnreadableFolderIsNamedNotEntered) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    Tree tree;
    tree.Folder("usr/bin");
    tree.Folder("usr/share/sugarcolony/content");
    fs::permissions(tree / "usr/share/sugarcolony", fs::perms::none);
    ContentLookup got = ContentDir::Locate(tree / "usr/bin", "");
    EXPECT_FALSE(got);
    EXPECT_NE(got.error.find((tree / "usr/share/sugarcolony").string()), std::string::npos) << got.error;
    EXPECT_NE(got.error.find("cannot"), std::string::npos) << got.error;
}

TEST(ContentDir, AGameFolderIsCheckedUnderTheRoot) {
    Tree tree;
    tree.Folder("root/content");
    tree.File("root/zombie");
    ContentLookup root = ContentDir::Locate({}, (tree / "root").string());
    ASSERT_TRUE(root) << root.error;

    ContentLookup content = ContentDir::Folder(root, "content");
    ASSERT_TRUE(content) << content.error;
    EXPECT_EQ(content.path, tree / "root/content");

    ContentLookup missing = ContentDir::Folder(root, "city");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find((tree / "root/city").string()), std::string::npos) << missing.error;
    EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;

    ContentLookup file = ContentDir::Folder(root, "zombie");
    EXPECT_FALSE(file);
    EXPECT_NE(file.error.find("is not a folder"), std::string::npos) << file.error;

    // A root that was not found passes its own error on rather than naming a made-up subfolder.
    ContentLookup noRoot = ContentDir::Locate({}, (tree / "nowhere").string());
    ContentLookup sub = ContentDir::Folder(noRoot, "content");
    EXPECT_FALSE(sub);
    EXPECT_EQ(sub.error, noRoot.error);
}

TEST(ContentDir, ThisProgramFindsTheSourceContentThroughTheBuildTreeOrTheVariable) {
    {
        EnvVar none(ContentDir::kOverrideVariable, "");  // set but empty counts as unset
        ContentLookup content = ContentDir::Folder("content");
        ASSERT_TRUE(content) << content.error;
        EXPECT_TRUE(fs::exists(content.path / "levels.json")) << content.path;
        EXPECT_FALSE(ContentDir::ProgramDir().empty());
    }
    Tree tree;
    tree.Folder("elsewhere/zombie");
    EnvVar set(ContentDir::kOverrideVariable, (tree / "elsewhere").string());
    ContentLookup zombie = ContentDir::Folder("zombie");
    ASSERT_TRUE(zombie) << zombie.error;
    EXPECT_EQ(zombie.path, tree / "elsewhere/zombie");
    EXPECT_FALSE(ContentDir::Folder("content"));
}

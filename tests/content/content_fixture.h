/*
 * Copies the shipped JSON content into a temporary directory that lives as long as the object, so
 * a test can damage a file without touching the original. Callers name files relative to that
 * copy, and dir() and path() hand its location to the code under test. Edit chains Read, the
 * caller's change and Write, so a change rewrites the whole file.
 */
#pragma once
// A copy of the shipped content in a fresh temporary directory, to break one file at a time.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/core/content_dir.h"

inline const std::string kShippedContent = ContentDir::Folder("content").path.string();

class ContentCopy {
public:
    ContentCopy() {
        static int counter = 0;
        // The process id separates test programs running at once, and the counter separates copies
        // within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("sc_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const auto& e : std::filesystem::directory_iterator(kShippedContent))
            if (e.path().extension() == ".json") std::filesystem::copy_file(e.path(), dir_ / e.path().filename());
    }
    ~ContentCopy() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;

    std::string dir() const { return dir_.string(); }
    std::string path(const std::string& file) const { return (dir_ / file).string(); }

    nlohmann::json Read(const std::string& file) const {
        std::ifstream in(dir_ / file);
        return nlohmann::json::parse(in);
    }
    void Write(const std::string& file, const std::string& text) const {
        std::ofstream out(dir_ / file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    void Edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) const {
        nlohmann::json j = Read(file);
        change(j);
        Write(file, j.dump(1));
    }
    void Remove(const std::string& file) const { std::filesystem::remove(dir_ / file); }

private:
    std::filesystem::path dir_;
};

#pragma once
// What loading content found wrong, by file and field.
#include <string>
#include <vector>

struct ContentError {
    std::string file;     // path of the file
    std::string field;    // "levelDatas[3].bots[0].type"; empty for the file as a whole
    std::string message;

    // "path: field: message"
    std::string ToString() const;
};

struct LoadResult {
    std::vector<ContentError> errors;    // any one makes the content unusable
    std::vector<ContentError> warnings;  // usable, but probably not what the author meant

    bool ok() const { return errors.empty(); }
    // One line per error.
    std::string Summary() const;
};

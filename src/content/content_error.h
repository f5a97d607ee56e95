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
    // The errors as log lines: the first few of each kind (same file, same field but for its indexes),
    // then one line with the count of the rest, so a thousand broken entries print a handful of lines.
    std::vector<std::string> Lines(size_t perKind = 5) const;
};

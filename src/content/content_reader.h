#pragma once
// The reader of one content file: problems land in the load result, named by the file and field.
#include <string>

#include "content/content_error.h"
#include "content/content_files.h"
#include "platform/storage/json_reader.h"

// Content files: at most kMaxContentFileBytes, and no key given twice.
inline constexpr JsonInput::Limits kContentFileLimits{.maxBytes = kMaxContentFileBytes, .uniqueKeys = true};

inline JsonReader ContentReader(const std::string& file, LoadResult& result) {
    return JsonReader(
        file, [file, &result](const std::string& field, const std::string& m) { result.errors.push_back({file, field, m}); },
        [file, &result](const std::string& field, const std::string& m) { result.warnings.push_back({file, field, m}); });
}

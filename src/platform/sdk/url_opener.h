#pragma once
// Opens links through the platform (SDL's URL opener); without a window it only logs them.
#include <string>
#include <vector>

class UrlOpener {
public:
    // Logs the link and hands it to the platform when a window is up; false if the platform refused.
    static bool Open(const std::string& url);
    // Every link asked for in this run, in order (tests).
    static const std::vector<std::string>& opened();
    static void Reset();
};

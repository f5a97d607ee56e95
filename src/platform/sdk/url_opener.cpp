/*
 * Adds each requested link to a process-wide list before deciding whether to launch it, so the
 * list also holds links that were only logged or that the platform refused.
 */
#include "platform/sdk/url_opener.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace {
// Built on the first call, so code that runs during static initialisation still finds a
// constructed list.
std::vector<std::string>& Opened() {
    static std::vector<std::string> v;
    return v;
}
}  // namespace

bool UrlOpener::Open(const std::string& url) {
    Opened().push_back(url);
    // Without a window (headless runs, tests) nothing is launched.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log::Warning("[UrlOpener] open {} (no window: not launched)", url);
        return true;
    }
    Log::Warning("[UrlOpener] open {}", url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error("[UrlOpener] the platform could not open {}: {}", url, SDL_GetError());
        return false;
    }
    return true;
}

const std::vector<std::string>& UrlOpener::opened() { return Opened(); }
void UrlOpener::Reset() { Opened().clear(); }

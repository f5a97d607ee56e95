#pragma once
// The game's catalogue: loaded from the content directory when the object is created, so it is
// there from the first frame on. A broken catalogue stops the game before any match starts.
#include <string>

#include "app/singleton.h"
#include "content/catalogue.h"

class ResourceController : public Singleton<ResourceController>, public Catalogue {
public:
    // Where the content files are; set before start-up to load another directory. Empty: the content
    // root's content/ folder (ContentDir).
    static inline std::string contentDirectory;
    static constexpr int kBrokenContentExitCode = 3;

    // What the load found; errors are also logged, and with any the application quits.
    const LoadResult& loadResult() const { return loadResult_; }
    bool loaded() const { return loaded_; }

protected:
    void OnAwake() override;

private:
    LoadResult loadResult_;
    bool loaded_ = false;
};

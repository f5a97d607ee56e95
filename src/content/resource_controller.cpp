/*
 * Fills the inherited catalogue on waking, or logs the reason and asks the application to quit
 * with the broken-content code, leaving loaded_ false.
 */
#include "content/resource_controller.h"

#include "platform/core/content_dir.h"
#include "platform/core/log.h"

void ResourceController::OnAwake() {
    std::string dir = contentDirectory;
    if (dir.empty()) {
        ContentLookup found = ContentDir::Folder("content");
        if (!found) {
            Log::Error("[ResourceController] {}; the game cannot start", found.error);
            Application::Quit(kBrokenContentExitCode);
            return;
        }
        dir = found.path.string();
    }
    CatalogueLoad load = Catalogue::LoadFromDirectory(dir);
    // Stored before the success check so loadResult() also holds a failed load's errors; a failed
    // folder lookup returns earlier and leaves it untouched.
    loadResult_ = std::move(load.result);
    for (const auto& w : loadResult_.warnings) Log::Warning("[ResourceController] {}", w.ToString());
    if (!load.catalogue) {
        for (const auto& line : loadResult_.Lines()) Log::Error("[ResourceController] {}", line);
        Log::Error("[ResourceController] the content in {} is broken; the game cannot start", dir);
        Application::Quit(kBrokenContentExitCode);
        return;
    }
    // Assigns the Catalogue base alone, so loadResult_ survives.
    static_cast<Catalogue&>(*this) = std::move(*load.catalogue);
    loaded_ = true;
}

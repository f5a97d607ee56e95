#include "content/resource_controller.h"

#include "platform/core/log.h"

void ResourceController::OnAwake() {
    CatalogueLoad load = Catalogue::LoadFromDirectory(contentDirectory);
    loadResult_ = std::move(load.result);
    for (const auto& w : loadResult_.warnings) Log::Warning("[ResourceController] {}", w.ToString());
    if (!load.catalogue) {
        for (const auto& e : loadResult_.errors) Log::Error("[ResourceController] {}", e.ToString());
        Log::Error("[ResourceController] the content in {} is broken; the game cannot start", contentDirectory);
        Application::Quit(kBrokenContentExitCode);
        return;
    }
    static_cast<Catalogue&>(*this) = std::move(*load.catalogue);
    loaded_ = true;
}

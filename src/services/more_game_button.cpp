/*
 * Adds a listener to the object's Button that builds the store link at each click from the
 * publisher in the build settings; without a Button, Awake logs an error and attaches nothing.
 */
#include "services/more_game_button.h"

#include "platform/core/log.h"
#include "platform/sdk/build_settings.h"
#include "platform/sdk/url_opener.h"
#include "platform/ui/selectable.h"

std::string MoreGameButton::Link() { return kStoreSearch + BuildSettings::Get().storePublisher; }

void MoreGameButton::Awake() {
    auto* button = GetComponent<Button>();
    if (!button) {
        Log::Error("[MoreGameButton] {} has no button", gameObject().name);
        return;
    }
    button->onClick.AddListener([] { UrlOpener::Open(Link()); });
}

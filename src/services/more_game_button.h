#pragma once
// A button that opens the app store's search for the publisher's other games.
#include <string>

#include "platform/core/engine.h"

class MoreGameButton : public Behaviour {
public:
    static inline const std::string kStoreSearch = "market://search?q=pub:";

    void Awake() override;
    // The link the button opens.
    static std::string Link();
};

#include "scenes/autoplay_driver.h"

#include "match/tutorial_controller.h"
#include "platform/core/engine.h"
#include "platform/input/input_system.h"
#include "platform/sdk/ad_network.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "scenes/match_hud.h"

namespace {
// A person reads a popup before pressing: about half a second.
constexpr int kReadFrames = 40;

bool Pressable(const std::string& name) {
    GameObject* go = Engine::Get().Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    auto* s = go->GetComponent<Selectable>();
    return s && s->interactable;
}
}  // namespace

void AutoplayDriver::Frame() {
    auto& input = InputSystem::Get();
    // A full-screen advert is closed as soon as its close control shows.
    if (auto& ads = AdNetwork::Get(); ads.fullscreenShowing()) {
        if (ads.CanClose()) ads.Close();
        return;
    }
    // The tutorial waits for a first touch of the screen; lift the finger a few frames later.
    if (touchFrames_ > 0 && --touchFrames_ == 0)
        input.FeedPointer(PointerPhase::Up, input.screenWidth() * 0.5f, input.screenHeight() * 0.75f);
    if (auto* tut = dynamic_cast<TutorialController*>(GameController::Instance()); tut && tut->step() == 0 && touchFrames_ == 0 && touches_ < 3 &&
                                                    Time::frameCount % 30 == 0) {
        input.FeedPointer(PointerPhase::Down, input.screenWidth() * 0.5f, input.screenHeight() * 0.75f);
        touchFrames_ = 6;
        ++touches_;
    }
    if (!dynamic_cast<TutorialController*>(GameController::Instance())) touches_ = 0;

    std::string next;
    for (const std::string* name : {&HudNames::kNextLevelButton, &HudNames::kRetryButton, &HudNames::kConfirmButton})
        if (Pressable(*name)) {
            next = *name;
            break;
        }
    if (next != watched_) {
        watched_ = next;
        visibleFrames_ = 0;
    }
    if (watched_.empty() || ++visibleFrames_ < kReadFrames) return;
    UISystem::Get().Click(watched_);
    watched_.clear();
    visibleFrames_ = 0;
}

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

// In the order they are preferred when several show.
const std::array<const std::string*, 3> kButtons = {&HudNames::kNextLevelButton, &HudNames::kRetryButton,
                                                    &HudNames::kConfirmButton};

bool Pressable(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    auto* s = go->GetComponent<Selectable>();
    return s && s->interactable;
}
}  // namespace

// A new scene, or one loaded again (its old buttons are gone).
bool AutoplayDriver::ButtonsStale() const {
    if (Engine::Get().activeScene() != scene_) return true;
    int alive = 0;
    for (const auto& b : buttons_) alive += b ? 1 : 0;
    return alive < found_;
}

void AutoplayDriver::FindButtons() {
    scene_ = Engine::Get().activeScene();
    buttons_ = {};
    found_ = 0;
    for (const auto& go : Engine::Get().objects()) {
        if (go->destroyed()) continue;
        for (size_t i = 0; i < kButtons.size(); ++i)
            if (!buttons_[i] && go->name == *kButtons[i]) {
                buttons_[i].Reset(go.get());
                ++found_;
            }
    }
}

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

    if (ButtonsStale()) FindButtons();
    std::string next;
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (Pressable(buttons_[i].get())) {
            next = *kButtons[i];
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

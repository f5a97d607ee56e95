#pragma once
// The settings popup on the top canvas: three switches bound to the music, effects and vibration
// settings. Closing it resumes a game the pause had stopped.
#include <functional>
#include <string>

#include "ui/base_popup.h"
#include "ui/slider_button.h"

class PopupSettings : public BasePopup {
public:
    Ref<SliderButton> audioSliderButton;  // effects
    Ref<SliderButton> musicSliderButton;
    Ref<SliderButton> vibraSliderButton;

    // The way to the program's other game, set by the program before the popup is built; empty: no button.
    static inline std::function<void()> openOtherGame;
    static inline std::string otherGameLabel = "Zombie City";
    static constexpr const char* kOtherGameButton = "OtherGameButton";
    // Closes the popup and opens the other game.
    void OpenOtherGame();

    void OnEnable() override;
    void Hide() override;
    // Gives each switch its setting's state and its callback, once; the first showing does it, and so
    // does anything that works the switches before (the mute key).
    void Bind();

private:
    void BindSwitches();
    bool bound_ = false;
};

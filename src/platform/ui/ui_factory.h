#pragma once
// Shorthands that build common UI pieces as objects with their components, laid out in reference units.
//   GameObject& hud = UIFactory::CreateCanvas("HUD", 10);
//   Button& next = UIFactory::CreateButton(hud.transform(), "NextButton", "Next", HexColor("#009E73"));
//   next.GetComponent<UIRect>()->Place({0.5f, 0.2f}, {Em(8), Em(2.5f)});
#include <string>

#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

namespace UIFactory {
GameObject& CreateCanvas(const std::string& name, int sortingOrder = 0);
// An empty element filling its parent.
UIRect& CreateRect(Transform& parent, const std::string& name);
// A filled rectangle filling its parent (dims, backgrounds, panels).
UIImage& CreatePanel(Transform& parent, const std::string& name, Color color, float cornerRadius = 0);
UIText& CreateText(Transform& parent, const std::string& name, const std::string& text, float fontSize = kUIFontSize,
                   Color color = Colors::white);
// A rounded button with a centred bold label (child "Label").
Button& CreateButton(Transform& parent, const std::string& name, const std::string& label, Color color,
                     Color labelColor = Colors::white, float labelSize = kUIFontSize);
// A bar: background on the slider's object, the fill in child "Fill".
Slider& CreateSlider(Transform& parent, const std::string& name, Color background, Color fill, float cornerRadius = 0);
}  // namespace UIFactory

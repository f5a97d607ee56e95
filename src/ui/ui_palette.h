#pragma once
// The colours the game's popups and HUD share, so every screen speaks the same look.
#include "platform/ui/ui_types.h"

namespace UIPalette {
inline const Color kDim{0.f, 0.f, 0.f, 0.55f};  // behind a popup
inline const Color kPanel = HexColor("#FFF4E0");
inline const Color kInk = HexColor("#3B2A1A");
inline const Color kGreen = HexColor("#009E73");
inline const Color kOrange = HexColor("#E69F00");
inline const Color kVermillion = HexColor("#D55E00");
}  // namespace UIPalette

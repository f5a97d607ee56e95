#pragma once
// The zombie game's UI colours, shared by the menu and the city's HUD (the colour-blind-safe set the
// ant game's teams are drawn from).
#include "platform/ui/ui_types.h"

namespace ZombiePalette {
inline const Color kPanel{0.08f, 0.1f, 0.09f, 0.78f};
inline const Color kGreen = HexColor("#009E73");
inline const Color kOrange = HexColor("#E69F00");
inline const Color kBlue = HexColor("#56B4E9");
inline const Color kRed = HexColor("#D55E00");
inline const Color kGold = HexColor("#F0E442");
}  // namespace ZombiePalette

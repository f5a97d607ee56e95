#pragma once
// The banner shown when the player's team wins; the end-of-match sequence shows and hides it.
#include "ui/base_popup.h"

class PopupWin : public BasePopup {};

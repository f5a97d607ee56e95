#pragma once
// The named sound effects of the effect table. The last five are the small feedback sounds of play
// (the player's team picking up, delivering, filling up, recruiting, stealing or being stolen from).
enum class SoundEnum {
    NONE = 0,
    WIN = 1,
    LOSE = 2,
    UPGRADE_NEST = 3,
    BUTTON_CLICK = 4,
    PICK_UP = 5,
    DELIVERY = 6,
    TEAM_FULL = 7,
    RECRUIT = 8,
    THEFT = 9,
};

#pragma once
// The named sound effects of the effect table.
enum class SoundEnum {
    NONE = 0,
    WIN = 1,
    LOSE = 2,
    UPGRADE_NEST = 3,
    BUTTON_CLICK = 4,
};

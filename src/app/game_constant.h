/*
 * Gives the parts of the game one spelling for the texts and numbers they must agree on.
 */
#pragma once
// Constants shared across the game: the window title, the save key, layers, animator parameters, event names, tracking keys.
#include <string>

struct GameConstant {
    static constexpr int mainAntLayer = 7;
    static constexpr int mainAntFullSugarLayer = 9;
    static inline const std::string windowTitle = "Sugar Colony";
    // SaveController looks the stored record up under this text; with another value it would find
    // no earlier record and start fresh.
    static inline const std::string saveKey = "save";

    struct AnimatorParameter {
        static inline const std::string Run = "Run";
    };
    // The event bus uses these texts as its keys, so two names with equal text would share one
    // handler list.
    struct BatchEventName {
        static inline const std::string OnMainSetSpeed = "OnMainSetSpeed";
        static inline const std::string OnAddSugar = "OnAddSugar";
        static inline const std::string MoveCamComplete = "MoveCamComplete";
        static inline const std::string OnNewLevel = "OnNewLevel";
    };
    struct TrackingKey {
        static inline const std::string d0_first_open = "d0_first_open";
        static inline const std::string d0_tutorial_start = "d0_tutorial_start";
        static inline const std::string d0_tutorial_end = "d0_tutorial_end";
        static inline const std::string d0_level_enter = "d0_level{0}_enter";  // {0}: level number
        static inline const std::string d0_level_win = "d0_level{0}_win";
    };
};

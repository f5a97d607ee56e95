#pragma once
// A level's line-up and goal.
#include <cstdint>
#include <vector>

#include "content/bot_ant_type.h"

// How many bot teams of one strategy.
struct BotNumData {
    BotAntType type = BotAntType::NONE;
    int32_t num = 0;

    bool operator==(const BotNumData&) const = default;
};

// One of a level's two random alternatives; the first is played when its percent is at least a
// draw of 0 to 99.
struct RandomBotPercent {
    float percent = 0;  // 0 to 100
    std::vector<BotNumData> bots;

    bool operator==(const RandomBotPercent&) const = default;
};

struct LevelData {
    std::vector<BotNumData> bots;                // the fixed line-up
    std::vector<RandomBotPercent> randomBots;    // empty, or two alternatives (only the first two count)
    int32_t winNestLevelRequire = 0;             // the nest level that wins the match

    bool operator==(const LevelData&) const = default;
};

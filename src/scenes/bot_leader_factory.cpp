/*
 * Picks the strategy component for a bot leader from its type and copies in the catalogue's values
 * for it.
 */
#include "ants/main_ant.h"
#include "scenes/ant_templates.h"

#include "bots/builder_ant_main.h"
#include "bots/dumb_ant_main.h"
#include "bots/harasher_ant_main.h"
#include "bots/optimizer_ant_main.h"
#include "bots/random_builder_ant_main.h"

namespace {
// Sets the values the strategies share and returns the concrete type, so a case can go on to set
// fields of its own.
template <class T>
T& WithBotValues(T& bot, BotAntType type, const BotTemplate& v) {
    bot.timeToBack = v.timeToBack;
    bot.changeSugarTime = v.changeSugarTime;
    bot.botType = type;
    return bot;
}
}  // namespace

MainAnt& AddBotLeaderBehaviour(GameObject& go, BotAntType type, const BotTemplate& values) {
    switch (type) {
        case BotAntType::DUMB: {
            auto& b = WithBotValues(go.AddComponent<DumbAntMain>(), type, values);
            b.delayWhenIdle = values.delayWhenIdle;
            return b;
        }
        case BotAntType::HARRASER: return WithBotValues(go.AddComponent<HarasherAntMain>(), type, values);
        // Both builder types run the same class and differ by botType and their catalogue values.
        case BotAntType::HALF_BUILDER:
        case BotAntType::FULL_BUILDER: {
            auto& b = WithBotValues(go.AddComponent<BuilderAntMain>(), type, values);
            b.percentToBack = values.percentToBack;
            return b;
        }
        case BotAntType::RANDOM_BUILDER: {
            auto& b = WithBotValues(go.AddComponent<RandomBuilderAntMain>(), type, values);
            b.percentToBack = values.percentToBack;
            return b;
        }
        case BotAntType::OPTIMIZER: return WithBotValues(go.AddComponent<OptimizerAntMain>(), type, values);
        default: break;
    }
    // A type without a strategy class: a leader that stands by its nest.
    return go.AddComponent<MainAnt>();
}

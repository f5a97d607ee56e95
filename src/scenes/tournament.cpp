#include "scenes/tournament.h"

#include <algorithm>
#include <iostream>

#include <nlohmann/json.hpp>
#include <spdlog/fmt/fmt.h>

#include "content/bot_ant_type.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "match/match_events.h"
#include "match/team.h"
#include "world/nest.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "scenes/match_runner.h"

TournamentStats PlayTournament(const TournamentOptions& options) {
    TournamentStats stats;
    const std::string shipped = ResourceController::contentDirectory;
    if (!options.contentDirectory.empty()) ResourceController::contentDirectory = options.contentDirectory;
    for (int i = 0; i < options.matches; ++i) {
        // Every match starts from a fresh engine and an empty record, so match i repeats alone.
        Engine::Reset();
        Prefs::Close();
        MatchRunner runner;
        MatchRunOptions o;
        o.level = options.level;
        o.seed = options.seed + static_cast<uint64_t>(i);
        if (!runner.Load(o)) break;
        bool ended = runner.PlayToEnd(options.maxSeconds);
        GameController* gc = GameController::Instance();
        if (!gc) break;
        ++stats.matches;
        const MatchResult& r = gc->result();
        if (!ended) {
            ++stats.timeouts;
        } else {
            ++stats.finished;
            stats.totalSeconds += r.playSeconds;
            if (r.won) ++stats.wins;
        }
        if (ended && r.playerRank > 0) stats.totalPlayerRank += r.playerRank;
        const auto& types = gc->botTypes();
        for (size_t f = 2; f < types.size(); ++f) {
            std::string name = BotAntTypeName(types[f]);
            ++stats.botsPlayed[name];
            if (Team* t = gc->FindTeam(FactionFromValue(static_cast<int>(f))); t && t->nest && gc->winScore > 0)
                stats.botsProgress[name] += std::min(1.0, static_cast<double>(t->nest->sugarCount) / gc->winScore);
            if (ended && std::find(r.podium.begin(), r.podium.end(), FactionFromValue(static_cast<int>(f))) != r.podium.end())
                ++stats.botsOnPodium[name];
        }
    }
    Engine::Reset();
    Prefs::Close();
    ResourceController::contentDirectory = shipped;
    return stats;
}

std::string TournamentJson(const TournamentOptions& options, const TournamentStats& stats) {
    nlohmann::ordered_json j;
    j["matches"] = stats.matches;
    j["level"] = options.level;
    j["seed"] = options.seed;
    j["playerWinRate"] = stats.playerWinRate();
    j["meanMatchSeconds"] = stats.meanMatchSeconds();
    j["timeouts"] = stats.timeouts;
    j["meanPlayerRank"] = stats.finished ? stats.totalPlayerRank / stats.finished : 0.0;
    nlohmann::ordered_json rates = nlohmann::ordered_json::object();
    for (int t = 1; t <= kBotAntTypeCount; ++t) {
        std::string name = BotAntTypeName(static_cast<BotAntType>(t));
        auto it = stats.botsPlayed.find(name);
        if (it == stats.botsPlayed.end() || it->second == 0) continue;
        int on = stats.botsOnPodium.count(name) ? stats.botsOnPodium.at(name) : 0;
        rates[name] = static_cast<double>(on) / it->second;
    }
    j["podiumRateByBotType"] = rates;
    nlohmann::ordered_json progress = nlohmann::ordered_json::object();
    for (auto& [name, played] : stats.botsPlayed)
        if (played > 0) progress[name] = stats.botsProgress.count(name) ? stats.botsProgress.at(name) / played : 0.0;
    j["meanProgressByBotType"] = progress;
    return j.dump();
}

std::string TournamentTable(const TournamentOptions& options, const TournamentStats& stats) {
    std::string out = fmt::format("Level {}, {} matches from seed {}\n", options.level, stats.matches, options.seed);
    out += fmt::format("  player win rate     {:6.1f} %\n", 100.0 * stats.playerWinRate());
    out += fmt::format("  mean match length   {:6.1f} s\n", stats.meanMatchSeconds());
    out += fmt::format("  mean player rank    {:6.2f}\n", stats.finished ? stats.totalPlayerRank / stats.finished : 0.0);
    if (stats.timeouts) out += fmt::format("  unfinished          {:4d}\n", stats.timeouts);
    out += "  bot type        played  podium  rate     progress\n";
    for (int t = 1; t <= kBotAntTypeCount; ++t) {
        std::string name = BotAntTypeName(static_cast<BotAntType>(t));
        auto it = stats.botsPlayed.find(name);
        if (it == stats.botsPlayed.end() || it->second == 0) continue;
        int on = stats.botsOnPodium.count(name) ? stats.botsOnPodium.at(name) : 0;
        double progress = stats.botsProgress.count(name) ? stats.botsProgress.at(name) / it->second : 0.0;
        out += fmt::format("  {:<15} {:6d}  {:6d}  {:5.1f} %  {:5.1f} %\n", name, it->second, on, 100.0 * on / it->second,
                           100.0 * progress);
    }
    return out;
}

int RunTournament(const TournamentOptions& options) {
    std::ostream& out = options.out ? *options.out : std::cout;
    if (options.matches <= 0) {
        out << (options.json ? "{\"error\": \"--tournament needs at least one match\"}" : "--tournament needs at least one match")
            << std::endl;
        return 2;
    }
    // The lab's output is the figures: the game's log lines stay in the log file.
    Log::SetConsoleEnabled(false);
    MatchEvents::SetConsole(false);
    TournamentStats stats = PlayTournament(options);
    Log::SetConsoleEnabled(true);
    if (stats.matches == 0) {
        out << (options.json ? "{\"error\": \"no match could be played\"}" : "no match could be played (see the log)")
            << std::endl;
        return 2;
    }
    out << (options.json ? TournamentJson(options, stats) : TournamentTable(options, stats)) << std::endl;
    return 0;
}

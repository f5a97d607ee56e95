#pragma once
// The balance lab: plays N matches of one level headless, the player's team driven by the
// autopilot, and reports the player's win rate, the mean match length and how often each bot
// strategy reaches the podium.
//   sugarcolony --headless --tournament 20 --level 5 --seed 7 --json
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "ants/player_profile.h"

struct TournamentOptions {
    int matches = 10;
    int level = 1;
    uint64_t seed = 1;        // match i plays with seed + i
    bool json = false;        // one JSON object instead of a table
    double maxSeconds = 900;  // game seconds after which an unfinished match counts as lost
    std::ostream* out = nullptr;  // std::cout when null
    std::string contentDirectory;  // a variant of the content to try; the shipped content when empty
    int jobs = 1;             // matches played at once, each in a process of its own; same figures as 1
    std::optional<PlayerProfile> profile;  // how the player's team is played; the plain autopilot when empty
};

struct TournamentStats {
    int matches = 0;
    int wins = 0;
    int timeouts = 0;
    double totalSeconds = 0;          // play time of the finished matches
    int finished = 0;
    double totalPlayerRank = 0;
    std::map<std::string, int> botsPlayed;    // by strategy name ("DUMB")
    std::map<std::string, int> botsOnPodium;
    std::map<std::string, double> botsProgress;  // summed share of the win score delivered by the end
    // Matches in which a strategy played, and those in which one of its teams reached the podium.
    std::map<std::string, int> matchesWithBot;
    std::map<std::string, int> matchesWithBotOnPodium;

    double playerWinRate() const { return matches ? static_cast<double>(wins) / matches : 0.0; }
    double meanMatchSeconds() const { return finished ? totalSeconds / finished : 0.0; }
};

// Plays the matches and collects the figures (no output). With jobs > 1 the matches are shared among
// forked worker processes and their results summed in match order, so the figures equal a run with one.
TournamentStats PlayTournament(const TournamentOptions& options);
// Plays and prints; returns the process exit code (0, or 2 when nothing could be played).
int RunTournament(const TournamentOptions& options);
// The printed forms.
std::string TournamentJson(const TournamentOptions& options, const TournamentStats& stats);
std::string TournamentTable(const TournamentOptions& options, const TournamentStats& stats);

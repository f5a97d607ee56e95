#pragma once
// The match events of the ant game on the shared event stream (--events FILE): deliveries, level-ups,
// completions, thefts, recruits and the end of a match, with faction names ("TEAM_1" is the player),
// and their readable lines on the terminal demo's console.
//
//   MatchEvents::Open("events.jsonl");
//   MatchEvents::Delivery(Faction::TEAM_2, 5, 40);
//   MatchEvents::Emit("custom", {{"team", "TEAM_3"}, {"units", 2}});
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content/faction.h"
#include "platform/core/event_stream.h"

class MatchEvents {
public:
    using Value = EventStream::Value;
    using Field = EventStream::Field;
    using Listener = EventStream::Listener;

    static bool Open(const std::string& path, std::string* error = nullptr) { return EventStream::Open(path, error); }
    // Readable lines of the match events ("  12.3s  TEAM_2 delivered 5 (nest 40)") on out (stdout by default).
    static void SetConsole(bool on, std::FILE* out = nullptr);
    // With the console on: print the live scoreboard every `seconds` of game time (0 = never).
    static void SetScoreboardInterval(float seconds) { EventStream::SetSummaryInterval(seconds); }
    static float scoreboardInterval() { return EventStream::summaryInterval(); }
    static void SetCapture(std::vector<std::string>* lines) { EventStream::SetCapture(lines); }
    static void EnableHash(bool on) { EventStream::EnableHash(on); }
    static uint64_t Hash() { return EventStream::Hash(); }
    static void ResetHash() { EventStream::ResetHash(); }
    static void Close() { EventStream::Close(); }
    static bool active() { return EventStream::active(); }
    static double Now() { return EventStream::Now(); }
    static void Emit(std::string_view event, EventStream::Fields fields = {}) { EventStream::Emit(event, fields); }
    static void SetListener(Listener l) { EventStream::SetListener(std::move(l)); }
    static void Scene(const std::string& name) { EventStream::Scene(name); }

    static void Delivery(Faction team, int units, int nestTotal);
    static void LevelUp(Faction team, int newLevel, int antsHatched);
    static void Complete(Faction team, int place);
    static void MatchEnd(const std::vector<Faction>& podium, int playerRank, bool won, double matchSeconds);
    // One cube (worth units) taken from a team by another in contact.
    static void Theft(Faction from, Faction to, int units);
    // A leader of team took an ant that belonged to `from` (NONE for a stray).
    static void Recruit(Faction team, Faction from);
    // Told of each theft and each recruit as it happens, whether or not any stream is open (the feedback
    // of play listens here: a sound, a buzz). One listener each; an empty function stops it.
    using TheftListener = std::function<void(Faction from, Faction to, int units)>;
    using RecruitListener = std::function<void(Faction team, Faction from)>;
    static void SetTheftListener(TheftListener l);
    static void SetRecruitListener(RecruitListener l);
    // The team's display name on the console lines (the file keeps the faction codes); cleared per match.
    static void SetTeamName(Faction team, const std::string& name);
    static void ClearTeamNames();
    // Console lines of rank, name, nest total / win score per row, wrapped to 100 columns (not in the file).
    static void PrintScoreboard(const std::vector<std::string>& rows);
};

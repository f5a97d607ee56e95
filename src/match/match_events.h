#pragma once
// The match events stream: one JSON object per line for what happens in a match
// (--events FILE), readable lines on the terminal demo's console, and a running
// hash of the stream so tests can compare two runs event for event.
//
//   MatchEvents::Open("events.jsonl");
//   MatchEvents::Delivery(Faction::TEAM_2, 5, 40);
//   MatchEvents::Emit("custom", {{"team", "TEAM_3"}, {"units", 2}});
//
// Every call is cheap when no sink is open (it returns at once).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/faction.h"

class MatchEvents {
public:
    using Value = std::variant<int64_t, double, bool, std::string, std::vector<std::string>>;
    struct Field {
        std::string_view key;
        Value value;
        Field(std::string_view k, int v) : key(k), value(int64_t{v}) {}
        Field(std::string_view k, int64_t v) : key(k), value(v) {}
        Field(std::string_view k, double v) : key(k), value(v) {}
        Field(std::string_view k, float v) : key(k), value(double{v}) {}
        Field(std::string_view k, bool v) : key(k), value(v) {}
        Field(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
        Field(std::string_view k, std::string v) : key(k), value(std::move(v)) {}
        Field(std::string_view k, std::vector<std::string> v) : key(k), value(std::move(v)) {}
    };

    // Appends to path (created when missing). Returns false and says why in error when it cannot.
    static bool Open(const std::string& path, std::string* error = nullptr);
    // Readable lines ("  12.3s  TEAM_2 delivered 5 (nest 40)") on out (stdout by default).
    static void SetConsole(bool on, std::FILE* out = nullptr);
    // With the console on: print the live scoreboard every `seconds` of game time (0 = never).
    static void SetScoreboardInterval(float seconds);
    static float scoreboardInterval();
    // Keeps every JSON line in memory too (tests); nullptr stops.
    static void SetCapture(std::vector<std::string>* lines);
    // Hashing of the stream (FNV-1a of every JSON line); on while any sink is open or by EnableHash.
    static void EnableHash(bool on);
    static uint64_t Hash();
    static void ResetHash();
    // Closes the file, stops the console and the capture.
    static void Close();
    static bool active();

    // The "t" of every event counts game seconds from the last Scene() call.
    static double Now();

    // Generic form: {"t": ..., "event": event, fields...} in the order given.
    static void Emit(std::string_view event, std::initializer_list<Field> fields = {});

    // The events of a match, with the faction names ("TEAM_1" is the player).
    static void Scene(const std::string& name);
    static void Delivery(Faction team, int units, int nestTotal);
    static void LevelUp(Faction team, int newLevel, int antsHatched);
    static void Complete(Faction team, int place);
    static void MatchEnd(const std::vector<Faction>& podium, int playerRank, bool won, double matchSeconds);
    // One cube (worth units) taken from a team by another in contact.
    static void Theft(Faction from, Faction to, int units);
    // A leader of team took an ant that belonged to `from` (NONE for a stray).
    static void Recruit(Faction team, Faction from);
    // One console line per row: rank, name, nest total / win score (console only, not in the file).
    static void PrintScoreboard(const std::vector<std::string>& rows);

    // Called by the sink side for each event, after formatting (the console printer, tests).
    using Listener = std::function<void(std::string_view event, const std::string& jsonLine)>;
    static void SetListener(Listener l);
};

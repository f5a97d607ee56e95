#pragma once
// The zombie game as the program sees it: its scenes registered with the engine, a scripted player that
// presses the same buttons a person would, and the balance lab that plays levels headless.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/object.h"

namespace ZombieGame {
constexpr const char* kMenuScene = "main";
constexpr const char* kCityScene = "game";

// Registers "main" and "game" with the engine (once per engine). False, with the reason, when the
// content cannot be read.
bool Register(std::string* error = nullptr);

// The terminal shows the zombie game's events as readable lines.
void InstallConsole();

// Delete and Insert act only with the program's development keys on.
void SetDevKeys(bool on);

// Set by the program: whether its effects switch is on (the zombie game has no music of its own).
std::function<bool()>& effectsOn();

// Set by the program: what the menu's way out does (back to the other game). Empty: no way out shown.
std::function<void()>& onLeave();

// The scripted player (--autoplay): in the menu it buys what it can afford and presses play; in the city
// it steers the leader through the joystick (CityPilot), presses heal and add once they are ready, next
// after a win and retry after a loss. Call once per frame, before the engine's frame.
class Autoplay {
public:
    void Frame();
    int levelsPlayed() const { return results_; }

private:
    void Menu();
    void City();
    std::string scene_;
    double sceneAt_ = 0;
    double nextPress_ = 0;
    int browsed_ = 0;
    int results_ = 0;
    bool resultSeen_ = false;
};

struct TournamentOptions {
    int levels = 10;
    int level = 1;
    uint64_t seed = 1;
    bool json = false;
    int life = 0, atk = 0, speed = 0;  // upgrade levels given to every type before each level
    double maxSeconds = 900;           // a level not ended by then is a loss, counted as a timeout
};
struct TournamentResult {
    int levels = 0, wins = 0, timeouts = 0;
    double meanSeconds = 0, meanCoins = 0;
};
// Plays the levels one after another headless, each from a fresh in-memory store; the stored settings of
// the data folder are not touched.
TournamentResult PlayTournament(const TournamentOptions& options);
// PlayTournament with its report on stdout (one JSON object with json). Returns the exit code.
int RunTournament(const TournamentOptions& options);
}  // namespace ZombieGame

#include "zombie/core/zombie_events.h"

#include <cmath>

#include "platform/core/event_stream.h"

namespace ZombieEvents {

void InstallReadable() {
    EventStream::SetReadable([](std::string_view event, EventStream::Fields f) -> std::string {
        auto g = [&](std::string_view k) { return EventStream::Get(f, k); };
        if (event == "level_start") return "Level " + g("level") + " in " + g("city") + " against " + g("rivals");
        if (event == "convert") return g("horde") + " converts a civilian at (" + g("x") + ", " + g("z") + ")";
        if (event == "kill") return g("killer") + " kills a zombie of " + g("victim") + " (" + g("fate") + ")";
        if (event == "capture") return g("to") + " captures a zombie fallen from " + g("from");
        if (event == "rival_destroyed") return g("name") + "'s zombies destroyed";
        if (event == "player_horde_empty") return "the player's horde is wiped out";
        if (event == "level_won") return "Level " + g("level") + " won in " + g("seconds") + " s, " + g("coins") + " coins stored";
        if (event == "level_lost") return "Level " + g("level") + " lost after " + g("seconds") + " s, " + g("coins") + " coins stored";
        if (event == "purchase") return "bought " + g("upgrade") + " for " + g("price") + " coins";
        return "";
    });
}

void LevelStart(int level, const std::string& city, const std::vector<std::string>& rivals) {
    EventStream::Emit("level_start", {{"level", level}, {"city", city}, {"rivals", rivals}});
}

void Convert(const std::string& horde, const glm::vec3& at) {
    // Rounded to centimetres so the line stays short and repeats across runs.
    auto cm = [](float v) { return static_cast<double>(std::lround(v * 100.f)) / 100.0; };
    EventStream::Emit("convert", {{"horde", horde}, {"x", cm(at.x)}, {"z", cm(at.z)}});
}

void Kill(const std::string& victim, const std::string& killer, bool destroyed) {
    EventStream::Emit("kill", {{"victim", victim}, {"killer", killer}, {"fate", destroyed ? "destroyed" : "capturable"}});
}

void Capture(const std::string& from, const std::string& to) { EventStream::Emit("capture", {{"from", from}, {"to", to}}); }

void RivalDestroyed(const std::string& name) { EventStream::Emit("rival_destroyed", {{"name", name}}); }

void PlayerHordeEmpty() { EventStream::Emit("player_horde_empty"); }

void LevelWon(int level, double seconds, int coins) {
    EventStream::Emit("level_won", {{"level", level}, {"seconds", std::round(seconds * 100) / 100}, {"coins", coins}});
}

void LevelLost(int level, double seconds, int coins) {
    EventStream::Emit("level_lost", {{"level", level}, {"seconds", std::round(seconds * 100) / 100}, {"coins", coins}});
}
}  // namespace ZombieEvents

#include "zombie/core/zombie_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <spdlog/fmt/fmt.h>

#include "platform/core/event_stream.h"

namespace ZombieEvents {
namespace {

// What the console tells only in batches: kills and captures since the last summary, by pair of hordes,
// in the order the pairs first appeared (so the line reads the same run after run).
struct Pair {
    std::string by, of;
    int kills = 0, captures = 0;
};
struct Tally {
    std::vector<Pair> pairs;
    bool resultSeen = false;
    std::string result;  // the last result's text, for the closing line
    std::vector<std::pair<std::string, int>> sizesShown;  // the last hordes line's
};
Tally& T() {
    static Tally t;
    return t;
}

Pair& PairOf(const std::string& by, const std::string& of) {
    for (Pair& p : T().pairs)
        if (p.by == by && p.of == of) return p;
    T().pairs.push_back({by, of});
    return T().pairs.back();
}

// An event kept in the stream's file and capture but left out of the console, which tells it in a batch.
void EmitQuiet(std::string_view event, EventStream::Fields fields) {
    if (!EventStream::console()) return EventStream::Emit(event, fields);
    std::FILE* out = EventStream::consoleOut();
    EventStream::SetConsole(false);
    EventStream::Emit(event, fields);
    EventStream::SetConsole(true, out);
}

std::string Possessive(const std::string& name) {
    if (name == "You") return "your";
    return name + (name.ends_with('s') ? "'" : "'s");
}

std::string Seconds(EventStream::Fields f) {
    if (auto* v = EventStream::Find(f, "seconds"); v && std::holds_alternative<double>(*v))
        return fmt::format("{:.1f}", std::get<double>(*v));
    return EventStream::Get(f, "seconds");
}

// Console lines wrap so that none passes 100 columns: the time column takes 10, a continued line is
// indented under the first part. `sep` goes between parts; a wrapped line ends on its trimmed form.
constexpr size_t kTimeColumn = 10;
std::vector<std::string> Wrap(const std::string& head, const std::vector<std::string>& parts, const std::string& sep) {
    constexpr size_t kWidth = 100 - kTimeColumn;
    const std::string mark = sep.substr(0, sep.find_last_not_of(' ') + 1);
    std::vector<std::string> lines;
    std::string line = head;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string piece = (i ? sep : std::string(" ")) + parts[i];
        if (i && line.size() + piece.size() + mark.size() > kWidth) {
            lines.push_back(line + mark);
            line = std::string(head.size(), ' ') + " " + parts[i];
        } else {
            line += piece;
        }
    }
    lines.push_back(line);
    return lines;
}

void PrintWrapped(const std::string& head, const std::vector<std::string>& parts, const std::string& sep) {
    for (const std::string& line : Wrap(head, parts, sep)) EventStream::PrintLine(line);
}
}  // namespace

std::string ShownName(const std::string& horde) { return horde == "player" ? "You" : horde; }

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

void InstallReadable() {
    EventStream::SetReadable([](std::string_view event, EventStream::Fields f) -> std::string {
        auto g = [&](std::string_view k) { return EventStream::Get(f, k); };
        auto name = [&](std::string_view k) { return ShownName(g(k)); };
        if (event == "level_start") {
            std::vector<std::string> rivals;
            if (auto* v = EventStream::Find(f, "rivals"); v && std::holds_alternative<std::vector<std::string>>(*v))
                rivals = std::get<std::vector<std::string>>(*v);
            // "Level 7 in London against A, B, ... and G", wrapped under itself (no time column) when long.
            std::vector<std::string> parts;
            for (size_t i = 0; i < rivals.size(); ++i)
                parts.push_back(rivals[i] + (i + 2 < rivals.size() ? "," : i + 2 == rivals.size() ? " and" : ""));
            std::string text;
            for (const std::string& line : Wrap("Level " + g("level") + " in " + g("city") + " against", parts, " "))
                text += (text.empty() ? "" : "\n" + std::string(kTimeColumn, ' ')) + line;
            return text;
        }
        // Told in batches (FlushFights) when the console is on; these are the lines of a single event.
        if (event == "convert") return name("horde") + " converted a civilian";
        if (event == "kill") return name("killer") + " killed one of " + Possessive(name("victim")) + " zombies";
        if (event == "capture") return name("to") + " captured a zombie from " + name("from");
        if (event == "rival_destroyed") return Possessive(g("name")) + " horde is destroyed";
        if (event == "player_horde_empty") return "Your horde is wiped out";
        if (event == "level_won") return "Level " + g("level") + " won in " + Seconds(f) + " s, " + g("coins") + " coins stored";
        if (event == "level_lost") return "Level " + g("level") + " lost after " + Seconds(f) + " s, " + g("coins") + " coins stored";
        if (event == "scene") {
            // The scene that follows a result (the next level, or the same one again) closes that level's
            // lines: a run that stops there (--until-end) ends on its result.
            const bool closing = T().resultSeen && g("name") == "game";
            T().resultSeen = false;
            if (closing) {
                T().pairs.clear();  // what happened after the result is not told
                return "game over: " + T().result;
            }
            return "";
        }
        if (event == "purchase") return "bought " + g("upgrade") + " for " + g("price") + " coins";
        return "";
    });
}

bool FlushFights() {
    std::vector<Pair>& pairs = T().pairs;
    if (pairs.empty()) return false;
    // Kills by pair of hordes, then captures by the horde that took them (its own fallen ones included).
    std::vector<std::string> parts;
    std::vector<std::pair<std::string, int>> captured;
    for (const Pair& p : pairs) {
        const std::string by = ShownName(p.by), of = ShownName(p.of);
        if (p.kills > 0) parts.push_back(fmt::format("{} killed {} of {}", by, p.kills, of == "You" ? "yours" : Possessive(of)));
        if (p.captures <= 0) continue;
        auto it = std::find_if(captured.begin(), captured.end(), [&](const auto& c) { return c.first == by; });
        if (it == captured.end()) captured.emplace_back(by, p.captures);
        else it->second += p.captures;
    }
    for (const auto& [by, n] : captured) parts.push_back(fmt::format("{} captured {}", by, n));
    pairs.clear();
    if (EventStream::console()) PrintWrapped("fights:", parts, "; ");
    return true;
}

void PrintHordes(const std::vector<std::pair<std::string, int>>& sizes) {
    if (!EventStream::console()) return;
    // A quiet spell prints nothing: the line repeats only with a fight before it.
    if (!FlushFights() && sizes == T().sizesShown) return;
    T().sizesShown = sizes;
    std::vector<std::string> parts;
    for (const auto& [horde, n] : sizes) parts.push_back(ShownName(horde) + " " + std::to_string(n));
    PrintWrapped("hordes:", parts, ", ");
}


void LevelStart(int level, const std::string& city, const std::vector<std::string>& rivals) {
    T() = {};
    EventStream::Emit("level_start", {{"level", level}, {"city", city}, {"rivals", rivals}});
}

void Convert(const std::string& horde, const glm::vec3& at) {
    // Rounded to centimetres so the line stays short and repeats across runs.
    auto cm = [](float v) { return static_cast<double>(std::lround(v * 100.f)) / 100.0; };
    EmitQuiet("convert", {{"horde", horde}, {"x", cm(at.x)}, {"z", cm(at.z)}});
}

void Kill(const std::string& victim, const std::string& killer, bool destroyed) {
    if (EventStream::console()) ++PairOf(killer, victim).kills;
    EmitQuiet("kill", {{"victim", victim}, {"killer", killer}, {"fate", destroyed ? "destroyed" : "capturable"}});
}

void Capture(const std::string& from, const std::string& to) {
    if (EventStream::console()) ++PairOf(to, from).captures;
    EmitQuiet("capture", {{"from", from}, {"to", to}});
}

void RivalDestroyed(const std::string& name) {
    FlushFights();  // the fight that ended the horde reads before its end
    EventStream::Emit("rival_destroyed", {{"name", name}});
}

void PlayerHordeEmpty() {
    FlushFights();
    EventStream::Emit("player_horde_empty");
}

void LevelWon(int level, double seconds, int coins) {
    FlushFights();
    T().resultSeen = true;
    T().result = fmt::format("level {} WON, {} coins stored; level {} loads", level, coins, level + 1);
    EventStream::Emit("level_won", {{"level", level}, {"seconds", std::round(seconds * 100) / 100}, {"coins", coins}});
}

void LevelLost(int level, double seconds, int coins) {
    FlushFights();
    T().resultSeen = true;
    T().result = fmt::format("level {} LOST, {} coins stored; level {} loads again", level, coins, level);
    EventStream::Emit("level_lost", {{"level", level}, {"seconds", std::round(seconds * 100) / 100}, {"coins", coins}});
}
}  // namespace ZombieEvents

#include "colony/match_events.h"

#include <spdlog/fmt/fmt.h>

namespace {

std::string Readable(std::string_view event, EventStream::Fields fields) {
    auto get = [&](std::string_view k) { return EventStream::Get(fields, k); };
    if (event == "delivery") return fmt::format("{} delivered {} (nest {})", get("team"), get("units"), get("total"));
    if (event == "level_up") return fmt::format("{} nest reached LV.{} (+{} ants)", get("team"), get("level"), get("hatched"));
    if (event == "complete") return fmt::format("{} completed, place {}", get("team"), get("place"));
    if (event == "theft") return fmt::format("{} stole {} from {}", get("to"), get("units"), get("from"));
    if (event == "recruit") return fmt::format("{} recruited an ant from {}", get("team"), get("from"));
    if (event == "match_end") {
        bool won = false;
        if (auto* v = EventStream::Find(fields, "won"); v && std::holds_alternative<bool>(*v)) won = std::get<bool>(*v);
        return fmt::format("match over: {}, podium {}, you are #{}, {}s", won ? "WON" : "LOST", get("podium"),
                           get("rank"), get("seconds"));
    }
    return {};
}

}  // namespace

void MatchEvents::SetConsole(bool on, std::FILE* out) {
    EventStream::SetReadable(on ? EventStream::Readable(Readable) : EventStream::Readable());
    EventStream::SetConsole(on, out);
}

void MatchEvents::Delivery(Faction team, int units, int nestTotal) {
    if (!active()) return;
    Emit("delivery", {{"team", FactionName(team)}, {"units", units}, {"total", nestTotal}});
}

void MatchEvents::LevelUp(Faction team, int newLevel, int antsHatched) {
    if (!active()) return;
    Emit("level_up", {{"team", FactionName(team)}, {"level", newLevel}, {"hatched", antsHatched}});
}

void MatchEvents::Complete(Faction team, int place) {
    if (!active()) return;
    Emit("complete", {{"team", FactionName(team)}, {"place", place}});
}

void MatchEvents::MatchEnd(const std::vector<Faction>& podium, int playerRank, bool won, double matchSeconds) {
    if (!active()) return;
    std::vector<std::string> names;
    names.reserve(podium.size());
    for (Faction f : podium) names.push_back(FactionName(f));
    Emit("match_end", {{"podium", std::move(names)}, {"rank", playerRank}, {"won", won}, {"seconds", matchSeconds}});
}

void MatchEvents::Theft(Faction from, Faction to, int units) {
    if (!active()) return;
    Emit("theft", {{"from", FactionName(from)}, {"to", FactionName(to)}, {"units", units}});
}

void MatchEvents::Recruit(Faction team, Faction from) {
    if (!active()) return;
    Emit("recruit", {{"team", FactionName(team)}, {"from", FactionName(from)}});
}

void MatchEvents::PrintScoreboard(const std::vector<std::string>& rows) {
    if (!EventStream::console()) return;
    std::string text = "scoreboard:";
    for (auto& r : rows) text += "  " + r;
    EventStream::PrintLine(text);
}

/*
 * Turns what happens in a match into named events with fields on the shared stream, and supplies
 * the formatter that renders those fields as sentences for the console. The senders write faction
 * codes; display names are looked up only while a sentence is being made, so setting or clearing
 * names leaves the events unchanged. Names and listeners live in function-local statics shared by
 * all callers.
 */
#include "colony/match_events.h"

#include <map>

#include <spdlog/fmt/fmt.h>

#include "platform/core/engine.h"

namespace {

// The names the scoreboard drew for this match, by faction code; the file keeps the codes.
std::map<std::string, std::string, std::less<>>& Names() {
    static std::map<std::string, std::string, std::less<>> names;
    return names;
}

MatchEvents::TheftListener& TheftHeard() {
    static MatchEvents::TheftListener l;
    return l;
}
MatchEvents::RecruitListener& RecruitHeard() {
    static MatchEvents::RecruitListener l;
    return l;
}
// Registered during static initialization, so that an engine reset drops both listeners and a
// callback from an earlier run is not called in the next. The comma expression only gives the
// constant its value.
const bool kListenersReset = (Engine::RegisterReset([] {
                                  TheftHeard() = nullptr;
                                  RecruitHeard() = nullptr;
                              }),
                              true);

std::string NameOf(const std::string& code) {
    auto it = Names().find(code);
    if (it != Names().end()) return it->second;
    return code == FactionName(Faction::TEAM_1) ? "You" : code;  // the tutorial has no scoreboard
}

// The keys read here must match those the senders below write, so rename a key in both places. An
// event without a sentence here gives an empty string.
std::string Readable(std::string_view event, EventStream::Fields fields) {
    auto get = [&](std::string_view k) { return EventStream::Get(fields, k); };
    auto team = [&](std::string_view k) { return NameOf(get(k)); };
    if (event == "delivery") return fmt::format("{} delivered {} (nest {})", team("team"), get("units"), get("total"));
    if (event == "level_up") {
        const std::string name = team("team");
        // The possessive follows the name: "You" becomes "Your", "Rex" becomes "Rex's" and "Ants"
        // becomes "Ants'".
        return fmt::format("{} nest reached LV.{} (+{} ants)", name == "You" ? "Your" : name + (name.ends_with('s') ? "'" : "'s"), get("level"),
                           get("hatched"));
    }
    if (event == "complete") return fmt::format("{} completed, place {}", team("team"), get("place"));
    if (event == "theft") return fmt::format("{} stole {} from {}", team("to"), get("units"), team("from"));
    if (event == "recruit") {
        if (get("from") == FactionName(Faction::NONE)) return fmt::format("{} recruited a stray ant", team("team"));
        return fmt::format("{} recruited an ant from {}", team("team"), team("from"));
    }
    if (event == "match_end") {
        bool won = false;
        // The type is checked before std::get, which would throw on a mismatch. A missing or
        // differently typed field keeps its default and the line is still made; podium and seconds
        // work the same way.
        if (auto* v = EventStream::Find(fields, "won"); v && std::holds_alternative<bool>(*v)) won = std::get<bool>(*v);
        std::string podium;
        if (auto* v = EventStream::Find(fields, "podium"); v && std::holds_alternative<std::vector<std::string>>(*v))
            for (const std::string& code : std::get<std::vector<std::string>>(*v))
                podium += (podium.empty() ? "" : ", ") + NameOf(code);
        double seconds = 0;
        if (auto* v = EventStream::Find(fields, "seconds"); v && std::holds_alternative<double>(*v)) seconds = std::get<double>(*v);
        return fmt::format("match over: {}, podium {}, you are #{}, {:.1f}s", won ? "WON" : "LOST", podium, get("rank"),
                           seconds);
    }
    return {};
}

}  // namespace

void MatchEvents::SetTeamName(Faction team, const std::string& name) { Names()[FactionName(team)] = name; }

void MatchEvents::ClearTeamNames() { Names().clear(); }

void MatchEvents::SetConsole(bool on, std::FILE* out) {
    // Switching off also takes the formatter away, by passing an empty one.
    EventStream::SetReadable(on ? EventStream::Readable(Readable) : EventStream::Readable());
    EventStream::SetConsole(on, out);
}

void MatchEvents::Delivery(Faction team, int units, int nestTotal) {
    // Checked before the field list is built, so no strings are made when nothing takes the event;
    // the other senders do likewise.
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

void MatchEvents::SetTheftListener(TheftListener l) { TheftHeard() = std::move(l); }

void MatchEvents::SetRecruitListener(RecruitListener l) { RecruitHeard() = std::move(l); }

void MatchEvents::Theft(Faction from, Faction to, int units) {
    // Must stay above the active() check, or the listener would fall silent whenever no stream is
    // active; the same goes for Recruit.
    if (TheftHeard()) TheftHeard()(from, to, units);
    if (!active()) return;
    Emit("theft", {{"from", FactionName(from)}, {"to", FactionName(to)}, {"units", units}});
}

void MatchEvents::Recruit(Faction team, Faction from) {
    if (RecruitHeard()) RecruitHeard()(team, from);
    if (!active()) return;
    Emit("recruit", {{"team", FactionName(team)}, {"from", FactionName(from)}});
}

void MatchEvents::PrintScoreboard(const std::vector<std::string>& rows) {
    if (!EventStream::console()) return;
    // The console prefixes "%7.1fs  " (10 columns); rows wrap so that no line passes 100 columns, and a
    // continued line is indented under the first row.
    constexpr size_t kWidth = 100 - 10;
    const std::string head = "scoreboard:";
    std::string line = head;
    bool first = true;
    for (const std::string& r : rows) {
        // The 2 is the gap before a row. A line of 70 columns plus a row of 18 makes 90 and stays
        // whole; a row of 20 makes 92 and wraps. The first row is exempt, so the heading is not
        // left alone on a line however long that row is.
        if (!first && line.size() + 2 + r.size() > kWidth) {
            EventStream::PrintLine(line);
            line = std::string(head.size(), ' ');
        }
        line += "  " + r;
        first = false;
    }
    // The loop prints a line only when it wraps, so the last one goes out here; with no rows that
    // is the bare heading.
    EventStream::PrintLine(line);
}

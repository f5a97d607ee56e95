/*
 * Turns what happens in a match into JSON lines and hands each line to the outputs that are
 * switched on: file, capture vector, console and listener. The named event methods build a field
 * list and pass it to Emit, which formats into one shared buffer and folds the text into a running
 * hash before writing it out. The settings, buffer and hash live in a single static State without
 * a lock, so calls must not overlap between threads. Scene sets the moment from which later
 * timestamps are counted.
 */
#include "match/match_events.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <spdlog/fmt/fmt.h>

#include "platform/core/engine.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};

struct State {
    std::unique_ptr<std::FILE, FileCloser> file;
    bool console = false;
    // Borrowed, not closed here. SetConsole fills it whenever it sets console, so code that checks
    // console first does not meet the null default.
    std::FILE* consoleOut = nullptr;
    float scoreboardInterval = 0;
    // Belongs to the caller, who must keep the vector alive until SetCapture(nullptr) or Close
    // detaches it.
    std::vector<std::string>* capture = nullptr;
    bool hashOn = false;
    // ResetHash must restore this same start value, or a reset stream would not match that of a
    // fresh process.
    uint64_t hash = 1469598103934665603ull;
    double origin = 0;
    MatchEvents::Listener listener;
    std::string line;  // reused buffer
};

State& S() {
    static State s;
    return s;
}

void AppendEscaped(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                else out.push_back(c);
        }
    }
    out.push_back('"');
}

// Doubles are cut to three decimals, so 12.34567 is written as 12.346. The hash is taken from this
// text and does not see smaller differences.
void AppendValue(std::string& out, const MatchEvents::Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) fmt::format_to(std::back_inserter(out), "{}", *i);
    else if (auto* d = std::get_if<double>(&v)) fmt::format_to(std::back_inserter(out), "{:.3f}", *d);
    else if (auto* b = std::get_if<bool>(&v)) out += *b ? "true" : "false";
    else if (auto* s = std::get_if<std::string>(&v)) AppendEscaped(out, *s);
    else if (auto* l = std::get_if<std::vector<std::string>>(&v)) {
        out.push_back('[');
        for (size_t k = 0; k < l->size(); ++k) {
            if (k) out += ", ";
            AppendEscaped(out, (*l)[k]);
        }
        out.push_back(']');
    }
}

// A string comes back bare, without quotes or escapes; other types keep their JSON form, so a list
// still shows brackets and quoted names.
std::string ValueText(const MatchEvents::Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    std::string out;
    AppendValue(out, v);
    return out;
}

// Returns the first field with the key, or null. The pointer leads into the caller's initializer
// list and must not be kept beyond that call.
const MatchEvents::Value* Find(std::initializer_list<MatchEvents::Field> fields, std::string_view key) {
    for (auto& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

std::string Readable(std::string_view event, double t, std::initializer_list<MatchEvents::Field> fields) {
    auto get = [&](std::string_view k) {
        auto* v = Find(fields, k);
        return v ? ValueText(*v) : std::string("?");
    };
    std::string body;
    // The keys asked for here must match those the named event methods pass to Emit; a missing one
    // prints as "?" instead of failing.
    if (event == "scene") body = fmt::format("scene {}", get("name"));
    else if (event == "delivery") body = fmt::format("{} delivered {} (nest {})", get("team"), get("units"), get("total"));
    else if (event == "level_up") body = fmt::format("{} nest reached LV.{} (+{} ants)", get("team"), get("level"), get("hatched"));
    else if (event == "complete") body = fmt::format("{} completed, place {}", get("team"), get("place"));
    else if (event == "theft") body = fmt::format("{} stole {} from {}", get("to"), get("units"), get("from"));
    else if (event == "recruit") body = fmt::format("{} recruited an ant from {}", get("team"), get("from"));
    else if (event == "match_end") {
        bool won = false;
        // A "won" field that is absent or not a bool counts as lost, without the exception
        // std::get would throw.
        if (auto* v = Find(fields, "won"); v && std::holds_alternative<bool>(*v)) won = std::get<bool>(*v);
        body = fmt::format("match over: {}, podium {}, you are #{}, {}s", won ? "WON" : "LOST", get("podium"),
                           get("rank"), get("seconds"));
    } else {
        body = std::string(event);
        for (auto& f : fields) body += fmt::format(" {}={}", f.key, ValueText(f.value));
    }
    // The time is padded to seven characters to keep the columns aligned: 12.34 prints as three
    // spaces and 12.3.
    return fmt::format("{:7.1f}s  {}", t, body);
}

}  // namespace

bool MatchEvents::Open(const std::string& path, std::string* error) {
    // Append mode keeps the lines of earlier runs. The stored file is replaced only after success,
    // so a failed open leaves the current one in use.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        if (error) *error = fmt::format("cannot open events file {}: {}", path, std::strerror(errno));
        return false;
    }
    S().file.reset(f);
    return true;
}

void MatchEvents::SetConsole(bool on, std::FILE* out) {
    S().console = on;
    S().consoleOut = out ? out : stdout;
}

void MatchEvents::SetScoreboardInterval(float seconds) { S().scoreboardInterval = seconds > 0 ? seconds : 0; }
// Reads as 0 while the console is off, but the stored interval is kept for when it comes back on.
float MatchEvents::scoreboardInterval() { return S().console ? S().scoreboardInterval : 0; }
void MatchEvents::SetCapture(std::vector<std::string>* lines) { S().capture = lines; }
void MatchEvents::EnableHash(bool on) { S().hashOn = on; }
uint64_t MatchEvents::Hash() { return S().hash; }
void MatchEvents::ResetHash() { S().hash = 1469598103934665603ull; }
void MatchEvents::SetListener(Listener l) { S().listener = std::move(l); }

// Leaves the hash, its switch and the time origin alone, so hashing turned on by EnableHash goes
// on after a close.
void MatchEvents::Close() {
    S().file.reset();
    S().console = false;
    S().capture = nullptr;
    S().listener = nullptr;
}

bool MatchEvents::active() {
    auto& s = S();
    return s.file || s.console || s.capture || s.hashOn || s.listener;
}

double MatchEvents::Now() { return Time::timeAsDouble - S().origin; }

void MatchEvents::Emit(std::string_view event, std::initializer_list<Field> fields) {
    auto& s = S();
    if (!active()) return;
    double t = Now();
    std::string& line = s.line;
    line.clear();
    fmt::format_to(std::back_inserter(line), "{{\"t\": {:.3f}, \"event\": ", t);
    AppendEscaped(line, event);
    for (auto& f : fields) {
        line += ", ";
        AppendEscaped(line, f.key);
        line += ": ";
        AppendValue(line, f.value);
    }
    line.push_back('}');

    // The timestamp is part of the hashed text, so two runs agree only if their events also fall
    // at the same times, to the millisecond.
    for (unsigned char c : line) {
        s.hash ^= c;
        s.hash *= 1099511628211ull;
    }
    // The line break is hashed too, which marks where one event ends and the next begins.
    s.hash ^= '\n';
    s.hash *= 1099511628211ull;

    if (s.file) {
        std::fputs(line.c_str(), s.file.get());
        std::fputc('\n', s.file.get());
        // Flushing after each event lets another program follow the file and keeps finished lines
        // if the process dies.
        std::fflush(s.file.get());
    }
    if (s.capture) s.capture->push_back(line);
    if (s.console) {
        std::fprintf(s.consoleOut, "%s\n", Readable(event, t, fields).c_str());
        std::fflush(s.consoleOut);
    }
    if (s.listener) {
        // A nested Emit clears the shared buffer, so the listener gets its own copy. It is called
        // last so that whatever it emits follows this event in the other outputs.
        std::string copy = line;  // the listener may emit in turn
        s.listener(event, copy);
    }
}

void MatchEvents::Scene(const std::string& name) {
    // The origin moves before the event goes out, so the scene line itself carries t 0.000. This
    // happens even when no output is on.
    S().origin = Time::timeAsDouble;
    Emit("scene", {{"name", name}});
}

void MatchEvents::Delivery(Faction team, int units, int nestTotal) {
    // Emit checks this as well, but testing here avoids building the name strings and the field
    // list for nothing.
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

// Writes straight to the console and bypasses Emit, so the rows reach neither the file nor the
// hash.
void MatchEvents::PrintScoreboard(const std::vector<std::string>& rows) {
    auto& s = S();
    if (!s.console) return;
    std::fprintf(s.consoleOut, "%7.1fs  scoreboard:", Now());
    for (auto& r : rows) std::fprintf(s.consoleOut, "  %s", r.c_str());
    std::fprintf(s.consoleOut, "\n");
    std::fflush(s.consoleOut);
}

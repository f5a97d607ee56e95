/*
 * Plays a series of matches with the scripted player and reports win rate, length, rank and the
 * results of each bot strategy as JSON or a table. PlayMatch turns a match index into a
 * MatchRecord, and Add folds the records into the totals in index order. The matches run either in
 * this process or in forked workers that send their records back through pipes; both ways stop
 * counting at the first match that could not be played. PlayTournament swaps in the content folder
 * and player profile for the run and puts the old ones back. RunTournament checks the request,
 * quiets the console and turns the outcome into an exit code.
 */
#include "scenes/tournament.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <spdlog/fmt/fmt.h>

#include "content/bot_ant_type.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "colony/match_events.h"
#include "colony/team.h"
#include "world/nest.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/settings_store.h"
#include "scenes/match_runner.h"

namespace {

// What one match adds to the figures.
struct MatchRecord {
    bool played = false;  // false: the match could not be set up, and the tournament stops there
    // Played but not ended means the match ran into its time limit.
    bool ended = false;
    bool won = false;
    double playSeconds = 0;
    int playerRank = 0;
    struct Bot {
        std::string name;
        // Share of the winning score, from 0 to 1. It means something only with hasProgress, which
        // stays false when the team or its nest is not found or the winning score is not positive.
        double progress = 0;
        bool hasProgress = false;
        bool onPodium = false;
    };
    std::vector<Bot> bots;
};

// Every match starts from a fresh engine and an empty record, so match i repeats alone.
MatchRecord PlayMatch(const TournamentOptions& options, int i) {
    MatchRecord rec;
    Engine::ResetAll();
    Prefs::Close();
    MatchRunner runner;
    MatchRunOptions o;
    o.level = options.level;
    // With seed 100, match 3 plays seed 103, so tournaments whose seed ranges overlap share
    // matches.
    o.seed = options.seed + static_cast<uint64_t>(i);
    if (!runner.Load(o)) return rec;
    bool ended = runner.PlayToEnd(options.maxSeconds);
    GameController* gc = GameController::Instance();
    if (!gc) return rec;
    rec.played = true;
    rec.ended = ended;
    const MatchResult& r = gc->result();
    rec.won = r.won;
    rec.playSeconds = r.playSeconds;
    rec.playerRank = r.playerRank;
    const auto& types = gc->botTypes();
    // The index into the types is also the faction's value. Bots are counted from 2 on; the
    // entries before that are passed over.
    for (size_t f = 2; f < types.size(); ++f) {
        MatchRecord::Bot b;
        b.name = BotAntTypeName(types[f]);
        Faction faction = FactionFromValue(static_cast<int>(f));
        if (Team* t = gc->FindTeam(faction); t && t->nest && gc->winScore > 0) {
            b.hasProgress = true;
            // A nest with 45 of 60 units gives 0.75, and one with 70 is capped at 1. The cast
            // keeps the division from being done in whole numbers.
            b.progress = std::min(1.0, static_cast<double>(t->nest->sugarCount) / gc->winScore);
        }
        b.onPodium = ended && std::find(r.podium.begin(), r.podium.end(), faction) != r.podium.end();
        rec.bots.push_back(std::move(b));
    }
    return rec;
}

void Add(TournamentStats& stats, const MatchRecord& rec) {
    // Each record counts as either a timeout or a finished match. Length, wins and rank come from
    // finished matches only, while the bots' progress is added for both.
    ++stats.matches;
    if (!rec.ended) {
        ++stats.timeouts;
    } else {
        ++stats.finished;
        stats.totalSeconds += rec.playSeconds;
        if (rec.won) ++stats.wins;
    }
    if (rec.ended && rec.playerRank > 0) stats.totalPlayerRank += rec.playerRank;
    // Bots are counted by team and by match. Two teams of one strategy with one of them on the
    // podium add 2 to botsPlayed and 1 to botsOnPodium, but just 1 each to matchesWithBot and
    // matchesWithBotOnPodium.
    std::map<std::string, bool> inMatch;  // strategy -> one of its teams on the podium
    for (const auto& b : rec.bots) {
        ++stats.botsPlayed[b.name];
        if (b.hasProgress) stats.botsProgress[b.name] += b.progress;
        if (b.onPodium) ++stats.botsOnPodium[b.name];
        inMatch[b.name] = inMatch[b.name] || b.onPodium;
    }
    for (const auto& [name, onPodium] : inMatch) {
        ++stats.matchesWithBot[name];
        if (onPodium) ++stats.matchesWithBotOnPodium[name];
    }
}

// Records cross the pipe as JSON lines; doubles as their bit patterns so the sums stay exact.
std::string Encode(int index, const MatchRecord& rec) {
    nlohmann::json j;
    j["i"] = index;
    j["played"] = rec.played;
    j["ended"] = rec.ended;
    j["won"] = rec.won;
    j["seconds"] = std::bit_cast<uint64_t>(rec.playSeconds);
    j["rank"] = rec.playerRank;
    nlohmann::json bots = nlohmann::json::array();
    for (const auto& b : rec.bots)
        bots.push_back({{"name", b.name}, {"progress", std::bit_cast<uint64_t>(b.progress)},
                        {"hasProgress", b.hasProgress}, {"podium", b.onPodium}});
    j["bots"] = std::move(bots);
    // Compact output escapes line breaks inside strings, so the newline added here is the only one
    // in the record and the reader can split on it.
    return j.dump() + "\n";
}

bool Decode(const std::string& line, int& index, MatchRecord& rec) {
    // Broken text gives a discarded value instead of an exception, and the object test turns it
    // away.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return false;
    // A missing field or a wrong type throws here. The record may then be half filled, so the
    // caller must not use it after false.
    try {
        index = j.at("i").get<int>();
        rec.played = j.at("played").get<bool>();
        rec.ended = j.at("ended").get<bool>();
        rec.won = j.at("won").get<bool>();
        rec.playSeconds = std::bit_cast<double>(j.at("seconds").get<uint64_t>());
        rec.playerRank = j.at("rank").get<int>();
        for (const auto& b : j.at("bots")) {
            MatchRecord::Bot bot;
            bot.name = b.at("name").get<std::string>();
            bot.progress = std::bit_cast<double>(b.at("progress").get<uint64_t>());
            bot.hasProgress = b.at("hasProgress").get<bool>();
            bot.onPodium = b.at("podium").get<bool>();
            rec.bots.push_back(std::move(bot));
        }
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from the bytes already
        // written; a call broken off by a signal is simply repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Worker k plays matches k, k + jobs, ... and stops at its first match that cannot be set up; the
// parent keeps the records in match order up to the first gap, as one process would have.
std::vector<std::optional<MatchRecord>> PlayInWorkers(const TournamentOptions& options, int jobs) {
    std::vector<std::optional<MatchRecord>> records(static_cast<size_t>(options.matches));
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> workers;
    // A forked child gets a copy of any unwritten stdio buffers and could print the parent's text
    // a second time.
    std::fflush(nullptr);
    for (int k = 0; k < jobs; ++k) {
        int fds[2];
        // When a pipe or a fork fails, the workers already started carry on alone. With 4 jobs and
        // only 3 workers, match 3 is never played, so the caller counts matches 0 to 2.
        if (::pipe(fds) != 0) break;
        pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            break;
        }
        if (pid == 0) {
            ::close(fds[0]);
            // The child inherits the read ends of the workers started before it; those belong to
            // the parent alone.
            for (auto& w : workers) ::close(w.fd);
            // With 3 jobs and 8 matches, worker 1 plays 1, 4 and 7.
            for (int i = k; i < options.matches; i += jobs) {
                MatchRecord rec = PlayMatch(options, i);
                // The record is sent before played is tested, so the parent also hears of the
                // match that could not be set up.
                if (!WriteAll(fds[1], Encode(i, rec)) || !rec.played) break;
            }
            ::close(fds[1]);
            // Leaves without running exit handlers or static destructors, which would act on state
            // copied from the parent.
            std::_Exit(0);
        }
        ::close(fds[1]);
        // The parent has closed its copy of the write end, without which read would never report
        // the end of the stream after the worker exits. Later workers do not inherit it either.
        workers.push_back({pid, fds[0], {}});
    }
    // Read every pipe as it fills, so no worker blocks on a full pipe.
    std::vector<pollfd> polls;
    // Entry w of polls belongs to worker w throughout; finished pipes are marked and not removed,
    // so the indices stay matched.
    for (auto& w : workers) polls.push_back({w.fd, POLLIN, 0});
    size_t open = workers.size();
    char buf[4096];
    while (open > 0) {
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t w = 0; w < workers.size(); ++w) {
            // A closed pipe may be reported as a hang-up with no data flag, so that also leads to
            // a read, which then returns 0.
            if (polls[w].fd < 0 || !(polls[w].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(polls[w].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(polls[w].fd);
                // poll skips negative descriptors, so a finished worker no longer wakes the loop.
                // Whatever stands in pending without a newline is dropped.
                polls[w].fd = -1;
                --open;
                continue;
            }
            std::string& pending = workers[w].pending;
            // One read may end in the middle of a record or hold several, so whole lines are taken
            // off the front and the rest waits for the next read.
            pending.append(buf, static_cast<size_t>(n));
            for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
                int index = -1;
                MatchRecord rec;
                // The index comes from the text and picks the slot to write, so it is checked
                // against the number of matches first.
                if (Decode(pending.substr(0, nl), index, rec) && index >= 0 && index < options.matches)
                    records[static_cast<size_t>(index)] = std::move(rec);
            }
        }
    }
    for (auto& w : workers) {
        int status = 0;
        // Collects each child so none stays behind as a zombie. The exit status is not used: a
        // worker that died early shows as empty records.
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {}
    }
    return records;
}

}  // namespace

TournamentStats PlayTournament(const TournamentOptions& options) {
    TournamentStats stats;
    const std::string shipped = ResourceController::contentDirectory;
    if (!options.contentDirectory.empty()) ResourceController::contentDirectory = options.contentDirectory;
    const std::optional<PlayerProfile> before = PlayerProfile::selected;
    PlayerProfile::selected = options.profile;
    // 8 jobs for 3 matches become 3, and 0 jobs become 1. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    int jobs = std::clamp(options.jobs, 1, std::max(1, options.matches));
    if (jobs == 1) {
        for (int i = 0; i < options.matches; ++i) {
            MatchRecord rec = PlayMatch(options, i);
            if (!rec.played) break;
            Add(stats, rec);
        }
    } else {
        // Done before the fork, so the workers do not start with a copy of a running engine or an
        // open settings store.
        Engine::Reset();
        Prefs::Close();
        for (const auto& rec : PlayInWorkers(options, jobs)) {
            if (!rec || !rec->played) break;
            // Adding in match order, and not in order of arrival, gives floating-point sums the
            // same rounding as a run in one process.
            Add(stats, *rec);
        }
    }
    // The engine and the store are let go before the content folder and profile from before the
    // run return.
    Engine::Reset();
    Prefs::Close();
    ResourceController::contentDirectory = shipped;
    PlayerProfile::selected = before;
    return stats;
}

std::string TournamentJson(const TournamentOptions& options, const TournamentStats& stats) {
    nlohmann::ordered_json j;
    j["matches"] = stats.matches;
    j["level"] = options.level;
    j["seed"] = options.seed;
    if (options.profile) j["profile"] = options.profile->name;
    j["playerWinRate"] = stats.playerWinRate();
    j["meanMatchSeconds"] = stats.meanMatchSeconds();
    j["timeouts"] = stats.timeouts;
    // With no finished match the mean is given as 0, which avoids a division by zero.
    j["meanPlayerRank"] = stats.finished ? stats.totalPlayerRank / stats.finished : 0.0;
    nlohmann::ordered_json rates = nlohmann::ordered_json::object();
    for (int t = 1; t <= kBotAntTypeCount; ++t) {
        std::string name = BotAntTypeName(static_cast<BotAntType>(t));
        auto it = stats.botsPlayed.find(name);
        // A strategy that never played is left out, so a rate of 0 always means it played and
        // missed the podium. 3 podium places in 4 appearances give 0.75.
        if (it == stats.botsPlayed.end() || it->second == 0) continue;
        int on = stats.botsOnPodium.count(name) ? stats.botsOnPodium.at(name) : 0;
        rates[name] = static_cast<double>(on) / it->second;
    }
    j["podiumRateByBotType"] = rates;
    // Per strategy: matches it played, and matches in which one of its teams reached the podium.
    nlohmann::ordered_json matchCounts = nlohmann::ordered_json::object();
    for (int t = 1; t <= kBotAntTypeCount; ++t) {
        std::string name = BotAntTypeName(static_cast<BotAntType>(t));
        auto it = stats.matchesWithBot.find(name);
        if (it == stats.matchesWithBot.end()) continue;
        int on = stats.matchesWithBotOnPodium.count(name) ? stats.matchesWithBotOnPodium.at(name) : 0;
        matchCounts[name] = {{"matches", it->second}, {"onPodium", on}};
    }
    j["podiumMatchesByBotType"] = matchCounts;
    nlohmann::ordered_json progress = nlohmann::ordered_json::object();
    for (auto& [name, played] : stats.botsPlayed)
        if (played > 0) progress[name] = stats.botsProgress.count(name) ? stats.botsProgress.at(name) / played : 0.0;
    j["meanProgressByBotType"] = progress;
    return j.dump();
}

std::string TournamentTable(const TournamentOptions& options, const TournamentStats& stats) {
    std::string out = fmt::format("Level {}, {} matches from seed {}{}\n", options.level, stats.matches, options.seed,
                                  options.profile ? ", profile " + options.profile->name : std::string());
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
        // The widths match the heading line above the loop; change both together. Rates are held
        // as fractions and multiplied by 100 only here.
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
    // Set before the tournament starts, so forked workers inherit the quiet console too.
    MatchEvents::SetConsole(false);
    TournamentStats stats = PlayTournament(options);
    Log::SetConsoleEnabled(true);
    // Timeouts count as matches, so a tournament in which no match ended still prints its figures
    // and returns 0; the error is for a first match that could not be played.
    if (stats.matches == 0) {
        out << (options.json ? "{\"error\": \"no match could be played\"}" : "no match could be played (see the log)")
            << std::endl;
        return 2;
    }
    out << (options.json ? TournamentJson(options, stats) : TournamentTable(options, stats)) << std::endl;
    return 0;
}

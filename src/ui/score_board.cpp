/*
 * Turns sugar reports into a ranking that the rows, the console print and the rank queries share.
 * Init must run first: it spawns the rows, hands out names and starts listening. Each report from
 * an unfinished team then rebuilds top as the finishers in finishing order, followed by the others
 * by score. AddTop records finishers separately and asks the match to end.
 */
#include "ui/score_board.h"

#include <algorithm>

#include "app/event_system_service_static.h"
#include "app/fb_utils.h"
#include "app/game_constant.h"
#include "colony/match_gate.h"
#include "colony/match_events.h"
#include "colony/team.h"
#include "platform/pool/pool.h"
#include "ui/score_item.h"
#include "world/nest.h"

void ScoreBoard::Init(const std::vector<std::unique_ptr<Team>>& teams) {
    // Init may run again on the same board; the flag keeps it from registering the listener twice.
    if (!listening_) {
        EventSystemServiceStatic::AddListener(this, GameConstant::BatchEventName::OnAddSugar, &ScoreBoard::OnAddSugar);
        listening_ = true;
    }
    _dictionaryUI.clear();
    _dictionaryName.clear();
    MatchEvents::ClearTeamNames();
    _scoreItems.clear();
    // Drawn names are erased from this working list, so one entry is not handed to two teams.
    std::vector<std::string> names = FBUtils::Shuffle(botNames);

    for (const auto& entry : teams) {
        Team& team = *entry;
        GameObject& row = Pool::Get().Spawn(kScoreItemTemplate, glm::vec3(0.f), glm::quat(1, 0, 0, 0), &transform());
        // Pooled rows may be parented in any order; moving each to the end makes the sibling order
        // follow the team order.
        row.transform().SetAsLastSibling();
        ScoreItem* item = row.GetComponent<ScoreItem>();
        if (!item) {
            Log::Error("[ScoreBoard] template '{}' carries no ScoreItem", kScoreItemTemplate);
            // A team skipped here has no row and no stored name, so GetTeamName falls back to its
            // faction name.
            continue;
        }
        item->SetTeam(team);
        std::string name;
        if (team.IsMe()) name = "You";
        else if (!names.empty()) name = PickRandomName(names);
        else name = FactionName(team.faction);  // more bots than names: never blank
        item->SetName(name);
        _dictionaryName[team.faction] = name;
        MatchEvents::SetTeamName(team.faction, name);
        _dictionaryUI[team.faction] = Ref<ScoreItem>(item);
        _scoreItems.emplace_back(item);
    }
    if (auto it = _dictionaryUI.find(Faction::TEAM_1); it != _dictionaryUI.end())
        if (ScoreItem* mine = it->second.get()) mine->SetChildIndex(0);
    // Every team may finish: the finishers' list has their room before play starts.
    completedTop.reserve(teams.size());
    // Seven teams give a share of 0.8, six give 1. The share is applied even when it is 1, so a
    // row shrunk for an earlier match regains its height.
    const float share = _scoreItems.size() > kFullSizeRows ? kCompactShare : 1.f;
    for (auto& item : _scoreItems)
        if (ScoreItem* row = item.get()) row->SetCompact(share);
}

std::string ScoreBoard::PickRandomName(std::vector<std::string>& names) {
    if (names.empty()) return {};
    // The upper bound has to be exclusive: with four names, only indices 0 to 3 are valid.
    int i = Random::Range(0, static_cast<int>(names.size()));
    std::string n = names[static_cast<size_t>(i)];
    names.erase(names.begin() + i);
    return n;
}

void ScoreBoard::OnAddSugar(Team& f, int score) {
    // A finished team's place is fixed by completedTop, so its later reports change neither its
    // row nor the ranking.
    if (f.completed) return;
    if (auto it = _dictionaryUI.find(f.faction); it != _dictionaryUI.end())
        if (ScoreItem* item = it->second.get()) item->SetScore(score);

    // Clearing keeps the vector's capacity. The refill skips rows whose object is gone.
    ordered_.clear();
    for (const auto& r : _scoreItems)
        if (ScoreItem* item = r.get()) ordered_.push_back(item);
    // Best first, ties in team order. An insertion sort over the kept list: a dozen rows, nearly in order
    // already, and unlike std::stable_sort it needs no scratch buffer from the heap.
    for (size_t i = 1; i < ordered_.size(); ++i) {
        ScoreItem* item = ordered_[i];
        size_t j = i;
        // The strict comparison keeps ties in order. For scores 30, 50, 50 the first 50 passes the
        // 30, then the second passes the 30 and stops behind its equal.
        for (; j > 0 && ordered_[j - 1]->score < item->score; --j) ordered_[j] = ordered_[j - 1];
        ordered_[j] = item;
    }

    // Finishers lead the ranking whatever the scores of the others.
    top = completedTop;
    int c = static_cast<int>(completedTop.size());
    int i = 0;
    for (ScoreItem* item : ordered_) {
        if (std::find(completedTop.begin(), completedTop.end(), item->team) != completedTop.end()) continue;
        top.push_back(item->team);
        // With two teams finished, c is 2, so the best unfinished row asks for index 2 and the
        // next for 3.
        item->SetChildIndex(c + i);
        ++i;
    }
}

void ScoreBoard::AddTop(Team& t) {
    // Repeated calls for one team must not count it twice toward the three that end the match.
    if (std::find(completedTop.begin(), completedTop.end(), &t) != completedTop.end()) return;
    // This leaves top as it was; the next report from an unfinished team brings the finisher into
    // it.
    completedTop.push_back(&t);
    if (completedTop.size() == 3 || t.IsMe())
        if (MatchGate* match = MatchGate::Current()) match->EndGame(completedTop);
}

std::string ScoreBoard::GetTeamName(const Team& team) const {
    if (team.IsMe()) return "YOU";
    auto it = _dictionaryName.find(team.faction);
    return it != _dictionaryName.end() ? it->second : FactionName(team.faction);
}

// The two overloads count differently: the team at top[0] has rank 1 here, while GetRank(0)
// returns that team.
int ScoreBoard::GetRank(const Team& team) const {
    auto it = std::find(top.begin(), top.end(), &team);
    return it == top.end() ? 0 : static_cast<int>(it - top.begin()) + 1;
}

Team* ScoreBoard::GetRank(int rank) const {
    if (rank < 0 || static_cast<size_t>(rank) >= top.size()) return nullptr;
    return top[static_cast<size_t>(rank)];
}

std::vector<std::string> ScoreBoard::DescribeRows(int winScore) const {
    std::vector<std::string> rows;
    // Works on a copy, so adding the teams that are not ranked yet leaves the real ranking alone.
    std::vector<Team*> order = top;
    for (const auto& r : _scoreItems)
        if (ScoreItem* item = r.get(); item && std::find(order.begin(), order.end(), item->team) == order.end())
            order.push_back(item->team);
    int rank = 1;
    for (Team* t : order) {
        if (!t) continue;
        // The total comes from the nest, not from the row's score; a team without a nest shows 0.
        int total = t->nest ? t->nest->sugarCount : 0;
        auto name = _dictionaryName.count(t->faction) ? _dictionaryName.at(t->faction) : FactionName(t->faction);
        rows.push_back(fmt::format("#{} {} {}/{}{}", rank++, name, total, winScore, t->completed ? " done" : ""));
    }
    return rows;
}

void ScoreBoard::Update() {
    // The terminal demo's view of the panel: the rows every few seconds of play.
    float interval = MatchEvents::scoreboardInterval();
    MatchGate* match = MatchGate::Current();
    // An interval of zero or less turns the printing off, and time counts only while a match is in
    // play.
    if (interval <= 0 || _scoreItems.empty() || !match || !match->playStarted() || match->ended()) return;
    printCounter_ += Time::deltaTime;
    if (printCounter_ > interval) {
        printCounter_ = 0;
        MatchEvents::PrintScoreboard(DescribeRows(match->WinScore()));
    }
}

void ScoreBoard::OnDestroy() {
    // The service was given a pointer to this board, so it must be told before the board goes
    // away.
    if (listening_)
        EventSystemServiceStatic::RemoveListener(this, GameConstant::BatchEventName::OnAddSugar, &ScoreBoard::OnAddSugar);
    listening_ = false;
}

#pragma once
// The live ranking: one row per team, kept in rank order as nests report their totals; the list of
// teams that reached the win score, which ends the match at three or at the player's team.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "content/faction.h"

class ScoreItem;
class Team;

class ScoreBoard : public Singleton<ScoreBoard> {
public:
    static inline const std::string kScoreItemTemplate = "ScoreItem";
    // Past this many teams the rows shrink to this share of their height.
    static constexpr size_t kFullSizeRows = 6;
    static constexpr float kCompactShare = 0.8f;

    std::vector<std::string> botNames;  // scene data
    std::map<Faction, Ref<ScoreItem>> _dictionaryUI;
    std::map<Faction, std::string> _dictionaryName;
    std::vector<Ref<ScoreItem>> _scoreItems;  // in team order
    std::vector<Team*> completedTop;          // in the order they completed
    std::vector<Team*> top;                   // best first

    void Init(const std::vector<std::unique_ptr<Team>>& teams);
    void OnAddSugar(Team& f, int score);
    void AddTop(Team& t);
    std::string GetTeamName(const Team& team) const;
    // 1-based rank in the ranking; 0 when absent.
    int GetRank(const Team& team) const;
    // The team at a 0-based position of the ranking; null past its end.
    Team* GetRank(int rank) const;
    std::string PickRandomName(std::vector<std::string>& names);

    // "#1 You 40/100" per team in ranking order (teams not ranked yet in team order), for the console.
    std::vector<std::string> DescribeRows(int winScore) const;

    void Update() override;
    void OnDestroy() override;

private:
    float printCounter_ = 0;
    bool listening_ = false;
    std::vector<ScoreItem*> ordered_;  // reused by every update
};

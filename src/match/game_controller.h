#pragma once
// The match controller of the "Game" scene: lays out the level (map scale, teams, win score,
// strays, scoreboard, sugar field, countdown), gates play through canUpdate, decides the end
// of the match and runs the commands the match's controls call.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/singleton.h"
#include "content/bot_ant_type.h"
#include "content/faction.h"
#include "content/level_data.h"
#include "content/nest_level_data.h"
#include "colony/match_gate.h"
#include "colony/team.h"
#include "platform/core/coroutine.h"

class AntChild;
class CameraFollow;
class Collider;
class PopupResult;
class PopupWin;
class BasePopup;
class ScoreBoard;
class SugarGenerator;
class UIText;

// What the match came to, for the balance lab, tests and the terminal demo.
struct MatchResult {
    bool ended = false;
    bool won = false;
    int playerRank = 0;               // 1-based rank in the scoreboard's ranking; 0 when unknown
    std::vector<Faction> podium;      // completed teams, then the live ranking, three at most
    double playSeconds = 0;           // from the moment play started to the end
};

class GameController : public Singleton<GameController>, public MatchGate {
public:
    Ref<ScoreBoard> scoreBoard;
    Ref<Collider> mapCollider;
    Ref<CameraFollow> cameraFollow;
    Ref<SugarGenerator> sugarGenerator;
    std::vector<std::unique_ptr<Team>> teams;  // the player's first, then the bots in numbering order
    Team* myTeam = nullptr;                    // owned by teams
    int winScore = 100;
    bool gameEnded = false;
    Ref<PopupResult> popupResult;
    Ref<UIText> levelText;
    Ref<GameObject> popupMission;
    Ref<UIText> missionText;
    std::vector<glm::vec2> mapScale{{1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}};  // levels 1-3, 4-6, 7 on
    Ref<Transform> map;
    Ref<PopupWin> popupWin;
    Ref<BasePopup> popupLose;  // the banner of a loss, over the second before the result

    static inline int showAdCounter = 0;  // interstitial pacing, kept across scene loads
    static constexpr float kSetUpDelay = 0.2f;
    static constexpr std::string_view kMissionText = "Build up your nest to <color=red>LV.{0}</color> to win!";

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Set-up (virtual where the tutorial differs).
    bool canUpdate() const override;
    virtual void InitMap();
    virtual void InitLevel();
    virtual void InitMyTeam();
    virtual void NextLevel();

    // What the match's pieces read and ask through the gate.
    const std::vector<std::unique_ptr<Team>>& Teams() const override { return teams; }
    Team* PlayerTeam() const override { return myTeam; }
    int WinScore() const override { return winScore; }
    bool ended() const override { return gameEnded; }
    glm::vec3 GetRandomPositionInMap() const override;
    void HatchAnt(Team& team, const glm::vec3& at) override;
    // A follower from the pool; the caller places it and gives it a team. Null without a template.
    AntChild* CreateNewAnt();
    // Builds, ahead of play, `followers` idle followers with room for a stack of `stackRoom` cubes, and
    // for every team `skinsPerTeam` idle models of its skin (with their animator) and of its hat, so
    // that hatching them later allocates nothing. The pool hands them out in the order they were built.
    void PrewarmHatching(int followers, int skinsPerTeam, int stackRoom);
    void InitListener();
    void InitBot();
    void InitBotTeam(BotAntType botType, int teamIndex);
    void CalculateWinScore();

    // The level rules, for the match and for whoever must agree with it (the navmesh bake, the balance
    // lab, tests). The map band: entry 0 of the scene's mapScale for levels 3 and below, 1 for 4 to 6,
    // 2 from 7; none when the scene has no such entry.
    static std::optional<glm::vec2> GetMapScale(const std::vector<glm::vec2>& mapScale, int level);
    // The sum of sugarNeed over the first winNestLevelRequire entries of the nest level table.
    static int GetWinScore(const std::vector<NestLevelData>& nestLevelDatas, int winNestLevelRequire);
    // The bots of the level's drawn alternative: an integer r is drawn from 0 to 99 and the first
    // plays when its percent is at least r, else the second; a lone alternative plays only when drawn.
    // No draw and nothing without alternatives.
    static std::vector<BotNumData> PickRandomBots(const LevelData& level);
    // One entry per bot team in numbering order (faction 2 first): the fixed line-up, then the drawn
    // alternative, with the draw InitBot makes.
    static std::vector<BotAntType> PickBotLineUp(const LevelData& level);

    // End of the match and progression.
    void OnMoveCamComplete();
    void OnMissionConfirm();
    void OnAddSugar(Team& f, int score);
    // Starts the end-of-match routine; the list (usually the scoreboard's completedTop) must
    // outlive the routine.
    void EndGame(std::vector<Team*>& completedTop) override;
    void Win();
    void Lose();
    void ShowInterstitial(int currentLevel) override;
    void Restart();
    void OnRestartButtonClick();
    void PrevLevel();
    void Pause();
    void SwitchPause();
    void CheatTimeScale(float t);

    bool waitingForMission() const { return waitConfirmMission; }
    bool paused() const { return isPaused; }
    bool playStarted() const override { return playStarted_; }
    const MatchResult& result() const { return result_; }
    // Bot type of each team by faction value (NONE for the player); for the balance lab.
    const std::vector<BotAntType>& botTypes() const { return botTypes_; }
    Team* FindTeam(Faction f) const;

protected:
    // Registers as the scene's match gate.
    void OnAwake() override;
    Coroutine EndGameCoroutine(std::vector<Team*>* completeTop);
    void SetUp();
    void FillResult(const std::vector<Team*>& completeTop, bool hasMe);
    Team& AddTeam(Faction f);
    Transform& MakeTeamHolder(Team& team);

    bool isPaused = false;
    bool waitConfirmMission = true;
    bool playStarted_ = false;
    double playStartTime_ = 0;
    std::vector<Team*> ownTop_;  // the list Win and Lose end the match with
    MatchResult result_;
    std::vector<BotAntType> botTypes_;
    LevelData levelData_;  // the line-up read by InitBot, whose goal CalculateWinScore uses
};

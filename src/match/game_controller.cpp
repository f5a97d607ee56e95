/*
 * Runs one match from scene load to result. Start subscribes to the events and scales the map, and
 * a delayed SetUp then builds the player's team, the bot teams, the win score, the strays, the
 * scoreboard and the sugar before it starts the clock. Sugar events lead to OnAddSugar, which
 * ranks teams that reach the win score, and EndGame hands a finishing list to a coroutine that
 * records the result, saves progress and times the popups. The vector teams owns the Team objects,
 * while myTeam and the finishing lists are raw pointers into it. The order inside SetUp matters,
 * because later steps read the team list and level data that earlier ones fill.
 */
#include "match/game_controller.h"

#include "sound/sound_controller.h"

#include <algorithm>

#include "ants/ant_child.h"
#include "ants/camera_follow.h"
#include "ants/main_ant.h"
#include "app/event_system_service_static.h"
#include "app/fb_utils.h"
#include "ants/ant_models.h"
#include "app/game_constant.h"
#include "app/save_controller.h"
#include "startup/scene_controller.h"
#include "content/resource_controller.h"
#include "match/lost_ant_controller.h"
#include "colony/match_events.h"
#include "match/time_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/pool/pool.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_text.h"
#include "services/ads_manager.h"
#include "services/game_config.h"
#include "services/tracking_manager.h"
#include "ui/base_popup.h"
#include "ui/popup_result.h"
#include "ui/popup_win.h"
#include "ui/score_board.h"
#include "world/my_nest.h"
#include "world/nest.h"
#include "world/sugar_generator.h"
#include "bots/bot_main_ant.h"
#include "match/template_names.h"

namespace {
// The interstitial pacing outlives scene loads, not Engine::ResetAll.
const bool kPacingReset = (Engine::RegisterReset([] { GameController::showAdCounter = 0; }), true);

// Points at the controller's own record, so edits through it change the live data but reach
// storage only with a save. Null without a SaveController, which callers have to check.
SaveData* Save() {
    SaveController* sc = SaveController::Instance();
    return sc ? &sc->GetSaveData() : nullptr;
}

// Writes the save record now: a checkpoint survives the app being closed or killed right after it.
void Persist() {
    if (SaveController* sc = SaveController::Instance()) sc->Save();
}

// Falls back to level 1 without a SaveController, so a scene run on its own still lays out a
// level.
int SavedLevel() {
    SaveData* d = Save();
    return d ? d->level : 1;
}

// The pattern is known only at run time, hence fmt::runtime. A malformed one throws
// fmt::format_error instead of failing the build.
std::string FormatKey(const std::string& pattern, int level) {
    return fmt::format(fmt::runtime(pattern), level);
}
}  // namespace

void GameController::Start() {
    InitListener();
    InitLevel();
}

void GameController::Update() {
    // Latches once, on the first frame play is allowed. Later stops and resumes leave
    // playStartTime_ alone, so FillResult measures from the real beginning.
    if (!playStarted_ && canUpdate()) {
        playStarted_ = true;
        playStartTime_ = Time::timeAsDouble;
    }
}

void GameController::OnDestroy() {
    // Mirrors InitListener pair by pair. A listener added there needs its removal here, or the
    // event system keeps a callback to a destroyed controller.
    EventSystemServiceStatic::RemoveListener(this, GameConstant::BatchEventName::OnAddSugar, &GameController::OnAddSugar);
    EventSystemServiceStatic::RemoveListener(this, GameConstant::BatchEventName::MoveCamComplete,
                                             &GameController::OnMoveCamComplete);
}

void GameController::OnAwake() {
    if (GameController* gc = Instance()) MatchGate::Register(*gc, *gc);
}

// Play runs once the clock has started and the mission is confirmed, until gameEnded is set.
// isPaused has no part in it: pausing works through Time::timeScale alone.
bool GameController::canUpdate() const {
    TimeController* tc = TimeController::Instance();
    return tc && tc->started && !gameEnded && !waitConfirmMission;
}

void GameController::InitListener() {
    EventSystemServiceStatic::AddListener(this, GameConstant::BatchEventName::OnAddSugar, &GameController::OnAddSugar);
    EventSystemServiceStatic::AddListener(this, GameConstant::BatchEventName::MoveCamComplete,
                                          &GameController::OnMoveCamComplete);
}

void GameController::InitLevel() {
    int level = SavedLevel();
    if (level <= TrackingManager::kLastTrackedLevel)
        TrackingManager::TrackDay0Event(FormatKey(GameConstant::TrackingKey::d0_level_enter, level));
    if (UIText* t = levelText.get()) t->Format("Level {0}", level);
    // Clearing destroys the Team objects, so myTeam is nulled with them. Both stay empty until
    // SetUp runs, and code called in between has to accept a null player team.
    teams.clear();
    myTeam = nullptr;
    InitMap();
    // The scene may be gone before the delay ends, so the callback holds a Ref and does nothing if
    // the controller no longer exists. Ignoring the time scale lets set-up run even if a pause
    // left it at 0.
    Ref<GameController> self(this);
    Tween::DelayedCall(kSetUpDelay, [self] {
        if (GameController* gc = self.get()) gc->SetUp();
    }, /*ignoreTimeScale=*/true);
}

// The player's team goes first so that it is teams[0], which Lose relies on. InitBot stores the
// level data CalculateWinScore reads, and the strays and scoreboard need the finished team list.
// The clock starts last, when everything it sets going is in place.
void GameController::SetUp() {
    InitMyTeam();
    InitBot();
    CalculateWinScore();
    if (LostAntController* lost = LostAntController::Instance()) lost->Init(static_cast<int>(teams.size()));
    if (ScoreBoard* board = scoreBoard.get()) board->Init(teams);
    if (SugarGenerator* gen = sugarGenerator.get()) gen->GenSugar();
    if (TimeController* tc = TimeController::Instance()) tc->StartGame();
}

// The two scale components go to x and z, and the height stays 1. Without an entry for the level
// the map keeps the scale it has in the scene.
void GameController::InitMap() {
    std::optional<glm::vec2> scale = GetMapScale(mapScale, SavedLevel());
    if (!scale) return;
    if (Transform* m = map.get()) m->SetLocalScale(glm::vec3(scale->x, 1.f, scale->y));
}

// Each Team lives behind a unique_ptr, so the returned reference and myTeam stay valid when the
// vector grows. They end when InitLevel clears teams.
Team& GameController::AddTeam(Faction f) {
    teams.push_back(std::make_unique<Team>(f));
    return *teams.back();
}

Transform& GameController::MakeTeamHolder(Team& team) {
    GameObject& holder = Engine::Get().CreateObject(FactionName(team.faction));
    team.SetTeamHolder(holder.transform());
    return holder.transform();
}

void GameController::InitMyTeam() {
    Team& team = AddTeam(Faction::TEAM_1);
    myTeam = &team;
    ResourceController* rc = ResourceController::Instance();
    SaveData* save = Save();
    if (rc && save) team.SetSkin(rc->GetSkinData(save->usingSkin), rc->GetHat(save->usingHat));
    // Slots 0 and 1 stay NONE, so a bot team, numbered from 2, can use its own number as index.
    // assign also drops entries left by an earlier set-up.
    botTypes_.assign(2, BotAntType::NONE);

    glm::vec3 nestPos = GetRandomPositionInMap();
    GameObject& nestGo = Pool::Get().Spawn(TemplateNames::kMyNest, nestPos, glm::quat(1, 0, 0, 0));
    GameObject& antGo = Pool::Get().Spawn(TemplateNames::kMyMainAnt, nestPos + glm::vec3(0.5f, 0.f, 0.f),
                                          glm::quat(1, 0, 0, 0));
    Nest* nest = nestGo.GetComponent<Nest>();
    MainAnt* leader = antGo.GetComponent<MainAnt>();
    // Nest and leader are both stored in the team before either SetTeam runs, so each call can
    // reach the other one through the team.
    team.nest.Reset(nest);
    team.mainAnt.Reset(leader);
    if (leader) leader->SetTeam(team);
    if (nest) nest->SetTeam(team);
    if (CameraFollow* cam = cameraFollow.get()) cam->SetTarget(antGo);
    MakeTeamHolder(team);
}

// Without a ResourceController there are no bots, and levelData_ keeps its defaults.
void GameController::InitBot() {
    ResourceController* rc = ResourceController::Instance();
    if (!rc) return;
    LevelData levelData = rc->GetLevelData(SavedLevel());
    levelData_ = levelData;
    // Numbers run on across entries and into the drawn line-up. Fixed entries of 2 and 1 bots give
    // teams 2, 3 and 4, and the drawn ones start at 5. PickBotLineUp lists them in the same order,
    // so change both together.
    int index = 2;
    for (const BotNumData& entry : levelData.bots) {
        for (int k = 0; k < entry.num; ++k) InitBotTeam(entry.type, index + k);
        index += entry.num;
    }
    // The draw comes after the fixed teams took their skins and places, as the seeded runs expect.
    for (const BotNumData& entry : PickRandomBots(levelData)) {
        for (int k = 0; k < entry.num; ++k) InitBotTeam(entry.type, index + k);
        index += entry.num;
    }
}

std::optional<glm::vec2> GameController::GetMapScale(const std::vector<glm::vec2>& mapScale, int level) {
    const size_t pick = level >= 7 ? 2 : (level >= 4 ? 1 : 0);
    // A short list is not stretched: with two entries, level 7 picks index 2 and gets nothing,
    // rather than the last band.
    if (pick >= mapScale.size()) return std::nullopt;
    return mapScale[pick];
}

int GameController::GetWinScore(const std::vector<NestLevelData>& nestLevelDatas, int winNestLevelRequire) {
    int sum = 0;
    // The signed test comes first, so a zero or negative requirement sums nothing and the cast
    // sees no negative. A requirement beyond the table takes the whole table. With needs of 10, 20
    // and 30, a requirement of 2 gives 30.
    for (int i = 0; i < winNestLevelRequire && static_cast<size_t>(i) < nestLevelDatas.size(); ++i)
        sum += nestLevelDatas[static_cast<size_t>(i)].sugarNeed;
    return sum;
}

// Returning before the draw leaves the random sequence untouched for levels without alternatives.
// Each other call draws afresh, so a caller that needs one consistent answer must keep the result.
std::vector<BotNumData> GameController::PickRandomBots(const LevelData& level) {
    if (level.randomBots.empty()) return {};
    const int r = Random::Range(0, 100);
    // With percent 30, a draw of 30 takes the first alternative and 31 moves on to the second. The
    // second's own percent is not consulted, and entries after it are not used.
    if (level.randomBots[0].percent >= static_cast<float>(r)) return level.randomBots[0].bots;
    if (level.randomBots.size() < 2) return {};
    return level.randomBots[1].bots;
}

std::vector<BotAntType> GameController::PickBotLineUp(const LevelData& level) {
    std::vector<BotAntType> lineUp;
    // Repeats each type num times, so position i in the result belongs to team i + 2.
    auto add = [&lineUp](const std::vector<BotNumData>& bots) {
        for (const auto& b : bots)
            for (int k = 0; k < b.num; ++k) lineUp.push_back(b.type);
    };
    add(level.bots);
    add(PickRandomBots(level));
    return lineUp;
}

void GameController::InitBotTeam(BotAntType botType, int teamIndex) {
    ResourceController* rc = ResourceController::Instance();
    Team& team = AddTeam(FactionFromValue(teamIndex));
    // Grows the table to reach this number and fills any gap with NONE. With five slots, team 5
    // makes it six.
    if (static_cast<size_t>(teamIndex) >= botTypes_.size()) botTypes_.resize(static_cast<size_t>(teamIndex) + 1, BotAntType::NONE);
    botTypes_[static_cast<size_t>(teamIndex)] = botType;
    if (rc) {
        SaveData* save = Save();
        std::optional<HatData> hat;
        // Skin, hat and nest position are drawn in this order. Swapping them changes what a seeded
        // run produces.
        auto skin = rc->GetRandomSkinForBot(save ? save->usingSkin : std::nullopt);
        if (!rc->hatSkins.empty()) hat = FBUtils::PickRandom(rc->hatSkins);
        team.SetSkin(std::move(skin), std::move(hat));
    }

    glm::vec3 nestPos = GetRandomPositionInMap();
    GameObject& nestGo = Pool::Get().Spawn(TemplateNames::kNest, nestPos, glm::quat(1, 0, 0, 0));
    std::string leaderTemplate = TemplateNames::BotLeader(botType);
    Nest* nest = nestGo.GetComponent<Nest>();
    MainAnt* leader = nullptr;
    // A bot type without a template still gets its team and nest, only with a null leader. Code
    // that walks teams must therefore check mainAnt before using it.
    if (Pool::Get().HasTemplate(leaderTemplate)) {
        GameObject& antGo = Pool::Get().Spawn(leaderTemplate, nestPos + glm::vec3(0.5f, 0.f, 0.f), glm::quat(1, 0, 0, 0));
        leader = antGo.GetComponent<MainAnt>();
    } else {
        Log::Error("[GameController] no leader template for bot type {}", BotAntTypeName(botType));
    }
    team.nest.Reset(nest);
    team.mainAnt.Reset(leader);
    if (leader) {
        leader->SetTeam(team);
        // Set after SetTeam, so SetTeam cannot yet count on this bot type. A leader that is not a
        // BotMainAnt is left as it is.
        if (auto* bot = dynamic_cast<BotMainAnt*>(leader)) bot->botType = botType;
    }
    if (nest) nest->SetTeam(team);
    MakeTeamHolder(team);
}

// Needs InitBot to have run, since the required nest level comes from levelData_. Without a
// ResourceController the score is 0.
void GameController::CalculateWinScore() {
    int require = levelData_.winNestLevelRequire;
    ResourceController* rc = ResourceController::Instance();
    winScore = rc ? GetWinScore(rc->nestLevelDatas, require) : 0;
    if (UIText* t = missionText.get()) t->Format(kMissionText, require);
}

// Keeps one unit clear of each edge: a centre of 0 and an extent of 10 give -9 to 9. Extents must
// be at least 1 for the range to run from low to high. Places already taken are not considered.
glm::vec3 GameController::GetRandomPositionInMap() const {
    Collider* c = mapCollider.get();
    Bounds b = c ? c->bounds() : Bounds{};
    float x = Random::Range(b.center.x + 1.f - b.extents.x, b.center.x + b.extents.x - 1.f);
    float z = Random::Range(b.center.z + 1.f - b.extents.z, b.center.z + b.extents.z - 1.f);
    return {x, 0.f, z};
}

void GameController::HatchAnt(Team& team, const glm::vec3& at) {
    AntChild* ant = CreateNewAnt();
    if (!ant) return;
    // The integer upper bound is exclusive, so each offset is -1 or 0: an ant hatched at x 5 lands
    // on 4 or 5.
    int dx = Random::Range(-1, 1);
    int dz = Random::Range(-1, 1);
    // Placed before it joins, so the team receives an ant that already stands at the nest and not
    // wherever the pool left it.
    ant->transform().SetPosition(at + glm::vec3(static_cast<float>(dx), 0.f, static_cast<float>(dz)));
    team.AddAnt(*ant);
}

AntChild* GameController::CreateNewAnt() {
    if (!Pool::Get().HasTemplate(TemplateNames::kAntChild)) {
        Log::Error("[GameController] no follower template");
        return nullptr;
    }
    GameObject& go = Pool::Get().Spawn(TemplateNames::kAntChild);
    AntChild* ant = go.GetComponent<AntChild>();
    // A pooled ant may still carry the callback of its previous use, which would fire when it
    // joins its next team.
    if (ant) ant->onAddToTeam = nullptr;
    return ant;
}

// Call it after SetUp has filled teams. Before that it prepares just the followers and the strays,
// with no team lists, skins or hats.
void GameController::PrewarmHatching(int followers, int skinsPerTeam, int stackRoom) {
    Pool& pool = Pool::Get();
    constexpr size_t kModelRoom = 4;  // the template's own model, a skin and a hat
    if (pool.HasTemplate(TemplateNames::kAntChild))
        pool.Prewarm(TemplateNames::kAntChild, followers, [stackRoom](GameObject& go) {
            if (AntChild* ant = go.GetComponent<AntChild>()) {
                ant->ReserveStack(stackRoom);
                if (Transform* models = ant->modelHolder.get()) models->ReserveChildren(kModelRoom);
            }
        });
    // The strays on the map join a team in play, and carry from then on.
    if (LostAntController* lost = LostAntController::Instance())
        for (const auto& ref : lost->strays())
            if (AntChild* ant = ref.get()) {
                ant->ReserveStack(stackRoom);
                if (Transform* models = ant->modelHolder.get()) models->ReserveChildren(kModelRoom);
            }
    auto controller = AntModels::AntAnimController();
    for (const auto& team : teams) {
        // Any team may end up with all of them: room in its lists, and stack room for its ants.
        if (MainAnt* leader = team->mainAnt.get()) {
            // Room is the present count plus all the new followers: 12 ants and 40 followers
            // reserve 52. The max guards the cast, as a negative count would become a huge size.
            size_t room = leader->GetListAnts().size() + static_cast<size_t>(std::max(followers, 0));
            leader->ReserveFollowers(room);
            if (Transform* holder = team->teamHolder.get())
                holder->ReserveChildren(static_cast<size_t>(holder->childCount()) + static_cast<size_t>(std::max(followers, 0)));
            leader->ReserveStack(stackRoom);
            for (const auto& ref : leader->GetListAnts())
                if (Ant* ant = ref.get()) {
                    ant->ReserveStack(stackRoom);
                    if (Transform* models = ant->modelHolder.get()) models->ReserveChildren(kModelRoom);
                }
        }
        if (team->skinData)
            pool.Prewarm(AntModels::SkinTemplate(*team->skinData), skinsPerTeam, [&controller](GameObject& go) {
                // Adds an animator only where the model lacks one, so a skin that brings its own
                // keeps it and its controller.
                if (!go.GetComponent<Animator>()) go.AddComponent<Animator>().SetController(controller);
            });
        // The hat template depends on the skin as well as the hat, with null standing for a team
        // without a skin.
        if (team->hatData && team->hatData->prefab)
            pool.Prewarm(AntModels::HatTemplate(*team->hatData, team->skinData ? &*team->skinData : nullptr), skinsPerTeam);
    }
}

Team* GameController::FindTeam(Faction f) const {
    for (const auto& t : teams)
        if (t->faction == f) return t.get();
    return nullptr;
}

void GameController::OnMoveCamComplete() {
    // Camera moves that finish after the mission is confirmed must not bring the popup back.
    if (waitConfirmMission)
        if (GameObject* p = popupMission.get()) p->SetActive(true);
}

void GameController::OnMissionConfirm() {
    // Lifts the last hold canUpdate puts on play before the match. It happens even without a popup
    // or save record, so a bare scene can still be played.
    waitConfirmMission = false;
    if (GameObject* p = popupMission.get()) p->SetActive(false);
    if (SaveData* d = Save()) {
        d->completeTutorial = true;
        Persist();
    }
}

// Runs on each sugar event, so a team past the win score can come through here again. Once the
// match has ended, further sugar changes no ranking.
void GameController::OnAddSugar(Team& f, int score) {
    if (gameEnded || score < winScore) return;
    ScoreBoard* board = scoreBoard.get();
    if (!board) return;  // a scene without a scoreboard cannot rank a completion
    // Looked up before AddTop changes the list, so a completion is announced once per team and
    // with the right rank: two teams already listed make this one third.
    bool listed = std::find(board->completedTop.begin(), board->completedTop.end(), &f) != board->completedTop.end();
    if (!listed) MatchEvents::Complete(f.faction, static_cast<int>(board->completedTop.size()) + 1);
    board->AddTop(f);
    if (f.IsMe()) {
        if (CameraFollow* cam = cameraFollow.get()) cam->SetEnabled(false);
    } else {
        f.Complete();
    }
}

// Passes the address, not a copy. On a win the coroutine reads the list again after 2 + 1 + 2
// seconds, which is why Win and Lose fill the member ownTop_ instead of a local.
void GameController::EndGame(std::vector<Team*>& completedTop) { StartCoroutine(EndGameCoroutine(&completedTop)); }

void GameController::Win() {
    ownTop_.assign(1, myTeam);
    EndGame(ownTop_);
}

void GameController::Lose() {
    if (teams.size() < 4) {
        Log::Warning("[GameController] Lose needs four teams, the match has {}", teams.size());
        return;
    }
    // teams[0] is the player, so these are the first three bots, and the routine finds no player
    // among them and takes the losing branch.
    ownTop_ = {teams[1].get(), teams[2].get(), teams[3].get()};
    EndGame(ownTop_);
}

void GameController::FillResult(const std::vector<Team*>& completeTop, bool hasMe) {
    result_ = {};
    result_.ended = true;
    result_.won = hasMe;
    std::vector<Team*> podium(completeTop.begin(), completeTop.end());
    ScoreBoard* board = scoreBoard.get();
    if (board) {
        // Completed teams keep their places and the live ranking fills what is left. With A
        // completed and a ranking of B, A, C, D, the podium is A, B, C.
        for (Team* t : board->top) {
            if (podium.size() >= 3) break;
            if (std::find(podium.begin(), podium.end(), t) == podium.end()) podium.push_back(t);
        }
    }
    if (podium.size() > 3) podium.resize(3);
    // A null entry takes up a place above but is dropped here, so the podium can hold fewer than
    // three factions.
    for (Team* t : podium)
        if (t) result_.podium.push_back(t->faction);
    // A completed player ranks by place in the finishing list, which outweighs the live ranking.
    // Otherwise the scoreboard decides, and without one the rank stays 0.
    auto mine = std::find(completeTop.begin(), completeTop.end(), myTeam);
    if (mine != completeTop.end()) result_.playerRank = static_cast<int>(mine - completeTop.begin()) + 1;
    else if (board && myTeam) result_.playerRank = board->GetRank(*myTeam);
    // If play never started, playStartTime_ is still 0 and the subtraction would report the whole
    // running time, so the result is 0 instead.
    result_.playSeconds = playStarted_ ? Time::timeAsDouble - playStartTime_ : 0.0;
}

Coroutine GameController::EndGameCoroutine(std::vector<Team*>* completeTop) {
    // Set before anything else, so canUpdate stops play and OnAddSugar ignores sugar still
    // arriving while the popups run.
    gameEnded = true;
    if (CameraFollow* cam = cameraFollow.get()) cam->SetEnabled(false);
    bool hasMe = false;
    for (Team* t : *completeTop) {
        if (!t) continue;
        // Hides the holders of the bots in the finishing list. Teams outside the list stay
        // visible.
        if (t->IsMe()) hasMe = true;
        else if (Transform* holder = t->teamHolder.get()) holder->gameObject().SetActive(false);
    }
    float delayShowPopupLeaderboard = 1;
    // Read before a win raises the saved level, so tracking and ad pacing refer to the level just
    // played: winning 5 saves 6 but still reports 5.
    int currentLevel = SavedLevel();
    FillResult(*completeTop, hasMe);
    MatchEvents::MatchEnd(result_.podium, result_.playerRank, result_.won, result_.playSeconds);

    if (hasMe) {
        if (currentLevel <= TrackingManager::kLastTrackedLevel)
            TrackingManager::TrackDay0Event(FormatKey(GameConstant::TrackingKey::d0_level_win, currentLevel));
        // Saved before the first wait, so closing the app during the win popups does not lose the
        // level.
        if (SaveData* d = Save()) {
            d->level += 1;
            Persist();
        }
        if (myTeam) {
            myTeam->PlayWinAnim();
            if (auto* nest = dynamic_cast<MyNest*>(myTeam->nest.get())) nest->HideText();
        }
        co_await WaitForSeconds{2.f};
        delayShowPopupLeaderboard = 2;
        if (PopupWin* w = popupWin.get()) w->Show();
        if (SoundController* sound = SoundController::Instance()) sound->Play(SoundEnum::WIN, false);
        co_await WaitForSeconds{1.f};
        // Called while the win popup is still up, and the result follows two seconds later. The
        // losing branch asks for no ad here; that happens when the restart button is pressed.
        ShowInterstitial(currentLevel);
        co_await WaitForSeconds{delayShowPopupLeaderboard};
        if (PopupWin* w = popupWin.get()) w->Hide();
        if (PopupResult* r = popupResult.get()) r->Show(*completeTop);
    } else {
        // The loss is told at once, as a win is, for the second before the result.
        if (BasePopup* banner = popupLose.get()) banner->Show();
        if (SoundController* sound = SoundController::Instance()) sound->Play(SoundEnum::LOSE, false);
        co_await WaitForSeconds{delayShowPopupLeaderboard};
        if (BasePopup* banner = popupLose.get()) banner->Hide();
        if (PopupResult* r = popupResult.get()) r->Show(*completeTop);
    }
}

// Levels below the threshold leave the counter alone. With an interval of 2, two eligible calls
// only count and the third shows the ad and starts over. Without a config the interval is 0, so
// each call from level 3 on shows one.
void GameController::ShowInterstitial(int currentLevel) {
    GameConfig* cfg = GameConfig::Instance();
    int threshold = cfg ? cfg->level_to_show_ad : 3;
    int interval = cfg ? cfg->level_interval_to_show_ad : 0;
    if (currentLevel < threshold) return;
    if (showAdCounter < interval) {
        ++showAdCounter;
        return;
    }
    AdsManager::ShowInterstitialAd();
    showAdCounter = 0;
}

// Does not raise the level itself: EndGameCoroutine did that when the match was won, so this only
// saves and reloads.
void GameController::NextLevel() {
    if (SaveController* sc = SaveController::Instance()) sc->Save();
    Restart();
    EventSystemServiceStatic::DispatchAll(GameConstant::BatchEventName::OnNewLevel, SavedLevel());
}

void GameController::Restart() {
    if (SceneController* sc = SceneController::Instance()) sc->LoadScene(SceneController::SCENE_GAME);
    else Engine::Get().LoadScene(SceneController::SCENE_GAME);
}

void GameController::OnRestartButtonClick() {
    // Shares showAdCounter with the ads after a win, so restarts and wins advance the same pacing.
    ShowInterstitial(SavedLevel());
    Restart();
}

void GameController::PrevLevel() {
    if (SaveData* d = Save()) {
        d->level -= 1;
        // Levels start at 1, so stepping back from 1 stays there.
        if (d->level <= 0) d->level = 1;
    }
    if (SaveController* sc = SaveController::Instance()) sc->Save();
    Restart();
}

void GameController::Pause() {
    if (TopCanvas* top = TopCanvas::Instance()) {
        if (Behaviour* popup = top->popupSettings.get()) {
            // A settings object that is a BasePopup opens through its own Show; another kind is
            // simply activated. Time stops in either case, and also without a TopCanvas.
            if (auto* p = dynamic_cast<BasePopup*>(popup)) p->Show();
            else popup->gameObject().SetActive(true);
        }
    }
    Time::timeScale = 0;
}

void GameController::SwitchPause() {
    isPaused = !isPaused;
    // Resuming sets the scale to 1 and does not restore an earlier one, so a speed chosen with
    // CheatTimeScale ends here.
    Time::timeScale = isPaused ? 0.f : 1.f;
}

void GameController::CheatTimeScale(float t) { Time::timeScale = t; }

#include "scenes/match_hud.h"

#include "content/catalogue.h"
#include "match/game_controller.h"
#include "platform/input/joystick.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/ui_factory.h"
#include "ui/base_popup.h"
#include "ui/popup_result.h"
#include "ui/popup_win.h"
#include "ui/score_board.h"
#include "ui/score_result_item_ui.h"
#include "ui/stack_layout.h"
#include "ui/ui_palette.h"

namespace {
using namespace UIPalette;
constexpr float kBannerBand = Em(4);  // a smart banner's height on a tall phone
constexpr float kResultRowHeight = Em(1.8f);
constexpr float kResultRowSpacing = Em(0.4f);

GameController* Gc() { return GameController::Instance(); }

UIRect& PlaceRect(Transform& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size, glm::vec2 pos = {0, 0}) {
    UIRect& r = UIFactory::CreateRect(parent, name);
    r.Place(anchor, size, pos);
    return r;
}

UIText& Text(Transform& parent, const std::string& name, const std::string& text, float size, glm::vec2 anchor,
             glm::vec2 box, Color color = Colors::white, bool outline = true) {
    UIText& t = UIFactory::CreateText(parent, name, text, size, color);
    t.GetComponent<UIRect>()->Place(anchor, box);
    t.outline = outline;
    t.bold = true;
    t.shrinkToFit = true;
    return t;
}

// A full-screen popup: a dim backdrop and a content panel that scales in.
template <class P>
P& PopupRoot(Transform& canvas, const std::string& name, GameObject*& content, glm::vec2 size, Color panel = kPanel) {
    UIImage& dim = UIFactory::CreatePanel(canvas, name, kDim);
    UIImage& box = UIFactory::CreatePanel(dim.transform(), "Content", panel, Em(1));
    box.GetComponent<UIRect>()->Place({0.5f, 0.5f}, size);
    content = &box.gameObject();
    P& p = dim.gameObject().template AddComponent<P>();
    p.scaleContent.Reset(&box.transform());
    return p;
}

// A result row hangs in the rows' stack and scales in about its centre.
ScoreResultItemUI& ResultRow(Transform& parent, const std::string& name) {
    UIRect& row = PlaceRect(parent, name, {0.5f, 1.f}, {Em(14), kResultRowHeight});
    auto& bg = row.gameObject().AddComponent<UIImage>();
    bg.color = glm::vec4(kInk.r, kInk.g, kInk.b, 0.12f);
    bg.cornerRadius = Em(0.5f);
    auto& item = row.gameObject().AddComponent<ScoreResultItemUI>();
    UIText& rank = Text(row.transform(), "RankText", "", Em(0.9f), {0.15f, 0.5f}, {Em(3), Em(1.4f)}, kInk, false);
    UIText& team = Text(row.transform(), "TeamName", "", Em(0.9f), {0.6f, 0.5f}, {Em(9), Em(1.4f)}, kInk, false);
    item.rankText.Reset(&rank);
    item.teamName.Reset(&team);
    return item;
}

void BuildJoystick(Transform& canvas) {
    GameObject& go = Engine::Get().CreateObject("Joystick", &canvas);
    go.AddComponent<UIRect>().Stretch();
    auto& j = go.AddComponent<Joystick>();
    j.area = {0.f, 0.f, 1.f, 0.75f};
}

GameObject& TooHeavy(Transform& canvas) {
    UIText& t = Text(canvas, "TooHeavyText", "Too heavy! Bring it home", Em(0.9f), {0.5f, 0.62f}, {Em(14), Em(1.5f)},
                     kOrange);
    t.gameObject().SetActive(false);
    return t.gameObject();
}
}  // namespace

MatchHud BuildMatchHud(const Catalogue& catalogue, Transform& confettiParent) {
    MatchHud hud;
    GameObject& canvas = UIFactory::CreateCanvas("GameCanvas", 10);
    hud.canvas.Reset(&canvas);
    Transform& root = canvas.transform();

    // The top of the screen is kept free for the banner advert.
    UIRect& top = UIFactory::CreateRect(root, "TopHud");
    top.pivot = {0.5f, 0.f};
    top.sizeDelta = {0.f, -kBannerBand};
    Transform& topHud = top.transform();
    hud.levelText.Reset(&Text(topHud, "LevelText", "Level 1", Em(1.1f), {0.5f, 1.f}, {Em(10), Em(1.6f)}, Colors::white));
    hud.levelText->GetComponent<UIRect>()->SetAnchoredPosition({0.f, -Em(1.f)});

    // Scoreboard: a translucent panel of rows stacked in child order, as tall as its rows.
    UIImage& boardBg = UIFactory::CreatePanel(topHud, "ScoreBoardPanel", glm::vec4(0.f, 0.f, 0.f, 0.25f), Em(0.5f));
    UIRect& boardRect = *boardBg.GetComponent<UIRect>();
    boardRect.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    boardRect.pivot = {0.f, 1.f};
    boardRect.sizeDelta = {Em(10), Em(2)};
    boardRect.SetAnchoredPosition({Em(0.4f), -Em(2.2f)});
    boardBg.raycastTarget = false;
    UIRect& rows = UIFactory::CreateRect(boardBg.transform(), "Rows");
    rows.Stretch(Em(0.25f));
    auto& board = rows.gameObject().AddComponent<ScoreBoard>();
    board.botNames = catalogue.botNames;
    auto& stack = rows.gameObject().AddComponent<StackLayout>();
    stack.spacing = Em(0.1f);
    stack.fitTarget.Reset(&boardRect);
    stack.fitPadding = Em(0.5f);
    hud.scoreBoard.Reset(&board);

    hud.countDownText.Reset(&Text(root, "CountDownText", "", Em(3), {0.5f, 0.6f}, {Em(8), Em(4)}, kOrange));

    Button& pause = UIFactory::CreateButton(topHud, HudNames::kPauseButton, "II", glm::vec4(0.f, 0.f, 0.f, 0.35f));
    pause.GetComponent<UIRect>()->Place({0.93f, 1.f}, {Em(2), Em(2)}, {0.f, -Em(1.3f)});
    pause.onClick = [] {
        if (GameController* gc = Gc()) gc->Pause();
    };

    BuildJoystick(root);
    hud.tooHeavyText.Reset(&TooHeavy(root));

    // Mission popup: the sentence stays on one line, at full size up to a two-digit level, smaller beyond.
    GameObject* content = nullptr;
    auto& mission = PopupRoot<BasePopup>(root, "PopupMission", content, {Em(18), Em(9)});
    Text(content->transform(), "Title", "Mission", Em(1.4f), {0.5f, 0.82f}, {Em(12), Em(2)}, kOrange);
    UIText& missionText =
        Text(content->transform(), "MissionText", "", Em(0.9f), {0.5f, 0.52f}, {Em(16.5f), Em(2.5f)}, kInk, false);
    hud.missionText.Reset(&missionText);
    Button& confirm = UIFactory::CreateButton(content->transform(), HudNames::kConfirmButton, "Play", kGreen);
    confirm.GetComponent<UIRect>()->Place({0.5f, 0.16f}, {Em(7), Em(2.2f)});
    confirm.onClick = [] {
        if (GameController* gc = Gc()) gc->OnMissionConfirm();
    };
    mission.gameObject().SetActive(false);
    hud.popupMission.Reset(&mission.gameObject());

    // Win banner.
    UIRect& winRoot = UIFactory::CreateRect(root, "PopupWin");
    UIImage& ribbon = UIFactory::CreatePanel(winRoot.transform(), "Content", kOrange, Em(1));
    ribbon.GetComponent<UIRect>()->Place({0.5f, 0.62f}, {Em(16), Em(4)});
    ribbon.raycastTarget = false;
    Text(ribbon.transform(), "WinText", "You win!", Em(2.2f), {0.5f, 0.5f}, {Em(14), Em(3)});
    auto& win = winRoot.gameObject().AddComponent<PopupWin>();
    win.scaleContent.Reset(&ribbon.transform());
    winRoot.gameObject().SetActive(false);
    hud.popupWin.Reset(&win);

    // Result popup, laid out from its top: the title with the stamp's place at its right, the podium rows
    // and the player's own rank stacked below (hidden rows take no room), the button at the bottom. The
    // two background heights fit three podium rows, and for a loss the rank row too.
    constexpr float kRowsTop = Em(3.7f), kButtonRoom = Em(3.7f);  // the button's height with its margins
    constexpr float kRowPitch = kResultRowHeight + kResultRowSpacing;
    constexpr float kPodiumHeight = kRowsTop + 3 * kRowPitch - kResultRowSpacing + kButtonRoom;
    auto& result = PopupRoot<PopupResult>(root, "PopupResult", content, {Em(17), kPodiumHeight});
    result.background.Reset(content->GetComponent<UIRect>());
    result.positions = {{kPodiumHeight, 0.f}, {kPodiumHeight + kRowPitch, 0.f}};
    result.rowPitch = kRowPitch;
    UIText& title = Text(content->transform(), "Title", "Result", Em(1.5f), {0.5f, 1.f}, {Em(12), Em(2)}, kOrange);
    title.GetComponent<UIRect>()->SetAnchoredPosition({0.f, -Em(1.9f)});
    UIRect& rowStack = PlaceRect(content->transform(), "Rows", {0.5f, 1.f}, {Em(14), 3 * kRowPitch});
    rowStack.pivot = {0.5f, 1.f};
    rowStack.SetAnchoredPosition({0.f, -kRowsTop});
    rowStack.gameObject().AddComponent<StackLayout>().spacing = kResultRowSpacing;
    for (int i = 0; i < 3; ++i)
        result.scoreResultItemUis.emplace_back(&ResultRow(rowStack.transform(), fmt::format("Row{}", i + 1)));
    result.myRankItem.Reset(&ResultRow(rowStack.transform(), "MyRankItem"));
    UIImage& stamp = UIFactory::CreatePanel(content->transform(), "LoseTag", Colors::clear, Em(0.4f));
    stamp.GetComponent<UIRect>()->Place({0.8f, 1.f}, {Em(4.6f), Em(2.f)}, {0.f, -Em(1.9f)});
    stamp.outlineWidth = Em(0.15f);
    stamp.outlineColor = kVermillion;
    stamp.raycastTarget = false;
    Text(stamp.transform(), "LoseText", "LOSE", Em(1.2f), {0.5f, 0.5f}, {Em(4.1f), Em(1.8f)}, kVermillion, false);
    result.loseTag.Reset(&stamp.gameObject());
    const glm::vec2 buttonSize{Em(9), Em(2.2f)}, buttonPos{0.f, Em(1.6f)};
    Button& next = UIFactory::CreateButton(content->transform(), HudNames::kNextLevelButton, "Next level", kGreen);
    next.GetComponent<UIRect>()->Place({0.5f, 0.f}, buttonSize, buttonPos);
    next.onClick = [] {
        if (GameController* gc = Gc()) gc->NextLevel();
    };
    Button& retry = UIFactory::CreateButton(content->transform(), HudNames::kRetryButton, "Retry", kOrange);
    retry.GetComponent<UIRect>()->Place({0.5f, 0.f}, buttonSize, buttonPos);
    retry.onClick = [] {
        if (GameController* gc = Gc()) gc->OnRestartButtonClick();
    };
    result.nextLvButton.Reset(&next.gameObject());
    result.retryButton.Reset(&retry.gameObject());
    next.gameObject().SetActive(false);
    retry.gameObject().SetActive(false);

    GameObject& confetti = Engine::Get().CreateObject("ResultConfetti", &confettiParent);
    confetti.transform().SetLocalPosition({0.f, -1.f, 6.f});
    auto& ps = confetti.AddComponent<ParticleSystem>();
    ps.look = ParticleLook::Confetti;
    ps.bursts = {{0.f, 120}};
    ps.gravityModifier = 0.4f;
    ps.startSpeed = {3.f, 7.f};
    ps.shape = ParticleShape::Cone;
    ps.coneAngle = 40;
    ps.useUnscaledTime = true;
    ps.startColors = {kOrange, HexColor("#56B4E9"), kGreen, HexColor("#F0E442"), HexColor("#CC79A7")};
    result.confettiPs.Reset(&ps);
    result.gameObject().SetActive(false);
    hud.popupResult.Reset(&result);
    return hud;
}

TutorialHud BuildTutorialHud() {
    TutorialHud hud;
    GameObject& canvas = UIFactory::CreateCanvas("GameCanvas", 10);
    hud.canvas.Reset(&canvas);
    Transform& root = canvas.transform();
    BuildJoystick(root);
    hud.tooHeavyText.Reset(&TooHeavy(root));

    UIImage& ribbon = UIFactory::CreatePanel(root, "Ribbon", kOrange, Em(0.8f));
    ribbon.GetComponent<UIRect>()->Place({0.5f, 0.86f}, {Em(20), Em(4)});
    ribbon.raycastTarget = false;
    UIText& guide = Text(ribbon.transform(), "GuideText", "", Em(0.95f), {0.5f, 0.5f}, {Em(18.5f), Em(3.4f)});
    guide.wrap = true;
    ribbon.gameObject().SetActive(false);
    hud.ribbon.Reset(&ribbon.gameObject());
    hud.guideText.Reset(&guide);

    UIRect& hand = PlaceRect(root, "HandGuide", {0.5f, 0.3f}, {Em(10), Em(5)});
    auto& handIcon = UIFactory::CreatePanel(hand.transform(), "Hand", Colors::white, Em(1.2f));
    handIcon.GetComponent<UIRect>()->Place({0.5f, 0.62f}, {Em(2.4f), Em(2.4f)});
    handIcon.sprite = "circle";
    handIcon.raycastTarget = false;
    Text(hand.transform(), "HandText", "Touch and drag to move", Em(0.8f), {0.5f, 0.15f}, {Em(10), Em(1.4f)});
    hud.handGuide.Reset(&hand.gameObject());

    Button& next = UIFactory::CreateButton(root, HudNames::kNextLevelButton, "Next level", kGreen);
    next.GetComponent<UIRect>()->Place({0.5f, 0.2f}, {Em(9), Em(2.4f)});
    next.onClick = [] {
        if (GameController* gc = Gc()) gc->NextLevel();
    };
    next.gameObject().SetActive(false);
    hud.nextLvButton.Reset(&next.gameObject());
    return hud;
}

Button* FindButton(const std::string& name) {
    for (Button* b : Engine::Get().FindObjectsOfType<Button>())
        if (b->gameObject().name == name) return b;
    return nullptr;
}

bool PressButton(const std::string& name) {
    Button* b = FindButton(name);
    if (!b || !b->IsInteractable()) return false;
    b->OnClick();
    return true;
}

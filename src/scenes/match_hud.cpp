/*
 * Loads the HUD layout and builds the interface of a match or of the tutorial in code. Each build
 * function creates a canvas, fills it and returns a struct of references through which the caller
 * changes texts and shows popups. The popups are built hidden. Button handlers look up the current
 * game controller when pressed and do nothing if there is none. Box sizes in the layout are in em
 * and are converted to canvas units on the way in. Two functions at the end find and press a
 * button by its name.
 */
#include "scenes/match_hud.h"

#include <algorithm>

#include "ants/camera_follow.h"
#include "content/catalogue.h"
#include "content/resource_controller.h"
#include "platform/core/content_dir.h"
#include "platform/core/log.h"
#include "match/game_controller.h"
#include "platform/input/joystick.h"
#include "platform/sdk/ad_network.h"
#include "platform/ui/canvas.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/ui_factory.h"
#include "scenes/play_feedback.h"
#include "ui/base_popup.h"
#include "ui/button_sound.h"
#include "ui/desktop_controls.h"
#include "ui/drag_hint.h"
#include "ui/popup_result.h"
#include "ui/popup_win.h"
#include "ui/score_board.h"
#include "ui/score_result_item_ui.h"
#include "ui/hud_layout.h"
#include "ui/stack_layout.h"
#include "ui/ui_palette.h"

namespace {
using namespace UIPalette;

// Looked up on each press instead of being captured, so a button never holds on to a controller
// that has been replaced. The result may be null.
GameController* Gc() { return GameController::Instance(); }

// The HUD covers the top of the screen: the camera keeps the view on the map (and the leader clear of
// the HUD) by framing it within the map's bounds.
void FrameCameraWithinMap(CameraFollow* follow, UIRect* scoreBoard = nullptr) {
    // Callers pass the result of a lookup, which may be null; the view then stays as it is.
    if (!follow) return;
    if (GameObject* map = Engine::Get().Find("Map")) follow->map.Reset(map);
    // Without a scoreboard this clears the reference, as in the tutorial, which has none.
    follow->keepClearOf.Reset(scoreBoard);
}

glm::vec2 Em2(glm::vec2 v) { return {Em(v.x), Em(v.y)}; }

// The band kept free at the top for the banner advert: the layout's height in canvas units, or the
// banner's own where that is taller. The banner is sized in density-independent pixels and the canvas
// scales with the screen, so on a narrow, tall screen (most phones) the banner outgrows the layout's band.
class BannerBand : public Behaviour {
public:
    // The layout's band height in canvas units, already converted from em; the band never gets
    // smaller than this.
    float minUnits = 0;

    // Worked out again each frame, so the band follows a banner that appears or changes height and
    // a screen that changes size.
    void LateUpdate() override {
        UIRect* rect = GetComponent<UIRect>();
        if (!rect) return;
        const Canvas* canvas = GetComponentInParent<Canvas>();
        const float scale = canvas ? canvas->ScaleFactor(Screen::size()) : 1.f;
        // Pixels divided by the canvas scale give canvas units: a banner of 150 pixels at scale 2
        // takes 75 units, which wins over a minUnits of 60. A scale of zero or less is replaced by
        // 1 to avoid a bad division.
        const float banner = AdNetwork::Get().bannerHeightPx() / (scale > 0 ? scale : 1.f);
        // Negative because the rect stretches with its parent, and sizeDelta is then what gets
        // taken off the parent's height.
        rect->sizeDelta.y = -std::max(minUnits, banner);
    }
};

// Expects size and pos in canvas units, so layout values must go through Em or Em2 first.
UIRect& PlaceRect(Transform& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size, glm::vec2 pos = {0, 0}) {
    UIRect& r = UIFactory::CreateRect(parent, name);
    r.Place(anchor, size, pos);
    return r;
}

// A bold text that shrinks to fit its box.
UIText& Text(Transform& parent, const std::string& name, const std::string& text, const HudBox& box,
             Color color = Colors::white, bool outline = true) {
    UIText& t = UIFactory::CreateText(parent, name, text, Em(box.font), color);
    // The box's pos is not applied here. A caller whose box has an offset must set the anchored
    // position afterwards, as the level text and the result title do.
    t.GetComponent<UIRect>()->Place(box.anchor, Em2(box.size));
    t.outline = outline;
    t.bold = true;
    t.shrinkToFit = true;
    return t;
}

// A full-screen popup: a dim backdrop and a content panel that scales in.
template <class P>
P& PopupRoot(Transform& canvas, const std::string& name, GameObject*& content, glm::vec2 size, float corner,
             Color panel = kPanel) {
    // The popup component sits on the backdrop, so switching that object on or off takes the panel
    // with it, while scaleContent refers to the panel alone and the backdrop keeps its size.
    UIImage& dim = UIFactory::CreatePanel(canvas, name, kDim);
    UIImage& box = UIFactory::CreatePanel(dim.transform(), "Content", panel, corner);
    box.GetComponent<UIRect>()->Place({0.5f, 0.5f}, size);
    // Handed back through the parameter so the caller can fill the panel; a second call with the
    // same variable overwrites it.
    content = &box.gameObject();
    P& p = dim.gameObject().template AddComponent<P>();
    p.scaleContent.Reset(&box.transform());
    return p;
}

// A result row hangs in the rows' stack and scales in about its centre.
ScoreResultItemUI& ResultRow(Transform& parent, const std::string& name, const HudLayout& layout) {
    UIRect& row = PlaceRect(parent, name, {0.5f, 1.f}, Em2(layout.resultRow.size));
    auto& bg = row.gameObject().AddComponent<UIImage>();
    bg.color = glm::vec4(kInk.r, kInk.g, kInk.b, 0.12f);
    bg.cornerRadius = Em(layout.resultRow.corner);
    auto& item = row.gameObject().AddComponent<ScoreResultItemUI>();
    UIText& rank = Text(row.transform(), "RankText", "", layout.rankText, kInk, false);
    UIText& team = Text(row.transform(), "TeamName", "", layout.teamName, kInk, false);
    // Both texts start empty and are reached through the item from here on.
    item.rankText.Reset(&rank);
    item.teamName.Reset(&team);
    return item;
}

// The object covers the whole canvas; the part meant for steering comes from the layout's
// joystickArea.
void BuildJoystick(Transform& canvas, const HudLayout& layout) {
    GameObject& go = Engine::Get().CreateObject("Joystick", &canvas);
    go.AddComponent<UIRect>().Stretch();
    auto& j = go.AddComponent<Joystick>();
    j.area = layout.joystickArea;
}

GameObject& TooHeavy(Transform& canvas, const HudLayout& layout) {
    UIText& t = Text(canvas, "TooHeavyText", "Too heavy! Bring it home", layout.tooHeavyText, kOrange);
    // Starts hidden; the caller gets the object, not the text, so it can be switched on and off.
    t.gameObject().SetActive(false);
    return t.gameObject();
}
}  // namespace

// Reads the layout from the given directory, or from the content folder when none is given. On
// failure it logs the reason, asks the application to quit and returns an empty optional. The quit
// request doesn't end this function, so the caller must check the result before using it.
std::optional<HudLayout> LoadHudLayout(const std::string& contentDirectory) {
    std::string dir = contentDirectory;
    if (dir.empty()) {
        ContentLookup found = ContentDir::Folder("content");
        if (!found) {
            Log::Error("[MatchHud] {}; the game cannot start", found.error);
            Application::Quit(ResourceController::kBrokenContentExitCode);
            return std::nullopt;
        }
        dir = found.path.string();
    }
    LoadResult result;
    std::optional<HudLayout> layout = HudLayout::LoadFromDirectory(dir, result);
    // Warnings are logged even when the layout loads; errors are logged just when there is no
    // layout.
    for (const auto& w : result.warnings) Log::Warning("[MatchHud] {}", w.ToString());
    if (!layout) {
        for (const auto& e : result.errors) Log::Error("[MatchHud] {}", e.ToString());
        Log::Error("[MatchHud] the HUD layout in {} is broken; the game cannot start", dir);
        Application::Quit(ResourceController::kBrokenContentExitCode);
    }
    return layout;
}

// Builds the match interface from top to bottom of the screen, then the popups and the confetti.
// The confetti parent is also searched for a CameraFollow, so passing the camera's object gives
// both the framing and the effect.
MatchHud BuildMatchHud(const Catalogue& catalogue, const HudLayout& layout, Transform& confettiParent) {
    MatchHud hud;
    GameObject& canvas = UIFactory::CreateCanvas("GameCanvas", 10);
    // Sets a floor under the canvas scale so that text of the base size can't fall below
    // minFontPixels. A minimum of 12 pixels and a base of 24 units would give 0.5.
    canvas.GetComponent<Canvas>()->minScaleFactor = layout.minFontPixels / kUIFontSize;
    hud.canvas.Reset(&canvas);
    Transform& root = canvas.transform();

    // The top of the screen is kept free for the banner advert.
    UIRect& top = UIFactory::CreateRect(root, "TopHud");
    // With the pivot at the bottom edge, the negative height comes off the top, so what hangs
    // under this rect starts below the banner. The band component recalculates the height later;
    // this line sets the starting value.
    top.pivot = {0.5f, 0.f};
    top.sizeDelta = {0.f, -Em(layout.bannerBand)};
    top.gameObject().AddComponent<BannerBand>().minUnits = Em(layout.bannerBand);
    Transform& topHud = top.transform();
    hud.levelText.Reset(&Text(topHud, "LevelText", "Level 1", layout.levelText, Colors::white));
    hud.levelText->GetComponent<UIRect>()->SetAnchoredPosition(Em2(layout.levelText.pos));

    // Scoreboard: a translucent panel of rows stacked in child order, as tall as its rows.
    const HudBox& boardBox = layout.scoreBoard;
    UIImage& boardBg =
        UIFactory::CreatePanel(topHud, "ScoreBoardPanel", glm::vec4(0.f, 0.f, 0.f, 0.25f), Em(boardBox.corner));
    UIRect& boardRect = *boardBg.GetComponent<UIRect>();
    boardRect.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    boardRect.pivot = {0.f, 1.f};
    boardRect.sizeDelta = Em2(boardBox.size);
    boardRect.SetAnchoredPosition(Em2(boardBox.pos));
    // The panel doesn't take touches, so a drag may begin over it.
    boardBg.raycastTarget = false;
    UIRect& rows = UIFactory::CreateRect(boardBg.transform(), "Rows");
    rows.Stretch(Em(boardBox.inset));
    auto& board = rows.gameObject().AddComponent<ScoreBoard>();
    board.botNames = catalogue.botNames;
    auto& stack = rows.gameObject().AddComponent<StackLayout>();
    stack.spacing = Em(boardBox.spacing);
    // The stack resizes the panel around the rows, so the height set from the layout is a starting
    // value.
    stack.fitTarget.Reset(&boardRect);
    stack.fitPadding = Em(boardBox.padding);
    hud.scoreBoard.Reset(&board);
    // Done once the board's rect exists, since the camera is told to keep clear of it.
    FrameCameraWithinMap(confettiParent.gameObject().GetComponent<CameraFollow>(), &boardRect);

    hud.countDownText.Reset(&Text(root, "CountDownText", "", layout.countDown, kOrange));

    Button& pause = UIFactory::CreateButton(topHud, HudNames::kPauseButton, "II", glm::vec4(0.f, 0.f, 0.f, 0.35f));
    pause.GetComponent<UIRect>()->Place(layout.pauseButton.anchor, Em2(layout.pauseButton.size),
                                        Em2(layout.pauseButton.pos));
    AddButtonSound(pause.gameObject());
    pause.onClick = [] {
        if (GameController* gc = Gc()) gc->Pause();
    };
    BindKey(pause, DesktopAction::Pause, HintSide::Below);

    BuildJoystick(root, layout);
    hud.tooHeavyText.Reset(&TooHeavy(root, layout));
    AddKeysHint(root, {0.5f, 0.035f}, KeysHint::Kind::Match);

    // Mission popup: the sentence stays on one line, at full size up to a two-digit level, smaller beyond.
    GameObject* content = nullptr;
    // PopupRoot points content at this popup's panel. The mission's parts must be added before the
    // result popup is made, which points the same variable at its own panel.
    auto& mission = PopupRoot<BasePopup>(root, "PopupMission", content, Em2(layout.missionPopup.size),
                                         Em(layout.missionPopup.corner));
    Text(content->transform(), "Title", "Mission", layout.missionTitle, kOrange);
    UIText& missionText = Text(content->transform(), "MissionText", "", layout.missionText, kInk, false);
    hud.missionText.Reset(&missionText);
    Button& confirm = UIFactory::CreateButton(content->transform(), HudNames::kConfirmButton, "Play", kGreen);
    confirm.GetComponent<UIRect>()->Place(layout.missionButton.anchor, Em2(layout.missionButton.size));
    AddButtonSound(confirm.gameObject());
    confirm.onClick = [] {
        if (GameController* gc = Gc()) gc->OnMissionConfirm();
    };
    BindKey(confirm, DesktopAction::Confirm);
    mission.gameObject().SetActive(false);
    hud.popupMission.Reset(&mission.gameObject());

    // Win banner.
    UIRect& winRoot = UIFactory::CreateRect(root, "PopupWin");
    // The root is a plain rect without a backdrop and the ribbon ignores touches, so the banner
    // doesn't block input as the dimmed popups do.
    UIImage& ribbon = UIFactory::CreatePanel(winRoot.transform(), "Content", kOrange, Em(layout.winBanner.corner));
    ribbon.GetComponent<UIRect>()->Place(layout.winBanner.anchor, Em2(layout.winBanner.size));
    ribbon.raycastTarget = false;
    Text(ribbon.transform(), "WinText", "You win!", layout.winText);
    auto& win = winRoot.gameObject().AddComponent<PopupWin>();
    win.scaleContent.Reset(&ribbon.transform());
    winRoot.gameObject().SetActive(false);
    hud.popupWin.Reset(&win);

    // Loss banner: the win banner's place and size, in the stamp's colour.
    UIRect& loseRoot = UIFactory::CreateRect(root, "PopupLose");
    UIImage& loseRibbon =
        UIFactory::CreatePanel(loseRoot.transform(), "Content", kVermillion, Em(layout.winBanner.corner));
    loseRibbon.GetComponent<UIRect>()->Place(layout.winBanner.anchor, Em2(layout.winBanner.size));
    loseRibbon.raycastTarget = false;
    Text(loseRibbon.transform(), "LoseText", "You lose", layout.winText);
    auto& lose = loseRoot.gameObject().AddComponent<BasePopup>();
    lose.scaleContent.Reset(&loseRibbon.transform());
    loseRoot.gameObject().SetActive(false);
    hud.popupLose.Reset(&lose);

    // Result popup, laid out from its top: the title with the stamp's place at its right, the podium rows
    // and the player's own rank stacked below (hidden rows take no room), the button at the bottom. The
    // two background heights fit three podium rows, and for a loss the rank row too.
    const HudBox& resultBox = layout.resultPopup;
    const float rowsTop = Em(resultBox.top), buttonRoom = Em(resultBox.bottom);  // the button with its margins
    const float rowHeight = Em(layout.resultRow.size.y), rowSpacing = Em(layout.resultRow.spacing);
    const float rowPitch = rowHeight + rowSpacing;
    // Three rows have two gaps between them, so one spacing is taken off again. With 3 above, rows
    // of 2, a spacing of 0.5 and 4 below, the pitch is 2.5 and the height 3 + 7.5 - 0.5 + 4 = 14.
    const float podiumHeight = rowsTop + 3 * rowPitch - rowSpacing + buttonRoom;
    auto& result = PopupRoot<PopupResult>(root, "PopupResult", content, {Em(resultBox.width), podiumHeight},
                                          Em(resultBox.corner));
    result.background.Reset(content->GetComponent<UIRect>());
    // The first entry is the height for the podium alone, the second has room for one more row: 14
    // and 16.5 with the numbers above.
    result.positions = {{podiumHeight, 0.f}, {podiumHeight + rowPitch, 0.f}};
    result.rowPitch = rowPitch;
    UIText& title = Text(content->transform(), "Title", "Result", layout.resultTitle, kOrange);
    title.GetComponent<UIRect>()->SetAnchoredPosition(Em2(layout.resultTitle.pos));
    UIRect& rowStack = PlaceRect(content->transform(), "Rows", {0.5f, 1.f}, {Em(layout.resultRow.size.x), 3 * rowPitch});
    // Hung from its top edge, so the offset below is the distance from the panel's top to the
    // first row.
    rowStack.pivot = {0.5f, 1.f};
    rowStack.SetAnchoredPosition({0.f, -rowsTop});
    rowStack.gameObject().AddComponent<StackLayout>().spacing = rowSpacing;
    for (int i = 0; i < 3; ++i)
        result.scoreResultItemUis.emplace_back(&ResultRow(rowStack.transform(), fmt::format("Row{}", i + 1), layout));
    // Created after the three podium rows because the stack follows child order, which puts the
    // player's own rank at the bottom.
    result.myRankItem.Reset(&ResultRow(rowStack.transform(), "MyRankItem", layout));
    const HudBox& stampBox = layout.loseStamp;
    UIImage& stamp = UIFactory::CreatePanel(content->transform(), "LoseTag", Colors::clear, Em(stampBox.corner));
    stamp.GetComponent<UIRect>()->Place(stampBox.anchor, Em2(stampBox.size), Em2(stampBox.pos));
    stamp.outlineWidth = Em(stampBox.outline);
    stamp.outlineColor = kVermillion;
    // The stamp is an outline over the panel and must not catch presses.
    stamp.raycastTarget = false;
    Text(stamp.transform(), "LoseText", "LOSE", layout.loseText, kVermillion, false);
    result.loseTag.Reset(&stamp.gameObject());
    const HudBox& buttonBox = layout.resultButton;
    const glm::vec2 buttonSize = Em2(buttonBox.size), buttonPos = Em2(buttonBox.pos);
    Button& next = UIFactory::CreateButton(content->transform(), HudNames::kNextLevelButton, "Next level", kGreen);
    // Next and retry share one place and one key, so they must not be shown together. Both start
    // hidden, and the popup holds a reference to each for showing the one that fits the outcome.
    next.GetComponent<UIRect>()->Place(buttonBox.anchor, buttonSize, buttonPos);
    AddButtonSound(next.gameObject());
    next.onClick = [] {
        if (GameController* gc = Gc()) gc->NextLevel();
    };
    BindKey(next, DesktopAction::Confirm);
    Button& retry = UIFactory::CreateButton(content->transform(), HudNames::kRetryButton, "Retry", kOrange);
    retry.GetComponent<UIRect>()->Place(buttonBox.anchor, buttonSize, buttonPos);
    AddButtonSound(retry.gameObject());
    retry.onClick = [] {
        if (GameController* gc = Gc()) gc->OnRestartButtonClick();
    };
    BindKey(retry, DesktopAction::Confirm);
    result.nextLvButton.Reset(&next.gameObject());
    result.retryButton.Reset(&retry.gameObject());
    next.gameObject().SetActive(false);
    retry.gameObject().SetActive(false);

    GameObject& confetti = Engine::Get().CreateObject("ResultConfetti", &confettiParent);
    // Relative to the parent: one unit down and six along its z axis, in view when the parent is
    // the camera.
    confetti.transform().SetLocalPosition({0.f, -1.f, 6.f});
    auto& ps = confetti.AddComponent<ParticleSystem>();
    ps.look = ParticleLook::Confetti;
    ps.bursts = {{0.f, 120}};
    ps.gravityModifier = 0.4f;
    ps.startSpeed = {3.f, 7.f};
    ps.startLifetime = {2.2f, 3.2f};  // it flutters down through the podium's reveal
    ps.drag = 0.6f;
    ps.spin = 9.f;
    ps.shape = ParticleShape::Cone;
    ps.coneAngle = 40;
    // Runs on real time, so the confetti keeps falling while the game clock is slowed or stopped.
    ps.useUnscaledTime = true;
    ps.startColors = {kOrange, HexColor("#56B4E9"), kGreen, HexColor("#F0E442"), HexColor("#CC79A7")};
    ps.inFrontOf.Reset(&result.gameObject());  // over the popup's dim backdrop, under its panel
    result.confettiPs.Reset(&ps);
    result.gameObject().SetActive(false);
    hud.popupResult.Reset(&result);
    PlayFeedback::Build(nullptr);
    return hud;
}

// Builds the tutorial's smaller interface: joystick, guide ribbon, hand hint and next button, with
// no scoreboard, banner band or popups. The camera is found by type here, and a missing one is
// accepted.
TutorialHud BuildTutorialHud(const HudLayout& layout) {
    TutorialHud hud;
    FrameCameraWithinMap(Engine::Get().FindObjectOfType<CameraFollow>());
    GameObject& canvas = UIFactory::CreateCanvas("GameCanvas", 10);
    canvas.GetComponent<Canvas>()->minScaleFactor = layout.minFontPixels / kUIFontSize;
    hud.canvas.Reset(&canvas);
    Transform& root = canvas.transform();
    BuildJoystick(root, layout);
    hud.tooHeavyText.Reset(&TooHeavy(root, layout));

    UIImage& ribbon = UIFactory::CreatePanel(root, "Ribbon", kOrange, Em(layout.guideRibbon.corner));
    ribbon.GetComponent<UIRect>()->Place(layout.guideRibbon.anchor, Em2(layout.guideRibbon.size));
    ribbon.raycastTarget = false;
    UIText& guide = Text(ribbon.transform(), "GuideText", "", layout.guideText);
    guide.wrap = true;
    // Hiding the ribbon hides the guide text too, since that is its child.
    ribbon.gameObject().SetActive(false);
    hud.ribbon.Reset(&ribbon.gameObject());
    hud.guideText.Reset(&guide);

    UIRect& hand = PlaceRect(root, "HandGuide", layout.handGuide.anchor, Em2(layout.handGuide.size));
    auto& handIcon = UIFactory::CreatePanel(hand.transform(), "Hand", Colors::white, Em(layout.handIcon.corner));
    handIcon.GetComponent<UIRect>()->Place(layout.handIcon.anchor, Em2(layout.handIcon.size));
    handIcon.sprite = "circle";
    handIcon.raycastTarget = false;
    // The joystick's ring the finger drags within, and the finger going round it.
    const glm::vec2 iconSize = Em2(layout.handIcon.size);
    // The corner radius is half the ring's width, which makes a circle when the icon is square: an
    // icon of 2 em gives a ring of 5 em with a radius of 2.5 em.
    UIImage& ring = UIFactory::CreatePanel(hand.transform(), "HandRing", glm::vec4(1.f, 1.f, 1.f, 0.22f), iconSize.x * 1.25f);
    ring.GetComponent<UIRect>()->Place(layout.handIcon.anchor, iconSize * 2.5f);
    ring.outlineWidth = Em(0.12f);
    ring.outlineColor = glm::vec4(1.f, 1.f, 1.f, 0.6f);
    ring.raycastTarget = false;
    // The ring is created after the hand, so it is moved to the front of the child order to be
    // drawn behind it.
    ring.transform().SetSiblingIndex(0);
    auto& drag = handIcon.gameObject().AddComponent<DragHint>();
    // Sideways, 0.75 of the icon's width plus the icon's own half makes 1.25, the ring's radius,
    // so a finger that far out just touches the ring's edge.
    drag.reach = {iconSize.x * 0.75f, iconSize.y * 0.4f};
    Text(hand.transform(), "HandText", "Touch and drag to move", layout.handText);
    AddKeysHint(hand.transform(), {0.5f, -0.15f}, KeysHint::Kind::Steering);
    // Unlike the ribbon and the next button, the hand hint is left switched on.
    hud.handGuide.Reset(&hand.gameObject());

    // Carries the same name as the button in the match's result popup, so a search by name works
    // in either scene.
    Button& next = UIFactory::CreateButton(root, HudNames::kNextLevelButton, "Next level", kGreen);
    next.GetComponent<UIRect>()->Place(layout.tutorialNextButton.anchor, Em2(layout.tutorialNextButton.size));
    AddButtonSound(next.gameObject());
    next.onClick = [] {
        if (GameController* gc = Gc()) gc->NextLevel();
    };
    BindKey(next, DesktopAction::Confirm, HintSide::Below);
    next.gameObject().SetActive(false);
    hud.nextLvButton.Reset(&next.gameObject());
    PlayFeedback::Build(nullptr);
    return hud;
}

// Returns the first button whose object has this name, or null when there is none; with
// duplicates, the search order decides.
Button* FindButton(const std::string& name) {
    for (Button* b : Engine::Get().FindObjectsOfType<Button>())
        if (b->gameObject().name == name) return b;
    return nullptr;
}

// Calls the button's click handler directly, without a pointer event. False means that no such
// button was found or that it isn't interactable. True means the click was delivered, not that the
// game acted on it, because the handlers do nothing without a controller.
bool PressButton(const std::string& name) {
    Button* b = FindButton(name);
    if (!b || !b->IsInteractable()) return false;
    b->OnClick();
    return true;
}

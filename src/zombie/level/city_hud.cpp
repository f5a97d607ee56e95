/*
 * Builds the city level's canvas in code and ties it to the level controller in both directions:
 * the widgets the controller updates are stored in its UI fields, and the button callbacks call
 * its methods. The returned CityHud holds the buttons and cool-down locks, and several of the same
 * buttons go to cityKeys for key and pad control. The hints and the pause, win and lose panels
 * start hidden. The pause callbacks toggle their own panel, while the two result panels are handed
 * to the controller.
 */
#include "zombie/look/zombie_palette.h"
#include "zombie/level/city_hud.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_factory.h"
#include "zombie/level/btn_lock.h"
#include "zombie/level/game_manage.h"
#include "zombie/misc/zombie_keys.h"

namespace {
using namespace ZombiePalette;
const Color kDim{0, 0, 0, 0.55f};
const Color kLock{0, 0, 0, 0.62f};

// The common label style. anchor is a fraction of the parent, so {0.5, 0.5} is its centre, and box
// is the label's size; shrinkToFit is set because texts such as rival names and the level line
// vary in length.
UIText& Text(Transform& parent, const std::string& name, const std::string& text, float size, glm::vec2 anchor,
             glm::vec2 box, Color color = Colors::white) {
    UIText& t = UIFactory::CreateText(parent, name, text, size, color);
    t.GetComponent<UIRect>()->Place(anchor, box);
    t.outline = true;
    t.bold = true;
    t.shrinkToFit = true;
    return t;
}

// A template so that a lambda can be handed straight to onClick, and moved into it when it is a
// temporary.
template <class F>
Button& Btn(Transform& parent, const std::string& name, const std::string& label, Color color, glm::vec2 anchor,
            glm::vec2 size, F&& onClick) {
    Button& b = UIFactory::CreateButton(parent, name, label, color);
    b.GetComponent<UIRect>()->Place(anchor, size);
    b.onClick = std::forward<F>(onClick);
    return b;
}

// A key chip on a button, hidden until the keys set it (cityKeys shows it while a key or pad is in use).
// `anchor` is the point of the button it sits on; `offset` moves its centre from there.
cityKeys::Chip KeyChip(Button& b, CityKey key, glm::vec2 anchor, glm::vec2 offset) {
    const glm::vec2 size{Em(1.9f), Em(1.1f)};
    UIImage& chip = UIFactory::CreatePanel(b.transform(), "KeyChip", Color{0, 0, 0, 0.55f}, Em(0.3f));
    // Neither the chip nor its text takes pointer hits, so they cannot catch a click meant for
    // something below them.
    chip.raycastTarget = false;
    chip.outlineWidth = Em(0.05f);
    chip.outlineColor = Color{1, 1, 1, 0.7f};
    chip.GetComponent<UIRect>()->Place(anchor, size, offset);
    UIText& text = UIFactory::CreateText(chip.transform(), "Key", "", Em(0.6f));
    text.GetComponent<UIRect>()->Stretch(Em(0.1f));
    text.bold = true;
    text.shrinkToFit = true;
    text.raycastTarget = false;
    chip.gameObject().SetActive(false);
    cityKeys::Chip c;
    c.key = key;
    c.chip.Reset(&chip.gameObject());
    c.text.Reset(&text);
    return c;
}
// Beside a button's right edge, or above its top.
cityKeys::Chip ChipRight(Button& b, CityKey key) { return KeyChip(b, key, {1.f, 0.5f}, {Em(0.25f) + Em(0.95f), 0.f}); }
// The offset is a gap plus half the chip, because it moves the chip's centre: here 0.2 plus 0.55,
// half the 1.1 height. ChipRight uses 0.25 plus 0.95, half the 1.9 width. A change to the chip's
// size must be carried into both.
cityKeys::Chip ChipAbove(Button& b, CityKey key) { return KeyChip(b, key, {0.5f, 1.f}, {0.f, Em(0.2f) + Em(0.55f)}); }

// A result panel: a title, an optional line, and two buttons.
GameObject& ResultPanel(Transform& root, const std::string& name, const std::string& title, Color titleColor) {
    // The dimmed backdrop is the parent and the object returned, so hiding it hides the box with
    // it. Callers add their buttons to the box, which they look up by its name.
    UIImage& dim = UIFactory::CreatePanel(root, name, kDim);
    UIImage& box = UIFactory::CreatePanel(dim.transform(), "Content", kPanel, Em(1));
    box.GetComponent<UIRect>()->Place({0.5f, 0.52f}, {Em(16), Em(10)});
    Text(box.transform(), "Title", title, Em(1.8f), {0.5f, 0.8f}, {Em(14), Em(2.4f)}, titleColor);
    return dim.gameObject();
}
}  // namespace

CityHud BuildCityHud(gameManage& gm) {
    CityHud hud;
    // The callbacks capture this Ref and test it before use, so they hold no bare reference to a
    // controller that may be gone when a click arrives.
    Ref<gameManage> ref(gm);
    GameObject& canvas = UIFactory::CreateCanvas("GameCanvas", 10);
    Transform& root = canvas.transform();

    UIImage& top = UIFactory::CreatePanel(root, "LevelBar", kPanel, Em(0.8f));
    top.GetComponent<UIRect>()->Place({0.5f, 0.96f}, {Em(16), Em(1.8f)});
    gm.levelText.Reset(&Text(top.transform(), "levelText", "", Em(0.9f), {0.5f, 0.5f}, {Em(15), Em(1.4f)}));

    UIImage& coinBar = UIFactory::CreatePanel(root, "CoinBar", kPanel, Em(0.8f));
    coinBar.GetComponent<UIRect>()->Place({0.83f, 0.9f}, {Em(6), Em(1.7f)});
    UIImage& coinIcon = UIFactory::CreatePanel(coinBar.transform(), "CoinIcon", kGold);
    coinIcon.sprite = "circle";
    coinIcon.GetComponent<UIRect>()->Place({0.17f, 0.5f}, {Em(0.9f), Em(0.9f)});
    gm.coinText.Reset(&Text(coinBar.transform(), "coinText", "0", Em(0.9f), {0.6f, 0.5f}, {Em(4), Em(1.3f)}, kGold));

    // The rivals' names, one line each under the template.
    UIRect& list = UIFactory::CreateRect(root, "nameList");
    list.Place({0.2f, 0.86f}, {Em(8), Em(1.2f)});
    UIText& entry = Text(list.transform(), "nameInUI", "", Em(0.6f), {0.5f, 0.5f}, {Em(8), Em(1.1f)});
    entry.gameObject().SetActive(false);
    gm.nameInUI.Reset(&entry);

    UIText& show = Text(root, "showText", "", Em(1.3f), {0.5f, 0.72f}, {Em(20), Em(2.2f)}, kOrange);
    show.gameObject().SetActive(false);
    gm.showText.Reset(&show);

    GameObject& control = Text(root, "controlTis", "Drag anywhere to lead your horde", Em(0.8f), {0.5f, 0.3f},
                               {Em(18), Em(1.4f)}).gameObject();
    control.SetActive(false);
    GameObject& play = Text(root, "playTis", "Bite civilians, destroy every rival horde", Em(0.8f), {0.5f, 0.26f},
                            {Em(18), Em(1.4f)}).gameObject();
    play.SetActive(false);
    gm.controlTis.Reset(&control);
    gm.playTis.Reset(&play);

    // Heal and add, each with its cool-down overlay emptying from full.
    auto lockButton = [&](const std::string& name, const std::string& label, Color color, glm::vec2 anchor,
                          Ref<btnLock>& lockOut) -> Button& {
        // The handler is empty for now because the real one needs the lock, which is created
        // below; both real handlers are assigned after the two buttons exist.
        Button& b = Btn(root, name, label, color, anchor, {Em(3.4f), Em(3.4f)}, [] {});
        UIImage& over = UIFactory::CreatePanel(b.transform(), "lockShow", kLock, Em(0.5f));
        over.fillMethod = FillMethod::Vertical;
        // No cool-down runs at the start, so the overlay begins empty; the lock's begin fills it.
        over.SetFillAmount(0);
        // The overlay lies on the button and would otherwise be in the way of its clicks.
        over.raycastTarget = false;
        btnLock& l = b.gameObject().AddComponent<btnLock>();
        l.lockShow.Reset(&over);
        lockOut.Reset(&l);
        return b;
    };
    Button& recover = lockButton("btnRecover", "Heal", kGreen, {0.76f, 0.1f}, hud.recoverLock);
    Button& add = lockButton("btnAddZombie", "+1", kBlue, {0.92f, 0.1f}, hud.addLock);
    // The handlers outlive this function, so they capture copies of the lock refs instead of
    // referring to the local hud.
    Ref<btnLock> recoverLock = hud.recoverLock, addLock = hud.addLock;
    recover.onClick = [ref, recoverLock] {
        if (ref && recoverLock) ref->btnRecover(*recoverLock);
    };
    add.onClick = [ref, addLock] {
        if (ref && addLock) ref->btnAddZombie(*addLock);
    };
    hud.recover.Reset(&recover);
    hud.addZombie.Reset(&add);

    // Pause covers the level with resume and back.
    UIImage& pausePanel = UIFactory::CreatePanel(root, "pauseUI", kDim);
    // The panel is made before the pause button because that button's handler captures it.
    Ref<GameObject> pauseRef(pausePanel.gameObject());
    // Pausing tells the controller first and then shows the panel; resuming hides the panel first
    // and then tells the controller.
    Button& pause = Btn(root, "btnPause", "II", kPanel, {0.08f, 0.96f}, {Em(2.2f), Em(2.2f)}, [ref, pauseRef] {
        if (ref) ref->btnPause();
        if (pauseRef) pauseRef->SetActive(true);
    });
    hud.pause.Reset(&pause);
    hud.resume.Reset(&Btn(pausePanel.transform(), "btnResume", "Resume", kGreen, {0.5f, 0.55f}, {Em(9), Em(2.6f)},
                          [ref, pauseRef] {
                              if (pauseRef) pauseRef->SetActive(false);
                              if (ref) ref->btnResume();
                          }));
    hud.back.Reset(&Btn(pausePanel.transform(), "btnMain", "Menu", kPanel, {0.5f, 0.42f}, {Em(9), Em(2.6f)}, [ref] {
        if (ref) ref->btnMain();
    }));
    pausePanel.gameObject().SetActive(false);

    GameObject& win = ResultPanel(root, "gameWinUI", "Victory!", kGold);
    // Depends on the name ResultPanel gives its box. Renaming the box there means changing this
    // lookup and the one for the lose panel.
    Transform& winBox = *win.transform().Find("Content");
    gm.rewardText.Reset(&Text(winBox, "rewardText", "", Em(1.3f), {0.5f, 0.55f}, {Em(10), Em(2)}, kGold));
    // The forward action sits on the right at 0.72 and Menu on the left at 0.28, mirrored about
    // the centre; the lose panel uses the same places for Retry and Menu.
    hud.next.Reset(&Btn(winBox, "btnNext", "Next", kGreen, {0.72f, 0.2f}, {Em(6), Em(2.4f)}, [ref] {
        if (ref) ref->btnNext();
    }));
    hud.winMain.Reset(&Btn(winBox, "btnMain", "Menu", kPanel, {0.28f, 0.2f}, {Em(6), Em(2.4f)}, [ref] {
        if (ref) ref->btnMain();
    }));
    win.SetActive(false);
    gm.gameWinUI.Reset(&win);

    GameObject& lose = ResultPanel(root, "gameLoseUI", "Your horde is gone", kRed);
    Transform& loseBox = *lose.transform().Find("Content");
    hud.retry.Reset(&Btn(loseBox, "btnRestart", "Retry", kGreen, {0.72f, 0.2f}, {Em(6), Em(2.4f)}, [ref] {
        if (ref) ref->btnRestart();
    }));
    hud.loseMain.Reset(&Btn(loseBox, "btnMain", "Menu", kPanel, {0.28f, 0.2f}, {Em(6), Em(2.4f)}, [ref] {
        if (ref) ref->btnMain();
    }));
    lose.SetActive(false);
    gm.gameLoseUI.Reset(&lose);

    // The keys get the same button objects the pointer uses, so this block must come after all of
    // them are created. The three Menu buttons are not passed on and have no chip.
    auto& keys = canvas.AddComponent<cityKeys>();
    keys.recover = hud.recover;
    keys.addZombie = hud.addZombie;
    keys.pause = hud.pause;
    keys.resume = hud.resume;
    keys.next = hud.next;
    keys.retry = hud.retry;
    // Resume, Next and Retry share the Confirm key but sit on different panels, so the panels are
    // passed along with the buttons.
    keys.pausePanel.Reset(&pausePanel.gameObject());
    keys.winPanel.Reset(&win);
    keys.losePanel.Reset(&lose);
    // Heal and add sit at the bottom edge: their chips go above them; the others' go to their right.
    keys.chips = {ChipAbove(recover, CityKey::Heal),    ChipAbove(add, CityKey::Add),
                  ChipRight(pause, CityKey::Pause),      ChipRight(*hud.resume, CityKey::Confirm),
                  ChipRight(*hud.next, CityKey::Confirm), ChipRight(*hud.retry, CityKey::Confirm)};

    // The new components get their pending wake-up here, after their fields are set and before the
    // caller uses the refs.
    Engine::Get().FlushAwake();
    return hud;
}

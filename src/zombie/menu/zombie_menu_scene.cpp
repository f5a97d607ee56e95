/*
 * Builds the menu scene in code and connects it to mainManage. Register gives the engine a prepare
 * step that bakes the navmesh and a build step that installs it, loads the content and calls
 * Build, or shows an error if the content is refused. Build makes the stage, then the manager,
 * then the widgets, storing each one the manager must update in its Ref fields. Clicks travel the
 * other way, through button handlers that call the manager's methods. Where no model factory or
 * birth effect is supplied, simple figures and particles made here take their place.
 */
#include "zombie/look/zombie_palette.h"
#include "zombie/menu/zombie_menu_scene.h"

#include <memory>
#include <mutex>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"
#include "platform/pool/pool.h"
#include "platform/ui/camera.h"
#include "platform/ui/model.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/ui_factory.h"
#include "zombie/menu/menu_birth_fx.h"
#include "zombie/menu/menu_flash.h"
#include "zombie/menu/menu_walker.h"
#include "zombie/misc/zombie_keys.h"

namespace {
constexpr float kStageSize = 16.f;   // the walkable square
constexpr float kGroundSize = 40.f;  // the ground drawn, reaching past the top of the screen
using namespace ZombiePalette;
const Color kDim{0, 0, 0, 0.6f};
const Color kBarBack{1, 1, 1, 0.18f};

// The stage's navmesh, baked once on the first load's worker.
struct StageNav {
    // Guards mesh, which the prepare step writes and the build step reads.
    std::mutex mutex;
    std::shared_ptr<NavMeshData> mesh;
};
StageNav& Nav() {
    static StageNav n;
    return n;
}

void BakeStage(std::atomic<float>& progress) {
    // Held for the whole bake, so a second caller waits and then finds the mesh ready instead of
    // baking it again.
    std::lock_guard<std::mutex> lock(Nav().mutex);
    if (Nav().mesh) return;
    NavBuildInput in;
    // Centred on the origin: a size of 16 gives -8 to 8 on both axes.
    in.groundMin = glm::vec2(-kStageSize * 0.5f);
    in.groundMax = glm::vec2(kStageSize * 0.5f);
    in.agentRadius = 0.3f;
    in.agentHeight = 1.5f;
    in.threads = 1;
    std::string error;
    Nav().mesh = NavMeshBuilder::Build(in, &progress, &error);
    // A failed bake leaves mesh null, so the next load tries again and the current scene is built
    // without installing one.
    if (!Nav().mesh) Log::Error("[ZombieMenuScene] the stage's navmesh could not be baked: {}", error);
}

// Stand-in figures: one shirt colour and one head shape per type, so types differ by more than colour.
const Color kShirts[] = {HexColor("#56B4E9"), HexColor("#E69F00"), HexColor("#D55E00"), HexColor("#009E73"),
                         HexColor("#CC79A7")};

std::string StandInModel(int type) {
    const std::string name = "menu_standin" + std::to_string(type);
    // The name serves as the cache key: each type's figure is described once and found here from
    // then on.
    if (ModelLibrary::Get().Find(name)) return name;
    ModelDescription d;
    d.name = name;
    const float halfTurn = 3.14159265f;  // the swing phases of opposite limbs
    // The reference returned points into d.parts and may dangle after the next call, when the
    // vector grows. Finish a part's swing before adding another, as the loop below does.
    auto part = [&](const char* n, Primitive s, glm::vec3 p, glm::vec3 sc, int slot) -> ModelPart& {
        ModelPart m;
        m.name = n;
        m.shape = s;
        m.position = p;
        m.scale = sc;
        m.colorSlot = slot;
        d.parts.push_back(m);
        return d.parts.back();
    };
    // Each pass builds one side, with side mirroring the x positions. The phases are crossed: on
    // side -1 the leg starts at 0 and the arm at half a turn, on side 1 the reverse, so each arm
    // swings with the opposite leg.
    for (int side : {-1, 1}) {
        ModelPart& leg = part("leg", Primitive::Box, {0.12f * side, 0.25f, 0}, {0.17f, 0.5f, 0.17f}, 3);
        leg.swing = {{1, 0, 0}, 30, side < 0 ? 0 : halfTurn, {0, 0.5f, 0}, 0.04f};
        ModelPart& arm = part("arm", Primitive::Box, {0.3f * side, 0.98f, 0.22f}, {0.13f, 0.13f, 0.5f}, 1);
        arm.swing = {{1, 0, 0}, 8, side < 0 ? halfTurn : 0, {0.3f * side, 0.98f, 0}, 0};
        part("eye", Primitive::Sphere, {0.07f * side, 1.26f, 0.15f}, glm::vec3(0.06f), 2);
    }
    part("body", Primitive::RoundedBox, {0, 0.8f, 0}, {0.46f, 0.56f, 0.28f}, 0);
    const Primitive heads[] = {Primitive::Sphere, Primitive::Box, Primitive::RoundedBox, Primitive::Sphere,
                               Primitive::Cylinder};
    const glm::vec3 headSizes[] = {glm::vec3(0.34f), glm::vec3(0.3f), {0.4f, 0.3f, 0.34f}, {0.3f, 0.38f, 0.3f},
                                   {0.38f, 0.3f, 0.38f}};
    // Heads and shirts repeat after five types: type 5 looks like type 0 but is registered under
    // its own name. The type must not be negative, as the remainder is used as an index.
    const int shape = type % 5;
    part("head", heads[shape], {0, 1.25f, 0.02f}, headSizes[shape], 1);
    // The order matches the slot numbers given to the parts: 0 body, 1 arms and head, 2 eyes, 3
    // legs.
    d.defaultColors = {kShirts[type % 5], HexColor("#8FB27A"), HexColor("#C0392B"), HexColor("#3B3B4F")};
    d.shadowRadius = 0.35f;
    ModelLibrary::Get().Register(std::move(d));
    return name;
}

void RegisterStandInBirthFx() {
    // Build comes here on each load that finds no birth effect of the menu's own, so a second
    // registration has to be avoided.
    if (Pool::Get().HasTemplate(ZombieMenuScene::kStandInBirthFx)) return;
    Pool::Get().RegisterTemplate({ZombieMenuScene::kStandInBirthFx, [] () -> GameObject& {
        GameObject& go = Engine::Get().CreateObject(ZombieMenuScene::kStandInBirthFx);
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.bursts = {{0, 40}};
        ps.shape = ParticleShape::Hemisphere;
        ps.shapeRadius = 0.4f;
        ps.startSpeed = {1.f, 2.5f};
        // The longest life, 0.9 s, is shorter than the default 1.2 s menuBirthFx waits, so the
        // burst has died away before the object returns to the pool.
        ps.startLifetime = {0.5f, 0.9f};
        ps.startColors = {HexColor("#9BE15D"), HexColor("#E8F5A1"), HexColor("#4E8F3A")};
        ps.gravityModifier = -0.2f;
        go.AddComponent<menuBirthFx>();
        return go;
    }});
}

UIText& Text(Transform& parent, const std::string& name, const std::string& text, float size, glm::vec2 anchor,
             glm::vec2 box, Color color = Colors::white) {
    // The labels come from the content file and can be of any length, so each one shrinks to fit
    // its box.
    UIText& t = UIFactory::CreateText(parent, name, text, size, color);
    t.GetComponent<UIRect>()->Place(anchor, box);
    t.outline = true;
    t.bold = true;
    t.shrinkToFit = true;
    return t;
}

Button& MenuButton(Transform& parent, const std::string& name, const std::string& label, Color color, glm::vec2 anchor,
                   glm::vec2 size, Ref<mainManage> menu, void (mainManage::*handler)()) {
    Button& b = UIFactory::CreateButton(parent, name, label, color);
    b.GetComponent<UIRect>()->Place(anchor, size);
    // Captures a Ref and not a plain pointer, so a click after the manager is gone does nothing.
    b.onClick = [menu, handler] {
        if (mainManage* m = menu.get()) (m->*handler)();
    };
    return b;
}

// Carries the two widgets from Row to Build, which stores them in the manager's Refs; it owns
// neither.
struct UpgradeRow {
    Slider* slider = nullptr;
    UIText* price = nullptr;
};

// Label, level bar, and the price's parent holding the price and its buy button (hidden as one).
UpgradeRow Row(Transform& parent, const std::string& name, const std::string& label, Color color, glm::vec2 anchor,
               glm::vec2 size, Ref<mainManage> menu, void (mainManage::*buy)()) {
    // The object names are put together from name: "Life" gives LifeRow, LifeSlider, PieceTextLife
    // and btnUpgradeLife.
    UIRect& row = UIFactory::CreateRect(parent, name + "Row");
    row.Place(anchor, size);
    Text(row.transform(), name + "Label", label, Em(0.8f), {0.13f, 0.5f}, {Em(4.5f), Em(1.3f)});
    UpgradeRow r;
    r.slider = &UIFactory::CreateSlider(row.transform(), name + "Slider", kBarBack, color, Em(0.3f));
    r.slider->GetComponent<UIRect>()->Place({0.48f, 0.5f}, {Em(7.5f), Em(0.6f)});
    // This extra level is needed because mainManage deactivates the price text's parent at the top
    // upgrade level. With the text placed directly in the row, the label and the full level bar
    // would vanish too.
    UIRect& priceParent = UIFactory::CreateRect(row.transform(), name + "Price");
    priceParent.Place({0.84f, 0.5f}, {Em(6), Em(2)});
    UIImage& coin = UIFactory::CreatePanel(priceParent.transform(), "CoinIcon", kGold);
    coin.sprite = "circle";
    coin.GetComponent<UIRect>()->Place({0.1f, 0.5f}, {Em(0.8f), Em(0.8f)});
    r.price = &Text(priceParent.transform(), "PieceText" + name, "", Em(0.8f), {0.4f, 0.5f}, {Em(2.8f), Em(1.3f)}, kGold);
    MenuButton(priceParent.transform(), "btnUpgrade" + name, "+", color, {0.82f, 0.5f}, {Em(1.8f), Em(1.8f)}, menu, buy);
    return r;
}
}  // namespace

// Returns a reference, so another path can be assigned before the scene is built. The default is
// looked up once, on the first call.
std::string& ZombieMenuScene::contentPath() {
    static std::string path = DefaultMenuContentPath();
    return path;
}

void ZombieMenuScene::Register() {
    SceneDefinition def;
    def.name = kSceneName;
    def.prepare = [](std::atomic<float>& progress) { BakeStage(progress); };
    def.build = [] {
        EventStream::Scene(kSceneName);
        {
            std::lock_guard<std::mutex> lock(Nav().mutex);
            // Takes the same lock as the bake, and leaves the navigation system alone if there is
            // no mesh.
            if (Nav().mesh) NavSystem::Get().SetNavMesh(Nav().mesh);
        }
        MenuContent content;
        MenuContentResult r = LoadMenuContent(contentPath(), content);
        if (!r.ok) {
            for (const auto& e : r.errors) Log::Error("[ZombieMenuScene] {}", e);
            // Without its content the menu cannot price anything; say so where the player looks.
            GameObject& canvas = UIFactory::CreateCanvas("MainCanvas", 10);
            UIFactory::CreatePanel(canvas.transform(), "Backdrop", kPanel);
            // Only the first problem fits on screen; the loop above has logged them all. front()
            // is valid because a refused result holds at least one error.
            UIText& t = Text(canvas.transform(), "ContentError", r.errors.front(), Em(0.6f), {0.5f, 0.5f},
                             {Em(20), Em(10)}, kOrange);
            t.wrap = true;
            // Leaves without a mainManage, so no button can spend coins at unknown prices.
            return;
        }
        Build(content);
    };
    Engine::Get().RegisterScene(std::move(def));
}

GameObject* ZombieMenuScene::CreateStandIn(int type, const glm::vec3& position, const glm::quat& rotation,
                                           Transform* target) {
    GameObject& go = Engine::Get().CreateObject("zombie" + std::to_string(type));
    go.transform().SetPositionAndRotation(position, rotation);
    go.AddComponent<ModelRenderer>().model = StandInModel(type);
    // Must be set before the walker's Start, which gathers its points from the target only once.
    go.AddComponent<menuWalker>().target.Reset(target);
    Engine::Get().FlushAwake();
    return &go;
}

// Fills the manager's tables, texts and widgets before FlushAwake at the end. They have to be in
// place when mainManage::Start runs, since it shows the balance and the first type at once and
// silently passes over a widget whose Ref is still empty.
mainManage& ZombieMenuScene::Build(const MenuContent& content) {
    // The stage: ground, camera, the spot the model appears at and the points it walks among.
    if (!ModelLibrary::Get().Find("menu_stage"))
        ModelLibrary::Get().Register(ModelKit::Ground("menu_stage", kGroundSize, HexColor("#5E6B57"), HexColor("#3A4236")));
    GameObject& stage = Engine::Get().CreateObject("Stage");
    stage.AddComponent<ModelRenderer>().model = "menu_stage";
    stage.GetComponent<ModelRenderer>()->castShadow = false;

    GameObject& cam = Engine::Get().CreateObject("MainCamera");
    cam.tag = "MainCamera";
    Camera& camera = cam.AddComponent<Camera>();
    camera.fieldOfView = 38;
    camera.backgroundColor = HexColor("#1E2A26");
    // Far enough back that the whole walk stays in the band between the description and the panels.
    cam.transform().SetPosition({0, 4.2f, -9.5f});
    cam.transform().LookAt({0, -0.9f, 0});

    GameObject& createPoint = Engine::Get().CreateObject("createPoint");
    createPoint.transform().SetRotation(Quat::Euler(0, 180, 0));  // facing the camera
    GameObject& target = Engine::Get().CreateObject("menuTarget");
    // Positions relative to the target. menuWalker adds the target itself to its list, so the
    // model has five goals: these four and the centre.
    const glm::vec3 points[] = {{-1.4f, 0, 0.8f}, {1.4f, 0, 0.8f}, {-0.9f, 0, -0.9f}, {0.9f, 0, -0.9f}};
    for (int i = 0; i < 4; ++i) {
        GameObject& p = Engine::Get().CreateObject("point" + std::to_string(i), &target.transform());
        p.transform().SetLocalPosition(points[i]);
    }

    GameObject& manager = Engine::Get().CreateObject("mainManage");
    mainManage& menu = manager.AddComponent<mainManage>();
    // Copied into the button handlers below, which are created before the manager is fully set up
    // but use it only when clicked.
    Ref<mainManage> ref(menu);
    menu.zombieObj = content.zombieObj;
    menu.zombieXS = content.zombieXS;
    menu.skillStr = content.skillStr;
    menu.zombieUnlockLevel = content.zombieUnlockLevel;
    menu.unlockStr = content.unlockText;
    menu.successStr = content.successText;
    menu.createPoint.Reset(&createPoint.transform());
    menu.target.Reset(&target.transform());
    // A supplied factory takes precedence. The fallback ignores the template name and picks its
    // figure by type number alone.
    if (createModel) {
        menu.createModel = createModel;
    } else {
        menu.createModel = [](const std::string&, int type, const glm::vec3& p, const glm::quat& r, Transform* t) {
            return CreateStandIn(type, p, r, t);
        };
    }
    // The name is replaced along with the registration, because check looks the effect up by
    // menu.birthFx on each redraw.
    if (!Pool::Get().HasTemplate(menu.birthFx)) {
        RegisterStandInBirthFx();
        menu.birthFx = kStandInBirthFx;
    }

    // The canvas, top to bottom.
    GameObject& canvas = UIFactory::CreateCanvas("MainCanvas", 10);
    Transform& root = canvas.transform();

    UIImage& coinBar = UIFactory::CreatePanel(root, "CoinBar", kPanel, Em(0.8f));
    coinBar.GetComponent<UIRect>()->Place({0.5f, 0.955f}, {Em(8), Em(2)});
    UIImage& coinIcon = UIFactory::CreatePanel(coinBar.transform(), "CoinIcon", kGold);
    coinIcon.sprite = "circle";
    coinIcon.GetComponent<UIRect>()->Place({0.15f, 0.5f}, {Em(1.1f), Em(1.1f)});
    // The "0" is a placeholder until Start writes the stored balance over it.
    menu.coinText.Reset(&Text(coinBar.transform(), "CoinText", "0", Em(1), {0.58f, 0.5f}, {Em(5.5f), Em(1.5f)}, kGold));

    UIImage& skillPanel = UIFactory::CreatePanel(root, "SkillPanel", kPanel, Em(0.8f));
    skillPanel.GetComponent<UIRect>()->Place({0.5f, 0.87f}, {Em(21), Em(2.8f)});
    UIText& skill = Text(skillPanel.transform(), "SkillText", "", Em(0.75f), {0.5f, 0.5f}, {Em(20), Em(2.4f)});
    skill.wrap = true;
    menu.skillText.Reset(&skill);

    // Collects the buttons as they are created further down, so each must be stored here as well
    // as placed on the canvas.
    auto& keys = root.gameObject().AddComponent<menuKeys>();
    keys.previous.Reset(&MenuButton(root, "btnPrevious", "<", kPanel, {0.09f, 0.64f}, {Em(2.4f), Em(3)}, ref, &mainManage::btnPrevious));
    keys.next.Reset(&MenuButton(root, "btnNext", ">", kPanel, {0.91f, 0.64f}, {Em(2.4f), Em(3)}, ref, &mainManage::btnNext));

    // The shown type's upgrades, or its lock, in the same place.
    const glm::vec2 typeBox{Em(21), Em(5.4f)};
    UIImage& property = UIFactory::CreatePanel(root, "propertyUI", kPanel, Em(0.8f));
    property.GetComponent<UIRect>()->Place({0.5f, 0.33f}, typeBox);
    UpgradeRow life = Row(property.transform(), "Life", content.lifeLabel, kGreen, {0.5f, 0.74f},
                          {typeBox.x, Em(2.4f)}, ref, &mainManage::btnUpgradeLife);
    UpgradeRow atk = Row(property.transform(), "Atk", content.atkLabel, kRed, {0.5f, 0.26f}, {typeBox.x, Em(2.4f)},
                         ref, &mainManage::btnUpgradeAtk);
    // The whole panel, so locking a type hides both rows together with their buy buttons.
    menu.propertyUI.Reset(&property.gameObject());
    menu.lifeSlider.Reset(life.slider);
    menu.pieceTextLife.Reset(life.price);
    menu.atkSlider.Reset(atk.slider);
    menu.pieceTextAtk.Reset(atk.price);

    UIImage& lock = UIFactory::CreatePanel(root, "lockText", kPanel, Em(0.8f));
    lock.GetComponent<UIRect>()->Place({0.5f, 0.33f}, typeBox);
    menu.unlockText.Reset(&Text(lock.transform(), "UnlockText", "", Em(0.9f), {0.5f, 0.5f}, {Em(19), Em(1.8f)}, kOrange));
    // Hidden at first; check then shows either this panel or the upgrades, depending on the
    // player's level.
    lock.gameObject().SetActive(false);
    menu.lockText.Reset(&lock.gameObject());

    UIImage& speedPanel = UIFactory::CreatePanel(root, "SpeedPanel", kPanel, Em(0.8f));
    speedPanel.GetComponent<UIRect>()->Place({0.5f, 0.2f}, {typeBox.x, Em(2.8f)});
    // Stands outside the property panel, so speed can still be bought while a locked type is
    // shown.
    UpgradeRow speed = Row(speedPanel.transform(), "Speed", content.speedLabel, kBlue, {0.5f, 0.5f},
                           {typeBox.x, Em(2.4f)}, ref, &mainManage::btnUpgradeSpeed);
    menu.speedSlider.Reset(speed.slider);
    menu.pieceTextSpeed.Reset(speed.price);

    // Decided when the scene is built: a callback set later adds no button until the next load.
    // The click tests it again, as it may have been cleared since.
    if (onLeave) {
        Button& leave = UIFactory::CreateButton(root, "btnLeave", "Ants", kPanel);
        leave.GetComponent<UIRect>()->Place({0.12f, 0.955f}, {Em(4), Em(2)});
        leave.onClick = [] {
            if (onLeave) onLeave();
        };
    }
    keys.play.Reset(
        &MenuButton(root, "btnPlay", content.playLabel, kGreen, {0.5f, 0.08f}, {Em(9), Em(2.6f)}, ref, &mainManage::btnPlay));

    // The confirmation pops in and fades away by itself.
    UIText& success = Text(root, "SuccesText", content.successText, Em(1.2f), {0.5f, 0.5f}, {Em(16), Em(2)}, kGreen);
    // Set while the notice is being built, because menuFlash reads it each time it plays.
    success.gameObject().AddComponent<menuFlash>().showSeconds = content.successSeconds;
    // Stays hidden until Confirm activates it, which starts the pop and the fade.
    success.gameObject().SetActive(false);
    menu.succesText.Reset(&success);

    // The no-money panel covers the menu until its button closes it.
    UIImage& noMoney = UIFactory::CreatePanel(root, "noMoneyUI", kDim);
    UIImage& box = UIFactory::CreatePanel(noMoney.transform(), "Content", kPanel, Em(1));
    box.GetComponent<UIRect>()->Place({0.5f, 0.5f}, {Em(15), Em(7)});
    Text(box.transform(), "NoMoneyText", content.noMoneyText, Em(1), {0.5f, 0.68f}, {Em(13), Em(1.8f)}, kOrange);
    Button& ok = UIFactory::CreateButton(box.transform(), "btnNoMoneyOk", content.okLabel, kGreen);
    ok.GetComponent<UIRect>()->Place({0.5f, 0.25f}, {Em(6), Em(2.2f)});
    Ref<GameObject> noMoneyRef(noMoney.gameObject());
    // The handler holds its own Ref to the panel, so closing does not depend on the manager and
    // does nothing once the panel is gone.
    ok.onClick = [noMoneyRef] {
        if (GameObject* p = noMoneyRef.get()) p->SetActive(false);
    };
    // Starts closed; a purchase the balance cannot cover opens it.
    noMoney.gameObject().SetActive(false);
    menu.noMoneyUI.Reset(&noMoney.gameObject());
    keys.noMoneyOk.Reset(&ok);
    keys.noMoneyPanel.Reset(&noMoney.gameObject());

    Engine::Get().FlushAwake();
    return menu;
}

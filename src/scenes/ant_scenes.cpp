/*
 * Builds the two match scenes in code and keeps the navigation meshes they need.
 * RegisterAntGameScenes gives the engine a build function for each scene and, unless slices are
 * asked for, a preparation that bakes a mesh for each map scale. Preparation, slices and builds
 * share one mutex-guarded cache, so a size baked by one is reused by the others. A build first
 * needs the catalogue and the HUD layout, then installs the mesh, creates camera, ground and HUD,
 * and finally wires these into the scene's controller.
 */
#include "scenes/ant_scenes.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "ants/autopilot.h"
#include "ants/camera_follow.h"
#include "ants/my_main_ant.h"
#include "app/run_options.h"
#include "app/save_controller.h"
#include "startup/scene_controller.h"
#include "content/resource_controller.h"
#include "match/game_controller.h"
#include "match/lost_ant_controller.h"
#include "colony/match_events.h"
#include "match/template_names.h"
#include "match/time_controller.h"
#include "match/tutorial_controller.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"
#include "platform/pool/pool.h"
#include "platform/ui/camera.h"
#include "platform/ui/model.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/ui_text.h"
#include "scenes/ant_templates.h"
#include "scenes/match_hud.h"
#include "ui/popup_result.h"
#include "ui/popup_win.h"
#include "ui/score_board.h"
#include "world/my_nest.h"
#include "world/sugar.h"
#include "world/sugar_generator.h"

namespace {
const std::string kGroundModel = "ground";
const std::string kSurroundModel = "ground_surround";

// Navmeshes by ground size, baked on the loading worker and kept for the next loads.
struct NavCache {
    // Guards meshes, which the loading worker and a scene's build can both reach.
    std::mutex mutex;
    std::map<std::pair<int, int>, std::shared_ptr<NavMeshData>> meshes;
};
// A local static is created on the first call, and the language guarantees that this happens once
// even if two threads arrive together.
NavCache& Navs() {
    static NavCache c;
    return c;
}
std::pair<int, int> NavKey(glm::vec2 size) {
    return {static_cast<int>(size.x * 100.f + 0.5f), static_cast<int>(size.y * 100.f + 0.5f)};
}

// Returns a copy, so a bake that takes a while works on its own values. Without a
// ResourceController the defaults of SceneValues apply.
SceneValues CurrentSceneValues() {
    ResourceController* rc = ResourceController::Instance();
    return rc ? rc->sceneValues : SceneValues{};
}

NavBuildInput NavInput(glm::vec2 size, float agentRadius) {
    NavBuildInput in;
    // The ground is centred on the origin: a size of 20 by 30 spans -10 to 10 and -15 to 15.
    in.groundMin = -size * 0.5f;
    in.groundMax = size * 0.5f;
    in.agentRadius = agentRadius;
    in.agentHeight = 0.6f;
    in.cellSize = 0.25f;  // open ground without obstacles: coarse cells lose nothing
    in.threads = 1;
    return in;
}

// Looks the size up and bakes it on a miss. The lock is released for the bake itself, so a long
// one does not hold up other lookups; two threads may therefore bake the same size at once. Null
// means the bake failed; nothing is stored then, and a later call tries again.
std::shared_ptr<NavMeshData> BakeOrCached(glm::vec2 size, float agentRadius) {
    auto key = NavKey(size);
    {
        std::lock_guard<std::mutex> lock(Navs().mutex);
        if (auto it = Navs().meshes.find(key); it != Navs().meshes.end()) return it->second;
    }
    std::string error;
    auto mesh = NavMeshBuilder::Build(NavInput(size, agentRadius), nullptr, &error);
    if (!mesh) {
        Log::Error("[AntScenes] navmesh bake failed for a {}x{} map: {}", size.x, size.y, error);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(Navs().mutex);
    // emplace keeps an entry that is already there. If another thread stored this size in the
    // meantime, its mesh is returned and the one baked here is dropped, so callers share a single
    // mesh.
    return Navs().meshes.emplace(key, mesh).first->second;
}

// The worker's part of a load: the ground of every map size a level can use.
void PrepareNavMeshes(std::atomic<float>& progress, const SceneValues& values, float agentRadius) {
    const auto& scales = values.mapScale;
    for (size_t i = 0; i < scales.size(); ++i) {
        // The result can be ignored: a failed bake is logged and leaves the size uncached, and
        // InstallNavMesh tries again when a scene needs it.
        BakeOrCached(values.groundSize * scales[i], agentRadius);
        // Counts sizes done, whether baked, cached or failed: four scales give 0.25, 0.5, 0.75 and
        // 1. With no scales progress is left as it was.
        progress = static_cast<float>(i + 1) / static_cast<float>(scales.size());
    }
}

// Level 1 stands in when there is no SaveController, so the map size can still be worked out.
int SavedLevel() {
    SaveController* sc = SaveController::Instance();
    return sc ? sc->GetSaveData().level : 1;
}

GameObject& BuildCamera(const SceneValues& values) {
    GameObject& go = Engine::Get().CreateObject("Main Camera");
    go.tag = "MainCamera";
    auto& cam = go.AddComponent<Camera>();
    const CameraFollowValues& v = values.cameraFollow;
    cam.fieldOfView = v.initialFieldOfView;
    // The camera starts at the same point that CameraFollow receives below as
    // startPositionMoveCam, so the two agree from the first frame.
    go.transform().SetLocalPosition(v.startPositionMoveCam);
    go.transform().SetEulerAngles(v.initialRotation);
    auto& follow = go.AddComponent<CameraFollow>();
    follow.startPositionMoveCam = v.startPositionMoveCam;
    follow.endPositionMoveCam = v.endPositionMoveCam;
    follow.startPosition = v.startPosition;
    follow.startRotation = v.startRotation;
    follow.startSize = v.startSize;
    return go;
}

// The ground: a model scaled with its collider, which bounds where nests and cubes go.
GameObject& BuildMap(const SceneValues& values) {
    ModelLibrary::Get().Register(ModelKit::Ground(kGroundModel, 1.f, HexColor("#9BC46A"), HexColor("#8B6B4A"), 0.025f, 0.03f));
    // Past the border lies a wider, darker meadow, so the camera near an edge shows land, not void.
    ModelDescription surround;
    surround.name = kSurroundModel;
    surround.parts.push_back(ModelKit::MakePart(Primitive::Box, {0.f, -0.06f, 0.f}, {5.f, 0.05f, 5.f}, 0, {}, "meadow"));
    surround.defaultColors = {HexColor("#5E7F3C")};
    surround.shadowRadius = 0;
    ModelLibrary::Get().Register(surround);
    // The root keeps scale 1 and carries the collider, while the ground size sits on the two child
    // models. Scaling the root therefore resizes ground, meadow and collider together; the
    // controllers receive this transform as map.
    GameObject& go = Engine::Get().CreateObject("Map");
    go.layer = AntLayers::kMap;
    go.transform().SetLocalScale(glm::vec3(1.f));
    GameObject& model = Engine::Get().CreateObject("Ground", &go.transform());
    model.transform().SetLocalScale(glm::vec3(values.groundSize.x, 1.f, values.groundSize.y));
    model.AddComponent<ModelRenderer>().model = kGroundModel;
    GameObject& meadow = Engine::Get().CreateObject("Surround", &go.transform());
    meadow.transform().SetLocalScale(glm::vec3(values.groundSize.x, 1.f, values.groundSize.y));
    meadow.AddComponent<ModelRenderer>().model = kSurroundModel;
    auto& box = go.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = glm::vec3(values.groundSize.x, 0.1f, values.groundSize.y);
    box.center = glm::vec3(0.f, -0.05f, 0.f);
    box.SetEnabled(false);  // only its bounds count: it takes no part in contacts
    return go;
}

// Ants steer after their agents' next positions with smoothing, so the crowd need not move every frame:
// 12 updates a second (every fifth frame at 60 frames a second) keep a few hundred ants within a phone's
// frame budget. An ant at full speed covers about two of its widths between updates. A fifth of the
// ants moves on each frame, so every frame carries the same share of the crowd's work.
constexpr float kCrowdUpdateInterval = 1.f / 12.f;
// Goes with the interval above: 1/12 s is five frames at 60 frames a second, one group for each.
// Change the two together.
constexpr int kCrowdUpdateGroups = 5;

// Takes the mesh from the cache when preparation has baked it, otherwise bakes it here and holds
// up the scene's build meanwhile. If that fails, SetNavMesh is not called and the build carries
// on.
void InstallNavMesh(glm::vec2 groundSize, float agentRadius) {
    NavSystem::Get().settings.updateInterval = kCrowdUpdateInterval;
    NavSystem::Get().settings.updateGroups = kCrowdUpdateGroups;
    if (auto mesh = BakeOrCached(groundSize, agentRadius)) NavSystem::Get().SetNavMesh(mesh);
}

// The ResourceController itself serves as the catalogue. Null is logged here, so callers only have
// to return.
const Catalogue* MatchCatalogue() {
    ResourceController* rc = ResourceController::Instance();
    if (!rc) Log::Error("[AntScenes] no catalogue: the match scene needs the Persistent scene's ResourceController");
    return rc;
}

void AddAutopilotIfAsked(GameObject& leaderHolder) {
    if (RunOptions::autoplay) leaderHolder.AddComponent<Autopilot>();
}

// Builds the match scene. Catalogue and layout are checked before any object is created, so a
// failure leaves no half-wired scene behind.
void BuildGame() {
    const Catalogue* cat = MatchCatalogue();
    if (!cat) return;
    const std::optional<HudLayout> layout = LoadHudLayout(ResourceController::contentDirectory);
    if (!layout) return;
    MatchEvents::Scene(SceneController::SCENE_GAME);
    RegisterAntTemplates(*cat);
    AntLayers::Apply();
    const SceneValues& values = cat->sceneValues;
    // The mesh has to cover the saved level's map: a ground of 20 by 20 with a scale of 1.5 needs
    // 30 by 30. A level without a scale uses the plain ground size. BuildMap below always works
    // unscaled; the controller gets mapScale and the map's transform.
    InstallNavMesh(values.groundSize * GameController::GetMapScale(values.mapScale, SavedLevel()).value_or(glm::vec2(1.f)),
                   cat->followerTemplate.agentRadius);

    GameObject& camera = BuildCamera(values);
    GameObject& map = BuildMap(values);
    // Comes after BuildCamera because the match HUD needs the camera's transform; the tutorial's
    // HUD does not.
    MatchHud hud = BuildMatchHud(*cat, *layout, camera.transform());

    GameObject& genGo = Engine::Get().CreateObject("SugarGenerator");
    auto& gen = genGo.AddComponent<SugarGenerator>();
    gen.regenTime = values.sugarRegenTime;

    GameObject& timeGo = Engine::Get().CreateObject("TimeController");
    auto& time = timeGo.AddComponent<TimeController>();
    time.countDownStartText = hud.countDownText;

    Engine::Get().CreateObject("LostAntController").AddComponent<LostAntController>();

    GameObject& canvasGo = Engine::Get().CreateObject("GameCanvasController");
    canvasGo.AddComponent<GameCanvas>().tooHeavyText = hud.tooHeavyText;

    GameObject& gcGo = Engine::Get().CreateObject("GameController");
    auto& gc = gcGo.AddComponent<GameController>();
    gc.scoreBoard = hud.scoreBoard;
    gc.mapCollider.Reset(map.GetComponent<BoxCollider>());
    gc.cameraFollow.Reset(camera.GetComponent<CameraFollow>());
    gc.sugarGenerator.Reset(&gen);
    gc.popupResult = hud.popupResult;
    gc.levelText = hud.levelText;
    gc.popupMission = hud.popupMission;
    gc.missionText = hud.missionText;
    gc.mapScale = values.mapScale;
    gc.map.Reset(&map.transform());
    gc.popupWin = hud.popupWin;
    gc.popupLose = hud.popupLose;

    // The holder object is created in either case; only the component depends on the autoplay
    // option.
    AddAutopilotIfAsked(Engine::Get().CreateObject("Autopilot"));
}

// Builds the tutorial in the same order as BuildGame, but it also places the nest, the leader and
// the sugar itself, and has neither a TimeController nor a LostAntController.
void BuildTutorial() {
    const Catalogue* cat = MatchCatalogue();
    if (!cat) return;
    const std::optional<HudLayout> layout = LoadHudLayout(ResourceController::contentDirectory);
    if (!layout) return;
    MatchEvents::Scene(SceneController::SCENE_TUTORIAL);
    RegisterAntTemplates(*cat);
    AntLayers::Apply();
    const SceneValues& values = cat->sceneValues;
    // Uses the plain ground size, whatever the saved level. The worker's preparation covers only
    // the listed scales, so unless one of them is 1 or the size is already cached, the bake
    // happens here.
    InstallNavMesh(values.groundSize, cat->followerTemplate.agentRadius);

    GameObject& camera = BuildCamera(values);
    GameObject& map = BuildMap(values);
    TutorialHud hud = BuildTutorialHud(*layout);

    GameObject& genGo = Engine::Get().CreateObject("SugarGenerator");
    auto& gen = genGo.AddComponent<SugarGenerator>();
    gen.regenTime = values.sugarRegenTime;

    GameObject& canvasGo = Engine::Get().CreateObject("GameCanvasController");
    canvasGo.AddComponent<GameCanvas>().tooHeavyText = hud.tooHeavyText;

    // The colony and its sugar are part of the scene: the nest south of the centre, the leader
    // beside it, and cubes in three patches, more than the first level-up needs.
    GameObject& nestGo = Pool::Get().Spawn(TemplateNames::kMyNest, {0.f, 0.f, -5.f}, glm::quat(1, 0, 0, 0));
    GameObject& antGo = Pool::Get().Spawn(TemplateNames::kMyMainAnt, {0.5f, 0.f, -5.f}, glm::quat(1, 0, 0, 0));
    const glm::vec3 patches[] = {{-5.f, 0.f, 2.f}, {0.f, 0.f, 5.f}, {5.f, 0.f, 1.f}};
    // Entry 1 holds the sugar needed for the first level-up; a catalogue with fewer than two
    // entries falls back to 10.
    int need = cat->nestLevelDatas.size() > 1 ? cat->nestLevelDatas[1].sugarNeed : 10;
    // Half as much again as needed, shared among three patches and rounded up, with at least 6 in
    // each. A need of 20 gives 30, so 10 per patch; a need of 10 gives 5, raised to 6, so 18 cubes
    // in all.
    int perPatch = std::max(6, (need * 3 / 2 + 2) / 3);
    std::string sugarName = SugarGenerator::PrefabName(1);
    for (const glm::vec3& centre : patches)
        for (int i = 0; i < perPatch; ++i) {
            float a = static_cast<float>(i) * 2.39996f;  // golden-angle spiral: an even patch
            // Growing with the square root keeps the density even: cube 0 lies at the centre, cube
            // 4 at 0.9 and cube 9 at 1.35 units.
            float r = 0.45f * std::sqrt(static_cast<float>(i));
            glm::vec3 p = centre + glm::vec3(std::cos(a) * r, 0.f, std::sin(a) * r);
            GameObject& cube = Pool::Get().Spawn(sugarName, p, glm::quat(1, 0, 0, 0));
            cube.transform().SetParent(&genGo.transform(), true);
        }

    GameObject& gcGo = Engine::Get().CreateObject("GameController");
    auto& tc = gcGo.AddComponent<TutorialController>();
    tc.mapCollider.Reset(map.GetComponent<BoxCollider>());
    tc.cameraFollow.Reset(camera.GetComponent<CameraFollow>());
    tc.sugarGenerator.Reset(&gen);
    tc.mapScale = values.mapScale;
    tc.map.Reset(&map.transform());
    // Here the controller is handed the leader and the nest directly, since both were spawned
    // above as part of the scene.
    tc.mainAnt.Reset(antGo.GetComponent<MyMainAnt>());
    tc.myNest.Reset(nestGo.GetComponent<MyNest>());
    tc.ribbon = hud.ribbon;
    tc.guideText = hud.guideText;
    tc.nextLvButton = hud.nextLvButton;
    tc.handGuide = hud.handGuide;

    AddAutopilotIfAsked(Engine::Get().CreateObject("Autopilot"));
}

// Reads the same template radius that the builds pass to InstallNavMesh. The two must stay the
// same, because a cached mesh is found by size alone.
float MatchAgentRadius() {
    ResourceController* rc = ResourceController::Instance();
    return rc ? rc->followerTemplate.agentRadius : AntChildTemplate{}.agentRadius;
}

void PrepareMatch(std::atomic<float>& progress) { PrepareNavMeshes(progress, CurrentSceneValues(), MatchAgentRadius()); }
}  // namespace

void RegisterAntGameScenes(bool prepareInSlices) {
    using Prepare = std::function<void(std::atomic<float>&)>;
    // An empty function tells the engine that the scenes have nothing to prepare.
    const Prepare prepare = prepareInSlices ? Prepare{} : Prepare{PrepareMatch};
    Engine::Get().RegisterScene({SceneController::SCENE_GAME, BuildGame, prepare});
    Engine::Get().RegisterScene({SceneController::SCENE_TUTORIAL, BuildTutorial, prepare});
}

// Call it until it returns false. Each call bakes at most one size, and the call that bakes the
// last one still returns true, so one more call is needed to learn that nothing is left. A failed
// bake also returns false, which keeps the caller from retrying it forever.
bool PrepareAntMatchSlice() {
    const SceneValues values = CurrentSceneValues();
    const float radius = MatchAgentRadius();
    // The sizes the next build asks for first (the saved level's map, the tutorial's), then the others.
    std::vector<glm::vec2> sizes{values.groundSize * GameController::GetMapScale(values.mapScale, SavedLevel()).value_or(glm::vec2(1.f)),
                                 values.groundSize};
    // Sizes can repeat here, for instance the saved level's own scale. That does no harm, as a
    // size already cached is skipped below.
    for (glm::vec2 scale : values.mapScale) sizes.push_back(values.groundSize * scale);
    for (glm::vec2 size : sizes) {
        {
            // The inner block frees the lock before BakeOrCached, which locks the same mutex;
            // holding it across that call would deadlock, as std::mutex is not recursive.
            std::lock_guard<std::mutex> lock(Navs().mutex);
            if (Navs().meshes.count(NavKey(size))) continue;
        }
        // A failed bake is logged and not kept: the scene's build tries it again, so stop here.
        return BakeOrCached(size, radius) != nullptr;
    }
    return false;
}

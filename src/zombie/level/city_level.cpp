/*
 * Turns a city's content into a running level, either as a registered scene or as a headless run
 * that returns its outcome. Both put the navigation mesh and the resources in place first, then
 * let BuildCityObjects create and link the buildings, points, leader, camera, spawner and level
 * controller. The scene bakes its mesh in the prepare step, while the headless run takes one from
 * CityNavMesh, which keeps finished meshes for reuse. The headless run also resets the engine and
 * steps the frames itself.
 */
#include "zombie/level/city_level.h"

#include <map>
#include <mutex>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/random.h"
#include "platform/input/joystick.h"
#include "platform/nav/nav_bake_job.h"
#include "platform/nav/nav_system.h"
#include "platform/ui/camera.h"
#include "zombie/civil/create.h"
#include "zombie/core/zombie_events.h"
#include "zombie/core/zombie_resources.h"
#include "zombie/leader/player.h"
#include "zombie/leader/smooth_follow.h"
#include "zombie/level/city_hud.h"
#include "zombie/look/city_look.h"
#include "zombie/level/city_pilot.h"
#include "zombie/level/game_manage.h"
#include "zombie/misc/sound_resources.h"

NavBuildInput CityNavInput(const CityLayout& city) {
    NavBuildInput in;
    in.groundMin = city.groundMin;
    in.groundMax = city.groundMax;
    in.groundY = 0;
    // Obstacles take half sizes: a building 10 wide reaches 5 to either side of its centre.
    for (const CityBlock& b : city.buildings) in.obstacles.push_back({b.center, b.size * 0.5f, 0.f});
    in.agentRadius = 0.3f;
    in.agentHeight = 1.8f;
    in.cellSize = city.cellSize;
    return in;
}

std::shared_ptr<NavMeshData> CityNavMesh(const CityLayout& city, std::string* error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<NavMeshData>> baked;
    // The whole layout as text is the key, so a change to a serialized value leads to a new bake.
    const std::string key = CityLayoutToJson(city);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = baked.find(key); it != baked.end()) return it->second;
    }
    // Baked outside the lock, so a long bake does not hold up other callers. Two threads may bake
    // the same city at once; emplace then keeps the first mesh and both return that one.
    auto mesh = NavMeshBuilder::Build(CityNavInput(city), nullptr, error);
    // A failed bake is not stored, so the next call tries again.
    if (!mesh) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    return baked.emplace(key, mesh).first->second;
}

CityObjects BuildCityObjects(const ZombieContent& c) {
    Engine& eng = Engine::Get();
    CityObjects out;
    for (size_t i = 0; i < c.city.buildings.size(); ++i) {
        GameObject& b = eng.CreateObject("building");
        b.tag = "building";
        b.transform().SetPosition(c.city.buildings[i].center);
        // The scale is the full size, unlike the half sizes in the navigation input.
        b.transform().SetLocalScale(c.city.buildings[i].size);
    }
    for (const glm::vec3& p : c.city.enemyWalkPoints) {
        GameObject& w = eng.CreateObject("enemyWalkPoint");
        w.tag = "enemyWalkPoint";
        w.transform().SetPosition(p);
    }
    for (const glm::vec3& p : c.city.createPeoplePoints) {
        GameObject& w = eng.CreateObject("createPeoplePoint");
        w.tag = "createPeoplePoint";
        w.transform().SetPosition(p);
    }

    // The player's leader, its spread points and its marker.
    GameObject& lead = eng.CreateObject("playerTarget");
    lead.tag = "Player";
    lead.transform().SetPosition(c.city.playerStart);
    auto& pl = lead.AddComponent<player>();
    // The leader's scaleCheck scales this parent, which pushes the points outward: at scale 2 the
    // ring of radius 1.8 becomes 3.6.
    GameObject& points = eng.CreateObject("targetPoints", &lead.transform());
    for (int i = 0; i < 8; ++i) {
        // Eight points 45 degrees apart: i = 2 gives 90 degrees, so the point lies at (0, 0, 1.8).
        const float a = glm::radians(45.f * static_cast<float>(i));
        GameObject& pt = eng.CreateObject("point", &points.transform());
        pt.transform().SetLocalPosition(glm::vec3(std::cos(a), 0, std::sin(a)) * 1.8f);
    }
    GameObject& arrow = eng.CreateObject("jiantou", &lead.transform());
    arrow.transform().SetLocalPosition(glm::vec3(0, 2.5f, 0));
    pl.targetPoints.Reset(&points.transform());
    pl.jiantou.Reset(&arrow);
    pl.zombieCount = c.player.zombieCount;
    pl.zombieColor = Texture2D{"player", c.playerColor};
    GameObject& stickObj = eng.CreateObject("Joystick");
    auto& stick = stickObj.AddComponent<Joystick>();
    stick.moveTarget.Reset(&lead.transform());
    pl.etc.Reset(&stick);

    GameObject& cam = eng.CreateObject("MainCamera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    // The camera must stand at its offset before smoothFollow starts, because Start records the
    // distance it finds as the one to keep. The position also comes before LookAt, which aims from
    // there.
    cam.transform().SetPosition(c.city.playerStart + c.player.cameraOffset);
    cam.transform().LookAt(c.city.playerStart);
    auto& follow = cam.AddComponent<smoothFollow>();
    follow.target.Reset(&lead.transform());
    follow.smoothTime = c.player.smoothTime;

    GameObject& spawnerObj = eng.CreateObject("create");
    auto& spawner = spawnerObj.AddComponent<create>();
    spawner.createCD = c.createCD;
    spawner.people = ZombieResources::PeopleTemplates();

    GameObject& gmObj = eng.CreateObject("gameManage");
    gmObj.tag = "gameManage";
    auto& gm = gmObj.AddComponent<gameManage>();
    gmObj.AddComponent<soundResources>();
    for (size_t i = 0; i < c.hordeColors.size(); ++i)
        gm.zombieColor.push_back(Texture2D{"horde" + std::to_string(i), c.hordeColors[i]});
    gm.zombieCountLevel = c.zombieCountLevel;
    gm.btnRecoverCD = c.player.btnRecoverCD;
    gm.btnAddZombieCD = c.player.btnAddZombieCD;
    gm.zombieObj = ZombieResources::ZombieTemplates();
    gm.playerScript.Reset(&pl);
    // The links between the components are set first, so those waiting for this flush wake with
    // them in place.
    eng.FlushAwake();

    out.manage = &gm;
    out.leader = &pl;
    out.spawner = &spawner;
    out.stick = &stick;
    return out;
}

void RegisterCityScene(std::shared_ptr<const ZombieContent> content) {
    // Shared by both callbacks: prepare runs the bake and build installs its result, so prepare
    // has to finish first.
    auto bake = std::make_shared<NavBakeJob>();
    SceneDefinition def;
    def.name = "game";
    def.prepare = [bake, content](std::atomic<float>& progress) { bake->Run(CityNavInput(content->city), progress); };
    def.build = [bake, content] {
        bake->Install();
        ZombieResources::Install(content);
        EventStream::Scene("game");
        // Set before the objects are built, so the hook is in place for whatever they instantiate.
        ZombieResources::onInstantiate = CityLook::Dress;
        CityObjects objs = BuildCityObjects(*content);
        CityLook::DressCity(content->city.groundMin, content->city.groundMax);
        BuildCityHud(*objs.manage);
    };
    Engine::Get().RegisterScene(std::move(def));
}

CityRunResult RunCityHeadless(std::shared_ptr<const ZombieContent> content, const CityRunOptions& o) {
    CityRunResult r;
    if (!content) return r;
    Engine::Reset();
    // Seeded before the city is built, so random draws made while building are covered by the seed
    // too.
    Random::InitState(o.seed);
    std::string error;
    auto mesh = CityNavMesh(content->city, &error);
    if (!mesh) return r;
    NavSystem::Get().SetNavMesh(mesh);
    ZombieResources::Install(content);
    ZombieEvents::InstallReadable();
    EventStream::EnableHash(true);
    // Cleared before the scene event, so the returned hash covers this run and not an earlier one
    // in the same process.
    EventStream::ResetHash();
    EventStream::Scene("game");
    CityObjects objs = BuildCityObjects(*content);
    if (o.hud) BuildCityHud(*objs.manage);
    if (o.pilot) {
        auto& pilot = Engine::Get().CreateObject("CityPilot").AddComponent<CityPilot>();
        pilot.leader.Reset(objs.leader);
        pilot.stick.Reset(objs.stick);
        Engine::Get().FlushAwake();
    }
    // Refs instead of the raw pointers, because a frame may destroy these objects; the loop and
    // the result code test them before reading.
    Ref<gameManage> gm(objs.manage);
    Ref<player> pl(objs.leader);
    const double frame = 1.0 / 50.0;
    int frames = 0;
    // Time is derived from the frame count, not summed, so rounding does not build up; 10 s take
    // about 500 frames.
    while (frames * frame < o.maxSeconds) {
        Engine::Get().Frame(frame);
        ++frames;
        if (o.onFrame) o.onFrame();
        if (!gm) break;
        // Without untilEnd the run carries on past a win or a loss until maxSeconds.
        if (o.untilEnd && (gm->won || gm->loseCount > 0)) break;
    }
    r.seconds = frames * frame;
    if (gm) {
        r.won = gm->won;
        r.lost = gm->loseCount > 0;
    }
    if (pl) r.playerHorde = pl->zombieCountTemp;
    r.eventHash = EventStream::Hash();
    return r;
}

/*
 * Sets which physics layers may meet and registers the recipes from which a match's objects are
 * built. The models come first and go into the model library by name. After them come factories
 * for leaders, followers, sugar, nests and scoreboard rows, handed to the pool as lambdas that
 * build one object per call. Renderers refer to models by name alone, so a name must be spelled
 * the same where it is registered and where it is used. The lambdas hold copies of the template
 * values, which lets them run after the catalogue reference they were made from is gone. Shared
 * helpers build what the variants of a leader or a nest have in common.
 */
#include "scenes/ant_templates.h"

#include <spdlog/fmt/fmt.h>

#include "ants/ant_child.h"
#include "ants/ant_model_kit.h"
#include "ants/look_at_camera.h"
#include "ants/main_ant.h"
#include "ants/move_script.h"
#include "ants/my_main_ant.h"
#include "ants/nav_helper.h"
#include "content/catalogue.h"
#include "match/template_names.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/pool/pool.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/model.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/text_mesh_3d.h"
#include "platform/ui/ui_factory.h"
#include "ui/score_board.h"
#include "ui/score_item.h"
#include "world/my_nest.h"
#include "world/nest.h"
#include "world/nest_footprint.h"
#include "world/sugar.h"
#include "world/sugar_generator.h"
#include "world/world_model_kit.h"
#include "ants/team_collider.h"

namespace AntLayers {
void Apply() {
    PhysicsWorld& w = PhysicsWorld::Get();
    // Starting b at a visits each pair once, a layer with itself included: 32 * 33 / 2 = 528
    // pairs. Everything has to be switched off before the exceptions below are switched on, as the
    // other order would wipe them out. A new layer therefore meets nothing until it gets a line of
    // its own here.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) w.IgnoreLayerCollision(a, b, true);
    // Ant bodies aren't paired with ant bodies, so two ants meet through a team volume and not
    // through their body spheres.
    w.IgnoreLayerCollision(kAntBody, kSugar, false);
    w.IgnoreLayerCollision(kAntBody, kNest, false);
    w.IgnoreLayerCollision(kAntBody, kTeamVolume, false);
    w.IgnoreLayerCollision(kTeamVolume, kTeamVolume, false);
    // Thrown cubes land on the ground plane; cubes among themselves and the map touch nothing.
    w.EnsureGround(0.f);
}
}  // namespace AntLayers

namespace {
const std::string kStrayModel = "ant_stray";
const std::string kArrowModel = "stray_arrow";
const std::string kNestModel = "nest_mound";
const std::string kMarkerModel = "team_marker";
const std::string kShadowModel = "sugar_shadow";
const std::string kLeaderRingModel = "leader_ring";

// Creates an object under the parent and places it in the parent's local space, so it follows the
// parent when that moves or turns.
GameObject& Child(GameObject& parent, const std::string& name, glm::vec3 localPos = glm::vec3(0.f)) {
    GameObject& go = Engine::Get().CreateObject(name, &parent.transform());
    go.transform().SetLocalPosition(localPos);
    return go;
}

// A soft dark disc on the ground under an ant, as the cubes have.
void BlobShadow(GameObject& ant, float diameter) {
    GameObject& shadow = Child(ant, "Shadow");
    // The shadow model is registered with a width of 1, so the scale is the diameter itself.
    // Height stays at 1 to keep the model's own thinness.
    shadow.transform().SetLocalScale(glm::vec3(diameter, 1.f, diameter));
    shadow.AddComponent<ModelRenderer>().model = kShadowModel;
}

// Gives the object a body that takes part in contacts while code, not forces, moves it. Gravity is
// off, and the constraints hold its rotation and its height.
Rigidbody& KinematicBody(GameObject& go) {
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    rb.SetUseGravity(false);
    rb.SetConstraints(FreezeRotation | FreezePositionY);
    return rb;
}

SphereCollider& Trigger(GameObject& go, float radius, glm::vec3 center = glm::vec3(0.f)) {
    auto& c = go.AddComponent<SphereCollider>();
    c.isTrigger = true;
    c.radius = radius;
    c.center = center;
    return c;
}

// Fills the model library from fixed shapes and catalogue values. The factories further down name
// these models, so a renamed model must be renamed there too.
void RegisterModels(const Catalogue& cat) {
    ModelLibrary& lib = ModelLibrary::Get();
    ModelKit::AntStyle stray;
    stray.name = kStrayModel;
    stray.colors = {HexColor("#8C8C8C"), HexColor("#4D4D4D"), HexColor("#BFBFBF"), Colors::white};
    lib.Register(ModelKit::Ant(stray));

    ModelDescription arrow;
    arrow.name = kArrowModel;
    ModelPart cone;
    cone.name = "arrow";
    cone.shape = Primitive::Cone;
    cone.scale = glm::vec3(0.35f, 0.45f, 0.35f);
    // Half a turn about X puts the cone upside down, so the arrow points at the ant beneath it.
    cone.SetEuler(180.f, 0.f, 0.f);
    arrow.parts.push_back(cone);
    arrow.defaultColors = {HexColor("#F0E442")};
    arrow.shadowRadius = 0;
    lib.Register(arrow);

    const NestTemplate& n = cat.nestTemplate;
    lib.Register(ModelKit::Nest(kNestModel, n.moundColor, HexColor("#3B2A1A"), n.moundColor, n.moundRadius));

    // The team colour lies as a flat band round the mound's foot, where no neighbour's mound covers it.
    ModelDescription marker;
    marker.name = kMarkerModel;
    ModelPart disc;
    disc.name = "marker";
    disc.shape = Primitive::Cylinder;
    // The disc is the mound's diameter plus markerSize, so half of markerSize shows on each side.
    // A mound radius of 1 and a markerSize of 0.4 give a disc 2.4 wide and a visible band of 0.2.
    disc.scale = glm::vec3(2.f * n.moundRadius + n.markerSize, 0.04f, 2.f * n.moundRadius + n.markerSize);
    disc.position = glm::vec3(0.f, 0.02f, 0.f);
    // No default colours are set for this model; the nest receives the marker's renderer as
    // colorTeam and can colour it from there.
    marker.parts.push_back(disc);
    marker.shadowRadius = 0;
    lib.Register(marker);

    // The player's leader stands on a gold disc with a dark rim, seen at once wherever it stands.
    ModelDescription ring;
    ring.name = kLeaderRingModel;
    ModelPart rim;
    rim.name = "rim";
    rim.shape = Primitive::Cylinder;
    rim.scale = glm::vec3(1.15f, 0.03f, 1.15f);
    rim.position = glm::vec3(0.f, 0.03f, 0.f);
    rim.colorSlot = 1;
    ring.parts.push_back(rim);
    // Starting from a copy of the rim keeps the shape, and the lines below override the rest. The
    // gold is 0.2 narrower, which leaves 0.1 of rim showing all round, and it sits higher so that
    // the rim doesn't cover it.
    ModelPart gold = rim;
    gold.name = "gold";
    gold.scale = glm::vec3(0.95f, 0.04f, 0.95f);
    gold.position = glm::vec3(0.f, 0.04f, 0.f);
    gold.colorSlot = 0;
    ring.parts.push_back(gold);
    // The order follows the colour slots: slot 0 is the gold disc and takes the TEAM_1 colour,
    // slot 1 is the dark rim.
    ring.defaultColors = {cat.GetAntColor(Faction::TEAM_1), HexColor("#3B2A1A")};
    ring.shadowRadius = 0;
    lib.Register(ring);

    ModelDescription shadow;
    shadow.name = kShadowModel;
    ModelPart blob;
    blob.name = "shadow";
    blob.shape = Primitive::Cylinder;
    // One unit across, so that ants and cubes can share this model and scale it to their own
    // diameter.
    blob.scale = glm::vec3(1.f, 0.01f, 1.f);
    blob.position = glm::vec3(0.f, 0.005f, 0.f);
    shadow.parts.push_back(blob);
    shadow.defaultColors = {glm::vec4(0.f, 0.f, 0.f, 0.35f)};
    shadow.shadowRadius = 0;
    lib.Register(shadow);

    // One model per cube size. RegisterSugar builds the same name from the same size, so the two
    // formats must change together.
    for (const SugarPrefabData& s : cat.sugarPrefabDatas)
        lib.Register(ModelKit::SugarCube(fmt::format("sugar_cube_{}", s.size), s.prefab.cubeSize, s.prefab.color));
}

// What every leader shares: body, stack holder, model holder, label, formation slots, contact volume.
template <class T>
T& BuildLeaderCommon(GameObject& go, T& leader, const MainAntTemplate& t) {
    // The leader component must already be on the object, because this function fills in its
    // fields and doesn't add it.
    go.tag = "MainAnt";
    go.layer = AntLayers::kAntBody;
    Trigger(go, t.bodyRadius, {0.f, t.bodyRadius, 0.f});
    leader.sugarHolder.Reset(&Child(go, "SugarHolder", {0.f, t.sugarHolderHeight, 0.f}).transform());
    GameObject& models = Child(go, "ModelHolder");
    // The scale sits on the holder, so a model placed under it is resized while the label, slots
    // and colliders keep their own measures.
    models.transform().SetLocalScale(glm::vec3(t.modelScale));
    leader.modelHolder.Reset(&models.transform());
    // 2.4 radii is 1.2 times the body's diameter: a radius of 0.5 gives a disc 1.2 wide, which
    // reaches 0.1 past the body on each side.
    BlobShadow(go, t.bodyRadius * 2.4f);
    GameObject& label = Child(go, "TotalSugarText", {0.f, t.labelHeight, 0.f});
    auto& text = label.AddComponent<TextMesh3D>();
    text.characterSize = 0.45f;
    text.enabled = false;  // nothing carried, nothing shown
    leader.totalSugarText.Reset(&text);
    label.AddComponent<LookAtCamera>();
    // Decided at compile time, so this block exists just for the player's leader. The tag hangs
    // under the label and so turns to the camera along with it.
    if constexpr (std::is_same_v<T, MyMainAnt>) {
        auto& full = Child(label, "FullTag", {0.f, 0.45f, 0.f}).AddComponent<TextMesh3D>();
        full.text = "full";
        full.characterSize = 0.32f;
        full.color = HexColor("#F0E442");
        full.enabled = false;
        leader.fullTag.Reset(&full);
    }
    // Numbers the slot objects in template order: three slots become ChildTarget0 to ChildTarget2.
    // As children of the leader they travel and turn with it.
    int i = 0;
    for (const glm::vec3& slot : t.childTargets)
        leader.childTargets.emplace_back(&Child(go, fmt::format("ChildTarget{}", i++), slot).transform());
    // A template without slots still gets one, at z -1, so the list is never empty when this
    // function returns.
    if (leader.childTargets.empty()) leader.childTargets.emplace_back(&Child(go, "ChildTarget0", {0.f, 0.f, -1.f}).transform());
    // The volume needs an object of its own because a layer belongs to a whole object, and the
    // leader's is already kAntBody.
    GameObject& volume = Child(go, "TeamCollider");
    volume.layer = AntLayers::kTeamVolume;
    Trigger(volume, t.teamColliderRadius);
    auto& tc = volume.AddComponent<TeamCollider>();
    tc.mainAnt.Reset(&leader);
    tc.takeTimeIter = t.takeTimeIter;
    return leader;
}

// Registers one factory for the player's leader and one per bot entry of the catalogue. The
// player's leader gets a MoveScript where a bot gets a navigation agent and its helper.
void RegisterLeaders(const Catalogue& cat) {
    const MainAntTemplate t = cat.leaderTemplate;
    Pool::Get().RegisterTemplate({TemplateNames::kMyMainAnt, [t]() -> GameObject& {
        GameObject& go = Engine::Get().CreateObject(TemplateNames::kMyMainAnt);
        KinematicBody(go);
        // Added before BuildLeaderCommon, which needs the component to fill in.
        auto& leader = go.AddComponent<MyMainAnt>();
        leader.speed = t.speed;
        BuildLeaderCommon(go, leader, t);
        Child(go, "LeaderRing").AddComponent<ModelRenderer>().model = kLeaderRingModel;
        GameObject& line = Child(go, "LineToNest");
        auto& lr = line.AddComponent<LineRenderer>();
        lr.SetWidth(t.lineWidth);
        lr.SetColor(t.lineColor);
        lr.texture = LineTexture::Dots;
        leader.lineToNest.Reset(&lr);
        go.AddComponent<MoveScript>().mainAnt.Reset(&leader);
        return go;
    }});

    for (const BotAntPrefabData& bot : cat.antBotPrefabs) {
        // Copied because the lambda outlives this loop; a captured reference would point into a
        // catalogue that may be gone when the factory runs.
        const BotAntPrefabData b = bot;
        // The name comes from the type alone, so two entries of one type would share a name.
        std::string name = TemplateNames::BotLeader(b.type);
        Pool::Get().RegisterTemplate({name, [t, b, name]() -> GameObject& {
            GameObject& go = Engine::Get().CreateObject(name);
            KinematicBody(go);
            auto& agent = go.AddComponent<NavMeshAgent>();
            agent.speed = b.prefab.speed;
            agent.acceleration = t.acceleration;
            agent.angularSpeed = t.angularSpeed;
            agent.radius = t.agentRadius;
            agent.height = t.agentHeight;
            agent.updatePosition = false;  // the helper moves the leader; joining the crowd must not
            auto& nav = go.AddComponent<NavHelper>();
            nav.navMeshAgent.Reset(&agent);
            nav.distanceStop = b.prefab.distanceStop;
            nav.distanceStopNest = t.distanceStopNest;
            // The strategy class is picked by type, but it comes back as a MainAnt. The common
            // part is therefore built for MainAnt, without the full tag.
            MainAnt& leader = AddBotLeaderBehaviour(go, b.type, b.prefab);
            // The same value as the agent's speed above; change both together or the leader and
            // its agent disagree.
            leader.speed = b.prefab.speed;
            leader.navHelper.Reset(&nav);
            BuildLeaderCommon(go, leader, t);
            return go;
        }});
    }
}

// Registers the follower. It has the leader's body, holders and shadow, but no team volume, and it
// carries its own agent.
void RegisterFollower(const Catalogue& cat) {
    const AntChildTemplate t = cat.followerTemplate;
    Pool::Get().RegisterTemplate({TemplateNames::kAntChild, [t]() -> GameObject& {
        GameObject& go = Engine::Get().CreateObject(TemplateNames::kAntChild);
        go.layer = AntLayers::kAntBody;
        KinematicBody(go);
        Trigger(go, t.bodyRadius, {0.f, t.bodyRadius, 0.f});
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.speed = t.speed;
        agent.acceleration = t.acceleration;
        agent.angularSpeed = t.angularSpeed;
        agent.radius = t.agentRadius;
        agent.height = t.agentHeight;
        // As with the bot leaders, the agent must not write the position itself.
        agent.updatePosition = false;
        auto& ant = go.AddComponent<AntChild>();
        ant.navMeshAgent.Reset(&agent);
        ant.sugarHolder.Reset(&Child(go, "SugarHolder", {0.f, t.sugarHolderHeight, 0.f}).transform());
        GameObject& models = Child(go, "ModelHolder");
        models.transform().SetLocalScale(glm::vec3(t.modelScale));
        ant.modelHolder.Reset(&models.transform());
        BlobShadow(go, t.bodyRadius * 2.4f);
        // Placed under the holder to take modelScale; the arrow below hangs from the ant itself
        // and keeps its own size.
        Child(models, "StrayModel").AddComponent<ModelRenderer>().model = kStrayModel;
        GameObject& arrow = Child(go, "Arrow", {0.f, t.arrowHeight, 0.f});
        arrow.AddComponent<ModelRenderer>().model = kArrowModel;
        ant.arrow.Reset(&arrow);
        return go;
    }});
}

void RegisterSugar(const Catalogue& cat) {
    for (const SugarPrefabData& data : cat.sugarPrefabDatas) {
        const SugarTemplate s = data.prefab;
        // Asking the generator for the name keeps the registered name equal to the one it derives
        // from a size.
        std::string name = SugarGenerator::PrefabName(data.size);
        std::string model = fmt::format("sugar_cube_{}", data.size);
        Pool::Get().RegisterTemplate({name, [s, name, model]() -> GameObject& {
            GameObject& go = Engine::Get().CreateObject(name);
            go.layer = AntLayers::kSugar;
            auto& box = go.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = glm::vec3(s.cubeSize);
            // Lifting the box by half its size puts its underside at the object's origin: a cube
            // of 0.4 spans heights 0 to 0.4. The drawn model below is lifted by the same amount to
            // match.
            box.center = glm::vec3(0.f, s.cubeSize * 0.5f, 0.f);
            auto& sugar = go.AddComponent<Sugar>();
            sugar.score = s.score;
            sugar.height = s.height;
            sugar.despawnDelay = s.despawnDelay;
            sugar._collisionCollider.Reset(&box);
            Child(go, "Model", {0.f, s.cubeSize * 0.5f, 0.f}).AddComponent<ModelRenderer>().model = model;
            GameObject& shadow = Child(go, "Shadow");
            shadow.transform().SetLocalScale(glm::vec3(s.shadowSize, 1.f, s.shadowSize));
            shadow.AddComponent<ModelRenderer>().model = kShadowModel;
            sugar.shadow.Reset(&shadow);
            return go;
        }});
    }
}

// Builds what both nest types share and returns the new component, so the caller can go on with
// the fields of its own type.
template <class N>
N& BuildNestCommon(GameObject& go, const NestTemplate& t) {
    go.layer = AntLayers::kNest;
    Trigger(go, t.triggerRadius);
    auto& nest = go.AddComponent<N>();
    nest.sugarCapacity = t.sugarCapacity;
    GameObject& drawn = Child(go, "Mound");
    drawn.AddComponent<ModelRenderer>().model = kNestModel;
    auto& footprint = go.AddComponent<NestFootprint>();
    footprint.moundRadius = t.moundRadius;
    footprint.drawn.Reset(&drawn.transform());
    // The marker is a child of the mound, so it follows whatever is done to the mound's transform,
    // which the footprint also holds.
    GameObject& marker = Child(drawn, "ColorTeam");
    auto& mr = marker.AddComponent<ModelRenderer>();
    mr.model = kMarkerModel;
    nest.colorTeam.Reset(&mr);
    auto& badge = Child(go, "TeamBadge", {0.f, t.moundHeight + 0.35f, 0.f}).AddComponent<TextMesh3D>();
    badge.characterSize = 0.5f;
    nest.teamBadge.Reset(&badge);
    footprint.label.Reset(&badge.transform());
    return nest;
}

void RegisterNests(const Catalogue& cat) {
    const NestTemplate t = cat.nestTemplate;
    Pool::Get().RegisterTemplate({TemplateNames::kNest, [t]() -> GameObject& {
        GameObject& go = Engine::Get().CreateObject(TemplateNames::kNest);
        BuildNestCommon<Nest>(go, t);
        return go;
    }});
    Pool::Get().RegisterTemplate({TemplateNames::kMyNest, [t]() -> GameObject& {
        GameObject& go = Engine::Get().CreateObject(TemplateNames::kMyNest);
        MyNest& nest = BuildNestCommon<MyNest>(go, t);
        GameObject& ui = Child(go, "SugarRequireUI", {0.f, t.moundHeight + 1.2f, 0.f});
        ui.AddComponent<LookAtCamera>();
        auto& need = Child(ui, "SugarNeed", {0.f, 0.f, 0.f}).AddComponent<TextMesh3D>();
        need.characterSize = 0.5f;
        auto& level = Child(ui, "LevelText", {0.f, 0.6f, 0.f}).AddComponent<TextMesh3D>();
        level.characterSize = 0.4f;
        nest.sugarNeed.Reset(&need);
        nest.levelText.Reset(&level);
        // The player's nest carries its marker beside the sugar it still needs, one label instead of two.
        if (TextMesh3D* own = nest.teamBadge.get()) own->gameObject().SetActive(false);
        // Has to come after the first badge is switched off through this same reference; the other
        // way round, the sugar text would be hidden instead.
        nest.teamBadge.Reset(&need);
        // The footprint's label must move along too, or it would still refer to the hidden badge.
        if (auto* footprint = go.GetComponent<NestFootprint>()) footprint->label.Reset(&ui.transform());
        nest.sugarRequireUI.Reset(&ui);
        auto& ps = Child(go, "WinPS", {0.f, t.moundHeight, 0.f}).AddComponent<ParticleSystem>();
        ps.look = ParticleLook::Confetti;
        ps.bursts = {{0.f, 60}};
        ps.gravityModifier = 0.6f;
        ps.startSpeed = {3.f, 6.f};
        ps.shape = ParticleShape::Cone;
        ps.startColors = {HexColor("#E69F00"), HexColor("#56B4E9"), HexColor("#009E73"), HexColor("#F0E442"),
                          HexColor("#CC79A7")};
        nest.winPS.Reset(&ps);
        return go;
    }});
}

// Registers one scoreboard row: a highlight, a team marker, a name and a bar.
void RegisterScoreItem(const Catalogue& cat) {
    const Color myColor = cat.scoreItemTemplate.myColor;
    Pool::Get().RegisterTemplate({ScoreBoard::kScoreItemTemplate, [myColor]() -> GameObject& {
        GameObject& go = Engine::Get().CreateObject(ScoreBoard::kScoreItemTemplate);
        auto& rect = go.AddComponent<UIRect>();
        // Anchored to the parent's top edge over its full width, so the zero in sizeDelta means as
        // wide as the parent, and the height is fixed at 1.3 em.
        rect.SetAnchors({0.f, 1.f}, {1.f, 1.f});
        rect.pivot = {0.5f, 1.f};
        rect.sizeDelta = {0.f, Em(1.3f)};
        auto& focus = UIFactory::CreatePanel(go.transform(), "Focus", glm::vec4(1.f, 1.f, 1.f, 0.25f), Em(0.3f));
        focus.raycastTarget = false;
        auto& marker = UIFactory::CreatePanel(go.transform(), "Marker", Colors::white);
        auto& markerRect = *marker.GetComponent<UIRect>();
        markerRect.SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
        markerRect.pivot = {0.f, 0.5f};
        markerRect.sizeDelta = {Em(0.75f), Em(0.75f)};
        markerRect.SetAnchoredPosition({Em(0.15f), 0.f});
        marker.raycastTarget = false;
        auto& name = UIFactory::CreateText(go.transform(), "TeamName", "", Em(0.9f));
        auto& nameRect = *name.GetComponent<UIRect>();
        nameRect.SetAnchors({0.f, 0.f}, {0.62f, 1.f});
        nameRect.pivot = {1.f, 0.5f};
        // The right pivot makes the negative width come off the left side, leaving 1.1 em for the
        // marker. That one ends at 0.15 + 0.75 = 0.9 em, so a gap of 0.2 em remains before the
        // name.
        nameRect.sizeDelta = {-Em(1.1f), 0.f};
        name.alignment = TextAnchor::MiddleLeft;
        name.outline = true;
        name.shrinkToFit = true;
        Slider& bar = UIFactory::CreateSlider(go.transform(), "ScoreSlider", glm::vec4(0.f, 0.f, 0.f, 0.35f), Colors::white,
                                              Em(0.25f));
        auto& barRect = *bar.GetComponent<UIRect>();
        barRect.SetAnchors({0.64f, 0.3f}, {0.98f, 0.7f});
        barRect.sizeDelta = {0.f, 0.f};
        auto& item = go.AddComponent<ScoreItem>();
        item.myColor = myColor;
        item.scoreSlider.Reset(&bar);
        // A slider without a fill rect leaves this reference null.
        item.sliderColor.Reset(bar.fillRect ? bar.fillRect->GetComponent<UIImage>() : nullptr);
        item.teamNameText.Reset(&name);
        item.focus.Reset(&focus.gameObject());
        item.marker.Reset(&marker);
        item.barInTeamColour = true;
        return go;
    }});
}
}  // namespace

void RegisterAntTemplates(const Catalogue& catalogue) {
    // Models go first, so their names are known whenever a factory may run.
    RegisterModels(catalogue);
    RegisterLeaders(catalogue);
    RegisterFollower(catalogue);
    RegisterSugar(catalogue);
    RegisterNests(catalogue);
    RegisterScoreItem(catalogue);
}

/*
 * Builds the city's models from primitive shapes and attaches them to game objects. Each model
 * function registers its description under a fixed name on first use and afterwards just returns
 * that name, so objects share one description. Dress picks models or particle bursts by template
 * name for single objects, while DressCity handles the ground, the buildings, the camera's
 * background and the player's marker. Colours are addressed by slot number, and zombieLook
 * rewrites the horde's slots on each zombie every frame, so one model serves all hordes.
 */
#include "zombie/look/city_look.h"

#include "platform/core/engine.h"
#include "platform/ui/camera.h"
#include "platform/ui/model.h"
#include "platform/ui/particle_system.h"
#include "zombie/horde/zombie.h"

namespace {
constexpr float kPi = 3.14159265f;
// Colour slots of a figure: 0 shirt (the horde), 1 skin, 2 eyes, 3 trousers, 4 the horde's mark.
constexpr int kShirt = 0, kSkin = 1, kEyes = 2, kTrousers = 3, kMark = 4;
const Color kPlayerMark = HexColor("#FFD23F");
const Color kRivalMark = HexColor("#1B1B1B");

// Adds one part and returns a reference to it so that the caller can set its swing. Use the
// reference before adding another part, as the list may move its elements when it grows.
ModelPart& Part(ModelDescription& d, Primitive s, glm::vec3 p, glm::vec3 sc, int slot, glm::vec3 rot = {0, 0, 0}) {
    d.parts.push_back(ModelKit::MakePart(s, p, sc, slot, rot));
    return d.parts.back();
}

// A walking figure; arms forward for zombies, at the sides for civilians. `w` widens, `h` stretches.
void Figure(ModelDescription& d, float w, float h, bool armsForward) {
    // -1 and 1 mirror the limb across the body's middle.
    for (int side : {-1, 1}) {
        ModelPart& leg = Part(d, Primitive::Box, {0.12f * side * w, 0.25f * h, 0}, {0.17f * w, 0.5f * h, 0.17f}, kTrousers);
        // The two legs are half a cycle (kPi) apart, so one goes forward as the other goes back.
        // The pivot at 0.5 * h is the leg's top end: its centre is at 0.25 * h and its length is
        // 0.5 * h.
        leg.swing = {{1, 0, 0}, 30, side < 0 ? 0 : kPi, {0, 0.5f * h, 0}, 0.04f};
        if (armsForward) {
            ModelPart& arm = Part(d, Primitive::Box, {0.3f * side * w, 0.98f * h, 0.22f}, {0.13f, 0.13f, 0.5f}, kSkin);
            // The phases are the reverse of the legs', so each arm moves against the leg on its
            // own side. The pivot is at the shoulder, z = 0, while the arm's centre lies 0.22 in
            // front of it.
            arm.swing = {{1, 0, 0}, 8, side < 0 ? kPi : 0, {0.3f * side * w, 0.98f * h, 0}, 0};
        } else {
            ModelPart& arm = Part(d, Primitive::Box, {0.3f * side * w, 0.78f * h, 0}, {0.12f, 0.45f * h, 0.12f}, kShirt);
            arm.swing = {{1, 0, 0}, 25, side < 0 ? kPi : 0, {0, 1.0f * h, 0}, 0};
        }
    }
    Part(d, Primitive::RoundedBox, {0, 0.8f * h, 0}, {0.46f * w, 0.56f * h, 0.28f * w}, kShirt);
}
}  // namespace

namespace CityLook {

// The body shape repeats every five types, but the name holds the full number: type 5 looks like
// type 0 and is still registered separately as "city_zombie5".
std::string ZombieModel(int type) {
    const std::string n = "city_zombie" + std::to_string(type);
    if (ModelLibrary::Get().Find(n)) return n;
    ModelDescription d;
    d.name = n;
    switch (type % 5) {
        case 0:  // walker: the plain figure, round head
            Figure(d, 1, 1, true);
            Part(d, Primitive::Sphere, {0, 1.25f, 0.02f}, glm::vec3(0.34f), kSkin);
            break;
        case 1:  // spitter: thin and tall, a long head with a wide mouth
            Figure(d, 0.8f, 1.12f, true);
            Part(d, Primitive::Capsule, {0, 1.46f, 0.02f}, {0.26f, 0.2f, 0.26f}, kSkin);
            // The mouth borrows the eye slot, as does the healer's cross below, so neither changes
            // with the horde's colour.
            Part(d, Primitive::Box, {0, 1.36f, 0.13f}, {0.16f, 0.06f, 0.04f}, kEyes);
            break;
        case 2:  // brute: broad, a box head and big fists
            Figure(d, 1.45f, 1.05f, true);
            Part(d, Primitive::Box, {0, 1.32f, 0.04f}, {0.36f, 0.3f, 0.34f}, kSkin);
            // Placed at the ends of the widened arms: these are centred at x = 0.3 * 1.45 = 0.435
            // and reach forward to z = 0.47.
            for (int side : {-1, 1}) Part(d, Primitive::Sphere, {0.44f * side, 0.98f, 0.5f}, glm::vec3(0.22f), kSkin);
            break;
        case 3:  // healer: hunched, a cross on the back
            Figure(d, 1, 0.9f, true);
            Part(d, Primitive::Sphere, {0, 1.1f, 0.18f}, glm::vec3(0.32f), kSkin);
            Part(d, Primitive::Box, {0, 0.85f, -0.16f}, {0.08f, 0.3f, 0.04f}, kEyes);
            Part(d, Primitive::Box, {0, 0.9f, -0.16f}, {0.26f, 0.08f, 0.04f}, kEyes);
            break;
        default:  // bomber: a round belly and a flat cylinder head
            Figure(d, 1.1f, 1, true);
            // Uses the shirt slot, so the belly takes the horde's colour along with the body.
            Part(d, Primitive::Sphere, {0, 0.78f, 0.08f}, {0.62f, 0.56f, 0.5f}, kShirt);
            Part(d, Primitive::Cylinder, {0, 1.26f, 0.02f}, {0.38f, 0.26f, 0.38f}, kSkin);
            break;
    }
    for (int side : {-1, 1}) Part(d, Primitive::Sphere, {0.07f * side, 1.27f, 0.16f}, glm::vec3(0.06f), kEyes);
    // The horde's mark: a band round the waist.
    Part(d, Primitive::Box, {0, 0.6f, 0}, {0.5f, 0.1f, 0.32f}, kMark);
    // The order must match the slot constants. White and the rival mark are only starting values,
    // since zombieLook overwrites slots 0 and 4.
    d.defaultColors = {Colors::white, HexColor("#8FB27A"), HexColor("#C0392B"), HexColor("#3B3B4F"), kRivalMark};
    d.shadowRadius = 0.35f;
    // The description is moved away here, which is why the separate string n is returned and not
    // d.name.
    ModelLibrary::Get().Register(std::move(d));
    return n;
}

// Civilians share one figure and differ in shirt and hair, which repeat every four indices: index
// 6 gives k = 2, the third colour of both lists.
std::string PeopleModel(int index) {
    const std::string n = "city_people" + std::to_string(index);
    if (ModelLibrary::Get().Find(n)) return n;
    static const Color shirts[] = {HexColor("#F5F5F5"), HexColor("#E8A87C"), HexColor("#85C1E9"), HexColor("#F7DC6F")};
    static const Color hair[] = {HexColor("#3E2723"), HexColor("#D4AC0D"), HexColor("#6E2C00"), HexColor("#212121")};
    // Converting to an unsigned type before the modulo keeps k within 0 to 3 even for a negative
    // index.
    const size_t k = static_cast<size_t>(index) % 4;
    ModelDescription d;
    d.name = n;
    Figure(d, 0.9f, 0.95f, false);
    Part(d, Primitive::Sphere, {0, 1.2f, 0}, glm::vec3(0.3f), kSkin);
    // This is the hair: a civilian has no eyes, so slot 2 is free and takes the hair colour in
    // defaultColors. No part uses the mark slot either, so four colours are enough.
    Part(d, Primitive::Hemisphere, {0, 1.25f, -0.01f}, {0.32f, 0.22f, 0.32f}, kEyes);
    d.defaultColors = {shirts[k], HexColor("#F1C27D"), hair[k], HexColor("#34495E")};
    d.shadowRadius = 0.3f;
    ModelLibrary::Get().Register(std::move(d));
    return n;
}

std::string BuildingModel() {
    const std::string n = "city_building";
    if (ModelLibrary::Get().Find(n)) return n;
    ModelDescription d;
    d.name = n;
    // A unit block (the object's scale sets its size) with a roof rim and rows of windows on two faces.
    Part(d, Primitive::Box, {0, 0.5f, 0}, {1, 1, 1}, 0);
    // Slightly wider than the block, so the rim stands out on every side.
    Part(d, Primitive::Box, {0, 1.0f, 0}, {1.02f, 0.04f, 1.02f}, 1);
    for (int row = 0; row < 3; ++row) {
        const float y = 0.25f + 0.25f * static_cast<float>(row);
        // Each strip runs right through the block and is 0.01 longer than it, so it shows just
        // proud of two opposite faces; the pair covers all four. The rows lie at heights 0.25, 0.5
        // and 0.75.
        Part(d, Primitive::Box, {0, y, 0}, {0.86f, 0.08f, 1.01f}, 2);
        Part(d, Primitive::Box, {0, y, 0}, {1.01f, 0.08f, 0.86f}, 2);
    }
    d.defaultColors = {HexColor("#B9A89A"), HexColor("#6D5D52"), HexColor("#4A6378")};
    d.shadowRadius = 0;
    ModelLibrary::Get().Register(std::move(d));
    return n;
}

std::string MarkerModel() {
    const std::string n = "city_player_marker";
    if (ModelLibrary::Get().Find(n)) return n;
    ModelDescription d;
    d.name = n;
    // Half a turn about x points the cone's tip downwards, at the leader below.
    Part(d, Primitive::Cone, {0, 0, 0}, {0.7f, 0.8f, 0.7f}, 0, {180, 0, 0});
    d.defaultColors = {kPlayerMark};
    d.shadowRadius = 0;
    ModelLibrary::Get().Register(std::move(d));
    return n;
}

std::string CaptureMarkerModel() {
    const std::string n = "city_capture_marker";
    if (ModelLibrary::Get().Find(n)) return n;
    ModelDescription d;
    d.name = n;
    // A pin over the body, point down, with a ring around its head: unlike the player's plain cone.
    Part(d, Primitive::Cone, {0, 0, 0}, {0.6f, 0.8f, 0.6f}, 0, {180, 0, 0});
    Part(d, Primitive::Sphere, {0, 0.62f, 0}, glm::vec3(0.55f), 0);
    Part(d, Primitive::Cylinder, {0, 0.62f, 0}, {0.9f, 0.07f, 0.9f}, 1);
    d.defaultColors = {HexColor("#81C194"), Colors::white};
    d.shadowRadius = 0;
    ModelLibrary::Get().Register(std::move(d));
    return n;
}

namespace {
// The settings in which the effects differ; Dress sets the rest alike for all of them. Speed,
// lifetime and size are pairs of lowest and highest value.
struct Burst {
    int count;
    glm::vec2 speed, lifetime, size;
    float gravity;
    ParticleShape shape;
    ParticleLook look;
    std::vector<Color> colors;
    float spin = 0;
};

// Each effect's particles end before the object's lifetime in the rules does.
const Burst* EffectBurst(const std::string& t) {
    // The bursts are function statics, so the pointers returned below stay valid for the rest of
    // the program.
    static const Burst peopleHit{16, {2.5f, 4.5f}, {0.35f, 0.7f}, {0.16f, 0.32f}, 1.4f, ParticleShape::Hemisphere,
                                 ParticleLook::Circle, {HexColor("#C0392B"), HexColor("#7B1E1E"), HexColor("#8FB27A")}};
    static const Burst corpseHit{9, {2.f, 3.5f}, {0.2f, 0.45f}, {0.14f, 0.24f}, 1.f, ParticleShape::Sphere,
                                 ParticleLook::Square, {HexColor("#6B8E4E"), HexColor("#3B5323"), HexColor("#E8E1C8")}};
    static const Burst getCoin{10, {3.f, 5.f}, {0.5f, 0.85f}, {0.26f, 0.38f}, 0.8f, ParticleShape::Cone,
                               ParticleLook::Confetti, {HexColor("#FFD23F"), HexColor("#F5B700"), HexColor("#FFF3B0")}, 8};
    // The negative gravity makes the healing particles drift upwards.
    static const Burst heal{12, {1.f, 2.f}, {0.5f, 0.9f}, {0.2f, 0.3f}, -0.3f, ParticleShape::Hemisphere,
                            ParticleLook::Square, {HexColor("#9BE15D"), HexColor("#E8F5A1")}};
    static const Burst boom{24, {4.f, 6.f}, {0.3f, 0.6f}, {0.22f, 0.4f}, 0.f, ParticleShape::Hemisphere,
                            ParticleLook::Circle, {HexColor("#E69F00"), HexColor("#F0E442"), HexColor("#D55E00")}};
    if (t == "FX/people_hit") return &peopleHit;
    if (t == "FX/Corpse_hit") return &corpseHit;
    if (t == "FX/FX_getCoin") return &getCoin;
    if (t == "FX/heal") return &heal;
    if (t == "FX/boom") return &boom;
    // Null tells Dress that the template is not an effect, and it goes on to the model cases.
    return nullptr;
}
}  // namespace

// Meant to run once per new object, since it adds components without looking for earlier ones. The
// cases exclude one another: effects first, then the capturable marker, then zombies and civilians
// by name prefix.
void Dress(const std::string& t, GameObject& go) {
    if (const Burst* b = EffectBurst(t)) {
        auto& ps = go.AddComponent<ParticleSystem>();
        // The whole burst is released at time 0, not spread over the effect's life.
        ps.bursts = {{0, b->count}};
        ps.startSpeed = b->speed;
        ps.startLifetime = b->lifetime;
        ps.startSize = b->size;
        ps.gravityModifier = b->gravity;
        ps.drag = 2.f;
        ps.shape = b->shape;
        ps.shapeRadius = 0.3f;
        ps.look = b->look;
        ps.startColors = b->colors;
        ps.spin = b->spin;
        ps.endSizeMultiplier = 0.4f;
        // Moves the object itself, so it has to come before Play() for the particles to start at
        // that height.
        go.transform().SetPosition(go.transform().position() + glm::vec3(0, 0.9f, 0));  // at chest height
        ps.Play();
        return;
    }
    if (t == "zhishi") {
        auto& m = go.AddComponent<ModelRenderer>();
        m.model = CaptureMarkerModel();
        m.castShadow = false;
        go.AddComponent<zhishiLook>();
        return;
    }
    // The name must begin with "zombie" and have something after those six letters, so a plain
    // "zombie" gets no model.
    if (t.rfind("zombie", 0) == 0 && t.size() > 6) {
        auto* z = go.GetComponent<zombie>();
        if (!z) return;
        auto& m = go.AddComponent<ModelRenderer>();
        // The type comes from the component, not from the digits in the template's name.
        m.model = ZombieModel(z->zombieNum);
        auto& look = go.AddComponent<zombieLook>();
        look.model.Reset(&m);
        look.self.Reset(z);
    } else if (t.rfind("people", 0) == 0 && t.size() > 6) {
        // Reads the number after the six letters: "people3" gives 3, and a suffix that is not a
        // number gives 0.
        go.AddComponent<ModelRenderer>().model = PeopleModel(std::atoi(t.c_str() + 6));
    }
}

// Call it once the buildings, camera and marker exist, because it finds them by tag or name; a
// missing camera or marker is skipped.
void DressCity(const glm::vec2& groundMin, const glm::vec2& groundMax) {
    Engine& eng = Engine::Get();
    // Past the streets the ground goes on a little, so the view's edge is never the city's.
    const glm::vec2 size = groundMax - groundMin + glm::vec2(60.f);
    const std::string ground = "city_ground";
    ModelLibrary::Get().Register(ModelKit::Ground(ground, 1.f, HexColor("#5B5F63"), HexColor("#3C4043"), 0.01f, 0.05f));
    GameObject& g = eng.CreateObject("CityGround");
    const glm::vec2 mid = (groundMin + groundMax) * 0.5f;
    // The second component of the 2D extent is the world's z.
    g.transform().SetPosition({mid.x, 0, mid.y});
    g.transform().SetLocalScale({size.x, 1, size.y});
    auto& gr = g.AddComponent<ModelRenderer>();
    gr.model = ground;
    gr.castShadow = false;
    for (GameObject* b : eng.FindGameObjectsWithTag("building")) {
        auto& m = b->AddComponent<ModelRenderer>();
        m.model = BuildingModel();
        m.castShadow = false;
    }
    if (GameObject* cam = eng.FindWithTag("MainCamera"))
        if (auto* c = cam->GetComponent<Camera>()) c->backgroundColor = HexColor("#2B3530");
    if (GameObject* arrow = eng.Find("jiantou")) arrow->AddComponent<ModelRenderer>().model = MarkerModel();
}
}  // namespace CityLook

// Runs every frame because a zombie's colour, owner and capturable state can all change during
// play. It does nothing once the model or the zombie is gone.
void zombieLook::LateUpdate() {
    if (!model || !self) return;
    ModelRenderer& m = *model;
    m.SetColor(kShirt, self->body.color);
    m.SetColor(kMark, self->isPlayer ? kPlayerMark : kRivalMark);
    // A zombie without a target is the one lying capturable, and it is drawn grey and partly
    // transparent.
    m.tint = self->target ? Colors::white : Color{0.6f, 0.6f, 0.6f, 0.75f};
}

// Keeps the resting place, so that each frame sets an offset from it and the bobbing never adds up
// to a drift.
void zhishiLook::Start() { base_ = transform().localPosition(); }

void zhishiLook::LateUpdate() {
    const float t = Time::time;
    // One bob takes 2 * pi / 4, about 1.6 seconds. The position is local, so the marker still
    // follows its parent.
    transform().SetLocalPosition(base_ + glm::vec3(0, bob * std::sin(t * 4.f), 0));
    // At 120 degrees a second a full turn takes 3 seconds; fmod keeps the angle below 360, so at t
    // = 4 the 480 degrees become 120.
    transform().SetLocalEulerAngles({0, std::fmod(t * turnSpeed, 360.f), 0});
}

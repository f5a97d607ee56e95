/*
 * Keeps one shared content table and a map from template name to a function that fits components
 * onto a bare object. Install fills both. Instantiate then looks a name up, makes and places the
 * object, runs its builder, calls the onInstantiate hook and wakes the components last. The
 * builders copy most settings out of the content when they are registered and wire the components
 * to each other, so the horde code finds its references in place.
 */
#include "zombie/core/zombie_resources.h"

#include <functional>
#include <map>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text_mesh_3d.h"
#include "zombie/civil/people.h"
#include "zombie/horde/atk.h"
#include "zombie/horde/bullet.h"
#include "zombie/horde/zombie.h"
#include "zombie/leader/hp_show.h"
#include "zombie/misc/exist_time.h"
#include "zombie/misc/sound.h"
#include "zombie/nav/controller_pet_zoo.h"
#include "zombie/rival/enemy.h"
#include "zombie/rival/name.h"

namespace {

// Null until Install is given content. content() and Lifetime read it without a check, so they
// need a successful Install first.
std::shared_ptr<const ZombieContent> g_content;
using Builder = std::function<void(GameObject&)>;
// The one place that decides whether a name exists: Has and Instantiate both look here and nowhere
// else.
std::map<std::string, Builder> g_builders;

// Gives the object a sphere that reports contacts without pushing, on a body that forces do not
// move. The centre is raised by the radius so that the sphere rests on the object's origin: a
// radius of 0.5 covers local heights 0 to 1.
void KinematicTrigger(GameObject& go, float radius) {
    auto& rb = go.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    rb.SetUseGravity(false);
    rb.SetConstraints(FreezeRotation | FreezePositionY);
    auto& c = go.AddComponent<SphereCollider>();
    c.isTrigger = true;
    c.radius = radius;
    c.center = glm::vec3(0, radius, 0);
}

NavMeshAgent& Agent(GameObject& go, float speed, float radius) {
    auto& a = go.AddComponent<NavMeshAgent>();
    a.speed = speed;
    a.radius = radius;
    a.height = 1.8f;
    a.acceleration = 24.f;
    a.angularSpeed = 540.f;
    a.stoppingDistance = 0.3f;
    return a;
}

// A name with no entry in the content's lifetimes gets no existTime component. The table is read
// when the object is built, not when the builder is registered.
void Lifetime(GameObject& go, const std::string& templateName) {
    auto it = g_content->lifetimes.find(templateName);
    if (it != g_content->lifetimes.end()) go.AddComponent<existTime>().eTime = it->second;
}

// Clearing first keeps templates of an earlier content from staying reachable by name. The
// builders outlive this call, so they capture copies of their settings instead of references into
// the content.
void Register() {
    g_builders.clear();
    const ZombieContent& c = *g_content;
    for (const ZombieTypeData& t : c.zombies) {
        // Named by zombieNum, not by place in the list: a type with number 3 is "zombie3" wherever
        // it stands, and a later entry with the same number replaces the earlier one.
        g_builders["zombie" + std::to_string(t.zombieNum)] = [t, ctl = c.zombieAnimator](GameObject& go) {
            go.tag = "zombie";
            go.transform().SetLocalScale(glm::vec3(1.f));
            KinematicTrigger(go, t.bodyRadius);
            auto& agent = Agent(go, t.speed, 0.3f);
            auto& cpz = go.AddComponent<ControllerPetZoo>();
            cpz.agent.Reset(&agent);
            auto& ani = go.AddComponent<Animator>();
            ani.SetController(ctl);
            // The horde fields (target, zombieObj, isPlayer) are not set here. Whoever
            // instantiates the zombie fills them in afterwards, as zombie::Convert does, and
            // zombie::Start works from them.
            auto& z = go.AddComponent<zombie>();
            z.zombieNum = t.zombieNum;
            z.HP = t.HP;
            z.atkCount = t.atkCount;
            z.level = t.level;
            z.cpz.Reset(&cpz);
            z.ani.Reset(&ani);
            // Only the settings that belong to the type go in here. zombieNum, target and the
            // attack value reach atk through zombie::atkCheck.
            auto& a = go.AddComponent<atk>();
            a.atkObj = t.atkObj;
            a.atkDistLong = t.atkDistLong;
            a.atkCdlong = t.atkCdlong;
            a.kuangbaoCD = t.kuangbaoCD;
            a.atkDistCircle = t.atkDistCircle;
            z.hpShow.Reset(&go.AddComponent<HPshow>());
        };
    }
    for (size_t i = 0; i < c.people.size(); ++i) {
        const PeopleData p = c.people[i];
        // Civilians are named by their place in the list, and PeopleTemplates counts them the same
        // way, so the two must change together.
        g_builders["people" + std::to_string(i)] = [p, ctl = c.peopleAnimator](GameObject& go) {
            go.tag = "people";
            KinematicTrigger(go, p.bodyRadius);
            auto& agent = Agent(go, p.speed, 0.3f);
            auto& cpz = go.AddComponent<ControllerPetZoo>();
            cpz.agent.Reset(&agent);
            auto& ani = go.AddComponent<Animator>();
            ani.SetController(ctl);
            auto& who = go.AddComponent<people>();
            who.afraidDist = p.afraidDist;
            who.runDist = p.runDist;
            who.turnCD = p.turnCD;
            who.ani.Reset(&ani);
            who.cpz.Reset(&cpz);
        };
    }
    g_builders["enemyTarget"] = [e = c.enemy](GameObject& go) {
        // Leader visits in ZombieWorld accept only this tag. What tells a rival from the player is
        // the object name that zombie::IsPlayerLeader compares.
        go.tag = "Player";
        auto& r = go.AddComponent<enemy>();
        r.speed = e.speed;
        r.turnCD = e.turnCD;
        r.checkCD = e.checkCD;
        r.checkDist = e.checkDist;
        r.checkPlayerDist = e.checkPlayerDist;
        // The points its zombies walk among; they spread as the leader grows.
        for (int i = 0; i < 6; ++i) {
            // Six points 60 degrees apart on a circle of 1.6: i = 0 gives (1.6, 0, 0), i = 1 about
            // (0.8, 0, 1.39). Being children of the leader, they are found by zombie::TakePoints.
            const float a = glm::radians(60.f * static_cast<float>(i));
            GameObject& pt = Engine::Get().CreateObject("point", &go.transform());
            pt.transform().SetLocalPosition(glm::vec3(std::cos(a), 0, std::sin(a)) * 1.6f);
        }
    };
    g_builders["name"] = [colors = c.nameColors](GameObject& go) {
        auto& n = go.AddComponent<name>();
        n.colorList = colors;
        GameObject& text = Engine::Get().CreateObject("nameText", &go.transform());
        text.transform().SetLocalPosition(glm::vec3(0, 2.5f, 0));
        text.AddComponent<TextMesh3D>();
    };
    g_builders["bullet"] = [b = c.bullet](GameObject& go) {
        go.tag = "bullet";
        KinematicTrigger(go, b.radius);
        go.AddComponent<bullet>().speed = b.speed;
        Lifetime(go, "bullet");
    };
    g_builders["peoplePoint"] = [](GameObject& go) { Lifetime(go, "peoplePoint"); };
    // An empty builder still registers the name, so Instantiate returns a bare object instead of
    // logging an error.
    g_builders["zhishi"] = [](GameObject&) {};
    for (const char* fx : {"FX/Birth_fx", "FX/people_hit", "FX/Corpse_hit", "FX/FX_getCoin", "FX/heal", "FX/boom"}) {
        const std::string n = fx;
        g_builders[n] = [n](GameObject& go) { Lifetime(go, n); };
    }
    g_builders["FX/kuangbao"] = [](GameObject&) {};  // ended by the berserk routine
}

}  // namespace

void ZombieResources::Install(std::shared_ptr<const ZombieContent> content) {
    g_content = std::move(content);
    sound::Register();
    if (g_content) Register();
}

bool ZombieResources::installed() { return g_content != nullptr; }
// Dereferences without a check; ask installed() first where the content may not be there yet.
const ZombieContent& ZombieResources::content() { return *g_content; }
bool ZombieResources::Has(const std::string& n) { return g_builders.count(n) > 0; }

GameObject* ZombieResources::Instantiate(const std::string& n, const glm::vec3& pos, const glm::quat& rot,
                                         Transform* parent) {
    auto it = g_builders.find(n);
    if (it == g_builders.end()) {
        // An empty name gives nullptr without a log line, so a caller may pass on an attack
        // template name that was left blank.
        if (!n.empty()) Log::Error("[ZombieResources] no template \"{}\"", n);
        return nullptr;
    }
    GameObject& go = Engine::Get().CreateObject(n);
    go.transform().SetPositionAndRotation(pos, rot);
    if (parent) go.transform().SetParent(parent);
    it->second(go);
    if (onInstantiate) onInstantiate(n, go);
    // Comes after the builder and the hook, so Awake sees the finished set of components, and
    // before the return, so the caller gets an object that is already awake.
    Engine::Get().FlushAwake();
    return &go;
}

// Builds the names by the same rule as Register, in content order; the list is empty when nothing
// is installed.
std::vector<std::string> ZombieResources::ZombieTemplates() {
    std::vector<std::string> out;
    if (g_content)
        for (const auto& t : g_content->zombies) out.push_back("zombie" + std::to_string(t.zombieNum));
    return out;
}

std::vector<std::string> ZombieResources::PeopleTemplates() {
    std::vector<std::string> out;
    if (g_content)
        for (size_t i = 0; i < g_content->people.size(); ++i) out.push_back("people" + std::to_string(i));
    return out;
}

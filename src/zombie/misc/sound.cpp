/*
 * Plays a named clip by chance when an animator state is entered, passing it to the soundResources
 * beside the level's gameManage. Register must run before controllers can create the hook by its
 * type name.
 */
#include "zombie/misc/sound.h"

#include "platform/core/random.h"
#include "zombie/core/zombie_world.h"
#include "zombie/level/game_manage.h"
#include "zombie/misc/sound_resources.h"

void sound::OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {
    // The draw runs from 0 to 99, so gl 100 always passes, 30 passes for draws 0 to 29, and 0
    // never does.
    if (!(gl > static_cast<float>(Random::Range(0, 100)))) return;
    gameManage* gm = ZombieWorld::Get().GameManage();
    if (!gm) return;
    if (auto* player = gm->GetComponent<soundResources>()) player->play(str);
}

void sound::Register() {
    if (StateMachineBehaviour::IsRegistered("sound")) return;
    StateMachineBehaviour::RegisterType("sound", [](const nlohmann::json& params) -> std::unique_ptr<StateMachineBehaviour> {
        auto s = std::make_unique<sound>();
        // A missing or wrongly typed parameter leaves the field's default.
        if (auto it = params.find("str"); it != params.end() && it->is_string()) s->str = it->get<std::string>();
        if (auto it = params.find("gl"); it != params.end() && it->is_number()) s->gl = it->get<float>();
        return s;
    });
}

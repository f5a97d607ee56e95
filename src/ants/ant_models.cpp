/*
 * Turns skin and hat records into object-pool templates and supplies the animator controller they
 * share. A template request finds or makes the cached name, then, if the pool lacks that template,
 * builds the model, registers it with the model library and registers a factory that refers to it
 * by name. Hats are built per wearer, because the head's place and bob are baked into their parts.
 */
#include "ants/ant_models.h"

#include <algorithm>
#include <map>

#include "app/game_constant.h"
#include "platform/core/log.h"
#include "platform/pool/pool.h"
#include "platform/ui/model_renderer.h"

namespace AntModels {
namespace {
void RegisterModelTemplate(const std::string& templateName, const std::string& modelName) {
    // The factory runs later, when the pool needs an object, so it captures both names by value;
    // references to the parameters would dangle by then.
    Pool::Get().RegisterTemplate({templateName, [templateName, modelName]() -> GameObject& {
                                      GameObject& go = Engine::Get().CreateObject(templateName);
                                      go.AddComponent<ModelRenderer>().model = modelName;
                                      return go;
                                  }});
}

ModelKit::HatKind KindOf(HatShape shape) {
    switch (shape) {
        case HatShape::TOP_HAT: return ModelKit::HatKind::TopHat;
        case HatShape::CAP: return ModelKit::HatKind::Cap;
        case HatShape::CROWN: return ModelKit::HatKind::Crown;
        case HatShape::PARTY_CONE: return ModelKit::HatKind::PartyCone;
        case HatShape::BEANIE: return ModelKit::HatKind::Beanie;
        case HatShape::HELMET: return ModelKit::HatKind::Helmet;
        case HatShape::BOW: return ModelKit::HatKind::Bow;
    }
    // Reached only by a value outside the listed shapes, which then gets a party cone.
    return ModelKit::HatKind::PartyCone;
}
}  // namespace

ModelKit::AntStyle StyleOf(const std::string& name, const SkinModel& skin) {
    ModelKit::AntStyle style;
    style.name = name;
    style.length = skin.length;
    style.headSize = skin.headSize;
    style.abdomenSize = skin.abdomenSize;
    style.stripes = std::clamp(skin.stripes, 0, 4);
    style.legLength = skin.legLength;
    style.antennae = skin.antennae;
    style.bigEyes = skin.bigEyes;
    // The order is the slot order Ant() uses: body, legs, stripes, eyes. Swapping entries
    // recolours the wrong parts.
    style.colors = {skin.bodyColor, skin.legColor, skin.stripeColor, skin.eyeColor};
    return style;
}

// The wearer decides only where the hat sits and how it bobs; its size comes from the hat record
// alone and does not grow with the ant.
ModelDescription BuildHat(const std::string& name, const HatModel& hat, const ModelKit::AntStyle& wearer) {
    ModelDescription d = ModelKit::Hat(name, KindOf(hat.shape), hat.color, hat.accentColor, hat.size);
    // The hat is its own object at the skin's origin, so it carries the head's place and bob itself.
    glm::vec3 anchor = ModelKit::AntHatAnchor(wearer);
    // Must equal the bob Ant() gives the body, or the hat drifts off the head: a length of 2 gives
    // 0.06 in both.
    float bob = 0.03f * wearer.length;
    for (auto& p : d.parts) {
        p.position += anchor;
        p.swing.bob = bob;
    }
    return d;
}

std::shared_ptr<const AnimatorController> AntAnimController() {
    // Built on the first call and shared by later ones, hence const: a change would reach every
    // holder.
    static const std::shared_ptr<const AnimatorController> shared = [] {
        const std::string& run = GameConstant::AnimatorParameter::Run;
        auto c = std::make_shared<AnimatorController>();
        c->name = "Ant";
        AnimatorParameter runParam;
        runParam.name = run;
        runParam.type = AnimatorParameterType::Bool;
        c->parameters.push_back(runParam);
        auto state = [](const char* name, float length, PoseKind pose, float amount) {
            AnimatorState s;
            s.name = name;
            s.length = length;
            s.pose = pose;
            s.amount = amount;
            return s;
        };
        // `to` is an index into c->states, so it depends on the order in which the states are
        // listed below.
        auto when = [&run](int to, AnimatorConditionMode mode) {
            AnimatorTransition t;
            t.to = to;
            AnimatorCondition cond;
            cond.parameter = run;
            cond.mode = mode;
            t.conditions.push_back(cond);
            t.duration = 0.1f;
            return t;
        };
        AnimatorState idle = state("Idle", 1.f, PoseKind::Idle, 0.f);
        AnimatorState running = state("Run", 0.45f, PoseKind::Run, 1.f);
        AnimatorState win = state("Win", 0.6f, PoseKind::Hop, 0.35f);
        // Transitions go in before the states are copied into the controller; added to these
        // locals afterwards, they would be lost. Win has none in or out, so the Run parameter
        // neither starts nor ends it.
        idle.transitions.push_back(when(1, AnimatorConditionMode::If));
        running.transitions.push_back(when(0, AnimatorConditionMode::IfNot));
        c->states = {idle, running, win};
        c->defaultState = 0;
        std::string error;
        // A failed check is only logged, and the controller is returned all the same.
        if (!c->Validate(error)) Log::Error("ant animator: {}", error);
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return shared;
}

// The returned reference points into a static map whose nodes do not move, so it stays valid as
// other skins are added.
const std::string& SkinTemplate(const SkinData& skin) {
    static std::map<std::string, std::string, std::less<>> names;
    auto it = names.find(skin.skinName);
    if (it == names.end()) it = names.emplace(skin.skinName, "Skin/" + skin.skinName).first;
    const std::string& templateName = it->second;
    // Asks the pool and not the name map, so a template the pool no longer has is registered again
    // under its cached name. While it exists, a changed record with the same skinName is not
    // rebuilt.
    if (!Pool::Get().HasTemplate(templateName)) {
        std::string modelName = "skin/" + skin.skinName;
        ModelLibrary::Get().Register(ModelKit::Ant(StyleOf(modelName, skin.prefab)));
        RegisterModelTemplate(templateName, modelName);
    }
    return templateName;
}

const std::string& HatTemplate(const HatData& hat, const SkinData* skin) {
    static const std::string kNoWearer;
    static std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> names;
    // Both choices are existing strings, so this binds without a copy.
    const std::string& wearer = skin ? skin->skinName : kNoWearer;
    // Nested maps allow a lookup by hat and then wearer without joining a key first. Hat "crown"
    // on skin "red" gives "Hat/crown@red".
    auto& byWearer = names[hat.hatName];
    auto it = byWearer.find(wearer);
    if (it == byWearer.end()) it = byWearer.emplace(wearer, "Hat/" + hat.hatName + "@" + wearer).first;
    const std::string& templateName = it->second;
    if (!Pool::Get().HasTemplate(templateName)) {
        std::string modelName = "hat/" + hat.hatName + "@" + wearer;
        ModelKit::AntStyle style = skin ? StyleOf(wearer, skin->prefab) : ModelKit::AntStyle{};
        // A hat record without a model falls back to a default HatModel.
        ModelLibrary::Get().Register(BuildHat(modelName, hat.prefab.value_or(HatModel{}), style));
        RegisterModelTemplate(templateName, modelName);
    }
    return templateName;
}

}  // namespace AntModels

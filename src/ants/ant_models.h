#pragma once
// Skin and hat models of the catalogue as object-pool templates: each record's model is registered
// with the model library and its pool template on first use, and reused after.
#include <memory>
#include <string>

#include "ants/ant_model_kit.h"
#include "content/skin_data.h"
#include "platform/anim/animator_controller.h"

namespace AntModels {
// Pool template names; they register what they name when it is missing.
// The names are made once per skin (and hat and wearer): a hatch asks for them again without allocating.
const std::string& SkinTemplate(const SkinData& skin);
// The hat sits on the head of the given skin (the standard ant without one); the hat must have a model.
const std::string& HatTemplate(const HatData& hat, const SkinData* skin);

ModelKit::AntStyle StyleOf(const std::string& name, const SkinModel& skin);
ModelDescription BuildHat(const std::string& name, const HatModel& hat, const ModelKit::AntStyle& wearer);

// The state machine every skin model plays: "Idle" and "Run" switched by the bool "Run", and "Win".
std::shared_ptr<const AnimatorController> AntAnimController();
}  // namespace AntModels

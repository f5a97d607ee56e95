/*
 * Registers models by name, poses their parts and builds ready-made ones. Register works out each
 * part's rest matrix and the bounding radius once, and PoseModel later combines those matrices
 * with the swing and the world matrix. Parts edited after Register keep their old matrices until
 * the model is registered again.
 */
#include "platform/ui/model.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/object.h"

namespace {
// Applied right to left: scale, then rotation, then translation.
glm::mat4 PartMatrix(const ModelPart& p) {
    return glm::translate(glm::mat4(1), p.position) * glm::mat4_cast(p.rotation) * glm::scale(glm::mat4(1), p.scale);
}
}  // namespace

ModelPart& ModelPart::SetEuler(float x, float y, float z) {
    rotation = Quat::Euler(x, y, z);
    return *this;
}

ModelLibrary& ModelLibrary::Get() {
    static ModelLibrary lib;
    return lib;
}

const ModelDescription& ModelLibrary::Register(ModelDescription d) {
    // Derived data starts afresh, so a copy of a registered description does not gather its
    // matrices twice.
    d.partMatrices.clear();
    d.boundingRadius = 0;
    for (auto& p : d.parts) {
        d.partMatrices.push_back(PartMatrix(p));
        // A unit primitive reaches at most one unit from its centre (the capsule's tips).
        float reach = glm::length(p.position) + std::max({p.scale.x, p.scale.y, p.scale.z});
        reach += std::abs(p.swing.bob);
        d.boundingRadius = std::max(d.boundingRadius, reach);
    }
    if (d.defaultColors.empty()) d.defaultColors.push_back(Colors::white);
    ++generation_;
    // The slot is looked up before d is moved from, because the move may empty d.name. A new name
    // yields a null slot.
    auto& slot = models_[d.name];
    if (slot) *slot = std::move(d);
    else slot = std::make_unique<ModelDescription>(std::move(d));
    return *slot;
}

const ModelDescription* ModelLibrary::Find(const std::string& name) const {
    auto it = models_.find(name);
    return it == models_.end() ? nullptr : it->second.get();
}

void PoseModel(const ModelDescription& d, const glm::mat4& world, float runPhase, float runAmount,
               std::vector<glm::mat4>& out) {
    out.resize(d.parts.size());
    for (size_t i = 0; i < d.parts.size(); ++i) {
        const PartSwing& s = d.parts[i].swing;
        // A description that never went through Register has no matrices, so its parts fall back
        // to identity.
        const glm::mat4& rest = i < d.partMatrices.size() ? d.partMatrices[i] : glm::mat4(1);
        if (runAmount == 0 || (s.degrees == 0 && s.bob == 0)) {
            out[i] = world * rest;
            continue;
        }
        glm::mat4 m(1);
        if (s.bob != 0) m = glm::translate(m, glm::vec3(0, s.bob * std::abs(std::sin(runPhase)) * runAmount, 0));
        if (s.degrees != 0 && glm::length(s.axis) > 0) {
            // With 30 degrees, phase 0, runPhase at pi / 2 and runAmount 0.5, the part turns 15
            // degrees.
            float a = glm::radians(s.degrees) * std::sin(runPhase + s.phase) * runAmount;
            // The pivot is moved to the origin, the turn applied and the pivot moved back, so the
            // pivot point itself stays put. The bob, further left, acts after the turn.
            m = m * glm::translate(glm::mat4(1), s.pivot) * glm::rotate(glm::mat4(1), a, glm::normalize(s.axis)) *
                glm::translate(glm::mat4(1), -s.pivot);
        }
        // The rest matrix acts first because axis and pivot are given in model space.
        out[i] = world * m * rest;
    }
}

namespace ModelKit {

ModelPart MakePart(Primitive shape, glm::vec3 pos, glm::vec3 scale, int slot, glm::vec3 rot, std::string name) {
    ModelPart p;
    p.name = std::move(name);
    p.shape = shape;
    p.position = pos;
    p.scale = scale;
    p.SetEuler(rot.x, rot.y, rot.z);
    p.colorSlot = slot;
    return p;
}

ModelDescription Ground(const std::string& name, float size, Color ground, Color border, float bw, float bh) {
    ModelDescription d;
    d.name = name;
    d.defaultColors = {ground, border};
    const float depth = 0.5f;
    d.parts.push_back(MakePart(Primitive::Box, {0, -depth * 0.5f, 0}, {size, depth, size}, 0, {}, "ground"));
    // With bw 0.5 and bh 0.4, h is 0.9 and y is -0.05, so the border spans -0.5 to 0.4 and shares
    // the ground's underside.
    float h = bh + depth, y = bh - h * 0.5f, off = size * 0.5f + bw * 0.5f;
    // These two sides run on by bw at both ends to fill the corners; the other two fit between
    // them.
    d.parts.push_back(MakePart(Primitive::Box, {0, y, off}, {size + 2 * bw, h, bw}, 1, {}, "border"));
    d.parts.push_back(MakePart(Primitive::Box, {0, y, -off}, {size + 2 * bw, h, bw}, 1, {}, "border"));
    d.parts.push_back(MakePart(Primitive::Box, {off, y, 0}, {bw, h, size}, 1, {}, "border"));
    d.parts.push_back(MakePart(Primitive::Box, {-off, y, 0}, {bw, h, size}, 1, {}, "border"));
    d.shadowRadius = 0;
    return d;
}

}  // namespace ModelKit

/*
 * Start gathers the points once, so later changes among the children go unnoticed; FixedUpdate
 * then draws a new goal whenever timeTemp has passed, steps towards it and drives the run
 * animation.
 */
#include "zombie/menu/menu_walker.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/ui/model_renderer.h"

namespace {
void Collect(Transform& t, std::vector<Ref<Transform>>& out) {
    for (Transform* c : t.children()) {
        // Skips the whole branch, as the recursion is not reached either.
        if (!c->gameObject().activeInHierarchy()) continue;
        out.emplace_back(c);
        Collect(*c, out);
    }
}
}  // namespace

void menuWalker::Start() {
    targetPointS.clear();
    if (Transform* t = target.get()) {
        targetPointS.emplace_back(t);
        Collect(*t, targetPointS);
    }
    PickPoint();
    // The upper bound is exclusive, as the index draw in PickPoint needs: the first wait is 2 to 5
    // s.
    timeTemp = Time::time + static_cast<float>(Random::Range(2, 6));
}

void menuWalker::PickPoint() {
    if (targetPointS.empty()) return;
    targetPoint = targetPointS[static_cast<size_t>(Random::Range(0, static_cast<int>(targetPointS.size())))];
}

void menuWalker::FixedUpdate() {
    if (Time::time > timeTemp) {
        timeTemp = Time::time + static_cast<float>(Random::Range(3, 5));
        PickPoint();
    }
    moving_ = false;
    if (Transform* p = targetPoint.get()) {
        Transform& self = transform();
        glm::vec3 pos = self.position();
        glm::vec3 goal = p->position();
        // Keeps the walker at its own height, so it turns without tilting.
        goal.y = pos.y;
        glm::vec3 to = goal - pos;
        // A squared length: within 0.01 units it has arrived, and LookRotation is spared a zero
        // direction.
        if (glm::dot(to, to) > 1e-4f) {
            moving_ = true;
            self.SetPosition(Vec::MoveTowards(pos, goal, speed * Time::deltaTime));
            self.SetRotation(Quat::RotateTowards(self.rotation(), Quat::LookRotation(to), turnSpeed * Time::deltaTime));
        }
    }
    if (auto* m = GetComponent<ModelRenderer>()) m->AdvanceRun(Time::deltaTime, 2.f, moving_ ? 1.f : 0.f);
}

#pragma once
// A follower: walks after one of its leader's formation slots; a stray one has no team yet.
#include <glm/glm.hpp>

#include "ants/ant.h"
#include "platform/core/inline_function.h"

class NavMeshAgent;

class AntChild : public Ant {
public:
    Ref<NavMeshAgent> navMeshAgent;
    Ref<Transform> target;        // the formation slot followed; none for a stray ant
    Ref<GameObject> arrow;        // marker over a stray ant
    float changeTime = 0;         // countdown to the next slot change
    InlineFunction<void(AntChild&), 32> onAddToTeam;  // a stray's one listener, kept in place
    glm::vec3 velocity{0.f};      // position smoothing state

    static constexpr float kStandDistance = 0.2f;
    static constexpr float kSlotChangePeriod = 2.f;
    static constexpr float kSmoothTime = 0.1f;
    static constexpr float kTurnRate = 5.f;

    void Start() override;
    void FixedUpdate() override;
    void SetTeam(Team& t) override;

    void FaceTarget();
    void FaceTarget(const glm::vec3& from, const glm::quat& rotation);
    void Stop();
};

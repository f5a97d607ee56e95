/*
 * Each fixed step adds keyboard and joystick axes into one level direction, then moves the leader
 * and sets its run animation from it. Movement follows the input at once, while the body's
 * rotation catches up at a limited rate.
 */
#include "ants/move_script.h"

#include "colony/match_gate.h"
#include "ants/my_main_ant.h"
#include "app/game_constant.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/physics/rigidbody.h"

void MoveScript::Awake() {
    m_Rb.Reset(GetComponent<Rigidbody>());
    _joystick.Reset(Engine::Get().FindObjectOfType<Joystick>());
}

void MoveScript::FixedUpdate() {
    if (!_joystick || !MatchCanUpdate()) return;
    glm::vec3 dir(Input::GetAxis("Horizontal") + _joystick->Horizontal(), 0.f,
                  Input::GetAxis("Vertical") + _joystick->Vertical());
    float len = glm::length(dir);
    // Normalising makes direction alone count: input (0.3, 0.4) has length 0.5 and becomes (0.6,
    // 0.8), full speed.
    dir = len > 1e-5f ? dir / len : glm::vec3(0.f);

    Rigidbody* rb = m_Rb.get();
    if (dir == glm::vec3(0.f)) {
        if (anim) anim->SetBool(Ant::RunParameter(), false);
        // Clears leftover velocity, so the body does not slide on without input.
        if (rb) rb->SetVelocity(glm::vec3(0.f));
        return;
    }
    if (anim) anim->SetBool(Ant::RunParameter(), true);
    float dt = Time::deltaTime;
    glm::quat look = Quat::LookRotation(dir);
    // A step of 0.02 seconds allows at most 7.2 degrees.
    glm::quat turned = Quat::RotateTowards(transform().rotation(), look, kTurnDegreesPerSecond * dt);
    float sp = mainAnt ? mainAnt->speed : 0.f;
    if (rb) {
        rb->MovePosition(rb->position() + dir * sp * dt);
        rb->MoveRotation(turned);
    } else {
        transform().SetPosition(transform().position() + dir * sp * dt);
        transform().SetRotation(turned);
    }
}

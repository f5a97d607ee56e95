#include "ants/camera_follow.h"

#include "app/event_system_service_static.h"
#include "app/game_constant.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"
#include "platform/ui/camera.h"

void CameraFollow::Awake() { _camera.Reset(GetComponent<Camera>()); }

glm::vec3 CameraFollow::TargetPosition() const {
    if (Rigidbody* rb = _rb.get()) return rb->position();
    if (GameObject* t = target.get()) return t->transform().position();
    return glm::vec3(0.f);
}

void CameraFollow::SetTarget(GameObject& t) {
    target.Reset(&t);
    _rb.Reset(t.GetComponent<Rigidbody>());
    // The leader is handed over as it is placed beside its nest; the offset is meant to be
    // startPosition itself, not startPosition less wherever that placement put the body.
    offset = startPosition;
    transform().SetPosition(startPositionMoveCam);
    Ref<CameraFollow> self(this);
    Tween::Move(transform(), endPositionMoveCam, kFlightSeconds).OnComplete([self] {
        if (CameraFollow* cf = self.get()) cf->Settle();
    });
}

void CameraFollow::Settle() {
    if (Camera* cam = _camera.get()) {
        Tween::Float([cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; }, startSize,
                     kSettleSeconds, cam, cam->lifeToken().weak());
    }
    Tween::Rotate(transform(), Quat::Euler(startRotation.x, startRotation.y, startRotation.z), kSettleSeconds);
    Ref<CameraFollow> self(this);
    Tween::Move(transform(), TargetPosition() + offset, kSettleSeconds).OnComplete([self] {
        CameraFollow* cf = self.get();
        if (!cf) return;
        cf->started = true;
        EventSystemServiceStatic::DispatchAll(GameConstant::BatchEventName::MoveCamComplete);
    });
}

void CameraFollow::SetTargetTutorial(GameObject& t) {
    target.Reset(&t);
    _rb.Reset(t.GetComponent<Rigidbody>());
    started = true;
    if (Camera* cam = _camera.get()) {
        Tween::Float([cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; }, startSize,
                     kSettleSeconds, cam, cam->lifeToken().weak());
    }
    Tween::Rotate(transform(), Quat::Euler(startRotation.x, startRotation.y, startRotation.z), kSettleSeconds);
    offset = startPosition;
}

void CameraFollow::LateUpdate() {
    if (!target || !started) return;
    transform().SetPosition(TargetPosition() + offset);
}

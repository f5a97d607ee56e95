#include "ants/camera_follow.h"

#include "app/event_system_service_static.h"
#include "app/game_constant.h"
#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_rect.h"

void CameraFollow::Awake() { _camera.Reset(GetComponent<Camera>()); }

namespace {
// The ray through a viewport point (0..1, y up) of a camera at the origin.
glm::vec3 ViewRay(const CameraFollow::View& v, float vx, float vy) {
    const float t = std::tan(glm::radians(std::clamp(v.fieldOfView, 1.f, 179.f)) * 0.5f);
    return v.rotation * glm::vec3((vx * 2.f - 1.f) * t * v.aspect, (vy * 2.f - 1.f) * t, 1.f);
}

// Viewport x, y of a point seen from `pos`; far outside when it is behind the camera.
glm::vec2 ViewportOf(const CameraFollow::View& v, glm::vec3 pos, glm::vec3 p) {
    const glm::vec3 local = glm::inverse(v.rotation) * (p - pos);
    if (local.z <= 1e-4f) return {-10.f, -10.f};
    const float t = std::tan(glm::radians(std::clamp(v.fieldOfView, 1.f, 179.f)) * 0.5f);
    return {0.5f + 0.5f * local.x / (local.z * t * v.aspect), 0.5f + 0.5f * local.y / (local.z * t)};
}

bool InFrame(glm::vec2 vp, glm::vec4 f) { return vp.x >= f.x && vp.x <= f.y && vp.y >= f.z && vp.y <= f.w; }
bool Inside(glm::vec2 vp, glm::vec4 box) { return box.y > box.x && box.w > box.z && InFrame(vp, box); }
}  // namespace

glm::vec3 CameraFollow::Framed(glm::vec3 wanted, glm::vec3 target, const View& view, glm::vec2 mapMin, glm::vec2 mapMax,
                               float allowance, glm::vec4 frame, glm::vec4 keepOut) {
    const float height = wanted.y - view.groundY;
    if (height <= 0.f) return wanted;
    // The view's ground: where the rays through the viewport's corners meet it. A corner above the
    // horizon sees no ground; such a view is not framed.
    glm::vec3 corner[4];
    const float cx[4] = {0, 1, 0, 1}, cy[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        corner[i] = ViewRay(view, cx[i], cy[i]);
        if (corner[i].y >= -1e-4f) return wanted;
        corner[i] *= height / -corner[i].y;  // from the camera to the ground
    }
    glm::vec3 pos = wanted;
    auto framed = [&](glm::vec3 p) {
        const glm::vec2 vp = ViewportOf(view, p, target);
        return InFrame(vp, frame) && !Inside(vp, keepOut);
    };
    const bool startsInFrame = framed(pos);
    for (int axis : {0, 2}) {
        const int k = axis == 0 ? 0 : 1;
        float lo = corner[0][axis], hi = corner[0][axis];
        for (const glm::vec3& c : corner) lo = std::min(lo, c[axis]), hi = std::max(hi, c[axis]);
        lo += pos[axis];
        hi += pos[axis];
        const float edgeLo = mapMin[k] - allowance, edgeHi = mapMax[k] + allowance;
        float shift = 0.f;
        if (hi - lo >= edgeHi - edgeLo) shift = (edgeLo + edgeHi - lo - hi) * 0.5f;
        else if (lo < edgeLo) shift = edgeLo - lo;
        else if (hi > edgeHi) shift = edgeHi - hi;
        if (shift == 0.f) continue;
        // The largest part of the shift that keeps the target in its frame (all of it when the target
        // was not in the frame to begin with: then the frame does not bind).
        auto keeps = [&](float f) {
            glm::vec3 p = pos;
            p[axis] += shift * f;
            return framed(p);
        };
        float part = 1.f;
        if (startsInFrame && !keeps(1.f)) {
            float good = 0.f, bad = 1.f;
            for (int i = 0; i < 14; ++i) {
                const float mid = (good + bad) * 0.5f;
                (keeps(mid) ? good : bad) = mid;
            }
            part = good;
        }
        pos[axis] += shift * part;
    }
    return pos;
}

glm::vec3 CameraFollow::FollowPosition() const {
    const glm::vec3 aim = TargetPosition();
    const glm::vec3 wanted = aim + offset;
    GameObject* m = map.get();
    if (!m) return wanted;
    const Collider* bounds = m->GetComponent<Collider>();
    if (!bounds) return wanted;
    const Bounds b = bounds->bounds();
    View view;
    view.rotation = Quat::Euler(startRotation.x, startRotation.y, startRotation.z);
    view.fieldOfView = startSize;
    if (const Camera* cam = _camera.get()) view.aspect = cam->aspect();
    view.groundY = b.max().y;
    glm::vec4 keepOut(0.f);
    const glm::vec2 screen = Screen::size();
    if (const UIRect* panel = keepClearOf.get(); panel && panel->gameObject().activeInHierarchy() && screen.x > 0 && screen.y > 0) {
        const Rect r = panel->screenRect;  // pixels, y up, as laid out for the last frame
        const float mx = keepClearMargin * screen.y / screen.x, my = keepClearMargin;
        keepOut = {std::min(r.x, r.xMax()) / screen.x - mx, std::max(r.x, r.xMax()) / screen.x + mx,
                   std::min(r.y, r.yMax()) / screen.y - my, std::max(r.y, r.yMax()) / screen.y + my};
    }
    return Framed(wanted, aim, view, {b.min().x, b.min().z}, {b.max().x, b.max().z}, edgeAllowance, leaderFrame,
                  keepOut);
}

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
    Tween::Move(transform(), FollowPosition(), kSettleSeconds).OnComplete([self] {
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
    transform().SetPosition(FollowPosition());
}

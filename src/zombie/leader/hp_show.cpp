/*
 * Keeps its own count of a zombie's life and paints it as a bar above the body. hit and recover
 * switch the bar on and start the timer that switches it off, while OnGUI does the drawing and
 * skips it until TakeFull has set the full length.
 */
#include "zombie/leader/hp_show.h"

#include "platform/core/engine.h"
#include "platform/ui/camera.h"

void HPshow::Start() {
    cameraOBJ.Reset(Engine::Get().FindWithTag("MainCamera"));
    StartCoroutine(TakeFull());
}

Coroutine HPshow::TakeFull() {
    co_await WaitForSeconds{0.1f};
    HPAll = HP;
}

Coroutine HPshow::HideLater() {
    co_await WaitForSeconds{3.f};
    bloodPlayDO = false;
}

void HPshow::hit(float HPdown) {
    HP -= HPdown;
    if (HP <= 0) {
        HP = 0;
        bloodPlayDO = false;
        return;
    }
    bloodPlayDO = true;
    StartCoroutine(HideLater());
}

void HPshow::recover() {
    bloodPlayDO = true;
    StartCoroutine(HideLater());
}

void HPshow::OnGUI() {
    if (!bloodPlayDO || !cameraOBJ) return;
    // A bar taken before its zombie knew its life has no length to share out.
    if (!(HPAll > 0)) return;
    Camera* cam = cameraOBJ->GetComponent<Camera>();
    if (!cam) return;
    const glm::vec3 s = cam->WorldToScreenPoint(transform().position() + glm::vec3(0, 2, 0));
    if (s.z <= 0) return;  // behind the camera
    // HPAll 100 on a screen 1280 wide gives W 50 and H 5, so a zombie with more life gets a longer
    // bar.
    const float W = HPAll * static_cast<float>(Screen::width) * 0.5f / 1280.f;
    const float H = W / 10.f;
    if (HP < 0) HP = 0;
    const float x = s.x - W / 2;
    // Screen points count y from the bottom, GUI rectangles from the top.
    const float y = static_cast<float>(Screen::height) - s.y - H;
    GUI::DrawTexture(Rect{x, y, W, H}, blood_black);
    GUI::DrawTexture(Rect{x, y, W * HP / HPAll, H}, isPlayer ? blood_red : blood_green);
}

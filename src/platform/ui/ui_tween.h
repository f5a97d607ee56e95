#pragma once
// Tweens of UI and visual values (alphas, slider values, colours, a camera's field of view), built on
// the tween facility and ended quietly when their component goes. The component is the tween's target,
// so Tween::KillTarget(&slider) stops them.
#include "platform/tween/tween.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_mesh_3d.h"

namespace UITween {
TweenHandle Fade(Graphic& g, float to, float duration);
TweenHandle Fade(CanvasGroup& g, float to, float duration);
TweenHandle Fade(TextMesh3D& t, float to, float duration);
TweenHandle Color(Graphic& g, ::Color to, float duration);
TweenHandle Value(Slider& s, float to, float duration);
TweenHandle FieldOfView(Camera& c, float to, float duration);
}  // namespace UITween

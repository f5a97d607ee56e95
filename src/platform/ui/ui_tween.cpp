/*
 * Each function starts a tween on one property of a UI or visual component by handing the tween
 * facility a getter, a setter, the component as target and its weak life token. Float properties
 * go through FloatOn.
 */
#include "platform/ui/ui_tween.h"

namespace {
// The lambdas hold a raw pointer, so the life token must go along with it: it ties the tween to
// the component's lifetime.
template <class C, class Get, class Set>
TweenHandle FloatOn(C& c, Get get, Set set, float to, float duration) {
    C* p = &c;
    return Tween::Float([p, get] { return get(*p); }, [p, set](float v) { set(*p, v); }, to, duration, p,
                        c.lifeToken().weak());
}
}  // namespace

namespace UITween {
TweenHandle Fade(Graphic& g, float to, float duration) {
    return FloatOn(g, [](Graphic& x) { return x.color.a; }, [](Graphic& x, float v) { x.color.a = v; }, to, duration);
}
TweenHandle Fade(CanvasGroup& g, float to, float duration) {
    return FloatOn(g, [](CanvasGroup& x) { return x.alpha; }, [](CanvasGroup& x, float v) { x.alpha = v; }, to, duration);
}
TweenHandle Fade(TextMesh3D& t, float to, float duration) {
    return FloatOn(t, [](TextMesh3D& x) { return x.color.a; }, [](TextMesh3D& x, float v) { x.color.a = v; }, to, duration);
}
// Inside this namespace Color names this function, hence ::Color for the type. Alpha is tweened
// too, so it competes with a Fade on the same graphic.
TweenHandle Color(Graphic& g, ::Color to, float duration) {
    Graphic* p = &g;
    return Tween::To([p] { return p->color; }, [p](const glm::vec4& v) { p->color = v; }, to, duration, p,
                     g.lifeToken().weak());
}
TweenHandle Value(Slider& s, float to, float duration) {
    return FloatOn(s, [](Slider& x) { return x.value(); }, [](Slider& x, float v) { x.SetValue(v); }, to, duration);
}
TweenHandle FieldOfView(Camera& c, float to, float duration) {
    return FloatOn(c, [](Camera& x) { return x.fieldOfView; }, [](Camera& x, float v) { x.fieldOfView = v; }, to,
                   duration);
}
}  // namespace UITween

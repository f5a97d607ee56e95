/*
 * Builds UI objects from a few shared steps: an object is created under its parent, given a UIRect
 * that fills that parent, then the components that draw it or take input. The button and the
 * slider replace the fill with a fixed, centred size and add a child for the label or the bar.
 */
#include "platform/ui/ui_factory.h"

#include "platform/core/engine.h"

namespace UIFactory {
GameObject& CreateCanvas(const std::string& name, int sortingOrder) {
    GameObject& go = Engine::Get().CreateObject(name);
    go.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return go;
}

UIRect& CreateRect(Transform& parent, const std::string& name) {
    GameObject& go = Engine::Get().CreateObject(name, &parent);
    auto& r = go.AddComponent<UIRect>();
    r.Stretch();
    return r;
}

UIImage& CreatePanel(Transform& parent, const std::string& name, Color color, float cornerRadius) {
    UIRect& r = CreateRect(parent, name);
    auto& img = r.gameObject().AddComponent<UIImage>();
    img.color = color;
    img.cornerRadius = cornerRadius;
    return img;
}

UIText& CreateText(Transform& parent, const std::string& name, const std::string& text, float fontSize, Color color) {
    UIRect& r = CreateRect(parent, name);
    auto& t = r.gameObject().AddComponent<UIText>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

Button& CreateButton(Transform& parent, const std::string& name, const std::string& label, Color color,
                     Color labelColor, float labelSize) {
    UIRect& r = CreateRect(parent, name);
    // Replaces the stretch set by CreateRect with a fixed size; with Em(1) at 48 units this is 336
    // by 105.6.
    r.Place({0.5f, 0.5f}, {Em(7), Em(2.2f)});
    auto& img = r.gameObject().AddComponent<UIImage>();
    img.color = color;
    img.cornerRadius = Em(0.6f);
    auto& b = r.gameObject().AddComponent<Button>();
    auto& t = CreateText(r.transform(), "Label", label, labelSize, labelColor);
    t.bold = true;
    return b;
}

Slider& CreateSlider(Transform& parent, const std::string& name, Color background, Color fill, float cornerRadius) {
    UIRect& r = CreateRect(parent, name);
    r.Place({0.5f, 0.5f}, {Em(8), Em(0.6f)});
    auto& back = r.gameObject().AddComponent<UIImage>();
    back.color = background;
    back.cornerRadius = cornerRadius;
    auto& s = r.gameObject().AddComponent<Slider>();
    UIImage& f = CreatePanel(r.transform(), "Fill", fill, cornerRadius);
    // With the fill out of ray casting, pointer hits land on the background, whose object carries
    // the Slider itself.
    f.raycastTarget = false;
    s.fillRect = f.GetComponent<UIRect>();
    // CreatePanel left the fill stretched over the whole bar; this pulls it to the starting value,
    // 0, without waiting for a layout pass.
    s.UpdateVisuals();
    return s;
}
}  // namespace UIFactory

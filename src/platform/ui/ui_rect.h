#pragma once
// Rect layout of a UI element, in the canvas's reference units (a 1080 x 1920 portrait canvas that the
// Canvas scales uniformly to the window). Sizes meant to follow the text size are written with Em():
//   auto& r = go.AddComponent<UIRect>();
//   r.SetAnchors({0, 1}, {1, 1}); r.pivot = {0.5f, 1}; r.sizeDelta = {-Em(1), Em(3)};  // a top bar
// The anchored position is the Transform's localPosition (x, y), so position tweens move UI elements
// and the Transform's localScale (x, y) scales the element and its children around its pivot.
#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/ui/ui_types.h"

// The HUD's base text size in reference units; layout sizes are multiples of it.
inline constexpr float kUIFontSize = 48.f;
constexpr float Em(float n) { return n * kUIFontSize; }

class UIRect : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{Em(4), Em(2)};  // size beyond the anchors' span

    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 p);
    void SetAnchors(glm::vec2 min, glm::vec2 max) { anchorMin = min; anchorMax = max; }
    // Fills the parent, inset by `inset` reference units on every side.
    void Stretch(float inset = 0);
    // Centred at the anchor point (ax, ay) of the parent with a fixed size.
    void Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = {0, 0});

    // Computed by UISystem::UpdateLayout, valid until the tree or the screen changes.
    Rect localRect;          // in the parent's reference units, before this element's scale
    Rect screenRect;         // screen pixels (origin bottom-left, y up), after every scale on the way
    glm::vec2 screenScale{1, 1};  // pixels per reference unit, every scale included
    // Radians counter-clockwise, summed down the tree; each element is drawn turned about its own pivot,
    // but children keep their unturned places and hit-testing ignores it (spinners, not layouts).
    float rotation = 0;
    float alpha = 1;          // canvas-group alpha from the root to here
    bool interactable = true; // no canvas group on the way forbids interaction
    bool blocksRaycasts = true;
    int layoutStamp = -1;     // the UpdateLayout pass that last reached this element
};

/*
 * Sets an element's layout inputs; the resulting rects are computed later, in the layout pass.
 */
#include "platform/ui/ui_rect.h"

glm::vec2 UIRect::anchoredPosition() const {
    const auto& p = transform().localPosition();
    return {p.x, p.y};
}

void UIRect::SetAnchoredPosition(glm::vec2 p) {
    glm::vec3 lp = transform().localPosition();
    lp.x = p.x;
    lp.y = p.y;
    transform().SetLocalPosition(lp);
}

void UIRect::Stretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // The size is the anchors' span plus sizeDelta, so an inset of 10 in a 400-wide parent leaves
    // 380.
    sizeDelta = {-2 * inset, -2 * inset};
    SetAnchoredPosition({0, 0});
}

void UIRect::Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    SetAnchoredPosition(position);
}

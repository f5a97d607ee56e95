#pragma once
// Root of a UI tree, and the group settings (alpha, interaction) that pass down a subtree.
//   auto& root = Engine::Get().CreateObject("HUD"); root.AddComponent<Canvas>().sortingOrder = 10;
// Canvases draw in ascending sortingOrder (creation order breaks ties); inside one, children draw in
// sibling order, later siblings on top. Inactive objects neither draw nor take the pointer.
#include <glm/glm.hpp>

#include "platform/core/object.h"

class Canvas : public Component {
public:
    Canvas();

    int sortingOrder = 0;
    glm::vec2 referenceResolution{1080, 1920};
    bool enabled = true;
    // The least pixels per reference unit, so that text stays readable on a small screen (0: no floor).
    // Below the floor the canvas is narrower than its reference and anchored layout closes in.
    float minScaleFactor = 0;

    // Pixels per reference unit on a screen of that size: the reference canvas, turned to the screen's
    // orientation, fits the screen, so a sideways screen scales by its short side as a portrait one
    // does; the free space on the longer side widens the canvas.
    float ScaleFactor(glm::vec2 screen) const;
    // The canvas's size in reference units on a screen of that size.
    glm::vec2 CanvasSize(glm::vec2 screen) const { return screen / ScaleFactor(screen); }
};

class CanvasGroup : public Component {
public:
    float alpha = 1;            // multiplies down the tree
    bool interactable = true;   // false: buttons below are not pressable
    bool blocksRaycasts = true; // false: nothing below takes the pointer (clicks fall through)
};

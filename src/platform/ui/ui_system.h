#pragma once
// The retained UI: lays canvases out for a screen size, finds what the pointer is over, turns
// presses and releases into clicks, and keeps this frame's immediate-mode GUI commands. Needs no GL.
//   auto& ui = UISystem::Get();
//   ui.PointerDown(p); ui.PointerUp(p);        // or ui.ClickAt(p), or ui.Click("NextButton") in tests
// Screen points are pixels with the origin at the bottom-left, y up (Screen, Camera::WorldToScreenPoint).
// The window feeds the pointer through Input (top-left window pixels); UISystem reads it at the start of
// each frame, so presses, drags and clicks happen before any Update.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gui.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_text.h"

class Slider;

// One element reached by the last layout pass, in drawing order.
struct UINode {
    GameObject* object = nullptr;
    UIRect* rect = nullptr;  // null for a plain object inside a UI tree: it spans its parent
    UIImage* image = nullptr;
    UIText* text = nullptr;
    Selectable* selectable = nullptr;
    Rect screenRect;
    glm::vec2 scale{1, 1};  // pixels per reference unit here
    float rotation = 0;
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    int canvas = 0;  // index of its canvas in drawing order
    int depth = 0;
};

class UISystem : public EngineSystem {
public:
    static UISystem& Get() { return Engine::Get().System<UISystem>(); }
    UISystem();  // tells Input how to ask whether a press lands on the UI

    void RegisterCanvas(Canvas& c) { canvases_.emplace_back(&c); }

    // Lays every active canvas out for a screen of that size (pixels). The node list stays valid until
    // the next layout or destruction; read it in the same call that asked for it.
    void UpdateLayout(glm::vec2 screen = Screen::size());
    const std::vector<UINode>& nodes() const { return nodes_; }
    // Layout of one element, after UpdateLayout (null if the last pass did not reach it).
    const UINode* FindNode(const GameObject& go) const;

    // The topmost pointer target under the point, or null.
    GameObject* RaycastTarget(glm::vec2 screen);
    bool IsPointerOverUI(glm::vec2 screen) { return RaycastTarget(screen) != nullptr; }
    // The control a press at that point reaches: the first Selectable at or above the topmost target,
    // if it can be used; null when the point is over nothing, a blocker, or a disabled control.
    Selectable* HitTest(glm::vec2 screen);
    Button* HitTestButton(glm::vec2 screen);

    // Returns whether a UI element took the press (so the game's joystick should ignore it).
    bool PointerDown(glm::vec2 screen);
    void PointerMove(glm::vec2 screen);
    bool PointerUp(glm::vec2 screen);  // true when the release clicked a control
    void PointerCancel();  // the pointer left without a release (focus lost): no click
    bool ClickAt(glm::vec2 screen);
    // Presses the centre of the active control named so, as a finger would: false when there is no such
    // control or something else lies over it.
    bool Click(const std::string& objectName);
    bool pointerCapturedByUI() const { return pressed_.get() != nullptr || pressBlocked_; }

    GameObject* selectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go) { selected_.Reset(go); }

    // This frame's immediate-mode GUI: cleared at the start of the render phase, filled by OnGUI.
    std::vector<GuiCommand>& guiCommands() { return gui_; }

    void OnInput() override;
    void OnRender() override { gui_.clear(); }
    // Every frame's layout, with a window or without: after OnGUI, what the renderer paints and what
    // game code reads until the next frame.
    void OnEndOfFrame() override { UpdateLayout(); }
    void OnSceneUnloaded() override;

private:
    void LayoutChildren(Transform& parent, int parentNode, const Rect& parentRect, glm::vec2 origin,
                        glm::vec2 scale, float rotation, float alpha, bool interactable, bool blocks, int canvas,
                        int depth);
    int topmostNode(glm::vec2 screen) const;
    // The UI components of the object at a place in the node list, found once and kept until another
    // object takes that place or the object's components change.
    struct NodeParts {
        const GameObject* object = nullptr;
        uint64_t stamp = 0;
        UIRect* rect = nullptr;
        UIImage* image = nullptr;
        UIText* text = nullptr;
        CanvasGroup* group = nullptr;
        Selectable* selectable = nullptr;
        Slider* slider = nullptr;
        Button* button = nullptr;
    };
    const NodeParts& PartsOf(const GameObject& go, size_t node);

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> order_;
    std::vector<UINode> nodes_;
    std::vector<NodeParts> parts_;  // by node index of the last pass
    std::vector<GuiCommand> gui_;
    Ref<Selectable> pressed_;
    bool pressBlocked_ = false;
    Ref<GameObject> selected_;
    int layoutPass_ = 0;
    glm::vec2 lastPointer_{-1, -1};
};

/*
 * Lays the canvases out into one flat node list in drawing order and resolves the pointer against
 * it. Each tree is walked parent first, and the results go both to the nodes and to their UIRects.
 * Pointer queries lay out again, scan the list backwards for the topmost target and climb from it
 * to a control. The pressed control is kept as a Ref between frames, because handlers may destroy
 * it.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/input/input_system.h"
#include "platform/ui/slider.h"

namespace {
// eulerAngles(q).z without the other two angles, and without the arc tangent for an unturned element.
float ZRotation(const glm::quat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w > 0 ? 0.f : glm::roll(q); }
}  // namespace

// Caches by position in the node list, so an unchanged tree skips the dynamic casts on the next
// pass. The reference points into parts_, which may grow when a later node is asked for, so
// callers copy what they need before descending.
const UISystem::NodeParts& UISystem::PartsOf(const GameObject& go, size_t node) {
    if (node >= parts_.size()) parts_.resize(node + 1);
    NodeParts& p = parts_[node];
    if (p.object == &go && p.stamp == go.componentsStamp()) return p;
    p = NodeParts{&go, go.componentsStamp()};
    for (auto& comp : go.components()) {
        Component* c = comp.get();
        if (c->destroyed()) continue;
        // The first live component of a type wins; later ones of that type are ignored.
        if (!p.rect) p.rect = dynamic_cast<UIRect*>(c);
        if (!p.image) p.image = dynamic_cast<UIImage*>(c);
        if (!p.text) p.text = dynamic_cast<UIText*>(c);
        if (!p.group) p.group = dynamic_cast<CanvasGroup*>(c);
        if (!p.selectable) p.selectable = dynamic_cast<Selectable*>(c);
        if (!p.slider) p.slider = dynamic_cast<Slider*>(c);
    }
    p.button = dynamic_cast<Button*>(p.selectable);
    return p;
}

void UISystem::UpdateLayout(glm::vec2 screen) {
    ++layoutPass_;
    nodes_.clear();
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    order_.clear();
    for (auto& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c->enabled || !c->gameObject().activeInHierarchy()) continue;
        // A canvas inside another UI tree is laid out as one of its elements.
        Transform* p = c->transform().parent();
        // Laying it out here as well would list its elements twice, since the walk of the outer
        // canvas already reaches them.
        if (p && p->gameObject().GetComponentInParent<Canvas>()) continue;
        order_.push_back(c);
    }
    // Stable by sorting order: a handful of canvases, sorted in place without a buffer.
    for (size_t i = 1; i < order_.size(); ++i)
        for (size_t j = i; j > 0 && order_[j]->sortingOrder < order_[j - 1]->sortingOrder; --j)
            std::swap(order_[j], order_[j - 1]);

    for (size_t ci = 0; ci < order_.size(); ++ci) {
        Canvas& c = *order_[ci];
        float s = c.ScaleFactor(screen);
        glm::vec2 size = c.CanvasSize(screen);
        GameObject& go = c.gameObject();
        UINode root;
        root.object = &go;
        const NodeParts& parts = PartsOf(go, nodes_.size());
        root.rect = parts.rect;
        root.image = parts.image;
        root.text = parts.text;
        root.selectable = parts.selectable;
        root.screenRect = {0, 0, screen.x, screen.y};
        root.scale = {s, s};
        root.canvas = static_cast<int>(ci);
        if (CanvasGroup* g = parts.group) {
            root.alpha = g->alpha;
            root.interactable = g->interactable;
            root.blocksRaycasts = g->blocksRaycasts;
        }
        if (root.rect) {
            root.rect->localRect = {0, 0, size.x, size.y};
            root.rect->screenRect = root.screenRect;
            root.rect->screenScale = root.scale;
            root.rect->alpha = root.alpha;
            root.rect->interactable = root.interactable;
            root.rect->blocksRaycasts = root.blocksRaycasts;
            root.rect->layoutStamp = layoutPass_;
        }
        nodes_.push_back(root);
        LayoutChildren(go.transform(), static_cast<int>(nodes_.size()) - 1, Rect{0, 0, size.x, size.y}, {0, 0},
                       {s, s}, 0, root.alpha, root.interactable, root.blocksRaycasts, static_cast<int>(ci), 1);
    }
}

// Places the children depth first. A point q in the parent's units lies on screen at origin +
// scale * q, and each child hands its own children a new pair, o and s, that folds in its
// localScale.
void UISystem::LayoutChildren(Transform& parent, int parentNode, const Rect& P, glm::vec2 origin, glm::vec2 scale,
                              float rotation, float alpha, bool interactable, bool blocks, int canvas, int depth) {
    (void)parentNode;
    for (Transform* ch : parent.children()) {
        GameObject& go = ch->gameObject();
        if (go.destroyed() || !go.activeSelf()) continue;
        UINode n;
        n.object = &go;
        const NodeParts& parts = PartsOf(go, nodes_.size());
        n.rect = parts.rect;
        n.image = parts.image;
        n.text = parts.text;
        n.selectable = parts.selectable;
        CanvasGroup* group = parts.group;
        Slider* slider = parts.slider;
        Button* button = parts.button;
        // The fill follows the value before the children are placed.
        if (slider) slider->UpdateVisuals();

        glm::vec2 lp{ch->localPosition().x, ch->localPosition().y};
        Rect r;
        glm::vec2 pivotPos;
        if (n.rect) {
            // For a parent 1000 wide at x 0, both anchors and the pivot at 0.5, sizeDelta 200 and
            // no offset give a pivot at 500 and a left edge at 500 - 0.5 * 200 = 400.
            glm::vec2 aMin = P.min() + n.rect->anchorMin * P.size();
            glm::vec2 aMax = P.min() + n.rect->anchorMax * P.size();
            glm::vec2 size = (aMax - aMin) + n.rect->sizeDelta;
            pivotPos = aMin + (aMax - aMin) * n.rect->pivot + lp;
            glm::vec2 mn = pivotPos - n.rect->pivot * size;
            r = {mn.x, mn.y, size.x, size.y};
        } else {
            r = {P.x + lp.x, P.y + lp.y, P.width, P.height};
            pivotPos = r.center();
        }
        glm::vec2 k{ch->localScale().x, ch->localScale().y};
        if (button && button->pressed() && button->IsInteractable()) k *= button->pressedScale;
        // Scales about the pivot: o + s * pivotPos equals origin + scale * pivotPos whatever k is.
        // With origin 0, scale 1, pivot 500 and k 0.92, o is 40, and 40 + 0.92 * 500 is 500 again.
        glm::vec2 o = origin + scale * pivotPos * (glm::vec2(1) - k);
        glm::vec2 s = scale * k;
        glm::vec2 mn = o + s * r.min();
        n.screenRect = {mn.x, mn.y, s.x * r.width, s.y * r.height};
        n.scale = s;
        n.rotation = rotation + ZRotation(ch->localRotation());
        n.alpha = alpha * (group ? group->alpha : 1.f);
        n.interactable = interactable && (!group || group->interactable);
        n.blocksRaycasts = blocks && (!group || group->blocksRaycasts);
        n.canvas = canvas;
        n.depth = depth;
        if (n.rect) {
            n.rect->localRect = r;
            n.rect->screenRect = n.screenRect;
            n.rect->screenScale = s;
            n.rect->rotation = n.rotation;
            n.rect->alpha = n.alpha;
            n.rect->interactable = n.interactable;
            n.rect->blocksRaycasts = n.blocksRaycasts;
            n.rect->layoutStamp = layoutPass_;
        }
        // Pushed before its children, so a parent is drawn under them and hit tests meet the
        // children first.
        nodes_.push_back(n);
        int self = static_cast<int>(nodes_.size()) - 1;
        UINode copy = nodes_.back();  // the vector may grow below
        LayoutChildren(*ch, self, r, o, s, copy.rotation, copy.alpha, copy.interactable, copy.blocksRaycasts, canvas,
                       depth + 1);
    }
}

const UINode* UISystem::FindNode(const GameObject& go) const {
    for (auto& n : nodes_)
        if (n.object == &go) return &n;
    return nullptr;
}

// Scans from the end because later nodes are drawn over earlier ones. Parents do not clip: a child
// sticking out of its parent can still be hit there.
int UISystem::topmostNode(glm::vec2 p) const {
    for (size_t i = nodes_.size(); i-- > 0;) {
        const UINode& n = nodes_[i];
        if (!n.blocksRaycasts) continue;
        bool target = (n.image && n.image->enabled && n.image->raycastTarget) ||
                      (n.text && n.text->enabled && n.text->raycastTarget);
        if (target && n.screenRect.Contains(p)) return static_cast<int>(i);
    }
    return -1;
}

// Lays out for the current screen size first, so node pointers taken earlier must not be used
// afterwards.
GameObject* UISystem::RaycastTarget(glm::vec2 screen) {
    UpdateLayout();
    int i = topmostNode(screen);
    return i < 0 ? nullptr : nodes_[static_cast<size_t>(i)].object;
}

Selectable* UISystem::HitTest(glm::vec2 screen) {
    GameObject* hit = RaycastTarget(screen);
    if (!hit) return nullptr;
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        for (auto& c : t->gameObject().components()) {
            auto* s = dynamic_cast<Selectable*>(c.get());
            if (!s || c->destroyed() || !s->enabled) continue;
            // The nearest enabled Selectable decides alone: when it cannot be used, the press is
            // blocked rather than passed to a control further up, while one with enabled off is
            // stepped over.
            return s->IsInteractable() ? s : nullptr;
        }
        if (t->gameObject().GetComponent<Canvas>() && !t->parent()) break;
    }
    return nullptr;
}

Button* UISystem::HitTestButton(glm::vec2 screen) { return dynamic_cast<Button*>(HitTest(screen)); }

bool UISystem::PointerDown(glm::vec2 screen) {
    if (auto* old = pressed_.get()) old->pressed_ = false;
    pressed_.Reset(nullptr);
    pressBlocked_ = false;
    GameObject* target = RaycastTarget(screen);
    if (!target) return false;
    Selectable* s = HitTest(screen);
    if (!s) {
        pressBlocked_ = true;  // a panel or a disabled control took it
        return true;
    }
    // OnPointerDown may destroy the control, so the event goes through a Ref that is tested again
    // first.
    Ref<Selectable> ref(s);
    pressed_ = ref;
    s->pressed_ = true;
    s->OnPointerDown(screen);
    if (ref) ref->onPointerDown.Invoke();
    return true;
}

void UISystem::PointerMove(glm::vec2 screen) {
    Selectable* s = pressed_.get();
    if (!s) return;
    // A Slider computes its value from screenRect, which has to match the current layout before
    // the drag.
    UpdateLayout();
    if (s->IsInteractable()) s->OnPointerDrag(screen);
}

bool UISystem::PointerUp(glm::vec2 screen) {
    Ref<Selectable> ref = pressed_;
    pressed_.Reset(nullptr);
    pressBlocked_ = false;
    if (!ref) return false;
    // Cleared before HitTest lays out again, so a button's release is tested against its full size
    // and not the one shrunk by pressedScale.
    ref->pressed_ = false;
    ref->OnPointerUp(screen);
    if (ref) ref->onPointerUp.Invoke();
    if (!ref) return false;
    if (HitTest(screen) != ref.get()) return false;  // released elsewhere: no click
    ref->OnClick();
    return true;
}

void UISystem::PointerCancel() {
    if (auto* s = pressed_.get()) s->pressed_ = false;
    pressed_.Reset(nullptr);
    pressBlocked_ = false;
}

bool UISystem::ClickAt(glm::vec2 screen) {
    PointerDown(screen);
    return PointerUp(screen);
}

bool UISystem::Click(const std::string& objectName) {
    Selectable* target = nullptr;
    for (auto& o : Engine::Get().objects()) {
        if (o->destroyed() || !o->activeInHierarchy() || o->name != objectName) continue;
        // Objects with the name but no Selectable are passed over; the first match decides, even
        // if it turns out to be covered.
        if (auto* s = o->GetComponent<Selectable>()) {
            target = s;
            break;
        }
    }
    if (!target) return false;
    UpdateLayout();
    const UINode* n = FindNode(target->gameObject());
    if (!n) return false;
    // Copied out before HitTest, whose layout rebuilds the list that n points into.
    glm::vec2 c = n->screenRect.center();
    if (HitTest(c) != target) return false;
    return ClickAt(c);
}

UISystem::UISystem() {
    // Input counts y from the top: with a height of 1920, y 100 there is 1820 here.
    InputSystem::Get().pointerOverUI = [](glm::vec2 topLeft) {
        auto& in = InputSystem::Get();
        return UISystem::Get().IsPointerOverUI({topLeft.x, static_cast<float>(in.screenHeight()) - topLeft.y});
    };
}

void UISystem::OnInput() {
    auto* in = Engine::Get().FindSystem<InputSystem>();
    if (!in) return;
    glm::vec2 tl = in->pointerPosition();
    glm::vec2 p{tl.x, static_cast<float>(in->screenHeight()) - tl.y};
    // Down, move and up run in this order, so a press and release reported in the same frame can
    // still make a click.
    if (in->pointerPressed()) PointerDown(p);
    if (in->pointerHeld() && (pressed_ || pressBlocked_) && p != lastPointer_) PointerMove(p);
    if (in->pointerReleased()) PointerUp(p);
    else if (!in->pointerHeld() && (pressed_ || pressBlocked_)) PointerCancel();  // focus lost mid-press
    lastPointer_ = p;
}

void UISystem::OnSceneUnloaded() {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    if (!pressed_) pressBlocked_ = false;
    // The nodes hold raw pointers to scene objects, so they are dropped at once instead of at the
    // next layout.
    nodes_.clear();
    order_.clear();
}

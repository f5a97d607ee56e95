/*
 * Answers whether a control can be used now; the walk to the root means an inner CanvasGroup
 * cannot re-enable what an outer one forbids.
 */
#include "platform/ui/selectable.h"

#include "platform/ui/canvas.h"

bool Selectable::IsInteractable() const {
    if (!interactable || !enabled || destroyed() || !gameObject().activeInHierarchy()) return false;
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && !c->destroyed() && !g->interactable)
                return false;
    return true;
}

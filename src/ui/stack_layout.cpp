/*
 * A running offset places the children and then gives the fitted panel its height.
 */
#include "ui/stack_layout.h"

#include "platform/ui/ui_rect.h"

void StackLayout::LateUpdate() {
    float y = 0;
    for (Transform* child : transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        UIRect* r = child->GetComponent<UIRect>();
        if (!r) continue;
        // A first row 40 high with pivot 0.5 lands at -20, putting its top edge at 0.
        r->SetAnchoredPosition({r->anchoredPosition().x, -y - (1.f - r->pivot.y) * r->sizeDelta.y});
        y += r->sizeDelta.y + spacing;
    }
    // The spacing after the last child is taken off.
    if (UIRect* fit = fitTarget.get()) fit->sizeDelta.y = (y > 0 ? y - spacing : 0) + fitPadding;
}

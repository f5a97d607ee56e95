/*
 * Registers each canvas with UISystem and computes its pixel scale.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/ui/ui_system.h"

Canvas::Canvas() { UISystem::Get().RegisterCanvas(*this); }

float Canvas::ScaleFactor(glm::vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    glm::vec2 ref = referenceResolution;
    // A 1920 x 1080 screen turns the default reference, giving scale 1 rather than 0.5625.
    if ((screen.x > screen.y) != (ref.x > ref.y)) ref = {ref.y, ref.x};
    return std::max(minScaleFactor, std::min(screen.x / ref.x, screen.y / ref.y));
}

/*
 * Sets a label's text and colour once at start, then keeps it beside its parent on each fixed step
 * and destroys it once the parent is gone.
 */
#include "zombie/rival/name.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "zombie/core/random_entry.h"
#include "platform/ui/text_mesh_3d.h"

void name::Start() {
    Transform* child = transform().Find("nameText");
    if (!child) return;
    auto* text = child->gameObject().GetComponent<TextMesh3D>();
    if (!text) return;
    if (!colorList.empty()) {
        const glm::vec4 c = RandomEntry(colorList);
        text->color = Color{c.r, c.g, c.b, c.a};
    }
    text->text = nameText;
}

void name::FixedUpdate() {
    if (!parentObj) {
        Destroy(gameObject());
        return;
    }
    // With a parent z scale of 2 the label sits 1 unit toward negative z.
    transform().SetPosition(parentObj->position() + glm::vec3(0, 0, -0.5f * parentObj->localScale().z));
}

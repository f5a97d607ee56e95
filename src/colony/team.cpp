/*
 * Replaces a team's skin and hat together; an empty optional clears that look.
 */
#include "colony/team.h"

void Team::SetSkin(std::optional<SkinData> skin, std::optional<HatData> hat) {
    skinData = std::move(skin);
    hatData = std::move(hat);
}

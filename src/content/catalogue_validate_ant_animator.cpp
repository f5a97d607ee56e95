// The limits the game relies on in ant_animator.json: the ants' animator controller.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
void ValidateAnimator(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = ANIMATOR_FILE;
    if (!cat.antAnimController) {
        c.Error(F, "", "no controller");
    } else {
        const int run = cat.antAnimController->FindParameter("Run");
        if (run < 0 || cat.antAnimController->parameters[static_cast<size_t>(run)].type != AnimatorParameterType::Bool)
            c.Error(F, "parameters", "needs the bool parameter \"Run\" (set while an ant walks)");
        if (cat.antAnimController->FindState("Win") < 0)
            c.Error(F, "states", "needs the state \"Win\" (played when a colony wins)");
    }
}
}  // namespace CatalogueChecks

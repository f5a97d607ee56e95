#pragma once
// The sugar cube and nest models, built from the engine's primitive parts.
#include <string>

#include "platform/ui/model.h"

namespace ModelKit {
// A sugar cube with darker edges: slot 0 its faces, slot 1 its edges (by default the colour darkened).
ModelDescription SugarCube(const std::string& name, float size = 0.4f, Color color = {1, 1, 1, 1});
// A dome nest: slot 0 dome, 1 entrance, 2 the base ring (team marker).
ModelDescription Nest(const std::string& name, Color dome, Color entrance, Color ring, float radius = 1.5f);
}  // namespace ModelKit

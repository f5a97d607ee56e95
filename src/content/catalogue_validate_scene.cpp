// The limits the game relies on in scene.json: the scene values.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
void ValidateScene(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = SCENE_FILE;
    const SceneValues& s = cat.sceneValues;
    // Vec reads consecutive floats starting at x, so the count must match the vector's components.
    // A bad second value is reported as groundSize[1].
    c.Vec(F, "groundSize", &s.groundSize.x, 2, 1.f, 1000.f);
    // A wrong count is reported once, and the entries that do exist are still checked below.
    if (s.mapScale.size() != 3)
        c.Error(F, "mapScale", fmt::format("has {} entries; needs 3 (levels 1-3, 4-6, 7 on)", s.mapScale.size()));
    for (size_t i = 0; i < s.mapScale.size(); ++i)
        c.Vec(F, JsonReader::Element("mapScale", i), &s.mapScale[i].x, 2, 0.1f, 10.f);
    c.Range(F, "sugarRegenTime", s.sugarRegenTime, 0.1f, 600.f);
    const CameraFollowValues& cam = s.cameraFollow;
    // Angles may be written as a full turn in either direction.
    c.Vec(F, "cameraFollow.initialRotation", &cam.initialRotation.x, 3, -360.f, 360.f);
    // A perspective projection breaks down at 0 and at 180 degrees, so the bounds stop one degree
    // short of both.
    c.Range(F, "cameraFollow.initialFieldOfView", cam.initialFieldOfView, 1.f, 179.f);
    c.Vec(F, "cameraFollow.startPositionMoveCam", &cam.startPositionMoveCam.x, 3, -1000.f, 1000.f);
    c.Vec(F, "cameraFollow.endPositionMoveCam", &cam.endPositionMoveCam.x, 3, -1000.f, 1000.f);
    c.Vec(F, "cameraFollow.startPosition", &cam.startPosition.x, 3, -1000.f, 1000.f);
    c.Vec(F, "cameraFollow.startRotation", &cam.startRotation.x, 3, -360.f, 360.f);
    c.Range(F, "cameraFollow.startSize", cam.startSize, 1.f, 179.f);
}
}  // namespace CatalogueChecks

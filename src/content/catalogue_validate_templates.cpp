// The limits the game relies on in templates.json: the ant and nest templates.
#include "content/catalogue_validate.h"

namespace CatalogueChecks {
// Each value is bounded by itself first; the one comparison between the ant templates is the speed
// warning further down. Range also refuses NaN, so every float checked through it is an actual
// number.
void ValidateTemplates(const Catalogue& cat, Checker& c, unsigned /*readFiles*/) {
    const auto F = TEMPLATES_FILE;
    const AntChildTemplate& a = cat.followerTemplate;
    c.Range(F, "antChild.speed", a.speed, 0.1f, 50.f);
    c.Range(F, "antChild.acceleration", a.acceleration, 0.1f, 1000.f);
    c.Range(F, "antChild.angularSpeed", a.angularSpeed, 1.f, 10000.f);
    c.Range(F, "antChild.agentRadius", a.agentRadius, 0.01f, 5.f);
    c.Range(F, "antChild.agentHeight", a.agentHeight, 0.01f, 5.f);
    c.Range(F, "antChild.bodyRadius", a.bodyRadius, 0.01f, 5.f);
    c.Range(F, "antChild.modelScale", a.modelScale, 0.05f, 10.f);
    // Heights at which things are placed may be 0, whereas the speeds, radii and scale above must
    // stay positive.
    c.Range(F, "antChild.sugarHolderHeight", a.sugarHolderHeight, 0.f, 10.f);
    c.Range(F, "antChild.arrowHeight", a.arrowHeight, 0.f, 10.f);
    const MainAntTemplate& m = cat.leaderTemplate;
    c.Range(F, "mainAnt.speed", m.speed, 0.1f, 50.f);
    // Bounded independently of speed, so a heavySpeed above or below it passes.
    c.Range(F, "mainAnt.heavySpeed", m.heavySpeed, 0.1f, 50.f);
    c.Range(F, "mainAnt.acceleration", m.acceleration, 0.1f, 1000.f);
    c.Range(F, "mainAnt.angularSpeed", m.angularSpeed, 1.f, 10000.f);
    c.Range(F, "mainAnt.agentRadius", m.agentRadius, 0.01f, 5.f);
    c.Range(F, "mainAnt.agentHeight", m.agentHeight, 0.01f, 5.f);
    c.Range(F, "mainAnt.distanceStop", m.distanceStop, 0.1f, 10.f);
    c.Range(F, "mainAnt.distanceStopNest", m.distanceStopNest, 0.1f, 10.f);
    c.Range(F, "mainAnt.bodyRadius", m.bodyRadius, 0.01f, 5.f);
    c.Range(F, "mainAnt.modelScale", m.modelScale, 0.05f, 10.f);
    c.Range(F, "mainAnt.sugarHolderHeight", m.sugarHolderHeight, 0.f, 10.f);
    c.Range(F, "mainAnt.labelHeight", m.labelHeight, 0.f, 10.f);
    c.Range(F, "mainAnt.teamColliderRadius", m.teamColliderRadius, 0.1f, 20.f);
    c.Range(F, "mainAnt.takeTimeIter", m.takeTimeIter, 0.01f, 60.f);
    // A width of 0 is accepted.
    c.Range(F, "mainAnt.lineWidth", m.lineWidth, 0.f, 5.f);
    c.Color(F, "mainAnt.lineColor", m.lineColor);
    // At least one slot must exist, since followers need somewhere to walk.
    c.Size(F, "mainAnt.childTargets", m.childTargets.size(), 1, 64, " (followers walk to these slots)");
    // Coordinates may be negative, so slots can lie on either side of the origin. A bad z in the
    // first slot is reported as mainAnt.childTargets[0][2].
    for (size_t i = 0; i < m.childTargets.size(); ++i)
        c.Vec(F, JsonReader::Element("mainAnt.childTargets", i), &m.childTargets[i].x, 3, -10.f, 10.f);
    // Equal speeds pass without a warning; 3.0 against a leader's 3.5 gives one. The content still
    // loads, as nothing is added to the errors.
    if (a.speed < m.speed)
        c.Warning(F, "antChild.speed", "slower than mainAnt.speed: followers will fall behind their leader");
    const NestTemplate& n = cat.nestTemplate;
    // Whole-number bounds select the int form of Range. Mixing an int value with float bounds
    // would make the call ambiguous and fail to compile.
    c.Range(F, "nest.sugarCapacity", n.sugarCapacity, 1, 1000);
    c.Range(F, "nest.triggerRadius", n.triggerRadius, 0.1f, 20.f);
    c.Range(F, "nest.moundRadius", n.moundRadius, 0.1f, 20.f);
    // Unlike the radii, the height may be 0, which gives a flat mound.
    c.Range(F, "nest.moundHeight", n.moundHeight, 0.f, 20.f);
    c.Range(F, "nest.markerSize", n.markerSize, 0.01f, 20.f);
    c.Color(F, "nest.moundColor", n.moundColor);
    c.Color(F, "scoreItem.myColor", cat.scoreItemTemplate.myColor);
}
}  // namespace CatalogueChecks

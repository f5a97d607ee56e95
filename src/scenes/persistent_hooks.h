#pragma once
// Other subsystems add their long-lived objects to the "Persistent" scene through these builders
// (the services hub, the sound controller, the settings popup under the top canvas).
#include <functional>
#include <vector>

class Transform;

struct PersistentHooks {
    // Called in order while the scene is built, with the top canvas's transform.
    static inline std::vector<std::function<void(Transform& topCanvas)>> builders;
};

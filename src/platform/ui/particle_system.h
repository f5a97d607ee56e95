#pragma once
// Particle effects (confetti, level-up bursts). Simulated by VisualSystem every frame, with or without
// a window, so a headless run keeps the same state; its random draws never touch the game's generator.
//   auto& ps = go.AddComponent<ParticleSystem>(); ps.bursts = {{0, 40}}; ps.gravityModifier = 1; ps.Play();
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/ui/ui_types.h"

enum class ParticleShape { Sphere, Hemisphere, Cone, Box };
enum class ParticleLook { Circle, Square, Confetti };  // confetti: spinning flat rectangles

struct ParticleBurst {
    float time = 0;  // seconds after Play
    int count = 10;
};

struct Particle {
    glm::vec3 position{0};  // world space, or the system's local space if not simulateInWorldSpace
    glm::vec3 velocity{0};
    Color color = Colors::white;
    float startSize = 0.1f;
    float size = 0.1f;
    float age = 0;
    float lifetime = 1;
    float rotation = 0;         // radians
    float angularVelocity = 0;  // radians per second
};

class ParticleSystem : public Component {
public:
    ParticleSystem();

    float duration = 1;
    bool loop = false;
    bool playOnAwake = false;  // starts at the first simulated frame
    bool useUnscaledTime = false;
    bool simulateInWorldSpace = true;
    glm::vec2 startLifetime{0.8f, 1.2f};  // min, max seconds
    glm::vec2 startSpeed{2, 4};
    glm::vec2 startSize{0.08f, 0.16f};
    std::vector<Color> startColors{Colors::white};  // each particle picks one
    float gravityModifier = 0;  // times 9.81 downwards
    float drag = 0;             // velocity lost per second, 0..
    float endSizeMultiplier = 1;
    bool fadeOut = true;        // alpha goes to 0 over the lifetime
    float spin = 0;             // max angular speed, radians per second
    int maxParticles = 1000;
    float rateOverTime = 0;     // particles per second while playing
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    float coneAngle = 25;       // degrees off the system's +Y for Cone
    glm::vec3 boxSize{1, 1, 1};
    ParticleLook look = ParticleLook::Circle;
    bool enabled = true;
    // Set: drawn with the UI instead of in the scene, just over that object's own UI element and under
    // its children and everything after it (confetti in front of a popup's dim backdrop and behind its
    // panel); drawn only while that element is drawn.
    Ref<GameObject> inFrontOf;

    void Play();  // restarts the timeline; living particles stay
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }

    // Advances by dt seconds; VisualSystem calls it, tests may too.
    void Simulate(float dt);
    void SetSeed(uint64_t seed) { rng_ = seed ? seed : 1; }

private:
    float Rand01();
    float RandRange(glm::vec2 r) { return r.x + (r.y - r.x) * Rand01(); }
    size_t PeakEstimate() const;
    std::vector<Particle> particles_;
    float time_ = 0;
    float emitCarry_ = 0;
    size_t nextBurst_ = 0;
    bool playing_ = false;
    bool autoStarted_ = false;
    bool reserved_ = false;  // the list's room taken at the first simulated frame
    uint64_t rng_;
};

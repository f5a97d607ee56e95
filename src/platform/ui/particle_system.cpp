/*
 * Runs a particle effect: bursts and a steady rate create particles through Emit, and Simulate
 * moves, resizes and removes them. Play sorts the bursts and rewinds the timeline, after which
 * nextBurst_ only walks forward until a loop wraps, so the list has to stay in time order while
 * playing. Particles created inside Simulate are also moved in that same step. Each system draws
 * from its own generator, whose state SetSeed can fix.
 */
#include "platform/ui/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/visual_system.h"

namespace {
uint64_t SplitMix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// Seeds follow the order in which systems are created. Zero is replaced because the xorshift in
// Rand01 could never leave it.
uint64_t NextSeed() {
    static uint64_t counter = 0x5EED;
    uint64_t s = SplitMix(counter);
    return s ? s : 1;
}
constexpr float kPi = 3.14159265f;
}  // namespace

ParticleSystem::ParticleSystem() : rng_(NextSeed()) { VisualSystem::Get().Register(*this); }

// A xorshift64* step. The top 24 bits of the product fit a float exactly, so the result runs from
// 0 up to but not including 1.
float ParticleSystem::Rand01() {
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    return static_cast<float>((rng_ * 0x2545F4914F6CDD1Dull) >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Play() {
    // Bursts in time order, equal times kept as given: an insertion sort in place (they come sorted or
    // nearly, and a stable sort's buffer would be an allocation each Play).
    for (size_t i = 1; i < bursts.size(); ++i) {
        const ParticleBurst b = bursts[i];
        size_t j = i;
        for (; j > 0 && b.time < bursts[j - 1].time; --j) bursts[j] = bursts[j - 1];
        bursts[j] = b;
    }
    playing_ = true;
    // Marks the automatic start as used, so that playOnAwake does not restart the effect in
    // Simulate.
    autoStarted_ = true;
    time_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
    // Bursts at time 0 leave at once, in the frame Play is called.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= 0) Emit(bursts[nextBurst_++].count);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    // A Stop before the first simulated frame thus cancels playOnAwake as well.
    autoStarted_ = true;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // With a limit of 100 and 90 alive, a request for 30 adds 10 and the rest are dropped, not
    // postponed. A limit lowered below the living count gives negative room and adds none.
    int room = std::max(0, maxParticles) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    // Past the room kept ready, the list grows once to its limit.
    if (particles_.size() + static_cast<size_t>(count) > particles_.capacity())
        particles_.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    for (int i = 0; i < count; ++i) {
        Particle p;
        glm::vec3 dir{0, 1, 0}, pos{0};
        switch (shape) {
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere: {
                // A uniform height with a uniform angle spreads directions evenly over the sphere.
                // The max keeps rounding from sending a negative value to the square root.
                float z = Rand01() * 2 - 1, a = Rand01() * 2 * kPi, r = std::sqrt(std::max(0.f, 1 - z * z));
                dir = {r * std::cos(a), z, r * std::sin(a)};
                if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
                pos = dir * shapeRadius * Rand01();
                break;
            }
            case ParticleShape::Cone: {
                float maxA = glm::radians(std::clamp(coneAngle, 0.f, 90.f));
                // The square root favours wider angles, making up for the smaller rings near the
                // axis; without it particles would crowd the middle.
                float t = maxA * std::sqrt(Rand01()), a = Rand01() * 2 * kPi;
                dir = {std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a)};
                float rr = shapeRadius * std::sqrt(Rand01());
                pos = {rr * std::cos(a), 0, rr * std::sin(a)};
                break;
            }
            case ParticleShape::Box:
                pos = {(Rand01() - 0.5f) * boxSize.x, (Rand01() - 0.5f) * boxSize.y, (Rand01() - 0.5f) * boxSize.z};
                dir = {0, 1, 0};
                break;
        }
        glm::vec3 vel = dir * RandRange(startSpeed);
        // World-space particles take the object's transform once, at birth, and do not follow it
        // later. Velocity is only rotated, so the object's scale leaves speed unchanged.
        if (simulateInWorldSpace && go_) {
            pos = transform().TransformPoint(pos);
            vel = transform().rotation() * vel;
        }
        p.position = pos;
        p.velocity = vel;
        p.color = startColors.empty() ? Colors::white
                                      : startColors[std::min(startColors.size() - 1,
                                                             static_cast<size_t>(Rand01() * static_cast<float>(startColors.size())))];
        p.startSize = p.size = RandRange(startSize);
        // The floor keeps the age / lifetime division in Simulate away from zero.
        p.lifetime = std::max(0.01f, RandRange(startLifetime));
        p.rotation = Rand01() * 2 * kPi;
        p.angularVelocity = (Rand01() * 2 - 1) * spin;
        particles_.push_back(p);
    }
}

// What one play can have alive at once, bounded by maxParticles: every burst of every cycle a particle can
// outlive, and the steady rate over a lifetime. Twice that is kept ready before the first Play, so that a
// replay over living particles does not grow the list either.
size_t ParticleSystem::PeakEstimate() const {
    const float life = std::max(startLifetime.x, startLifetime.y);
    double fromBursts = 0;
    for (const ParticleBurst& b : bursts) fromBursts += std::max(0, b.count);
    // A lifetime of 1.2 over a duration of 1 counts 3 cycles, so a burst of 40 contributes 120
    // before doubling.
    if (loop && duration > 0) fromBursts *= std::ceil(life / duration) + 1;
    const double fromRate = rateOverTime > 0 ? std::ceil(static_cast<double>(rateOverTime) * life) + 1 : 0;
    const double cap = std::max(0, maxParticles);
    return static_cast<size_t>(std::min(cap, 2 * (fromBursts + fromRate)));
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Done before the automatic Play, whose bursts at time 0 already need the room.
    if (!reserved_) {
        reserved_ = true;
        particles_.reserve(PeakEstimate());
    }
    if (playOnAwake && !autoStarted_) Play();
    if (playing_) {
        time_ += dt;
        while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) Emit(bursts[nextBurst_++].count);
        if (rateOverTime > 0) {
            // The fraction is carried over: 20 per second at dt 0.016 adds 0.32 a frame, so the
            // fourth frame reaches 1.28, emits one and keeps 0.28.
            emitCarry_ += rateOverTime * dt;
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        if (time_ >= duration) {
            if (loop && duration > 0) {
                // The overshoot is kept so the loop does not drift: 1.05 with duration 1 resumes
                // at 0.05, and bursts due by then leave at once.
                time_ = std::fmod(time_, duration);
                nextBurst_ = 0;
                while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) Emit(bursts[nextBurst_++].count);
            } else {
                playing_ = false;
            }
        }
    }
    const glm::vec3 g{0, -9.81f * gravityModifier, 0};
    // Clamped so that strong drag stops a particle instead of reversing it, as drag 5 at dt 0.25
    // would.
    const float keep = std::max(0.f, 1 - drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which avoids shifting the list but changes its
            // order. The index stays, so the moved particle is still updated in this step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        float t = p.age / p.lifetime;
        p.size = p.startSize * (1 + (endSizeMultiplier - 1) * t);
        ++i;
    }
}

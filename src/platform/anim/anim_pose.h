#pragma once
// What an animator shows this frame, for the renderer: procedural motion, no skeleton.
struct AnimPose {
    float runWeight = 0.f;  // 0 standing to 1 running, cross-faded between states
    float runPhase = 0.f;   // 0 to 1 through one stride: legs and body bob follow it
    float hopHeight = 0.f;  // world units above the ground (the win hop)
    float scale = 1.f;      // uniform scale multiplier (a pulse)
    float lunge = 0.f;      // world units forward (an attack)
    float fall = 0.f;       // 0 upright to 1 lying on its side
};

#pragma once
// How big a nest's mound is drawn: full size in the open, smaller where another nest was placed close,
// so two neighbouring nests read as two mounds instead of one. Only the drawing changes: the nest's
// trigger, its position and its growth by level are its own.
#include "platform/core/object.h"

class NestFootprint : public Behaviour {
public:
    float moundRadius = 1.f;   // the mound model's radius at scale 1 (template data)
    float smallest = 0.45f;    // the least share of full size a crowded mound keeps
    Ref<Transform> drawn;      // the mound and its foot band
    Ref<Transform> label;      // the labels over the nest, moved off a close neighbour's
    static constexpr float kLabelGap = 2.f;  // label anchors of two nests stay at least this far apart

    void Start() override;
    // The share of full size for a mound whose nearest neighbour stands `nearest` away.
    static float Fit(float nearest, float moundRadius, float smallest);
};

/*
 * Keeps the current match as a gate pointer paired with a Ref to its owner, and clears both on an
 * engine reset.
 */
#include "colony/match_gate.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace {
const bool kMatchGateReset = (Engine::RegisterReset(&MatchGate::Reset), true);
}  // namespace

void MatchGate::Register(Behaviour& owner, MatchGate& gate) {
    // Set both together: Current() hands out the gate only while the owner exists.
    owner_.Reset(&owner);
    current_ = &gate;
}

void MatchGate::Reset() {
    owner_.Reset(nullptr);
    current_ = nullptr;
}

bool MatchCanUpdate() {
    MatchGate* gate = MatchGate::Current();
    return gate && gate->canUpdate();
}

#pragma once
// An animator-state hook: on entering its state, plays clip `str` with a chance of `gl` percent through the
// level's sound player.
#include <string>

#include "platform/anim/state_machine_behaviour.h"

class sound : public StateMachineBehaviour {
public:
    std::string str;
    float gl = 100;

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    // Makes "sound" known to animator controllers.
    static void Register();
};

#pragma once
// The pre-match countdown: "2s", "1s", "0s", then play may start.
#include "app/singleton.h"
#include "platform/core/coroutine.h"

class UIText;

class TimeController : public Singleton<TimeController> {
public:
    float waitTime = 3;
    float battleTime = 60;         // copied into the battle counter; nothing reads it further
    Ref<UIText> countDownStartText;
    Ref<UIText> countDownEndText;  // kept for the scene; no rule uses it
    bool started = false;

    // Starts the countdown; the level set-up calls it once.
    void StartGame();

private:
    Coroutine CountDown();
    float startCounter = 0;
    float battleCounter = 0;
};

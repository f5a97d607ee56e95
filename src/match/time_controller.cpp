/*
 * Runs the pre-match countdown as a coroutine that takes off frame time and stops at 1, so a
 * waitTime of 3 lasts about two seconds of game time.
 */
#include "match/time_controller.h"

#include <cmath>

#include "platform/ui/ui_text.h"

void TimeController::StartGame() { StartCoroutine(CountDown()); }

Coroutine TimeController::CountDown() {
    startCounter = waitTime;
    battleCounter = battleTime;
    while (startCounter > 1) {
        startCounter -= Time::deltaTime;
        if (UIText* t = countDownStartText.get()) t->Format("{0}s", static_cast<int>(std::floor(startCounter)));
        co_await NextFrame{};
    }
    if (UIText* t = countDownStartText.get()) t->gameObject().SetActive(false);
    started = true;
}

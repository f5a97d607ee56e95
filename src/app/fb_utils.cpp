/*
 * Time, calendar and scene-tree helpers, where IsDay0 sends both the saved stamp and the current
 * one through TimeStampToDate and compares the dates.
 */
#include "app/fb_utils.h"

#include <chrono>

#include "app/save_controller.h"
#include "platform/core/engine.h"

int64_t FBUtils::GetLocalTimeStamp() {
    if (clockOverride) return clockOverride();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::tm FBUtils::TimeStampToDate(int64_t timeStamp) {
    std::time_t t = static_cast<std::time_t>(timeStamp);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

bool FBUtils::IsDay0() {
    auto* sc = SaveController::Instance();
    if (!sc) return true;
    int64_t day0 = sc->GetSaveData().day0;
    if (day0 == -1) return true;
    std::tm a = TimeStampToDate(day0);
    std::tm b = TimeStampToDate(GetLocalTimeStamp());
    // Dates are compared, not elapsed hours: 23:50 and 00:10 are twenty minutes apart but fall on
    // different days.
    return a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year;
}

void FBUtils::DestroyChildren(Transform& t) {
    for (auto* c : t.children()) Engine::Get().Destroy(c->gameObject());
}

#include "services/my_banner_place_holder.h"

#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"
#include "services/ads_manager.h"

void MyBannerPlaceHolder::Start() {
    auto* rect = GetComponent<UIRect>();
    if (!rect) {
        Log::Error("[MyBannerPlaceHolder] {} has no rectangle", gameObject().name);
        return;
    }
    float pixels = AdsManager::GetBannerHeight();
    // The banner is measured in screen pixels, the layout in canvas reference units.
    auto* canvas = GetComponentInParent<Canvas>();
    float scale = canvas ? canvas->ScaleFactor(Screen::size()) : 1.f;
    rect->sizeDelta.y = scale > 0 ? pixels / scale : pixels;
}

/*
 * Starts an endless yoyo fade on the object's text at Awake and keeps its handle so that OnDestroy
 * can stop it.
 */
#include "ui/blink_text.h"

#include "platform/core/log.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_tween.h"

void BlinkText::Awake() {
    UIText* text = GetComponent<UIText>();
    if (!text) {
        Log::Warning("[BlinkText] '{}' has no text to blink", gameObject().name);
        return;
    }
    fadeTween = UITween::Fade(*text, _startValue, _speed).SetLoops(-1, LoopType::Yoyo);
}

void BlinkText::OnDestroy() { fadeTween.Kill(false); }

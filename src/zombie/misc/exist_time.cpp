/*
 * Waits in a coroutine begun at Start, so eTime is read once; the Ref check skips an object
 * already destroyed.
 */
#include "zombie/misc/exist_time.h"

#include "platform/core/coroutine.h"
#include "platform/core/engine.h"

namespace {
Coroutine DestroyAfter(Ref<GameObject> self, float seconds) {
    co_await WaitForSeconds{seconds};
    if (self) Destroy(*self);
}
}  // namespace

void existTime::Start() { StartCoroutine(DestroyAfter(Ref<GameObject>(&gameObject()), eTime)); }

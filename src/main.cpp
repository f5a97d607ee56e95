#include "platform/core/engine.h"
int main() { Engine::Get().Frame(1.0 / 60); return 0; }

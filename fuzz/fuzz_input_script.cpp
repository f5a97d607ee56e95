// The scripted-input parser (--script FILE): any bytes give a script or one error naming the place.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/input/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = ScriptedInput::Parse(text, "fuzz.json", error);
    if (!script) FUZZ_CHECK(error.rfind("fuzz.json", 0) == 0);
    return 0;
}

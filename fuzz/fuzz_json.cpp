// The reader of outside JSON: any bytes give a document or a reason, within the limits, and a document
// read back from its own text is the same document.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "platform/storage/json_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool unique : {false, true}) {
        JsonInput::Limits limits{.maxBytes = 1u << 16, .maxDepth = 16, .uniqueKeys = unique};
        JsonInput::Result r = JsonInput::Parse(text, "fuzz", limits);
        FUZZ_CHECK(r.ok == (r.problem == JsonInput::Problem::None));
        if (!r.ok) {
            FUZZ_CHECK(!r.error.empty());
            continue;
        }
        FUZZ_CHECK(JsonInput::NestingDepth(text, 17) <= 16);
        FUZZ_CHECK(text.find('\0') == std::string_view::npos);
        const std::string again = r.value.dump();
        JsonInput::Result back = JsonInput::Parse(again, "fuzz again", JsonInput::Limits{.maxBytes = 1u << 20, .maxDepth = 16});
        FUZZ_CHECK(back.ok);
        FUZZ_CHECK(back.value == r.value);
    }
    return 0;
}

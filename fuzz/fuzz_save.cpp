// The save record: any stored text gives a record or a reason; a record that loads is written and read
// back unchanged, with every number in its sound range.
#include <cstdint>
#include <string>

#include "app/save_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    std::vector<std::string> repairs;
    auto loaded = SaveData::FromJson(text, &why, &repairs);
    if (!loaded) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(loaded->level >= 1 && loaded->level <= SaveData::kMaxLevel);
    FUZZ_CHECK(loaded->day0 >= -1 && loaded->day0 <= SaveData::kMaxDay0);
    // A win from wherever the record stands cannot overflow.
    FUZZ_CHECK(loaded->level < INT32_MAX);
    // The first write of a record without settings creates them (and writes "settingData" as null);
    // from the second on, what is written is what the record holds.
    loaded->ToJson();
    const std::string written = loaded->ToJson();
    std::vector<std::string> again;
    auto back = SaveData::FromJson(written, &why, &again);
    FUZZ_CHECK(back);
    FUZZ_CHECK(again.empty());
    FUZZ_CHECK(back->ToJson() == written);
    return 0;
}

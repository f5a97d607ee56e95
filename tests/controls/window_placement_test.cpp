// The window's place, size and full-screen state through the stored settings, and its fit to the
// displays there are at the next start.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/input/key_code.h"
#include "platform/render/window.h"
#include "platform/storage/settings_store.h"

namespace {

// Checks how a window placement survives storage and changing displays, and that key codes convert
// to SDL's and back. A placement goes through Store and Load; a value that Load cannot accept is
// moved to a second key and logged. FittedTo then adapts a placement to a list of displays without
// touching the store. StoreWorld closes the settings store on both sides of a test and captures
// the log, so each case counts its own messages.
struct StoreWorld {
    LogCapture log;
    StoreWorld() { Prefs::Close(); }
    ~StoreWorld() { Prefs::Close(); }
};

TEST(WindowPlacement, RoundTripsThroughTheStoredSettings) {
    StoreWorld w;
    EXPECT_FALSE(WindowPlacement::Load()) << "a first start has none";
    // The second case has a negative x, which is a valid position and must not be taken for a
    // corrupt one.
    const WindowPlacement cases[] = {
        {60, 40, 360, 640, false},
        {-1900, 0, 1920, 1080, true},  // a display left of the main one
    };
    for (const WindowPlacement& p : cases) {
        ASSERT_TRUE(p.Store());
        auto back = WindowPlacement::Load();
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, p) << p.ToJson();
    }
    // Covers the very first Load as well: having nothing stored is normal and is not reported.
    EXPECT_EQ(w.log.Count("[Window]"), 0);
}

TEST(WindowPlacement, ACorruptStoredValueIsKeptAsideAndReplaced) {
    // The cases go from text that does not parse, through JSON of the wrong shape, to single
    // fields that are missing, of the wrong type or out of range. One bad field rejects the whole
    // placement.
    const char* cases[] = {
        "not json at all",
        "[1, 2, 3]",
        R"({"x": 10, "y": 10, "width": 400})",                                      // no height
        R"({"x": 10, "y": 10, "width": "400", "height": 700})",                     // a string
        R"({"x": 10, "y": 10, "width": 0, "height": 700})",                         // no window is that small
        R"({"x": 10, "y": 10, "width": 400, "height": 99999999999})",               // out of range
        R"({"x": 10.5, "y": 10, "width": 400, "height": 700})",                     // not whole
        R"({"x": 10, "y": 10, "width": 400, "height": 700, "fullscreen": "yes"})",  // not a bool
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        StoreWorld w;
        // Written past Store, which would produce well-formed text.
        Prefs::SetString(WindowPlacement::kStoreKey, text);
        EXPECT_FALSE(WindowPlacement::Load());
        EXPECT_EQ(Prefs::GetString(WindowPlacement::kCorruptKey), text) << "kept aside, not lost";
        EXPECT_FALSE(Prefs::HasKey(WindowPlacement::kStoreKey));
        EXPECT_EQ(w.log.Count("window.corrupt"), 1) << "and said so";
        WindowPlacement{1, 2, 300, 400, false}.Store();
        ASSERT_TRUE(WindowPlacement::Load()) << "replaced by the next store";
        // A good store leaves the set-aside text alone, so it can still be looked at after the
        // window has been placed again.
        EXPECT_EQ(Prefs::GetString(WindowPlacement::kCorruptKey), text);
    }
}

TEST(WindowPlacement, FitsOntoTheDisplaysThereAreNow) {
    const std::vector<DisplayArea> two = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const std::vector<DisplayArea> one = {{0, 0, 1280, 1024}};
    struct Case {
        const char* name;
        WindowPlacement stored;
        std::vector<DisplayArea> displays;
        WindowPlacement want;
    };
    // A placement that touches no display is centred on the first: (1280 - 540) / 2 = 370 and
    // (1024 - 960) / 2 = 32. One that overlaps a display is moved just far enough: 1280 - 360 =
    // 920 and 1024 - 640 = 384. The full-screen flag comes through unchanged in each case.
    const Case cases[] = {
        {"on the main display: kept", {60, 40, 360, 640, false}, two, {60, 40, 360, 640, false}},
        {"on the second display: kept", {1500, 100, 540, 960, true}, two, {1500, 100, 540, 960, true}},
        {"its display is gone: centred on the first", {1500, 100, 540, 960, true}, one, {370, 32, 540, 960, true}},
        {"far off every display: centred on the first", {-9000, 5000, 360, 640, false}, one, {460, 192, 360, 640, false}},
        {"larger than its display: shrunk to it", {0, 0, 2000, 1500, false}, one, {0, 0, 1280, 1024, false}},
        {"hanging off the right edge: moved inside", {1000, 500, 360, 640, false}, one, {920, 384, 360, 640, false}},
        {"no displays known: as stored", {5, 6, 360, 640, false}, {}, {5, 6, 360, 640, false}},
    };
    for (const Case& c : cases) {
        WindowPlacement got = c.stored.FittedTo(c.displays);
        EXPECT_EQ(got, c.want) << c.name << ": got " << got.ToJson();
    }
}

TEST(KeyCodes, EveryKeyMapsToAnSdlKeycodeAndBack) {
    // Starts at 1 because None has no key behind it and is checked on its own below. The way back
    // also proves that no two keys share an SDL keycode, since KeyFromSdl can return just one of
    // them.
    for (int i = 1; i < kKeyCount; ++i) {
        const KeyCode key = static_cast<KeyCode>(i);
        const int32_t sdl = KeyToSdl(key);
        EXPECT_NE(sdl, 0) << KeyName(key);
        EXPECT_EQ(KeyFromSdl(sdl), key) << KeyName(key);
    }
    EXPECT_EQ(KeyToSdl(KeyCode::None), 0);
}

}  // namespace

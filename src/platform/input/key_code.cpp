/*
 * Translates keys between three forms: text names, KeyCode values and SDL key codes. Names go
 * through one table searched from the top in both directions, so row order decides which name a
 * key reports. SDL codes use plain offset arithmetic for letters, digits and function keys, and a
 * second table for the rest. Unmatched input gives an empty optional, "none", KeyCode::None or
 * SDLK_UNKNOWN, depending on the function.
 */
#include "platform/input/key_code.h"

#include <SDL2/SDL_keycode.h>

#include <cctype>
#include <string>

namespace {

// One spelling of one key. Names must be stored in lower case, because KeyFromName lowers only its
// input before comparing.
struct NamedKey {
    // Views a string literal, so the view KeyName returns stays valid for the whole run.
    std::string_view name;
    KeyCode key;
};

// The first name of each key is its canonical one; later rows are aliases.
constexpr NamedKey kNames[] = {
    {"a", KeyCode::A},
    {"b", KeyCode::B},
    {"c", KeyCode::C},
    {"d", KeyCode::D},
    {"e", KeyCode::E},
    {"f", KeyCode::F},
    {"g", KeyCode::G},
    {"h", KeyCode::H},
    {"i", KeyCode::I},
    {"j", KeyCode::J},
    {"k", KeyCode::K},
    {"l", KeyCode::L},
    {"m", KeyCode::M},
    {"n", KeyCode::N},
    {"o", KeyCode::O},
    {"p", KeyCode::P},
    {"q", KeyCode::Q},
    {"r", KeyCode::R},
    {"s", KeyCode::S},
    {"t", KeyCode::T},
    {"u", KeyCode::U},
    {"v", KeyCode::V},
    {"w", KeyCode::W},
    {"x", KeyCode::X},
    {"y", KeyCode::Y},
    {"z", KeyCode::Z},
    {"0", KeyCode::Alpha0},
    {"1", KeyCode::Alpha1},
    {"2", KeyCode::Alpha2},
    {"3", KeyCode::Alpha3},
    {"4", KeyCode::Alpha4},
    {"5", KeyCode::Alpha5},
    {"6", KeyCode::Alpha6},
    {"7", KeyCode::Alpha7},
    {"8", KeyCode::Alpha8},
    {"9", KeyCode::Alpha9},
    {"f1", KeyCode::F1},
    {"f2", KeyCode::F2},
    {"f3", KeyCode::F3},
    {"f4", KeyCode::F4},
    {"f5", KeyCode::F5},
    {"f6", KeyCode::F6},
    {"f7", KeyCode::F7},
    {"f8", KeyCode::F8},
    {"f9", KeyCode::F9},
    {"f10", KeyCode::F10},
    {"f11", KeyCode::F11},
    {"f12", KeyCode::F12},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"space", KeyCode::Space},
    {"return", KeyCode::Return},
    {"escape", KeyCode::Escape},
    {"backspace", KeyCode::Backspace},
    {"tab", KeyCode::Tab},
    {"delete", KeyCode::Delete},
    {"insert", KeyCode::Insert},
    {"home", KeyCode::Home},
    {"end", KeyCode::End},
    {"page up", KeyCode::PageUp},
    {"page down", KeyCode::PageDown},
    {"left shift", KeyCode::LeftShift},
    {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl},
    {"right ctrl", KeyCode::RightControl},
    {"left alt", KeyCode::LeftAlt},
    {"right alt", KeyCode::RightAlt},
    {"-", KeyCode::Minus},
    {"=", KeyCode::Equals},
    {",", KeyCode::Comma},
    {".", KeyCode::Period},
    {"/", KeyCode::Slash},
    // aliases
    {"enter", KeyCode::Return},
    {"esc", KeyCode::Escape},
    {"del", KeyCode::Delete},
    {"ins", KeyCode::Insert},
    {"uparrow", KeyCode::UpArrow},
    {"downarrow", KeyCode::DownArrow},
    {"leftarrow", KeyCode::LeftArrow},
    {"rightarrow", KeyCode::RightArrow},
    {"arrowup", KeyCode::UpArrow},
    {"arrowdown", KeyCode::DownArrow},
    {"arrowleft", KeyCode::LeftArrow},
    {"arrowright", KeyCode::RightArrow},
    {"pageup", KeyCode::PageUp},
    {"pagedown", KeyCode::PageDown},
    {"leftshift", KeyCode::LeftShift},
    {"rightshift", KeyCode::RightShift},
    {"left control", KeyCode::LeftControl},
    {"right control", KeyCode::RightControl},
    {"leftcontrol", KeyCode::LeftControl},
    {"rightcontrol", KeyCode::RightControl},
    {"leftalt", KeyCode::LeftAlt},
    {"rightalt", KeyCode::RightAlt},
    {"minus", KeyCode::Minus},
    {"equals", KeyCode::Equals},
    {"comma", KeyCode::Comma},
    {"period", KeyCode::Period},
    {"slash", KeyCode::Slash},
};

}  // namespace

// Matches the whole name without regard to case. Spaces count: "Page Up" and "PageUp" are found
// because each has its own row, but a name with leading or trailing spaces is not. An empty name
// matches nothing.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    std::string lower;
    lower.reserve(name.size());
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char above 127 can become.
    for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Accepts "Alpha7" as "7": six characters, the prefix, then a digit. "alpha10" has seven
    // characters and stays unknown.
    if (lower.size() == 6 && lower.rfind("alpha", 0) == 0 && std::isdigit(static_cast<unsigned char>(lower[5])))
        lower = lower.substr(5);
    for (const auto& n : kNames)
        if (n.name == lower) return n.key;
    return std::nullopt;
}

// Gives the canonical name, which KeyFromName turns back into the same key.
std::string_view KeyName(KeyCode key) {
    // The first row wins, so Return reads "return" and not "enter"; an alias placed above its
    // canonical row would change the reported name.
    for (const auto& n : kNames)
        if (n.key == key) return n.name;
    // Reached for KeyCode::None, for instance. The word has no row of its own, so
    // KeyFromName("none") is empty.
    return "none";
}

namespace {
// Pairs an SDL key code with a KeyCode. Several SDL codes may share one key, which makes the
// mapping back to SDL lossy.
struct SdlKey {
    int32_t sdl;
    KeyCode key;
};
// Keys outside the letter, digit and function-key runs; the first row of a key is the one KeyToSdl gives.
constexpr SdlKey kSdlKeys[] = {
    {SDLK_UP, KeyCode::UpArrow},
    {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_SPACE, KeyCode::Space},
    {SDLK_RETURN, KeyCode::Return},
    {SDLK_KP_ENTER, KeyCode::Return},
    {SDLK_ESCAPE, KeyCode::Escape},
    {SDLK_AC_BACK, KeyCode::Escape},  // Android's back button
    {SDLK_BACKSPACE, KeyCode::Backspace},
    {SDLK_TAB, KeyCode::Tab},
    {SDLK_DELETE, KeyCode::Delete},
    {SDLK_INSERT, KeyCode::Insert},
    {SDLK_HOME, KeyCode::Home},
    {SDLK_END, KeyCode::End},
    {SDLK_PAGEUP, KeyCode::PageUp},
    {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_RSHIFT, KeyCode::RightShift},
    {SDLK_LCTRL, KeyCode::LeftControl},
    {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LALT, KeyCode::LeftAlt},
    {SDLK_RALT, KeyCode::RightAlt},
    {SDLK_MINUS, KeyCode::Minus},
    {SDLK_EQUALS, KeyCode::Equals},
    {SDLK_COMMA, KeyCode::Comma},
    {SDLK_PERIOD, KeyCode::Period},
    {SDLK_SLASH, KeyCode::Slash},
};
}  // namespace

// Codes without a counterpart give KeyCode::None, which InputSystem::FeedKey drops.
KeyCode KeyFromSdl(int32_t k) {
    // Relies on KeyCode listing A to Z in order without gaps, as SDL does: SDLK_d is SDLK_a + 3
    // and so becomes A + 3. Inserting a value inside the run would shift the letters after it.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    // SDL's digit codes are the ASCII characters, so 0 comes first, and KeyCode has to start its
    // run at Alpha0 to match.
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    // The function keys need the same unbroken order from F1 to F12.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    for (const SdlKey& e : kSdlKeys)
        if (e.sdl == k) return e.key;
    return KeyCode::None;
}

// The inverse of KeyFromSdl, using the same three runs and then the table, so a change to a run
// has to be made in both functions.
int32_t KeyToSdl(KeyCode key) {
    const int i = static_cast<int>(key);
    if (key >= KeyCode::A && key <= KeyCode::Z) return SDLK_a + (i - static_cast<int>(KeyCode::A));
    if (key >= KeyCode::Alpha0 && key <= KeyCode::Alpha9) return SDLK_0 + (i - static_cast<int>(KeyCode::Alpha0));
    if (key >= KeyCode::F1 && key <= KeyCode::F12) return SDLK_F1 + (i - static_cast<int>(KeyCode::F1));
    // Return gives SDLK_RETURN and never the keypad's Enter; Escape gives SDLK_ESCAPE and never
    // the Android back code.
    for (const SdlKey& e : kSdlKeys)
        if (e.key == key) return e.sdl;
    // KeyFromSdl has no entry for this code either, so it maps back to KeyCode::None.
    return SDLK_UNKNOWN;
}

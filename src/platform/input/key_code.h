#pragma once
// Keyboard keys the game can ask about, by code or by name ("delete", "a", "f1", "left shift").
#include <cstdint>
#include <optional>
#include <string_view>

enum class KeyCode : uint8_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Count
};

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

// Case-insensitive; accepts the engine's names ("up", "return", "left ctrl") and a few aliases
// ("enter", "esc", "del", "arrowup").
std::optional<KeyCode> KeyFromName(std::string_view name);
std::string_view KeyName(KeyCode key);
// Maps an SDL keycode (SDL_Keycode) to a key; None when the game has no use for it.
KeyCode KeyFromSdl(int32_t sdlKeycode);
// The SDL keycode of a key (SDLK_UNKNOWN, 0, for None).
int32_t KeyToSdl(KeyCode key);

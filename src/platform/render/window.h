#pragma once
// The SDL2 window with its GL context (OpenGL 3.3 core, or OpenGL ES 3.0 where core is missing), the
// event pump that feeds Input and the application's pause, and the buffer swap.
//   Window window;
//   if (!window.Open({}, &error)) { /* run headless */ }
//   while (window.PumpEvents()) { Engine::Get().Frame(dt); window.Present(); }
// Mouse and touch both drive the pointer, in drawable pixels. F3 shows the renderer's debug overlay;
// F11 and Alt+Enter toggle full screen (the desktop's, not a mode change).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Window;
struct SDL_KeyboardEvent;
class Renderer;

// A display's usable area, in desktop units.
struct DisplayArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window stands, its size and whether it fills its display: kept in the stored settings
// between runs. x, y is the top left of the window's inside; while full screen, the rest is the size
// and place it returns to.
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 540, height = 960;
    bool fullscreen = false;

    static constexpr const char* kStoreKey = "window";
    static constexpr const char* kCorruptKey = "window.corrupt";
    static constexpr int kMinSize = 160;

    bool operator==(const WindowPlacement&) const = default;
    std::string ToJson() const;
    // nullopt with the reason for text that is not a placement (or one no window can have).
    static std::optional<WindowPlacement> FromJson(std::string_view text, std::string* why = nullptr);
    // The stored placement, or nullopt without one. A stored value that cannot be read is kept under
    // kCorruptKey, logged, and replaced at the next Store.
    static std::optional<WindowPlacement> Load();
    bool Store() const;
    // Fitted onto the displays there are now: a window whose centre lies on none moves, centred, to the
    // first; one larger than its display shrinks to it; one partly off its display moves inside.
    WindowPlacement FittedTo(const std::vector<DisplayArea>& displays) const;
};

struct WindowOptions {
    std::string title;  // the program names its window
    int width = 540;   // window units; portrait by default
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool hidden = false;  // tests draw without showing anything
    bool glesOnly = false; // skip desktop GL (tests of the phone's shader path)
    std::optional<WindowPlacement> placement = std::nullopt;  // replaces width and height, fitted to the displays
    bool fullscreen = false;                   // start full screen whatever the placement says
    bool rememberPlacement = false;            // store the placement at focus loss, at toggles and on Close
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window, the GL context and the engine's Renderer; false with a reason when SDL video or
    // GL is unavailable (the caller then runs headless).
    bool Open(const WindowOptions& options, std::string* error = nullptr);
    void Close();
    bool isOpen() const { return window_ != nullptr; }
    bool isGLES() const { return es_; }

    // Handles pending events; false once the user closed the window.
    bool PumpEvents();
    void Present();
    // Waits out the rest of a frame at targetFrameRate (<= 0: no wait, vsync paces) and returns the
    // real seconds since the previous call: the dt to hand to Engine::Frame.
    double WaitForNextFrame(int targetFrameRate);

    glm::ivec2 drawableSize() const { return drawable_; }
    bool fullscreen() const { return placement_.fullscreen; }
    void SetFullscreen(bool on);
    // The current placement (the windowed size and place while full screen).
    WindowPlacement placement() const { return placement_; }
    // The usable areas of the displays SDL knows now.
    static std::vector<DisplayArea> Displays();
    // The engine's renderer, made again if the engine was reset since.
    Renderer* renderer();

private:
    void UpdateSize();
    void SetPaused(bool paused);
    void NoteWindowedPlacement();
    void StorePlacement();
    bool IsFullscreenToggle(const SDL_KeyboardEvent& key) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool es_ = false;
    bool paused_ = false;
    bool quit_ = false;
    bool videoInitialised_ = false;
    bool remember_ = false;
    bool altHeld_ = false;
    WindowPlacement placement_;
    std::optional<WindowPlacement> stored_;  // what the stored settings hold, to skip rewriting it
    glm::ivec2 drawable_{0, 0};
    glm::vec2 pointScale_{1, 1};  // drawable pixels per window unit
    unsigned long long lastFrame_ = 0;
};

#pragma once
// The SDL2 window with its GL context (OpenGL 3.3 core, or OpenGL ES 3.0 where core is missing), the
// event pump that feeds Input and the application's pause, and the buffer swap.
//   Window window;
//   if (!window.Open({}, &error)) { /* run headless */ }
//   while (window.PumpEvents()) { Engine::Get().Frame(dt); window.Present(); }
// Mouse and touch both drive the pointer, in drawable pixels. F3 shows the renderer's debug overlay.
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;
class Renderer;

struct WindowOptions {
    std::string title;  // the program names its window
    int width = 540;   // window units; portrait by default
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;
    bool hidden = false;  // tests draw without showing anything
    bool glesOnly = false; // skip desktop GL (tests of the phone's shader path)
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
    // The engine's renderer, made again if the engine was reset since.
    Renderer* renderer();

private:
    void UpdateSize();
    void SetPaused(bool paused);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool es_ = false;
    bool paused_ = false;
    bool quit_ = false;
    bool videoInitialised_ = false;
    glm::ivec2 drawable_{0, 0};
    glm::vec2 pointScale_{1, 1};  // drawable pixels per window unit
    unsigned long long lastFrame_ = 0;
};

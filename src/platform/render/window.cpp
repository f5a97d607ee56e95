#include "platform/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/gamepad.h"
#include "platform/input/input_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_types.h"

namespace {
// Keeps the GL driver's modules loaded until the process ends. Mesa unloads its driver with the last
// context, and what the driver never freed would then be reported by the leak checker without a
// module name that its suppressions could match.
void PinGLDriverModules() {
#if defined(__linux__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* n = info->dlpi_name;
            if (n && *n && (std::strstr(n, "_dri.so") || std::strstr(n, "libgallium") || std::strstr(n, "libGLX_mesa") ||
                            std::strstr(n, "libEGL_mesa") || std::strstr(n, "libLLVM")))
                dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
}  // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& o, std::string* error) {
    Close();
    // Touch drives the pointer itself; SDL's synthetic mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, o.highDpi ? "0" : "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    videoInitialised_ = true;

    Uint32 flags = SDL_WINDOW_OPENGL | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    std::string why;
    for (bool es : {false, true}) {
        if (o.glesOnly && !es) continue;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!window_) {
            why = std::string("window: ") + SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            es_ = es;
            break;
        }
        why = std::string(es ? "GL ES 3.0" : "GL 3.3 core") + " context: " + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_) {
        if (error) *error = why;
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    PinGLDriverModules();
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    UpdateSize();
    Log::Info("[Window] {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (!renderer()) {
        if (error) *error = "the renderer could not start (see the log)";
        Close();
        return false;
    }
    return true;
}

Renderer* Window::renderer() {
    if (!window_) return nullptr;
    Renderer& r = Engine::Get().System<Renderer>();
    if (!r.ready()) {
        std::string err;
        if (!r.Init(es_, &err)) {
            Log::Error("[Window] renderer: {}", err);
            return nullptr;
        }
    }
    return &r;
}

void Window::Close() {
    if (auto* r = Engine::Get().FindSystem<Renderer>(); r && context_) r->ReleaseGL();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInitialised_ = false;
    paused_ = false;
}

void Window::UpdateSize() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    drawable_ = {dw, dh};
    pointScale_ = {w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.f, h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.f};
    Screen::width = dw;
    Screen::height = dh;
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::dpi = ddpi * pointScale_.x;
    InputSystem::Get().SetScreenSize(dw, dh);
}

void Window::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        UISystem::Get().PointerCancel();  // a press cut short by the focus loss clicks nothing
        InputSystem::Get().ReleaseAll();
        if (auto* pads = Engine::Get().FindSystem<GamepadSystem>()) pads->ReleaseAll();
    }
    Engine::Get().SendApplicationPause(paused);
}

bool Window::PumpEvents() {
    if (!window_) return false;
    renderer();  // an engine reset drops the renderer; bring it back
    auto& input = InputSystem::Get();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                Application::Quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND: SetPaused(true); break;
            case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED: SetPaused(true); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED: SetPaused(false); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat) break;
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3)
                    if (auto* r = Engine::Get().FindSystem<Renderer>()) r->showDebugOverlay = !r->showDebugOverlay;
                input.FeedKey(static_cast<int32_t>(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.FeedPointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                                  static_cast<float>(e.button.x) * pointScale_.x, static_cast<float>(e.button.y) * pointScale_.y);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.FeedPointer(PointerPhase::Move, static_cast<float>(e.motion.x) * pointScale_.x,
                                  static_cast<float>(e.motion.y) * pointScale_.y);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                PointerPhase ph = e.type == SDL_FINGERDOWN ? PointerPhase::Down : e.type == SDL_FINGERUP ? PointerPhase::Up : PointerPhase::Move;
                input.FeedTouch(static_cast<int64_t>(e.tfinger.fingerId), ph, e.tfinger.x * static_cast<float>(drawable_.x),
                                e.tfinger.y * static_cast<float>(drawable_.y));
                break;
            }
            default: break;
        }
    }
    return !quit_;
}

double Window::WaitForNextFrame(int targetFrameRate) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 now = SDL_GetPerformanceCounter();
    if (lastFrame_ == 0) lastFrame_ = now - static_cast<Uint64>(freq / 60);
    if (targetFrameRate > 0) {
        const double period = 1.0 / targetFrameRate;
        double elapsed = static_cast<double>(now - lastFrame_) / freq;
        if (elapsed < period) {
            // Sleep most of the gap, then spin the last millisecond for an even pace.
            double rest = period - elapsed;
            if (rest > 0.002) SDL_Delay(static_cast<Uint32>((rest - 0.001) * 1000));
            while (static_cast<double>(SDL_GetPerformanceCounter() - lastFrame_) / freq < period) {}
            now = SDL_GetPerformanceCounter();
        }
    }
    double dt = static_cast<double>(now - lastFrame_) / freq;
    lastFrame_ = now;
    return dt;
}

void Window::Present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

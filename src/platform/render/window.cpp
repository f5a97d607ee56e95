/*
 * Opens an SDL window with a GL context, turns SDL events into engine input and pause calls, and
 * carries the window's size and place from one run to the next. Open starts SDL video, tries GL
 * 3.3 core and then GL ES 3.0, and brings up the renderer; a frame loop then pumps events and
 * presents, and Close takes it all down in reverse. placement_ is shared by most steps: it keeps
 * the windowed rectangle even while full screen, and is written out when it differs from stored_.
 * Pointer positions reach the input system in drawable pixels, scaled by what UpdateSize last
 * measured.
 */
#include "platform/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/gamepad.h"
#include "platform/input/input_system.h"
#include "platform/render/renderer.h"
#include "platform/storage/json_input.h"
#include "platform/storage/settings_store.h"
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
            // The name can be empty, as it usually is for the main program. RTLD_NOLOAD loads
            // nothing new and only finds a module already in memory; RTLD_NODELETE then keeps it
            // there whatever is closed later.
            if (n && *n && (std::strstr(n, "_dri.so") || std::strstr(n, "libgallium") || std::strstr(n, "libGLX_mesa") ||
                            std::strstr(n, "libEGL_mesa") || std::strstr(n, "libLLVM")))
                dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues the walk; any other value would end it at the first module.
            return 0;
        },
        nullptr);
#endif
}
}  // namespace

// ---- WindowPlacement

std::string WindowPlacement::ToJson() const {
    // FromJson looks these names up and refuses a text that lacks one of the four numbers, so a
    // renamed key makes placements already stored unreadable.
    return nlohmann::json{{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"fullscreen", fullscreen}}.dump();
}

// The four numbers are required, "fullscreen" is optional and other members are ignored. The first
// bad field rejects the whole text, so a caller never gets a half-filled placement.
std::optional<WindowPlacement> WindowPlacement::FromJson(std::string_view text, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<WindowPlacement> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    JsonInput::Result doc = JsonInput::Parse(text, "the stored window placement", 4096);
    if (!doc.ok) return fail(doc.error);
    if (!doc.value.is_object()) return fail("the stored window placement is not an object");
    WindowPlacement p;
    struct Field {
        const char* name;
        int* out;
        int min, max;
    };
    // For a placement read here, these ranges also keep the sums in FittedTo far from overflow:
    // the largest centre is 65536 + 65536 / 2 = 98304.
    const Field fields[] = {{"x", &p.x, -65536, 65536},
                            {"y", &p.y, -65536, 65536},
                            {"width", &p.width, kMinSize, 65536},
                            {"height", &p.height, kMinSize, 65536}};
    for (const Field& f : fields) {
        auto it = doc.value.find(f.name);
        // A number written with a fraction, such as 540.0, is parsed as floating point and is
        // refused here too.
        if (it == doc.value.end() || !it->is_number_integer())
            return fail(std::string("the stored window placement has no whole number \"") + f.name + "\"");
        // Read as 64 bits so that 5000000000 fails the range test instead of being narrowed to
        // some other int first.
        const auto v = it->get<int64_t>();
        if (v < f.min || v > f.max)
            return fail(fmt::format("the stored window placement's \"{}\" is {}, outside {} to {}", f.name, v, f.min, f.max));
        *f.out = static_cast<int>(v);
    }
    // Without the member the placement stays windowed, the default.
    if (auto it = doc.value.find("fullscreen"); it != doc.value.end()) {
        if (!it->is_boolean()) return fail("the stored window placement's \"fullscreen\" is not true or false");
        p.fullscreen = it->get<bool>();
    }
    return p;
}

std::optional<WindowPlacement> WindowPlacement::Load() {
    if (!Prefs::HasKey(kStoreKey)) return std::nullopt;
    const std::string text = Prefs::GetString(kStoreKey);
    std::string why;
    if (auto p = FromJson(text, &why)) return p;
    // Kept aside so nothing is lost; the next Store writes a good one in its place.
    Prefs::SetString(kCorruptKey, text);
    // With the key gone, the next Load ends at the HasKey test instead of reporting the same text
    // again.
    Prefs::DeleteKey(kStoreKey);
    Log::Error("[Window] {}; kept under \"{}\", the window opens at its default size", why, kCorruptKey);
    return std::nullopt;
}

bool WindowPlacement::Store() const {
    if (Prefs::SetString(kStoreKey, ToJson())) return true;
    Log::Error("[Window] the window placement could not be stored");
    return false;
}

// The display holding the window's centre decides. On a 1920x1080 area at 0,0, a 540x960 window at
// 1500,300 has its centre at 1770,780, so it stays on that display and is moved to 1380,120, where
// it just fits.
WindowPlacement WindowPlacement::FittedTo(const std::vector<DisplayArea>& displays) const {
    WindowPlacement p = *this;
    // No display is known, so there is nothing to fit to and the placement passes through
    // unchanged.
    if (displays.empty()) return p;
    // The test below leaves out the right and bottom edges, so of two 1920-wide displays side by
    // side, a centre at x = 1920 belongs to the second one alone.
    const int cx = x + width / 2, cy = y + height / 2;
    const DisplayArea* on = nullptr;
    for (const DisplayArea& d : displays)
        if (cx >= d.x && cx < d.x + d.width && cy >= d.y && cy < d.y + d.height) {
            on = &d;
            break;
        }
    const bool gone = on == nullptr;  // its display was unplugged, or the layout changed
    if (gone) on = &displays.front();
    // std::clamp needs its upper bound to be no lower than its lower one. The inner max ensures
    // that on a display smaller than kMinSize: an area 100 wide still gives a window 160 wide.
    p.width = std::clamp(width, kMinSize, std::max(kMinSize, on->width));
    p.height = std::clamp(height, kMinSize, std::max(kMinSize, on->height));
    if (gone) {
        p.x = on->x + (on->width - p.width) / 2;
        p.y = on->y + (on->height - p.height) / 2;
    } else {
        // If the window is wider than the display, the upper bound would fall left of on->x; the
        // max pins the window to the left edge, and it hangs over on the right. The next line does
        // the same for the top.
        p.x = std::clamp(x, on->x, std::max(on->x, on->x + on->width - p.width));
        p.y = std::clamp(y, on->y, std::max(on->y, on->y + on->height - p.height));
    }
    return p;
}

// ---- Window

std::vector<DisplayArea> Window::Displays() {
    std::vector<DisplayArea> out;
    // SDL answers with a negative number on failure; the loop then does not run and the list is
    // empty, which callers have to expect.
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        // The usable bounds leave out taskbars and docks. The full bounds stand in when those are
        // not known, and a display that gives neither is skipped, so positions in the list need
        // not match SDL's display indices.
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
        out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

Window::~Window() { Close(); }

bool Window::Open(const WindowOptions& o, std::string* error) {
    // Releases a window from an earlier Open before its handles are overwritten.
    Close();
    // Touch drives the pointer itself; SDL's synthetic mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, o.highDpi ? "0" : "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    // Set only after a successful start, so Close gives back exactly the one subsystem reference
    // taken here.
    videoInitialised_ = true;

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = o.width, height = o.height;
    bool full = o.fullscreen;
    // Has to follow the video start, since SDL knows no displays before it.
    const std::vector<DisplayArea> displays = Displays();
    if (!o.placement && !displays.empty()) {  // centred on the first display, in numbers that can be kept
        x = displays.front().x + (displays.front().width - width) / 2;
        y = displays.front().y + (displays.front().height - height) / 2;
    }
    if (o.placement) {
        const WindowPlacement p = o.placement->FittedTo(displays);
        x = p.x;
        y = p.y;
        width = p.width;
        height = p.height;
        // Either source can ask for full screen; neither can veto the other.
        full = full || p.fullscreen;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (full) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;  // made full, not grown after (some desktops lack the hint)
    std::string why;
    // The GL attributes take effect when the window is created, so each attempt sets them first
    // and makes a window of its own. A window whose context failed is destroyed, not reused.
    for (bool es : {false, true}) {
        if (o.glesOnly && !es) continue;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(o.title.c_str(), x, y, width, height, flags);
        if (!window_) {
            why = std::string("window: ") + SDL_GetError();
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            // Kept for renderer(), which passes it to Init now and whenever the renderer has to be
            // made again.
            es_ = es;
            break;
        }
        // The SDL error is read before the window is destroyed, as that call could replace it. If
        // both attempts fail, the caller sees the reason of the last one.
        why = std::string(es ? "GL ES 3.0" : "GL 3.3 core") + " context: " + SDL_GetError();
        SDL_DestroyWindow(window_);
        // Cleared so that a null window_ after the loop means that no attempt succeeded.
        window_ = nullptr;
    }
    if (!window_) {
        if (error) *error = why;
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Creating the context has loaded the driver by now; pinning any earlier would find no
    // modules.
    PinGLDriverModules();
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    remember_ = o.rememberPlacement;
    // Taken as it was handed in, before fitting, so a window that had to be moved or shrunk counts
    // as changed and is stored again.
    stored_ = o.placement;
    // The windowed size and place to come back to, also when it opened full screen.
    placement_ = WindowPlacement{x, y, width, height, full};
    if (!full || x == SDL_WINDOWPOS_CENTERED) NoteWindowedPlacement();
    UpdateSize();
    // Scripted keys take the path real keys take, through SDL's queue and this window's own keys.
    InputSystem::Get().scriptedKeyRoute = [](KeyCode key, bool down) {
        // The zeroed event has repeat at 0, so PumpEvents does not drop it, and no modifier bits,
        // so a scripted Alt+Enter is recognised through altHeld_. SDL_PushEvent copies the event,
        // which lets it live on the stack.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = KeyToSdl(key);
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        SDL_PushEvent(&e);
    };
    Log::Info("[Window] {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (!renderer()) {
        if (error) *error = "the renderer could not start (see the log)";
        Close();
        return false;
    }
    return true;
}

// Open and each PumpEvents call this; it does real work only while the renderer is not ready. Init
// needs this window's context to be current. Null means there is no window or that Init failed,
// which is logged.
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

// The order matters: the placement is read while the window exists, the renderer frees its GL
// objects while the context exists, the context goes before its window, and SDL video goes last.
// Each handle is tested and then cleared, so a second call, as from the destructor, does nothing
// more.
void Window::Close() {
    if (window_) {
        NoteWindowedPlacement();
        StorePlacement();
        if (auto* input = Engine::Get().FindSystem<InputSystem>()) input->scriptedKeyRoute = nullptr;
    }
    if (auto* r = Engine::Get().FindSystem<Renderer>(); r && context_) r->ReleaseGL();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInitialised_ = false;
    // Only the flag is reset, without telling the engine, so a window opened later starts out as
    // not paused.
    paused_ = false;
    altHeld_ = false;
}

// Skipped while full screen, because the display's size would overwrite the windowed one to return
// to. SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so one test covers both kinds of full
// screen.
void Window::NoteWindowedPlacement() {
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return;
    SDL_GetWindowPosition(window_, &placement_.x, &placement_.y);
    SDL_GetWindowSize(window_, &placement_.width, &placement_.height);
}

// stored_ moves on only after a successful write, so a failed one is tried again at the next call,
// while an unchanged placement costs no write.
void Window::StorePlacement() {
    if (!remember_ || (stored_ && *stored_ == placement_)) return;
    if (placement_.Store()) stored_ = placement_;
}

void Window::SetFullscreen(bool on) {
    if (!window_ || on == placement_.fullscreen) return;
    NoteWindowedPlacement();  // the size and place to come back to
    // On failure placement_.fullscreen keeps its old value, so the next toggle tries the same
    // change again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("[Window] cannot {} full screen: {}", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    placement_.fullscreen = on;
    // Back where the player left it: not every desktop gives the windowed size back by itself.
    if (!on) {
        SDL_SetWindowSize(window_, placement_.width, placement_.height);
        SDL_SetWindowPosition(window_, placement_.x, placement_.y);
    }
    // Measured at once, so the drawable size and the pointer scale are right before the resize
    // events arrive.
    UpdateSize();
    StorePlacement();
}

// altHeld_ is tracked from the Alt key events themselves and covers an Enter event that carries no
// modifier bits.
bool Window::IsFullscreenToggle(const SDL_KeyboardEvent& key) const {
    const SDL_Keycode k = key.keysym.sym;
    if (k == SDLK_F11) return true;
    return (k == SDLK_RETURN || k == SDLK_KP_ENTER) && ((key.keysym.mod & KMOD_ALT) || altHeld_);
}

void Window::UpdateSize() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    drawable_ = {dw, dh};
    // Window units and drawable pixels differ on high-DPI displays: 540 units drawn with 1080
    // pixels give a scale of 2. A zero-sized window gets 1 instead of a division by zero.
    pointScale_ = {w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.f, h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.f};
    Screen::width = dw;
    Screen::height = dh;
    float ddpi = 0;
    // If SDL does not know the density, Screen::dpi keeps its earlier value. Otherwise it is
    // scaled to drawable pixels: 96 at a scale of 2 becomes 192.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        Screen::dpi = ddpi * pointScale_.x;
    InputSystem::Get().SetScreenSize(dw, dh);
}

void Window::SetPaused(bool paused) {
    // Minimising can bring both a minimise and a focus-loss event; this lets the engine hear of
    // each change once.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        UISystem::Get().PointerCancel();  // a press cut short by the focus loss clicks nothing
        // The key-up may go to another window after the focus loss, so held keys are let go here,
        // before the engine hears of the pause.
        InputSystem::Get().ReleaseAll();
        altHeld_ = false;
        StorePlacement();  // the application's pause is a save point
        if (auto* pads = Engine::Get().FindSystem<GamepadSystem>()) pads->ReleaseAll();
    }
    Engine::Get().SendApplicationPause(paused);
}

bool Window::PumpEvents() {
    if (!window_) return false;
    renderer();  // an engine reset drops the renderer; bring it back
    auto& input = InputSystem::Get();
    SDL_Event e;
    // Drains the whole queue even after a quit event; the result is decided only at the end.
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
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdateSize();
                        NoteWindowedPlacement();
                        break;
                    case SDL_WINDOWEVENT_MOVED: NoteWindowedPlacement(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Dropping repeats keeps a held F11 from flipping the window back and forth, and
                // gives the input system one down per press.
                if (e.key.repeat) break;
                // Updated before the toggle test below, which reads it.
                if (e.key.keysym.sym == SDLK_LALT || e.key.keysym.sym == SDLK_RALT) altHeld_ = e.type == SDL_KEYDOWN;
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3)
                    if (auto* r = Engine::Get().FindSystem<Renderer>()) r->showDebugOverlay = !r->showDebugOverlay;
                if (e.type == SDL_KEYDOWN && IsFullscreenToggle(e.key)) SetFullscreen(!placement_.fullscreen);
                // F3 and the full-screen keys are passed on as well, so the program sees them too.
                input.FeedKey(static_cast<int32_t>(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Only the left button acts as the pointer. Mouse events that SDL makes up from
                // touch are dropped, as the finger cases below already feed those.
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
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the drawable size, not by pointScale_: 0.5 on a 1080-pixel width is 540.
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
    // On the first call there is no earlier frame; pretending one ended 1/60 s ago gives a first
    // step of about 0.017 s instead of the counter's whole run.
    if (lastFrame_ == 0) lastFrame_ = now - static_cast<Uint64>(freq / 60);
    if (targetFrameRate > 0) {
        const double period = 1.0 / targetFrameRate;
        double elapsed = static_cast<double>(now - lastFrame_) / freq;
        if (elapsed < period) {
            // Sleep most of the gap, then spin the last millisecond for an even pace.
            double rest = period - elapsed;
            // At 60 frames a second with 5 ms used, 11.67 ms remain: this sleeps 10 ms and the
            // loop below spins out the rest. Gaps of 2 ms or less are only spun, since a sleep can
            // overrun.
            if (rest > 0.002) SDL_Delay(static_cast<Uint32>((rest - 0.001) * 1000));
            while (static_cast<double>(SDL_GetPerformanceCounter() - lastFrame_) / freq < period) {}
            now = SDL_GetPerformanceCounter();
        }
    }
    double dt = static_cast<double>(now - lastFrame_) / freq;
    // Taken after the wait, so the returned time includes it. A late frame is not made up for: the
    // next period is counted from here.
    lastFrame_ = now;
    return dt;
}

void Window::Present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// The settings popup drawn in a real window (SDL's offscreen driver or an X server); skipped without GL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "startup/scene_controller.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "sound/sound_fixture.h"
#include "ui/popup_settings.h"

namespace {
const Color kSky{0.35f, 0.6f, 0.3f, 1};

// Builds the popup as the persistent scene does, but with a camera and a real GL window, so that
// tests can read back the pixels drawn.
struct SettingsWindow : SoundWorld {
    Window window;
    PopupSettings* popup = nullptr;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Falls back to the offscreen driver only if there is no display and the caller chose no
        // driver. It must happen before the window opens, as SDL reads the variable when it starts
        // its video.
        if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        std::string err;
        if (!window.Open(o, &err)) GTEST_SKIP() << "no GL window (offscreen driver or Xvfb): " << err;
        std::filesystem::create_directories(SC_TEST_OUTPUT);

        GameObject& cam = Engine::Get().CreateObject("Main Camera");
        cam.AddComponent<Camera>().backgroundColor = kSky;
        GameObject& topGo = UIFactory::CreateCanvas("TopCanvas", 100);
        auto& top = topGo.AddComponent<TopCanvas>();
        AddSoundAndSettingsToPersistent(topGo.transform());
        Engine::Get().FlushAwake();
        popup = dynamic_cast<PopupSettings*>(top.popupSettings.get());
        // Set before the first showing, when the switches take their settings, so the picture
        // holds one switch of each kind.
        Settings().isVibrateOn = false;
        popup->Show();
        // Forty frames of 1/60 s are about 0.67 s.
        Frames(40);  // past the scale-in
    }
    void TearDown() override {
        Engine::Reset();  // the renderer goes while its context still exists
        window.Close();
    }
    // Leaves the last of the `n` frames unpresented: after a swap the back buffer's contents are
    // undefined, and the tests read their pixels from it. Each call after the first therefore
    // draws over a frame that was held back.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            window.PumpEvents();
            Engine::Get().Frame(1.0 / 60);
            if (i + 1 < n) window.Present();
        }
    }
    // A pixel at a fraction of an element's laid-out rectangle.
    glm::ivec4 PixelIn(const GameObject& go, glm::vec2 at) {
        // The layout is brought up to date before the lookup, and a missing node fails the test
        // but returns a zero pixel instead of crashing.
        auto& ui = UISystem::Get();
        ui.UpdateLayout();
        const UINode* n = ui.FindNode(go);
        EXPECT_NE(n, nullptr) << go.name;
        if (!n) return {};
        Rect r = n->screenRect;
        return Renderer::Active()->ReadPixel(static_cast<int>(r.x + r.width * at.x), static_cast<int>(r.y + r.height * at.y));
    }
    // Compares red, green and blue in bytes, each within `tol`, and ignores alpha. The half rounds
    // the colour to the nearest byte: 0.6 gives 153.
    static bool Near(glm::ivec4 px, Color c, int tol = 14) {
        return std::abs(px.r - static_cast<int>(c.r * 255 + 0.5f)) <= tol &&
               std::abs(px.g - static_cast<int>(c.g * 255 + 0.5f)) <= tol &&
               std::abs(px.b - static_cast<int>(c.b * 255 + 0.5f)) <= tol;
    }
};

TEST_F(SettingsWindow, DrawsAPanelWithSwitchesShowingTheirStates) {
    ASSERT_NE(Renderer::Active(), nullptr);
    GameObject& content = popup->scaleContent->gameObject();
    // Half way across and a twentieth of the way down, near the panel's upper edge.
    EXPECT_TRUE(Near(PixelIn(content, {0.5f, 0.05f}), HexColor("#FFF4E0")));
    // The music switch is on (green track), the vibration switch off (grey track).
    EXPECT_TRUE(Near(PixelIn(popup->musicSliderButton->gameObject(), {0.5f, 0.1f}), HexColor("#009E73")));
    EXPECT_TRUE(Near(PixelIn(popup->vibraSliderButton->gameObject(), {0.5f, 0.1f}), HexColor("#B9AEA3")));
    // The backdrop dims whatever lies behind the popup.
    glm::ivec4 corner = Renderer::Active()->ReadPixel(3, 3);
    EXPECT_TRUE(Near(corner, kSky * 0.45f, 10)) << corner.r << "," << corner.g << "," << corner.b;
    ASSERT_TRUE(Renderer::Active()->SaveScreenshot(std::string(SC_TEST_OUTPUT) + "/settings_popup.png"));

    ASSERT_TRUE(UISystem::Get().Click(SettingsNames::kMusicSwitch));
    // The press changes the state at once, but the picture only when a frame is drawn; the second
    // of these is the one read below.
    Frames(2);
    EXPECT_EQ(popup->musicSliderButton->State(), SLIDER_STATE::OFF);
    glm::ivec4 px = PixelIn(popup->musicSliderButton->gameObject(), {0.5f, 0.1f});
    EXPECT_TRUE(Near(px, HexColor("#B9AEA3"))) << px.r << "," << px.g << "," << px.b;
    // Shows the frame that was held back for reading.
    window.Present();
}
}  // namespace

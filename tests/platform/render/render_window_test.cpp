// Window tests: they open a hidden window through SDL's offscreen driver (or an X server) and look at
// the pixels. They skip where no GL context can be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Plain C decoding: its SSE paths do not compile unoptimised (sanitizer builds).
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <glm/gtc/quaternion.hpp>

#include "ants/ant_model_kit.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_painter.h"
#include "platform/render/window.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/model_renderer.h"
#include "platform/ui/particle_system.h"
#include "platform/ui/text_mesh_3d.h"
#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/visual_system.h"
#include "world/world_model_kit.h"

namespace {
const Color kBackground{0.2f, 0.3f, 0.5f, 1};
const Color kPanel{0.95f, 0.6f, 0.0f, 1};  // Okabe-Ito orange

// Each test here builds a scene, runs it with Frames, reads pixels from the frame just drawn and
// then calls Present. SetUp starts from a reset engine and a newly opened window, so no scene
// objects carry over between tests.
class RenderWindow : public ::testing::Test {
protected:
    void SetUp() override { OpenWindow(false); }
    void OpenWindow(bool gles) {
        Engine::Reset();
        // Without an X server, SDL's offscreen driver still gives a GL context on Mesa.
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as no X server, and a driver chosen by the caller is left alone.
        // The variable has to be set before the window opens, because SDL reads it when its video
        // part starts.
        if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.glesOnly = gles;
        std::string err;
        // GTEST_SKIP returns from this function, and GoogleTest then leaves out the test body but
        // still runs TearDown.
        if (!window.Open(o, &err))
            GTEST_SKIP() << "no GL window: neither SDL's offscreen driver nor an X server (Xvfb) gave a GL 3.3 or "
                            "GL ES 3.0 context: "
                         << err;
        std::filesystem::create_directories(SC_TEST_OUTPUT);
    }
    // This also runs after a skipped SetUp, so both calls here have to work when no window was
    // opened.
    void TearDown() override {
        Engine::Reset();  // the renderer goes while its context still exists
        window.Close();
    }

    // The camera looks at the origin, so a model placed there lands at the middle of the picture,
    // where several tests read w / 2, h / 2. LookAt comes after SetPosition because the direction
    // depends on where the camera stands.
    static void MakeCamera() {
        GameObject& go = Engine::Get().CreateObject("Main Camera");
        go.tag = "MainCamera";
        auto& cam = go.AddComponent<Camera>();
        cam.backgroundColor = kBackground;
        cam.fieldOfView = 50;
        go.transform().SetPosition({0, 14, -12});
        go.transform().LookAt({0, 0, 0});
    }
    // The object takes the model's name, so repeated spawns share one name and a caller should
    // hold on to the returned component rather than look the object up.
    static ModelRenderer& Spawn(const std::string& model, glm::vec3 pos) {
        GameObject& go = Engine::Get().CreateObject(model);
        go.transform().SetPosition(pos);
        auto& m = go.AddComponent<ModelRenderer>();
        m.model = model;
        return m;
    }
    static void RegisterModels() {
        auto& lib = ModelLibrary::Get();
        lib.Register(ModelKit::Ground("t_ground", 20, {0.45f, 0.7f, 0.3f, 1}, {0.5f, 0.35f, 0.2f, 1}));
        ModelKit::AntStyle ant;
        ant.name = "t_ant";
        ant.stripes = 2;
        // The same style goes to Ant and to AntHatAnchor, so the hat is placed for this ant's own
        // shape.
        ModelDescription d = ModelKit::Ant(ant);
        ModelKit::AddHat(d, ModelKit::HatKind::TopHat, ModelKit::AntHatAnchor(ant), 4);
        lib.Register(d);
        lib.Register(ModelKit::SugarCube("t_cube"));
        lib.Register(ModelKit::Nest("t_nest", {0.6f, 0.45f, 0.3f, 1}, {0.15f, 0.1f, 0.05f, 1}, {0.0f, 0.45f, 0.7f, 1}));
    }
    // The last frame is left unpresented, because the back buffer's contents are undefined after a
    // swap and ReadPixel and SaveScreenshot need them. Frames(3) presents the first two frames and
    // keeps the third; the test calls Present itself once it has finished reading.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Events are pumped before the frame, so an event a test has pushed is taken in ahead
            // of that frame's work.
            window.PumpEvents();
            Engine::Get().Frame(1.0 / 60);
            if (i + 1 < n) window.Present();
        }
    }
    // Compares red, green and blue, each within tol levels of 255, and ignores alpha. For kPanel,
    // red 0.95 becomes 242 and green 0.6 becomes 153, so the default tolerance accepts red from
    // 230 up and green from 141 to 165.
    static bool Near(glm::ivec4 px, Color c, int tol = 12) {
        return std::abs(px.r - static_cast<int>(c.r * 255 + 0.5f)) <= tol && std::abs(px.g - static_cast<int>(c.g * 255 + 0.5f)) <= tol &&
               std::abs(px.b - static_cast<int>(c.b * 255 + 0.5f)) <= tol;
    }

    Window window;
};
}  // namespace

class RenderWindowES : public RenderWindow {
protected:
    // This replaces the base SetUp rather than adding to it, so one window is opened, and that one
    // asks for GL ES.
    void SetUp() override { OpenWindow(true); }
};

// The phone's GL ES 3.0 path compiles the same shaders behind another header and draws the same.
TEST_F(RenderWindowES, DrawsTheSceneThroughGLES) {
    // Without this check a desktop GL context would let the test pass without touching the GL ES
    // path.
    ASSERT_TRUE(window.isGLES());
    RegisterModels();
    MakeCamera();
    Spawn("t_ground", {0, 0, 0});
    Spawn("t_ant", {0, 0, 0}).transform().SetLocalScale(glm::vec3(2));
    GameObject& canvas = UIFactory::CreateCanvas("HUD");
    UIImage& panel = UIFactory::CreatePanel(canvas.transform(), "Panel", kPanel);
    // Anchors are fractions of the canvas counted from the bottom left, and a zero sizeDelta makes
    // the panel fill them exactly. It spans 0.8 to 0.95 of the height, so the read at 0.87 falls
    // inside it.
    panel.GetComponent<UIRect>()->SetAnchors({0.1f, 0.8f}, {0.9f, 0.95f});
    panel.GetComponent<UIRect>()->sizeDelta = {0, 0};
    Frames(2);
    Renderer* r = Renderer::Active();
    ASSERT_NE(r, nullptr);
    const int w = Screen::width, h = Screen::height;
    EXPECT_TRUE(Near(r->ReadPixel(w / 2, static_cast<int>(h * 0.87f)), kPanel));
    // Row 0 is the bottom of the picture, so h - 3 is the third row from the top, above the panel
    // and left of it.
    EXPECT_TRUE(Near(r->ReadPixel(2, h - 3), kBackground));
    EXPECT_FALSE(Near(r->ReadPixel(w / 2, h / 2), kBackground));
    window.Present();
}

// Browsers light faces a vertex at a time (their software rasterisers pay for every pixel's work): a
// scene of ground, ants, cubes and nests drawn through GL ES both ways looks the same, to a level or two
// of a channel at most pixels.
TEST_F(RenderWindowES, FacesLitPerVertexLookAsFacesLitPerPixel) {
    RegisterModels();
    MakeCamera();
    Spawn("t_ground", {0, 0, 0}).transform().SetLocalScale(glm::vec3(2));
    for (int i = 0; i < 24; ++i) {
        // Integer division makes four rows of six. Ant 13 is in column 1 of row 2, at x = -3.5 and
        // z = 1. Each ant is turned 37 degrees further than the one before, so faces meet the
        // light at many angles.
        auto& ant = Spawn("t_ant", {static_cast<float>(i % 6) * 2.5f - 6, 0, static_cast<float>(i / 6) * 2.5f - 4});
        ant.transform().SetLocalRotation(glm::angleAxis(glm::radians(37.f * static_cast<float>(i)), glm::vec3(0, 1, 0)));
        ant.SetColor(0, {static_cast<float>(i % 5) / 5.f, 0.3f, 0.6f, 1});
    }
    // The scale differs by axis, and normals do not transform like positions under such a scale,
    // so the two shading ways are compared there too.
    for (int i = 0; i < 12; ++i) Spawn("t_cube", {static_cast<float>(i) * 1.4f - 8, 0, -7}).transform().SetLocalScale({1.5f, 0.6f, 1.f});
    Spawn("t_nest", {6, 0, 5});
    Renderer* r = Renderer::Active();
    ASSERT_NE(r, nullptr);
    // The first picture is the per-pixel reference, so the comparison means nothing if the
    // renderer starts in the other mode.
    EXPECT_EQ(r->shading, Renderer::Shading::PerPixel) << "the native build lights per pixel";
    // Draws two frames, saves the second before it is presented, and reads the file back as three
    // bytes a pixel. The comparison therefore works on the saved pictures.
    auto shoot = [&](const std::string& name) {
        Frames(2);
        const std::string path = std::string(SC_TEST_OUTPUT) + "/" + name;
        EXPECT_TRUE(r->SaveScreenshot(path));
        window.Present();
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
        // A failed load gives a null pointer and a length of 0, hence an empty vector, which the
        // check for an empty picture below turns into a failure.
        std::vector<unsigned char> out(px, px + (px ? static_cast<size_t>(w) * static_cast<size_t>(h) * 3 : 0));
        stbi_image_free(px);
        return out;
    };
    const std::vector<unsigned char> perPixel = shoot("shading_per_pixel.png");
    r->shading = Renderer::Shading::PerVertex;
    std::string err;
    // The mode is changed before Init runs again, so the renderer is set up anew with per-vertex
    // shading chosen. Passing the same GL ES flag keeps both pictures on one path.
    ASSERT_TRUE(r->Init(window.isGLES(), &err)) << err;
    const std::vector<unsigned char> perVertex = shoot("shading_per_vertex.png");
    // The loop indexes both pictures by the size of the first, and the averages divide by that
    // size, so the sizes must match and must not be zero.
    ASSERT_EQ(perPixel.size(), perVertex.size());
    ASSERT_FALSE(perPixel.empty());
    double sum = 0;
    size_t off = 0, scene = 0;
    const glm::ivec3 bg(static_cast<int>(kBackground.r * 255 + 0.5f), static_cast<int>(kBackground.g * 255 + 0.5f),
                        static_cast<int>(kBackground.b * 255 + 0.5f));
    // sum and scene count channels while off counts pixels. If a pixel is 100, 100, 100 in one
    // picture and 107, 100, 101 in the other, sum grows by 8 and the worst difference is 7, so off
    // grows by one.
    for (size_t i = 0; i < perPixel.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(static_cast<int>(perPixel[i + c]) - static_cast<int>(perVertex[i + c]));
            sum += d;
            worst = std::max(worst, d);
            if (std::abs(static_cast<int>(perPixel[i + c]) - bg[static_cast<int>(c)]) > 12) ++scene;
        }
        if (worst > 6) ++off;
    }
    const double pixels = static_cast<double>(perPixel.size() / 3);
    // Two blank pictures would agree perfectly, so this asks for real content first. Dividing by 3
    // turns the channel count into a share of the picture, which can understate the scene, since a
    // scene pixel may match the background in one channel.
    EXPECT_GT(static_cast<double>(scene) / 3 / pixels, 0.3) << "the scene fills the picture";
    // The mean catches a slight shift over the whole picture, and the count below it catches a few
    // pixels that are far off, which a mean would hide.
    EXPECT_LT(sum / static_cast<double>(perPixel.size()), 0.5) << "mean difference a channel, of 255";
    EXPECT_LT(static_cast<double>(off) / pixels, 0.005) << "pixels more than 6 levels apart";
    std::printf("per vertex against per pixel: mean difference %.3f a channel, %.3f %% of the pixels more than 6 apart\n",
                sum / static_cast<double>(perPixel.size()), 100.0 * static_cast<double>(off) / pixels);
}

TEST_F(RenderWindow, DrawsModelsPanelAndTextAndSavesAnUprightScreenshot) {
    RegisterModels();
    MakeCamera();
    Spawn("t_ground", {0, 0, 0});
    ModelRenderer& ant = Spawn("t_ant", {0, 0, 0});
    ant.transform().SetLocalScale(glm::vec3(2));
    ant.SetColor(0, {0.8f, 0.1f, 0.1f, 1});
    ant.runAmount = 1;
    ant.runPhase = 0.7f;
    for (int i = 0; i < 5; ++i) Spawn("t_cube", {-4.f + 2 * static_cast<float>(i), 0, 3});
    Spawn("t_nest", {4, 0, -2});
    GameObject& label = Engine::Get().CreateObject("NestLabel");
    label.transform().SetPosition({4, 3, -2});
    auto& tm = label.AddComponent<TextMesh3D>();
    tm.text = "<color=#F0E442>LV.2</color>";
    tm.characterSize = 1;
    GameObject& lineGo = Engine::Get().CreateObject("Guide");
    auto& line = lineGo.AddComponent<LineRenderer>();
    line.SetPositions({{0, 0.05f, 0}, {4, 0.05f, -2}});
    line.SetWidth(0.25f);
    line.texture = LineTexture::Dots;
    line.textureScale.x = 4;
    GameObject& fx = Engine::Get().CreateObject("Burst");
    fx.transform().SetPosition({-3, 1, -1});
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.bursts = {{0, 60}};
    ps.look = ParticleLook::Confetti;
    ps.startColors = {{1, 0, 0, 1}, {0, 0.6f, 1, 1}};
    // The burst comes at time 0 and lives five seconds, while three frames last 0.05 seconds, so
    // the particles are still there when the picture is read.
    ps.startLifetime = {5, 5};
    ps.Play();

    GameObject& canvas = UIFactory::CreateCanvas("HUD");
    UIImage& panel = UIFactory::CreatePanel(canvas.transform(), "Panel", kPanel, Em(0.5f));
    panel.GetComponent<UIRect>()->SetAnchors({0.1f, 0.8f}, {0.9f, 0.95f});
    panel.GetComponent<UIRect>()->sizeDelta = {0, 0};
    UIText& title = UIFactory::CreateText(panel.transform(), "Title", "Level <color=#0072B2>3</color>", Em(1.5f));
    // The title takes the left half and upper half of the panel, which is 0.1 to 0.5 of the
    // screen's width and 0.875 to 0.95 of its height. The text scan at 0.9 crosses it, and the
    // plain sample at 0.85, 0.82 misses it.
    title.GetComponent<UIRect>()->SetAnchors({0, 0.5f}, {0.5f, 1});
    title.GetComponent<UIRect>()->sizeDelta = {0, 0};
    title.outline = true;
    Button& b = UIFactory::CreateButton(canvas.transform(), "Next", "Next", {0, 0.62f, 0.45f, 1});
    b.GetComponent<UIRect>()->Place({0.5f, 0.1f}, {Em(8), Em(2.5f)});

    Frames(3);
    Renderer* r = Renderer::Active();
    ASSERT_NE(r, nullptr);
    const int w = Screen::width, h = Screen::height;
    ASSERT_GT(w, 0);

    // The panel's lower-right part (no text there) shows its colour; a top corner shows the background.
    glm::ivec4 panelPx = r->ReadPixel(static_cast<int>(w * 0.85f), static_cast<int>(h * 0.82f));
    EXPECT_TRUE(Near(panelPx, kPanel)) << panelPx.r << "," << panelPx.g << "," << panelPx.b;
    glm::ivec4 sky = r->ReadPixel(2, h - 3);
    EXPECT_TRUE(Near(sky, kBackground)) << sky.r << "," << sky.g << "," << sky.b;
    // The ground fills the middle of the view; the ant stands on it at the centre.
    glm::ivec4 ground = r->ReadPixel(w / 4, h / 3);
    EXPECT_FALSE(Near(ground, kBackground));
    glm::ivec4 centre = r->ReadPixel(w / 2, h / 2);
    EXPECT_FALSE(Near(centre, ground, 30)) << "no ant at the centre";
    // Title text pixels differ from the plain panel.
    int textPixels = 0;
    // Reads every second pixel along one row. The tolerance of 40 is wider than usual, so slight
    // shade differences in the panel do not count as text.
    for (int x = static_cast<int>(w * 0.12f); x < static_cast<int>(w * 0.5f); x += 2)
        if (!Near(r->ReadPixel(x, static_cast<int>(h * 0.9f)), kPanel, 40)) ++textPixels;
    EXPECT_GT(textPixels, 3);
    EXPECT_GT(r->lastFrame().drawCalls, 0);
    // The upper bound fails if meshes, text and panels stop sharing draws and the count climbs
    // with the objects in the scene.
    EXPECT_LE(r->lastFrame().drawCalls, 20);

    std::string path = std::string(SC_TEST_OUTPUT) + "/render_scene.png";
    std::string err;
    ASSERT_TRUE(r->SaveScreenshot(path, &err)) << err;
    int iw = 0, ih = 0, n = 0;
    // Four channels are asked for whatever the file holds, so the offset below can count four
    // bytes a pixel.
    unsigned char* img = stbi_load(path.c_str(), &iw, &ih, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(iw, w);
    EXPECT_EQ(ih, h);
    // PNG row y is GL row h-1-y.
    for (int y : {2, ih / 10, ih / 2}) {
        // This column is clear of the title. Row ih / 10 falls in the panel, and the other two
        // rows lie outside it, so a picture saved upside down would show other colours at these
        // places.
        int x = static_cast<int>(w * 0.85f);
        glm::ivec4 gl = r->ReadPixel(x, h - 1 - y);
        // Rows follow one another without padding. In a picture 100 wide, x = 85 in row 2 is pixel
        // 285 and starts at byte 1140.
        const unsigned char* p = img + (static_cast<size_t>(y) * static_cast<size_t>(iw) + static_cast<size_t>(x)) * 4;
        EXPECT_EQ(glm::ivec3(p[0], p[1], p[2]), glm::ivec3(gl)) << "row " << y;
    }
    stbi_image_free(img);
    window.Present();
}

// A stamp's frame: a clear fill with an outline draws the outline and leaves the inside see-through.
TEST_F(RenderWindow, AClearPanelWithAnOutlineDrawsItsOutlineOnly) {
    MakeCamera();
    const Color frame{0.84f, 0.37f, 0.f, 1};
    GameObject& canvas = UIFactory::CreateCanvas("HUD");
    UIImage& stamp = UIFactory::CreatePanel(canvas.transform(), "Stamp", Colors::clear, Em(0.4f));
    stamp.GetComponent<UIRect>()->SetAnchors({0.2f, 0.4f}, {0.8f, 0.6f});
    stamp.GetComponent<UIRect>()->sizeDelta = {0, 0};
    stamp.outlineWidth = Em(0.4f);
    stamp.outlineColor = frame;
    Frames(2);
    Renderer* r = Renderer::Active();
    ASSERT_NE(r, nullptr);
    const int w = Screen::width, h = Screen::height;
    // The canvas is 1080 by 1920 units and the smaller ratio fits it to the window. A window of
    // 1280 by 720 gives 1.185 and 0.375, so one unit is 0.375 pixels.
    const float pixelsPerUnit = std::min(static_cast<float>(w) / 1080.f, static_cast<float>(h) / 1920.f);
    const int border = std::max(1, static_cast<int>(Em(0.2f) * pixelsPerUnit));  // half the outline's width
    // Both samples step inwards from an edge to the middle of the outline: rightwards from the
    // left edge, and downwards from the top edge, since y grows upwards.
    glm::ivec4 left = r->ReadPixel(static_cast<int>(w * 0.2f) + border, h / 2);
    glm::ivec4 top = r->ReadPixel(w / 2, static_cast<int>(h * 0.6f) - border);
    EXPECT_TRUE(Near(left, frame)) << "left edge " << left.r << "," << left.g << "," << left.b;
    EXPECT_TRUE(Near(top, frame)) << "top edge " << top.r << "," << top.g << "," << top.b;
    glm::ivec4 inside = r->ReadPixel(w / 2, h / 2);
    EXPECT_TRUE(Near(inside, kBackground)) << "inside " << inside.r << "," << inside.g << "," << inside.b;
    window.Present();
}

TEST_F(RenderWindow, ALevelTwentyMatchDrawsInAtMostSixtyCalls) {
    RegisterModels();
    auto& lib = ModelLibrary::Get();
    // Ten team skins, each an ant model of its own shape and hat.
    for (int t = 0; t < 10; ++t) {
        // The remainders 4 and 7 do not repeat together within ten skins, so no two share both
        // stripes and hat. Skin 9 has one stripe, big eyes and hat kind 2.
        ModelKit::AntStyle s;
        s.name = "t_ant" + std::to_string(t);
        s.stripes = t % 4;
        s.bigEyes = t % 2;
        ModelDescription d = ModelKit::Ant(s);
        ModelKit::AddHat(d, static_cast<ModelKit::HatKind>(t % 7), ModelKit::AntHatAnchor(s), 4);
        lib.Register(d);
    }
    MakeCamera();
    Engine::Get().Find("Main Camera")->transform().SetPosition({0, 40, -30});
    // Moving the camera does not turn it, so it is aimed at the origin again from its new place.
    Engine::Get().Find("Main Camera")->transform().LookAt({0, 0, 0});
    Spawn("t_ground", {0, 0, 0}).transform().SetLocalScale(glm::vec3(3));
    for (int i = 0; i < 340; ++i) {
        // The ants stand in 17 rows of 20, and neighbours in a row use different models. Ant 45
        // has model 5 and stands at x = -12.5, z = -15.
        auto& a = Spawn("t_ant" + std::to_string(i % 10), {static_cast<float>(i % 20) * 2.5f - 25, 0, static_cast<float>(i / 20) * 2.5f - 20});
        a.runAmount = 1;
        a.runPhase = static_cast<float>(i);
        a.SetColor(0, {static_cast<float>(i % 10) / 10.f, 0.3f, 0.5f, 1});
    }
    for (int i = 0; i < 600; ++i)
        Spawn("t_cube", {static_cast<float>(i % 30) * 1.7f - 25, 0, static_cast<float>(i / 30) * 1.7f - 15});
    for (int i = 0; i < 11; ++i) Spawn("t_nest", {static_cast<float>(i) * 4.5f - 22, 0, 22});
    GameObject& lineGo = Engine::Get().CreateObject("Guide");
    lineGo.AddComponent<LineRenderer>().SetPositions({{0, 0.1f, 0}, {5, 0.1f, 5}});
    GameObject& fx = Engine::Get().CreateObject("Burst");
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.bursts = {{0, 50}};
    ps.startLifetime = {5, 5};
    ps.Play();
    // The HUD: a scoreboard of eleven rows, each a panel, a bar and a name.
    GameObject& canvas = UIFactory::CreateCanvas("HUD");
    for (int i = 0; i < 11; ++i) {
        UIImage& row = UIFactory::CreatePanel(canvas.transform(), "Row", {0, 0, 0, 0.4f}, Em(0.3f));
        // Rows are 0.025 of the height tall and 0.03 apart, which leaves a small gap. The last
        // one, row 10, spans 0.65 to 0.675.
        row.GetComponent<UIRect>()->SetAnchors({0.02f, 0.95f - 0.03f * static_cast<float>(i)}, {0.5f, 0.975f - 0.03f * static_cast<float>(i)});
        row.GetComponent<UIRect>()->sizeDelta = {0, 0};
        Slider& bar = UIFactory::CreateSlider(row.transform(), "Bar", {1, 1, 1, 0.3f}, {0.9f, 0.6f, 0, 1}, Em(0.2f));
        bar.SetValue(static_cast<float>(i) / 11.f);
        UIFactory::CreateText(row.transform(), "Name", "Team " + std::to_string(i), Em(0.6f));
    }
    GameObject& label = Engine::Get().CreateObject("NestLabel");
    label.AddComponent<TextMesh3D>().text = "LV.3";

    Frames(3);
    Renderer* r = Renderer::Active();
    ASSERT_NE(r, nullptr);
    const auto& st = r->lastFrame();
    std::printf("level-20 frame: %d draw calls, %d instances, %d triangles, %d models drawn, %d culled, %d ui nodes\n",
                st.drawCalls, st.instances, st.triangles, st.models, st.culled, st.uiNodes);
    // The scene holds 952 spawned models, so 60 calls can be kept only by drawing many instances
    // at once. The check on models guards against meeting the limit by culling most of them.
    EXPECT_LE(st.drawCalls, 60);
    EXPECT_GT(st.models, 500);
    // The overlay is turned on after the counts are checked, so its own drawing is not part of
    // them.
    r->showDebugOverlay = true;
    Frames(1);
    EXPECT_TRUE(r->SaveScreenshot(std::string(SC_TEST_OUTPUT) + "/render_level20.png"));
    window.Present();
}

TEST_F(RenderWindow, PausesWhenMinimisedAndResumesWhenRestored) {
    // Records each pause notice in order, so a repeated or missing notice changes the list.
    struct PauseProbe : Behaviour {
        std::vector<bool> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p); }
    };
    auto& probe = Engine::Get().CreateObject("Probe").AddComponent<PauseProbe>();
    // Wakes the probe before the first frame, so it is in place when the events arrive.
    Engine::Get().FlushAwake();
    Frames(1);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // SDL copies the event into its queue, so the same variable can be changed and pushed again.
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;  // a second notice changes nothing
    SDL_PushEvent(&e);
    Frames(1);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
    Frames(1);
    // Three window events give two notices: the repeated minimise adds nothing, and the restore
    // gives the one false.
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
}

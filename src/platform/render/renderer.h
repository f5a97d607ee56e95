#pragma once
// Draws the scene from the main camera: procedural models (one instanced call per primitive shape),
// blob shadows, lines and particles, then world texts, the retained UI, this frame's OnGUI commands,
// the on-screen joystick and the debug overlay through Dear ImGui draw lists. The Window creates it;
// without a window there is none and nothing else changes.
//   if (auto* r = Renderer::Active()) r->SaveScreenshot("shot.png");   // after Frame(), before Present()
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/model.h"
#include "platform/ui/ui_types.h"

struct ImFontAtlas;
struct ImGuiContext;
struct ImDrawList;
struct ImDrawListSharedData;
struct ImDrawCmd;
class ParticleSystem;
class FontSet;
class UIPainter;
class ImGuiGL;
class Camera;

class Renderer : public EngineSystem {
public:
    Renderer();
    ~Renderer() override;

    // The renderer of the running engine when a window drives it; null headless.
    static Renderer* Active();

    // Needs the window's GL context current; es picks the GL ES 3.0 shader header.
    bool Init(bool es, std::string* error);
    // Frees the GL objects while the context still exists (the window calls it before closing).
    void ReleaseGL();
    bool ready() const { return ready_; }

    void OnRender() override;      // 3D pass, before OnGUI
    void OnEndOfFrame() override;  // 2D pass, after OnGUI

    // Writes the frame drawn so far as PNG, top row first; false with a reason on failure.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);
    // Reads one pixel of the current frame (origin bottom-left), RGBA 0..255.
    glm::ivec4 ReadPixel(int x, int y);

    struct FrameStats {
        int drawCalls = 0;
        int instances = 0;
        int triangles = 0;
        int models = 0;
        int culled = 0;
        int uiNodes = 0;
    };
    const FrameStats& lastFrame() const { return last_; }

    bool showDebugOverlay = false;  // F3 in the window
    glm::vec3 lightDirection{-0.35f, -1.f, -0.45f};
    Color lightColor{1.0f, 0.96f, 0.88f, 1};
    Color skyAmbient{0.52f, 0.56f, 0.64f, 1};
    Color groundAmbient{0.36f, 0.32f, 0.26f, 1};
    Color clearColor{0.55f, 0.75f, 0.45f, 1};  // behind everything when no camera gives one
    float groundHeight = 0;                     // where blob shadows lie
    float shadowStrength = 0.35f;
    float groundTiles = 0.04f;  // darkening of every other 2 x 2 cell of level ground; 0: plain
    float groundGrain = 0.12f;  // strength of the patches and speckle on the ground at groundHeight; 0: none

    // How model faces are lit: per pixel from the screen-space slope of the surface (the desktop's), or
    // per vertex, each corner carrying its face's normal, which leaves the pixels only the ground's
    // patterns (browsers, whose software rasterisers pay for every pixel's work). The two look the same.
    // Init reads it.
    enum class Shading { PerPixel, PerVertex };
#ifdef __EMSCRIPTEN__
    Shading shading = Shading::PerVertex;
#else
    Shading shading = Shading::PerPixel;
#endif

private:
    struct Instance {
        glm::mat4 model;
        Color color;
    };
    struct MeshBatch {
        GLuint vao = 0, vbo = 0, ebo = 0, instanceVbo = 0;
        GLsizei indexCount = 0;
        std::vector<Instance> opaque, transparent;
    };
    struct ShadowInstance {
        glm::vec4 posRadius;
        glm::vec4 alpha;
    };
    struct LineVertex {
        glm::vec3 pos;
        Color color;
        glm::vec2 uv;
        float pattern;
    };
    struct ParticleInstance {
        glm::vec4 posSize;
        Color color;
        glm::vec4 rotLook;
    };
    // A particle system drawn in front of a UI element, waiting for the UI pass to reach it.
    struct UIParticles {
        Renderer* renderer;
        const GameObject* anchor;
        const ParticleSystem* system;
    };

    void CollectModels(const Camera& cam);
    void DrawModels(const Camera& cam);
    void DrawBatches(bool transparent);
    void DrawShadows(const glm::mat4& vp);
    void DrawLines(const Camera& cam);
    void DrawParticles(const Camera& cam);
    void AppendParticles(const ParticleSystem& ps);
    void FlushParticles(const Camera& cam);
    static void DrawUIParticles(const ImDrawList* list, const ImDrawCmd* cmd);  // a draw-list callback
    void DrawOverlay(ImDrawList& dl);

    bool ready_ = false;
    bool es_ = false;
    GLuint meshProg_ = 0, shadowProg_ = 0, lineProg_ = 0, particleProg_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0, shadowVbo_ = 0, particleVao_ = 0, particleVbo_ = 0;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    MeshBatch batches_[static_cast<int>(Primitive::Count)];
    std::vector<ShadowInstance> shadows_;
    std::vector<LineVertex> lineVerts_;
    std::vector<ParticleInstance> particles_;
    std::vector<UIParticles> uiParticles_;
    std::vector<glm::mat4> pose_;

    std::unique_ptr<ImFontAtlas> atlas_;
    ImGuiContext* imgui_ = nullptr;
    std::unique_ptr<ImDrawListSharedData> drawShared_;
    std::vector<std::unique_ptr<ImDrawList>> lists_;
    std::unique_ptr<FontSet> fonts_;
    std::unique_ptr<UIPainter> painter_;
    std::unique_ptr<ImGuiGL> imguiGL_;

    FrameStats current_, last_;
    float fps_ = 60;
};

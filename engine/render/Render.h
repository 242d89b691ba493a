#pragma once
// Rendering on SDL2: a portrait window, an offscreen picture in memory or nothing at all
// (headless), an orthographic camera looking straight down, and the renderers of the scene.
//
// Ground plane: world x points right on the screen and world z up the screen; world y (height)
// is ignored when drawing. A renderer draws its picture in its object's local x-y plane, placed
// by the object's world transform and then seen from above, so a sprite lies flat on the ground
// with local Euler angles (90, 0, 0) and shows mirrored with (260, -90, -90).
//
// The window and the offscreen backend run the same draw code: the renderers and the UI walk
// the scene once and call a Painter, and the backend picks the Painter. Offscreen, the engine's
// own rasteriser draws into a picture in memory; the window sends the same calls to SDL's
// renderer (geometry, rectangles and textures, drawn by the GPU where there is one) into a
// screen texture that is shown scaled with letterboxing and read back for screenshots; on SDL's
// software renderer the window shows the rasteriser's picture, which is faster on the CPU. Effects
// computed per pixel (the view mask) are drawn on the CPU into a layer that is then drawn as a
// texture; cameras drawing into render textures always use the rasteriser. Missing pictures
// and fonts log one error naming them and draw a visible placeholder (a magenta checkerboard,
// outlined boxes for text).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Fwd.h"
#include "engine/render/detail/Raster.h"

struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Window;
struct _TTF_Font;

namespace engine {

enum class RenderBackend { Headless, Offscreen, Window };

struct RendererDef {
    RenderBackend backend = RenderBackend::Headless;
    int width = 540;   // [px] the game's screen; the window scales it with letterboxing
    int height = 960;  // [px]
    std::string title = "Vantrel";
};

// A picture loaded from assets/Resources/<path>.png, with the metadata of the sprite
// manifest beside it (pivot, pixels per unit, nine-slice border). Owned by the RenderSystem;
// pointers stay valid for the life of the system.
struct Sprite {
    std::string path;
    int width = 0;               // [px]
    int height = 0;              // [px]
    Vec2 pivot{0.5f, 0.5f};      // fraction of the size from the top-left
    float pixelsPerUnit = 100;   // picture pixels per world metre
    Vec4 border{0, 0, 0, 0};     // nine-slice insets left, top, right, bottom [px]
    bool isPlaceholder = false;  // the file was missing or unreadable
    // The pixels, premultiplied (empty in headless mode), and copies of regions of them
    // resampled to the sizes they are drawn at: an unscaled copy blends several times faster
    // than a filtered one.
    raster::Image image;
    struct Scaled {
        Vec4 from;  // region of the picture [px]
        raster::Image image;
        std::int64_t lastUsed = 0;  // the frame it was last drawn in
    };
    std::vector<Scaled> scaled;
    // Regions and sizes drawn once without a copy: the copy is made when drawn again.
    struct Wanted {
        Vec4 from;
        int width = 0;
        int height = 0;
    };
    std::vector<Wanted> wanted;
    SDL_Texture* texture = nullptr;  // window backend: the pixels on SDL's renderer
};

// A picture a camera draws into instead of the screen, read back by other drawing (the view
// mask). `channels` 1 keeps only red, one byte a pixel; 4 keeps red, green, blue and alpha.
struct RenderTextureDef {
    std::string name;
    int width = 256;   // [px]
    int height = 256;  // [px]
    int channels = 4;  // 1 or 4
};

// An engine object, so that a Ref to it tests false once it is released, even when a new
// texture later takes its place in memory.
class RenderTexture final : public Object {
  public:
    const std::string& name() const { return def.name; }
    int width() const { return def.width; }
    int height() const { return def.height; }
    int channels() const { return def.channels; }
    // Channel `channel` (0 red ... 3 alpha, straight) of pixel (x, y); 0 outside the picture.
    std::uint8_t At(int x, int y, int channel = 0) const;
    // Channel `channel` at texel coordinates (pixel centres at +0.5) with bilinear filtering,
    // in [0, 1]; beyond the edges the nearest edge texel.
    float Sample(Vec2 texel, int channel = 0) const;
    // Where a ground point lands in the picture [px], as the camera that last drew it saw it.
    Vec2 TexelOf(const Vec3& world) const;
    // The first and one-past-last column of row y whose red channel is not zero (equal when
    // the whole row is zero).
    std::pair<int, int> LitColumns(int y) const;
    // The bytes of row y (`channels` a pixel); valid until the texture is released.
    const std::uint8_t* Row(int y) const {
        return bytes.data() +
               static_cast<size_t>(y) * static_cast<size_t>(def.width * def.channels);
    }
    std::int64_t framesDrawn() const { return drawCount; }

  private:
    friend class RenderSystem;
    RenderTextureDef def;
    std::vector<std::uint8_t> bytes;       // rows top to bottom, `channels` bytes a pixel
    std::vector<std::pair<int, int>> lit;  // per row, see LitColumns
    Vec2 viewCentre{0, 0};                 // world (x, z) at the picture's centre
    float viewPixelsPerUnit = 1;           // [px/m]
    std::int64_t drawCount = 0;
};

// One corner of a triangle to draw, in screen pixels (origin top-left, y down).
struct Vertex {
    Vec2 position;
    Color color{1, 1, 1, 1};
    Vec2 uv{0, 0};
};

// The drawing API the renderers and the UI use; valid only inside a frame's drawing. This
// one draws with the rasteriser into a picture in memory; the window backend passes one that
// sends the same calls to SDL's renderer.
class Painter {
  public:
    Painter(RenderSystem& system, const raster::Picture& target)
        : system(system), target(target), clip{0, 0, target.width, target.height} {}
    virtual ~Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Untextured triangles of one colour. The rasteriser covers the union once however the
    // triangles overlap; SDL's renderer blends triangle by triangle, so meshes drawn in a
    // see-through colour keep their triangles apart (a fan from its centre does).
    virtual void FillTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                               const Color& color);
    // Rows of one colour: (x, y, width) spans, one pixel high.
    virtual void FillSpans(const std::vector<Vec4>& spans, const Color& color);
    // Triangles, textured by `sprite` when given (uv in [0, 1] over the picture), with the
    // vertex colours interpolated across each.
    virtual void Triangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                           const std::vector<int>& indices);
    // A picture region (uv rectangle u0, v0, u1, v1) on a quad given by its corners in order
    // top-left, top-right, bottom-right, bottom-left.
    virtual void Quad(const Sprite* sprite, const Vec2 corners[4], const Vec4& uv,
                      const Color& color);
    // Screen-space text; returns the drawn size [px]. `wrapWidth` 0 draws one line;
    // `align` 0 left, 1 centre, 2 right for the lines of a wrapped text.
    virtual Vec2 Text(const std::string& text, int pixelSize, bool bold, const Color& color,
                      Vec2 topLeft, int wrapWidth = 0, int align = 0);
    // Size a text would take, without drawing it.
    Vec2 MeasureText(const std::string& text, int pixelSize, bool bold, int wrapWidth = 0) const;
    // Limits drawing to a screen rectangle (x, y, w, h); an empty optional removes the limit.
    virtual void SetClip(const Vec4* rect);

    // Size of the picture being drawn: the screen, or the render texture a camera draws into.
    Vec2 ScreenSize() const;
    RenderSystem& renderSystem() const { return system; }
    // For renderers that work per pixel: a premultiplied picture of ScreenSize() to blend into
    // inside clipRect() (the picture being drawn, or a clear layer the window then draws over
    // what is there), and EndPixels when done with it. Null pixels when there is none.
    virtual raster::Picture BeginPixels() { return target; }
    virtual void EndPixels() {}
    const raster::Rect& clipRect() const { return clip; }

  protected:
    RenderSystem& system;
    raster::Picture target;  // pixels null on the window, whose size it still gives
    raster::Rect clip;
};

// The engine service that owns the SDL renderer, the sprite and text caches and the list of
// renderers, and draws one frame after LateUpdate.
class RenderSystem final : public WorldSystem {
  public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // Opens the backend. Returns false and logs why when SDL cannot open it (the system then
    // stays headless). Calling it again reopens with the new definition.
    bool Init(const RendererDef& def);
    RenderBackend backend() const { return def.backend; }
    Vec2 ScreenSize() const {
        return {static_cast<float>(def.width), static_cast<float>(def.height)};
    }

    // Window backend: moves SDL's pending events into Input (pointer, touch, keys, text).
    // Returns false once the user asked to close the window.
    bool PumpEvents();
    // Window backend: presenting a frame waits for the display's refresh (vsync), which then
    // paces the frame loop. False for the other backends and for renderers without vsync.
    bool PacedByDisplay() const;
    // [Hz] the refresh rate of the display the window is on; 60 when it is not known.
    int DisplayRefreshRate() const;

    // The sprite at a resource path ("Sprites/Items/gem"), loaded on first use.
    const Sprite* LoadSprite(const std::string& path);
    // The font file in use (from the setting "render.font" or DejaVu Sans); empty when none.
    const std::string& FontPath() const;

    // Draws the frame now (the world does this after LateUpdate).
    void Render() override;
    // Saves the last drawn frame as PNG (offscreen and window backends; the window's frame is
    // read back from SDL's renderer first).
    bool SaveScreenshot(const std::string& file);
    // Window backend: reads the last drawn frame back from SDL's renderer into the picture
    // PixelAt and SaveScreenshot use. Offscreen that picture is always current (true).
    bool ReadBackFrame();
    // Whether the window draws through SDL's renderer (false: it shows the rasteriser's
    // picture, where the renderer cannot draw into a texture).
    bool DrawsWithSdlRenderer() const { return screenTexture != nullptr; }
    // The last frame's pixel at (x, y) as RGBA bytes (offscreen backend, or the window's frame
    // as last read back; tests).
    std::uint32_t PixelAt(int x, int y) const;

    // Passes drawn after the world, in ascending `order` (the UI draws at 100).
    using OverlayPass = std::function<void(Painter&)>;
    int AddOverlay(int order, OverlayPass pass);
    void RemoveOverlay(int id);

    // Scene renderers register themselves while enabled.
    void Register(Renderer* renderer);
    void Unregister(Renderer* renderer);
    // The camera drawing the world on the screen: the first enabled Camera without a target
    // texture, or nullptr.
    Camera* MainCamera() const;
    void Register(Camera* camera);
    void Unregister(Camera* camera);

    // Render textures, owned by the system: valid until released or the system ends.
    // Releasing one takes it off every camera and global name that used it (a camera that is
    // off at the time drops it when it is enabled again).
    RenderTexture* CreateRenderTexture(const RenderTextureDef& def);
    void ReleaseRenderTexture(RenderTexture* texture);
    // Whether `texture` is one of this system's textures and not released.
    bool IsRenderTexture(const RenderTexture* texture) const;
    // Textures published by name for all drawing to read ("_ViewMask"); null unpublishes.
    void SetGlobalTexture(const std::string& name, RenderTexture* texture);
    RenderTexture* GlobalTexture(const std::string& name) const;

    // Sprites in the cache (decoded or placeholders), each loaded once per system.
    size_t SpritesLoaded() const { return sprites.size(); }
    // Frames drawn so far.
    std::int64_t framesDrawn() const { return frameCount; }
    // [bytes] what the sprites' copies resampled to their drawn sizes hold; kept within
    // kScaledCopyBudget but for copies drawn in the last two frames.
    size_t ScaledCopyBytes() const { return scaledBytes; }
    static constexpr size_t kScaledCopyBudget = 8u << 20;

  private:
    friend class Painter;
    friend class WindowPainter;
    struct TextCache;
    struct TextEntry;
    void Shutdown();
    void DrawFrame();
    void DrawCamera(Camera& camera, Painter& painter);
    void DrawScreen(Painter& painter);
    void DrawWindowFrame();
    Color ScreenBackground() const;
    void DrawIntoTexture(Camera& camera, RenderTexture& texture);
    // A copy of a region of the sprite resampled to a size, or null where the picture is to be
    // filtered as it is drawn: the first time a region is drawn at a size (unless `now`), and
    // for a sprite drawn at too many sizes to keep copies of.
    const raster::Image* ScaledImage(Sprite& sprite, const Vec4& from, int width, int height,
                                     bool now);
    const raster::Image* TextImage(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                   int align, Vec2& size);
    TextEntry* FindText(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                        int align);
    // The window's texture of a sprite or of a rendered text, made on first use.
    SDL_Texture* TextureOf(const Sprite& sprite);
    SDL_Texture* TextTexture(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                             int align, Vec2& size);
    SDL_Texture* MakeTexture(const raster::Image& image);
    Sprite& Placeholder(const std::string& path);
    _TTF_Font* Font(int pixelSize, bool bold) const;
    // The size of a text [px], on one line or wrapped at `wrapWidth` when positive; false
    // without a font.
    bool MeasureText(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                     Vec2& size) const;
    bool IsDrawing() const { return def.backend != RenderBackend::Headless; }

    World& world;
    RendererDef def;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;      // window backend: shows the frame
    SDL_Texture* windowTexture = nullptr;  // window backend without render targets: the frame
    SDL_Texture* screenTexture = nullptr;  // window backend: what SDL's renderer draws into
    SDL_Texture* layerTexture = nullptr;   // window backend: per-pixel layers, uploaded
    bool layerPremultiplied = false;       // the layer texture blends premultiplied pixels
    raster::Image layer;                   // window backend: per-pixel drawing
    raster::Image layerStraight;           // the layer unpremultiplied, when needed
    raster::Image frame;                   // the screen as last drawn
    raster::Image textureScratch;          // where cameras with a target texture draw
    raster::FillScratch fillScratch;
    std::vector<std::unique_ptr<Sprite>> sprites;
    std::unique_ptr<TextCache> text;
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    // Live textures and the places of released ones, which the next texture reuses.
    std::vector<std::unique_ptr<std::optional<RenderTexture>>> renderTextures;
    std::unordered_map<std::string, Ref<RenderTexture>> globalTextures;
    struct Overlay {
        int id;
        int order;
        OverlayPass pass;
    };
    std::vector<Overlay> overlays;
    int nextOverlayId = 1;
    std::int64_t frameCount = 0;
    std::uint64_t registrationCount = 0;
    raster::Image placeholderImage;
    bool manifestRead = false;
    std::unordered_map<std::string, Vec4> manifest;  // pivot x, y, pixels per unit
    std::unordered_map<std::string, Vec4> borders;
    size_t scaledBytes = 0;  // the pixels of every sprite's resampled copies
    // Drops the copies drawn longest ago while the copies take more than their budget, never
    // one drawn in this frame or the one before.
    void TrimScaledCopies();
    std::vector<Vertex> quadScratch;
    std::vector<Vertex> rectScratch;
};

// An orthographic camera looking straight down at its object's (x, z).
// With a target texture it draws into that texture, before the screen is drawn, at the
// texture's size; otherwise it draws the screen.
class Camera final : public Component {
  public:
    float orthographicSize = 8;  // [m] half the height of the view
    Color backgroundColor{0.16f, 0.13f, 0.25f, 1};
    int cullingMask = -1;              // layers drawn: bit 1 << layer; -1 all
    Ref<RenderTexture> targetTexture;  // owned by the RenderSystem; empty once released

    void SetTargetTexture(RenderTexture* texture) { targetTexture = texture; }

    // Screen pixels (origin top-left) of a world point, and back onto the ground (y = 0).
    Vec2 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // A ray from high above the pointer straight down (origin, unit direction).
    void ScreenPointToRay(Vec2 screen, Vec3& origin, Vec3& direction) const;
    float PixelsPerUnit() const;

    void OnEnable() override;
    void OnDisable() override;

    // Size of what it draws: the target texture or the screen [px].
    Vec2 ScreenSize() const;
};

// Base of everything the camera draws. Lower `order` draws first; equal orders draw in the
// order the renderers were enabled.
class Renderer : public Component {
  public:
    int order = 0;
    Color color{1, 1, 1, 1};  // tint multiplied into the picture

    virtual void Draw(Painter& painter, const Camera& camera) = 0;
    void OnEnable() override;
    void OnDisable() override;
    std::uint64_t registrationIndex = 0;  // set by the system
  protected:
    // Corner of the object's local x-y plane, in screen pixels.
    Vec2 ToScreen(const Camera& camera, const Vec3& local) const;
};

// Receives frames from an Animator (sprite renderers and UI images).
class SpriteTarget {
  public:
    virtual ~SpriteTarget() = default;
    virtual void SetAnimatedSprite(const std::string& path) = 0;
};

class SpriteRenderer final : public Renderer, public SpriteTarget {
  public:
    std::string sprite;  // resource path, "Sprites/Character/skin_00/idle_0"
    bool flipX = false;
    bool flipY = false;

    void SetSprite(const std::string& path) { sprite = path; }
    void SetColor(const Color& value) { color = value; }
    void SetAnimatedSprite(const std::string& path) override { sprite = path; }
    // Size of the picture in the object's local plane [m].
    Vec2 WorldSize();
    void Draw(Painter& painter, const Camera& camera) override;

  private:
    const Sprite* resolved = nullptr;
    std::string resolvedPath;
};

// Decodes pictures the next screen will draw ahead of time, a few a frame, into the render
// system's sprite cache, where that screen's drawing then finds them. The queue belongs to its
// object: it stops when the object (or its scene) goes, and what it has not reached yet is
// decoded when first drawn, as without it. A missing file gets its one error line and the
// placeholder, as when drawn, and the queue goes on.
class SpritePreloader final : public Component {
  public:
    int delayFrames = 1;       // frames to let pass first (a screen's first frame is busy)
    int picturesPerFrame = 1;  // pictures decoded in a frame once started

    // Adds resource paths ("Sprites/Icons/gem") to the end of the queue; a path already
    // queued is not queued again.
    void Preload(const std::string& path);
    void Preload(const std::vector<std::string>& paths);
    // Queues the pictures a layout ("Prefabs/UI/Panels/HomePanel/HomePanel") shows as it is
    // loaded: the "sprite" of every enabled component of its active objects that has a file.
    // The layout is read in the first frame the queue works, which decodes nothing else; its
    // template is loaded then too (Resources::Load keeps it), as the screen will load it.
    void PreloadLayout(const std::string& layoutPath);
    // The pictures PreloadLayout queues for a layout, in the layout's order.
    static std::vector<std::string> LayoutSprites(const std::string& layoutPath);
    // Paths still waiting.
    size_t Pending() const { return queue.size() - next + layouts.size(); }
    void Update() override;

  private:
    // Adds `path` to the end of the queue unless it is still waiting there.
    void Enqueue(const std::string& path);

    std::vector<std::string> queue;
    std::vector<std::string> layouts;  // read before the queue goes on
    size_t next = 0;
    int framesSeen = 0;
};

// Triangles in the object's local x-y plane with a colour per vertex (vision fans, decals).
class MeshRenderer final : public Renderer {
  public:
    std::vector<Vec3> vertices;  // [m], local
    std::vector<Color> colors;   // one per vertex; missing entries are white
    std::vector<int> indices;    // three per triangle

    void SetMesh(std::vector<Vec3> points, std::vector<Color> pointColors, std::vector<int> tris);
    void Draw(Painter& painter, const Camera& camera) override;
};

// A polyline with a width that changes along it and an optional texture repeated along its
// length, which can scroll (the character's route).
class LineRenderer final : public Renderer {
  public:
    std::vector<Vec3> positions;  // [m], world space unless useWorldSpace is false
    bool useWorldSpace = true;
    float startWidth = 0.2f;  // [m]
    float endWidth = 0.2f;    // [m]
    // Width keys (t along the line in [0, 1], width [m]); when set they replace start/end.
    std::vector<Vec2> widthCurve;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    std::string texture;             // resource path of the repeated picture; empty draws flat
    float textureTileLength = 0.5f;  // [m] of line per repeat of the texture
    float textureOffset = 0;         // in repeats; animate it to scroll the texture

    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    float WidthAt(float t) const;
    void Draw(Painter& painter, const Camera& camera) override;
};

// Text standing on the ground plane at the object's position, always upright on screen.
class TextMesh final : public Renderer {
  public:
    std::string text;
    float characterSize = 0.5f;  // [m] height of a line
    int alignment = 1;           // 0 left, 1 centre, 2 right of the object's position
    bool bold = true;

    void Draw(Painter& painter, const Camera& camera) override;
};

// A simple burst of particles on the ground plane: they fly out from the object's position,
// slow down, change colour and size over their life and vanish.
class ParticleBurst final : public Renderer {
  public:
    int count = 20;           // particles per Play
    float minSpeed = 1;       // [m/s]
    float maxSpeed = 3;       // [m/s]
    float lifetime = 0.6f;    // [s]
    float drag = 2;           // [1/s] speed lost per second, as a fraction
    float startSize = 0.25f;  // [m]
    float endSize = 0.05f;    // [m]
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    std::string sprite = "Sprites/Fx/dot";
    bool playOnEnable = false;
    int seed = 1;

    void Play();
    // Emits `n` particles now.
    void Emit(int n);
    bool isPlaying() const { return !particles.empty(); }
    int aliveCount() const { return static_cast<int>(particles.size()); }

    void OnEnable() override;
    void Update() override;
    void Draw(Painter& painter, const Camera& camera) override;

  private:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
    };
    std::vector<Particle> particles;
    Random random;
    bool seeded = false;
};

// The fog: a dark layer over the level. With `maskTexture` naming a published texture, the
// layer is as dark as `maskColor` where that texture's red channel is 0 and clear where it is
// 1 (the light a mask camera drew there); without one, it has a round clear hole of `radius`
// centred on the object.
class ViewMask final : public Renderer {
  public:
    float radius = 3;       // [m] of the clear hole; 0 hides everything
    float softness = 0.6f;  // [m] width of the hole's soft edge
    Color maskColor{0.05f, 0.04f, 0.1f, 0.92f};
    std::string maskTexture;  // global texture name ("_ViewMask"); empty draws the round hole

    ViewMask() { order = 1000; }
    void SetRadius(float value) { radius = value < 0 ? 0 : value; }
    void Draw(Painter& painter, const Camera& camera) override;

  private:
    void DrawHole(Painter& painter, const Camera& camera);
    void DrawMasked(Painter& painter, const Camera& camera, const RenderTexture& mask);
};

// A round soft light lying on the ground: `color` inside `radius`, fading to nothing across
// `softness` beyond it. Sizes are in the object's local plane, so its scale sizes the light
// (the character's light that a mask camera draws into the view mask).
class SoftLight final : public Renderer {
  public:
    float radius = 0.5f;    // [m], local
    float softness = 0.2f;  // [m], local

    void Draw(Painter& painter, const Camera& camera) override;
};

// ------------------------------------------------------------------------------- animation

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType kind = AnimatorParameterType::Float;  // ("type" names components)
    float defaultValue = 0;
};

// One state: a clip of sprite frames.
struct AnimatorState {
    std::string name;
    std::vector<std::string> frames;  // sprite resource paths
    float framesPerSecond = 10;
    bool loop = true;
    float speed = 1;
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

// From `from` (a state name, or "Any" for every state) to `to` when every condition holds;
// with hasExitTime, only once the state has played `exitTime` of its length (1 = once).
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
};

// An animation set: states, parameters and transitions. A data asset loaded by resource path
// ({"asset": "Animators/Character/skin_00"}) and shared by every Animator that uses it.
class AnimatorController final : public Component {
  public:
    std::string defaultState;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    const AnimatorState* FindState(const std::string& name) const;
};

// Plays an AnimatorController's states on the SpriteTarget of its object (a SpriteRenderer or
// a UI Image), changing state when a transition's conditions hold.
class Animator final : public Component {
  public:
    Ref<AnimatorController> controller;
    float speed = 1;

    void SetController(AnimatorController* value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    // Jumps to a state by name; false (and a warning) when the controller has no such state.
    bool Play(const std::string& state, float normalizedTime = 0);
    const std::string& currentState() const { return stateName; }
    // Time in the current state as a fraction of its length (grows past 1 while looping).
    float normalizedTime() const;
    // The frame shown now.
    const std::string& currentFrame() const { return frameShown; }

    void Start() override;
    void Update() override;
    // Advances the animation by `dt` seconds (Update passes the frame time).
    void Advance(float dt);

  private:
    void EnsureParameters();
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Enter(const std::string& state, float normalizedTime);
    void ShowFrame();

    struct Value {
        std::string name;
        AnimatorParameterType type;
        float value;
    };
    std::vector<Value> values;
    const AnimatorController* boundController = nullptr;
    std::string stateName;
    std::string frameShown;
    float stateTime = 0;  // [s]
    Value* Find(const std::string& name);
    const Value* Find(const std::string& name) const;
};

// Registers the module's components and records with the template loader. The app, the tools
// and the test programs call it once before loading templates; calling it again does nothing.
void RegisterRenderTypes();

}  // namespace engine

/*
 * Maps the ground plane (x, z) to screen pixels and draws the world's visual components through
 * that mapping. Cameras and renderers register with the world's RenderSystem when enabled and
 * unregister when disabled. A renderer's Draw turns its points into pixels with the camera and
 * hands the painter quads, triangles, text or row spans, while the mask and the light also blend
 * pixels directly between BeginPixels and EndPixels. Separately, SpritePreloader spreads picture
 * loading over frames, taking queued layouts first and feeding the pictures they name into its own
 * queue.
 */
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/render/Render.h"

namespace engine {

namespace {

// Share of the screen's width a world text may take before it breaks into lines.
constexpr float kTextMeshWidthShare = 0.92f;

// The world's render system; `create` false only finds it (a world being torn down may
// already have destroyed its systems).
RenderSystem* SystemOf(const Component& c, bool create = true) {
    World* w = c.gameObject().world();
    if (w == nullptr) {
        return nullptr;
    }
    // GetSystem gives a reference, so that branch yields a system; FindSystem may yield null,
    // which is why the OnDisable methods test the result.
    return create ? &w->GetSystem<RenderSystem>() : w->FindSystem<RenderSystem>();
}

Color Multiply(const Color& a, const Color& b) {
    return a * b;
}

}  // namespace

// ---------------------------------------------------------------------- SpritePreloader

void SpritePreloader::Preload(const std::string& path) {
    // While work is still pending the frame count is left alone, so a steady trickle of requests
    // cannot keep postponing the loading.
    if (Pending() == 0) {
        framesSeen = 0;  // an idle queue waits its delay again
    }
    Enqueue(path);
}

// The search for a duplicate starts at `next`, so it covers the waiting entries alone. With queue
// {a, b, c} and `next` at 1, c is not added again, but a is, because its turn has passed.
void SpritePreloader::Enqueue(const std::string& path) {
    if (std::find(queue.begin() + static_cast<std::ptrdiff_t>(next), queue.end(), path) ==
        queue.end()) {
        queue.push_back(path);
    }
}

void SpritePreloader::Preload(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        Preload(path);
    }
}

// Only notes the path; Update reads the file later, one layout per call. Repeated paths are kept
// and scanned again.
void SpritePreloader::PreloadLayout(const std::string& layoutPath) {
    if (Pending() == 0) {
        framesSeen = 0;
    }
    layouts.push_back(layoutPath);
}

namespace {

// What a layout file shows: the pictures of its enabled components on active objects that have
// a file, and whether it parsed with every component type registered (only then may its
// template be loaded ahead of its screen: a type registered later would fail the load, and a
// failed load is kept).
struct LayoutScan {
    // Paths below the resource root without the ".png" ending, each once, in the order the walk
    // meets them.
    std::vector<std::string> sprites;
    bool loadable = false;
};

// Parses the file and walks its object tree depth first, collecting pictures and checking
// component types in the same pass. A missing or unparsable file gives no sprites and leaves
// `loadable` false.
LayoutScan ScanLayout(const std::string& layoutPath) {
    LayoutScan out;
    std::ifstream in(Resources::Root() / (layoutPath + ".json"));
    if (!in) {
        return out;
    }
    // The last argument turns parse exceptions off, so a syntax error comes back as a discarded
    // value, tested next.
    const nlohmann::json layout = nlohmann::json::parse(in, nullptr, false);
    if (layout.is_discarded()) {
        return out;  // the screen's loader names the problem when it loads the layout
    }
    out.loadable = true;
    // A lambda cannot name itself, so it receives itself as `self` to recurse into the children.
    auto walk = [&](auto& self, const nlohmann::json& object, bool active) -> void {
        if (!object.is_object()) {
            return;
        }
        // Inactivity is inherited: under an inactive parent a child stays inactive even if its own
        // flag is true. A missing flag counts as active.
        active = active && object.value("active", true);
        if (auto components = object.find("components");
            components != object.end() && components->is_array()) {
            for (const nlohmann::json& c : *components) {
                if (!c.is_object()) {
                    continue;
                }
                // Comes before the active and enabled tests on purpose: a template holds its
                // hidden components too, so an unknown type in one of them also rules out loading.
                // The walk goes on, and the pictures found are still queued.
                if (auto type = c.find("type");
                    type == c.end() || !type->is_string() ||
                    TypeRegistry::Find(type->get<std::string>()) == nullptr) {
                    out.loadable = false;
                }
                auto sprite = c.find("sprite");
                if (!active || !c.value("enabled", true) || sprite == c.end() ||
                    !sprite->is_string()) {
                    continue;
                }
                const std::string path = sprite->get<std::string>();
                // With an error code the file query reports a failure as "not a file" instead of
                // throwing.
                std::error_code ec;
                if (!path.empty() && path.find("..") == std::string::npos &&
                    std::filesystem::is_regular_file(Resources::Root() / (path + ".png"), ec) &&
                    std::find(out.sprites.begin(), out.sprites.end(), path) == out.sprites.end()) {
                    out.sprites.push_back(path);
                }
            }
        }
        if (auto children = object.find("children");
            children != object.end() && children->is_array()) {
            // Children of inactive objects are visited as well; they add no pictures, but their
            // component types still count for `loadable`.
            for (const nlohmann::json& child : *children) {
                self(self, child, active);
            }
        }
    };
    walk(walk, layout, true);
    return out;
}

}  // namespace

std::vector<std::string> SpritePreloader::LayoutSprites(const std::string& layoutPath) {
    return ScanLayout(layoutPath).sprites;
}

// Each call does one kind of work: it counts a frame of delay, scans one layout, or loads a batch
// of pictures. With `delayFrames` at 2 and the count at 0, two calls only count and the third
// starts working.
void SpritePreloader::Update() {
    if (next >= queue.size() && layouts.empty()) {
        return;
    }
    if (framesSeen < delayFrames) {
        ++framesSeen;
        return;
    }
    if (!layouts.empty()) {
        // Copied, because the erase below destroys the element.
        const std::string layout = layouts.front();
        layouts.erase(layouts.begin());
        const LayoutScan scan = ScanLayout(layout);
        // The screen instantiates the layout's template, which is read once and kept: read
        // now, its first frame finds it too.
        if (scan.loadable) {
            Resources::Load(layout);
        }
        for (const std::string& path : scan.sprites) {
            Enqueue(path);  // without waiting the delay again: the queue is at work
        }
        // A scan takes the whole call, so pictures start loading once no layouts are left.
        return;
    }
    RenderSystem* s = SystemOf(*this);
    // The queue is left as it is, so the next call tries again.
    if (s == nullptr) {
        return;
    }
    // The lower bound of 1 keeps a zero or negative setting from stalling the queue. Seven
    // pictures at three per frame take three calls: 3, 3 and 1.
    for (int i = 0; i < std::max(picturesPerFrame, 1) && next < queue.size(); ++i) {
        s->LoadSprite(queue[next++]);
    }
    // Loaded entries stay in the vector while `next` moves past them. Both are reset together,
    // since Enqueue uses `next` as an offset into the queue.
    if (next >= queue.size()) {
        queue.clear();
        next = 0;
    }
}

// ------------------------------------------------------------------------------- Camera

Vec2 Camera::ScreenSize() const {
    // The target texture decides the size only while the render system still recognises it.
    // Without a system the size is 540 x 960, so the conversions below still have a non-zero
    // height to work with.
    RenderSystem* s = SystemOf(*this);
    if (const RenderTexture* texture = targetTexture.Get();
        texture != nullptr && s != nullptr && s->IsRenderTexture(texture)) {
        return {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    }
    return s != nullptr ? s->ScreenSize() : Vec2(540, 960);
}

// `orthographicSize` is half the visible height in world units: 5 on a screen 960 pixels high
// gives 960 / 10 = 96 pixels per unit. The lower bound avoids dividing by zero.
float Camera::PixelsPerUnit() const {
    return ScreenSize().y / (2.0f * std::max(orthographicSize, 1e-3f));
}

// The camera's position lands in the middle of the screen, and z is subtracted because screen y
// grows downwards. At 540 x 960 and 96 pixels per unit, with the camera at the origin, (1, 0, 2)
// goes to (270 + 96, 480 - 192) = (366, 288). Height p.y plays no part.
Vec2 Camera::WorldToScreenPoint(const Vec3& p) const {
    Vec2 screen = ScreenSize();
    Vec3 c = transform().position();
    float k = PixelsPerUnit();
    return {screen.x * 0.5f + (p.x - c.x) * k, screen.y * 0.5f - (p.z - c.z) * k};
}

// Inverse of WorldToScreenPoint on the ground: (366, 288) from that example gives x = 96 / 96 = 1
// and z = 192 / 96 = 2. The height is lost in the projection, so y comes back as 0.
Vec3 Camera::ScreenToWorldPoint(Vec2 s) const {
    Vec2 screen = ScreenSize();
    Vec3 c = transform().position();
    float k = PixelsPerUnit();
    return {c.x + (s.x - screen.x * 0.5f) / k, 0.0f, c.z - (s.y - screen.y * 0.5f) / k};
}

// The view has no perspective, so each ray points straight down above the ground point. It starts
// at the camera's height, but at least at 100, so a low camera still looks down on what stands
// above it.
void Camera::ScreenPointToRay(Vec2 screen, Vec3& origin, Vec3& direction) const {
    origin = ScreenToWorldPoint(screen);
    origin.y = std::max(transform().position().y, 100.0f);
    direction = {0, -1, 0};
}

void Camera::OnEnable() {
    if (RenderSystem* s = SystemOf(*this)) {
        s->Register(this);
    }
}

void Camera::OnDisable() {
    if (RenderSystem* s = SystemOf(*this, false)) {
        s->Unregister(this);
    }
}

// ------------------------------------------------------------------------------- Renderer

void Renderer::OnEnable() {
    // An override has to call this, as ParticleBurst::OnEnable does, or the component is not
    // registered.
    if (RenderSystem* s = SystemOf(*this)) {
        s->Register(this);
    }
}

void Renderer::OnDisable() {
    if (RenderSystem* s = SystemOf(*this, false)) {
        s->Unregister(this);
    }
}

// Applies the object's transform first, so position, rotation and scale all reach the screen.
Vec2 Renderer::ToScreen(const Camera& camera, const Vec3& local) const {
    return camera.WorldToScreenPoint(transform().TransformPoint(local));
}

// ------------------------------------------------------------------------------- SpriteRenderer

Vec2 SpriteRenderer::WorldSize() {
    // Keeps the picture until the path changes. A failed load leaves `resolved` null, so the next
    // call asks again.
    if (resolved == nullptr || resolvedPath != sprite) {
        RenderSystem* s = SystemOf(*this);
        resolved = s != nullptr ? s->LoadSprite(sprite) : nullptr;
        resolvedPath = sprite;
    }
    if (resolved == nullptr) {
        return {0, 0};
    }
    // 200 x 100 pixels at 100 pixels per unit make 2 x 1 units, before the object's scale.
    float ppu = std::max(resolved->pixelsPerUnit, 1e-3f);
    return {static_cast<float>(resolved->width) / ppu, static_cast<float>(resolved->height) / ppu};
}

void SpriteRenderer::Draw(Painter& painter, const Camera& camera) {
    // Has to come first, because WorldSize is what fills `resolved`.
    Vec2 size = WorldSize();
    if (resolved == nullptr || color.a <= 0) {
        return;
    }
    // Local plane: x right, y up; the pivot is measured from the picture's top-left.
    float left = -resolved->pivot.x * size.x;
    float right = left + size.x;
    // For a 2 x 1 sprite, pivot (0.5, 0.5) gives top 0.5 and bottom -0.5; pivot (0.5, 1) gives top
    // 1 and bottom 0, so the picture stands on the object's position.
    float top = resolved->pivot.y * size.y;
    float bottom = top - size.y;
    // Clockwise from the top left, matching the order of the texture corners. Since the projection
    // ignores world y, the object's rotation has to turn local y towards world z; unrotated, top
    // and bottom would land on the same screen row.
    Vec2 corners[4] = {ToScreen(camera, {left, top, 0}), ToScreen(camera, {right, top, 0}),
                       ToScreen(camera, {right, bottom, 0}), ToScreen(camera, {left, bottom, 0})};
    // Flipping swaps the ends of the texture range and leaves the corners alone, so the outline
    // and the pivot stay put: `flipX` alone gives (1, 0, 0, 1).
    Vec4 uv(flipX ? 1.0f : 0.0f, flipY ? 1.0f : 0.0f, flipX ? 0.0f : 1.0f, flipY ? 0.0f : 1.0f);
    painter.Quad(resolved, corners, uv, color);
}

// ------------------------------------------------------------------------------- MeshRenderer

void MeshRenderer::SetMesh(std::vector<Vec3> points, std::vector<Color> pointColors,
                           std::vector<int> tris) {
    // Stored unchecked; Draw deals with a colour list shorter than the points.
    vertices = std::move(points);
    colors = std::move(pointColors);
    indices = std::move(tris);
}

void MeshRenderer::Draw(Painter& painter, const Camera& camera) {
    if (vertices.empty() || indices.size() < 3) {
        return;
    }
    std::vector<Vertex> out(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        out[i].position = ToScreen(camera, vertices[i]);
        // A vertex without a colour of its own is white, so it shows the plain renderer colour.
        out[i].color = Multiply(i < colors.size() ? colors[i] : Color(1), color);
    }
    // One colour for the whole mesh (the usual vision fan) fills row by row.
    bool uniform = true;
    // An exact comparison, after tinting; `out` has a first element because empty meshes returned
    // above.
    for (const Vertex& v : out) {
        uniform = uniform && v.color == out[0].color;
    }
    if (uniform) {
        painter.FillTriangles(out, indices, out[0].color);
        return;
    }
    std::vector<int> valid;
    valid.reserve(indices.size());
    int n = static_cast<int>(vertices.size());
    // A triangle is dropped whole if one index is out of range, and one or two leftover indices
    // are ignored. With 4 vertices, {0, 1, 2, 0, 2, 4} keeps the first triangle.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= 0 && indices[i] < n && indices[i + 1] >= 0 && indices[i + 1] < n &&
            indices[i + 2] >= 0 && indices[i + 2] < n) {
            valid.insert(valid.end(), {indices[i], indices[i + 1], indices[i + 2]});
        }
    }
    painter.Triangles(nullptr, out, valid);
}

// ------------------------------------------------------------------------------- LineRenderer

float LineRenderer::WidthAt(float t) const {
    // `t` is the fraction of the line's length. Curve points must be in ascending x; before the
    // first and after the last the width stays constant. With points (0, 1), (0.5, 3), (1, 1), t =
    // 0.25 lies halfway along the first piece and gives 2.
    t = std::clamp(t, 0.0f, 1.0f);
    if (widthCurve.empty()) {
        return startWidth + (endWidth - startWidth) * t;
    }
    if (t <= widthCurve.front().x) {
        return widthCurve.front().y;
    }
    for (size_t i = 1; i < widthCurve.size(); ++i) {
        if (t <= widthCurve[i].x) {
            const Vec2& a = widthCurve[i - 1];
            const Vec2& b = widthCurve[i];
            float f = b.x > a.x ? (t - a.x) / (b.x - a.x) : 1.0f;
            return a.y + (b.y - a.y) * f;
        }
    }
    return widthCurve.back().y;
}

// Builds a flat band on the ground: cleans the points, measures the length along them, finds a
// sideways offset at each, then emits one quad per segment or per texture tile.
void LineRenderer::Draw(Painter& painter, const Camera& camera) {
    if (positions.size() < 2) {
        return;
    }
    // Work on the ground plane (x, z).
    std::vector<Vec2> pts;
    pts.reserve(positions.size());
    for (const Vec3& p : positions) {
        Vec3 w = useWorldSpace ? p : transform().TransformPoint(p);
        // Points that nearly coincide with the last kept one are dropped, because normalising a
        // zero-length direction below would divide by zero.
        if (pts.empty() || glm::distance(pts.back(), Vec2(w.x, w.z)) > 1e-5f) {
            pts.emplace_back(w.x, w.z);
        }
    }
    if (pts.size() < 2) {
        return;
    }
    // Distance from the start to each point: (0, 0), (3, 0), (3, 4) give 0, 3, 7. Width and colour
    // follow this distance, so unevenly spaced points do not distort them.
    std::vector<float> along(pts.size(), 0.0f);
    for (size_t i = 1; i < pts.size(); ++i) {
        along[i] = along[i - 1] + glm::distance(pts[i - 1], pts[i]);
    }
    float total = along.back();
    // Mitred offsets at every point, limited so sharp turns do not spike.
    std::vector<Vec2> side(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // An end point has one neighbour, so both directions are the same there and the band ends
        // square.
        Vec2 dirIn = i > 0 ? glm::normalize(pts[i] - pts[i - 1]) : glm::normalize(pts[1] - pts[0]);
        Vec2 dirOut = i + 1 < pts.size() ? glm::normalize(pts[i + 1] - pts[i]) : dirIn;
        Vec2 nIn(-dirIn.y, dirIn.x);
        Vec2 nOut(-dirOut.y, dirOut.x);
        Vec2 miter = nIn + nOut;
        float len = glm::length(miter);
        // When the line turns straight back, the two normals cancel out and the sum has no usable
        // direction.
        miter = len > 1e-4f ? miter / len : nIn;
        // Dividing by the cosine of half the turn keeps the band's width through the corner: a
        // right angle gives 1 / 0.707 = 1.41. The 0.5 caps the factor at 2, reached at a turn of
        // 120 degrees.
        float scale = 1.0f / std::max(glm::dot(miter, nIn), 0.5f);
        side[i] = miter * scale;
    }
    const Sprite* tex = texture.empty() ? nullptr : painter.renderSystem().LoadSprite(texture);
    float tile = std::max(textureTileLength, 1e-3f);
    std::vector<Vertex> verts;
    std::vector<int> tris;
    auto emit = [&](size_t seg, float s0, float s1) {
        // A piece of segment `seg` between distances s0 and s1 along the whole line.
        float segLen = along[seg + 1] - along[seg];
        auto corner = [&](float s, float sign) {
            float f = segLen > 0 ? (s - along[seg]) / segLen : 0.0f;
            Vec2 centre = pts[seg] + (pts[seg + 1] - pts[seg]) * f;
            // Both segments at a joint use the same `side` entry and the same width, so their
            // corners coincide and leave no crack.
            Vec2 offset = side[seg] + (side[seg + 1] - side[seg]) * f;
            float width = WidthAt(total > 0 ? s / total : 0.0f);
            Vec2 g = centre + offset * (0.5f * width * sign);
            return camera.WorldToScreenPoint({g.x, 0, g.y});
        };
        auto tint = [&](float s) {
            float t = total > 0 ? s / total : 0.0f;
            return Multiply(startColor + (endColor - startColor) * t, color);
        };
        float q0 = s0 / tile + textureOffset;
        // Takes off the whole tiles so that u starts near 0: with tile 2 and offset 0, the piece
        // from 2 to 4 has q0 = 1, base = 1 and u from 0 to 1. The small nudge makes a start
        // rounded to 0.999999 count as the next tile.
        float base = std::floor(q0 + 1e-5f);
        float u0 = tex != nullptr ? q0 - base : 0.0f;
        float u1 = tex != nullptr ? s1 / tile + textureOffset - base : 1.0f;
        int first = static_cast<int>(verts.size());
        verts.push_back({corner(s0, 1), tint(s0), {u0, 0}});
        verts.push_back({corner(s1, 1), tint(s1), {u1, 0}});
        verts.push_back({corner(s1, -1), tint(s1), {u1, 1}});
        verts.push_back({corner(s0, -1), tint(s0), {u0, 1}});
        tris.insert(tris.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    };
    for (size_t seg = 0; seg + 1 < pts.size(); ++seg) {
        float s = along[seg];
        float end = along[seg + 1];
        if (tex == nullptr) {
            emit(seg, s, end);
            continue;
        }
        // Cut the segment where the repeated texture starts a new tile, so every piece maps
        // to one copy of the picture (SDL clamps texture coordinates to the picture).
        while (s < end - 1e-5f) {
            float q = s / tile + textureOffset;
            // With tile 2 and offset 0.25, a segment from 0 to 4 is cut at 1.5 and 3.5. The nudge
            // matters for progress too: a start rounded just below a boundary would otherwise find
            // that same boundary again, and the loop would hardly move.
            float nextTile = (std::floor(q + 1e-5f) + 1.0f - textureOffset) * tile;
            float stop = std::min(end, nextTile);
            emit(seg, s, stop);
            s = stop;
        }
    }
    painter.Triangles(tex, verts, tris);
}

// ------------------------------------------------------------------------------- TextMesh

void TextMesh::Draw(Painter& painter, const Camera& camera) {
    if (text.empty() || color.a <= 0) {
        return;
    }
    // A size of 0.5 at 96 pixels per unit gives 48 pixels; tiny sizes are held at 1.
    int pixels = std::max(1, static_cast<int>(std::lround(characterSize * camera.PixelsPerUnit())));
    Vec2 size = painter.MeasureText(text, pixels, bold);
    // A line wider than the screen breaks into lines that fit it, so a long hint stays readable.
    const int screenWidth = static_cast<int>(painter.ScreenSize().x);
    // 0 stands for no wrapping. On a 540 pixel screen the limit is 496.8, so a 600 pixel line
    // wraps at 496 and a 400 pixel line stays whole.
    const int wrapWidth =
        size.x > static_cast<float>(screenWidth) * kTextMeshWidthShare
            ? static_cast<int>(static_cast<float>(screenWidth) * kTextMeshWidthShare)
            : 0;
    if (wrapWidth > 0) {
        // Wrapped text is narrower and taller, and both measures place it below.
        size = painter.MeasureText(text, pixels, bold, wrapWidth);
    }
    Vec2 at = ToScreen(camera, {0, 0, 0});
    float x = alignment == 0 ? at.x : alignment == 2 ? at.x - size.x : at.x - size.x * 0.5f;
    // A soft shadow of the opposite brightness keeps the text readable on any floor.
    const float shadow = std::max(1.0f, static_cast<float>(pixels) / 14.0f);
    // Weighted by how bright each channel looks: yellow gives 0.89 and gets the dark shadow, pure
    // blue gives 0.11 and gets the white one.
    const bool light = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b > 0.5f;
    const Color shade = light ? Color{0.08f, 0.06f, 0.14f, color.a * 0.55f}
                              : Color{1.0f, 1.0f, 1.0f, color.a * 0.45f};
    // Drawn before the text so that the text covers it. The offset grows with the letters: 1 pixel
    // up to size 14, 3 pixels at 42.
    painter.Text(text, pixels, bold, shade, {x + shadow, at.y - size.y * 0.5f + shadow}, wrapWidth,
                 alignment);
    painter.Text(text, pixels, bold, color, {x, at.y - size.y * 0.5f}, wrapWidth, alignment);
}

// ------------------------------------------------------------------------------- ParticleBurst

void ParticleBurst::Play() {
    // Adds to the particles still in flight instead of replacing them.
    Emit(count);
}

// Seeding waits until the first emission, so a seed assigned after construction still counts.
// Later bursts continue the same random sequence.
void ParticleBurst::Emit(int n) {
    if (!seeded) {
        random.Seed(static_cast<std::uint64_t>(seed));
        seeded = true;
    }
    Vec3 origin = transform().position();
    for (int i = 0; i < n; ++i) {
        float angle = random.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        // Ordering the two limits lets them be given either way round.
        float speed = random.Range(std::min(minSpeed, maxSpeed), std::max(minSpeed, maxSpeed));
        // Starts at the object's world position and flies along the ground; as the position is
        // stored in world space, the particles do not follow the object afterwards.
        particles.push_back({origin, Vec3(std::cos(angle), 0, std::sin(angle)) * speed, 0.0f});
    }
}

void ParticleBurst::OnEnable() {
    Renderer::OnEnable();
    if (playOnEnable) {
        Play();
    }
}

void ParticleBurst::Update() {
    float dt = Time::deltaTime();
    // Share of the speed kept this frame: drag 2 over 0.1 s keeps 0.8. Held at 0, so a long frame
    // stops a particle instead of reversing it.
    float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles) {
        p.age += dt;
        p.position += p.velocity * dt;
        p.velocity *= keep;
    }
    // A lifetime of zero or less removes a particle at its first update.
    std::erase_if(particles, [this](const Particle& p) { return p.age >= lifetime; });
}

void ParticleBurst::Draw(Painter& painter, const Camera& camera) {
    if (particles.empty()) {
        return;
    }
    const Sprite* tex = painter.renderSystem().LoadSprite(sprite);
    float k = camera.PixelsPerUnit();
    std::vector<Vertex> verts;
    std::vector<int> tris;
    verts.reserve(particles.size() * 4);
    for (const Particle& p : particles) {
        // Without a positive lifetime the end look is used, which also avoids dividing by zero.
        float t = lifetime > 0 ? std::clamp(p.age / lifetime, 0.0f, 1.0f) : 1.0f;
        // Half the edge in pixels: size 0.5 at 96 pixels per unit gives 24. The object's scale
        // does not enter.
        float half = 0.5f * (startSize + (endSize - startSize) * t) * k;
        Color c = Multiply(startColor + (endColor - startColor) * t, color);
        Vec2 s = camera.WorldToScreenPoint(p.position);
        int first = static_cast<int>(verts.size());
        verts.push_back({s + Vec2(-half, -half), c, {0, 0}});
        verts.push_back({s + Vec2(half, -half), c, {1, 0}});
        verts.push_back({s + Vec2(half, half), c, {1, 1}});
        verts.push_back({s + Vec2(-half, half), c, {0, 1}});
        tris.insert(tris.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    painter.Triangles(tex, verts, tris);
}

// ------------------------------------------------------------------------------- ViewMask

void ViewMask::Draw(Painter& painter, const Camera& camera) {
    // The texture is looked up by name on each draw, so a mask that gets drawn later takes over
    // from the hole by itself.
    if (!maskTexture.empty()) {
        const RenderTexture* mask = painter.renderSystem().GlobalTexture(maskTexture);
        if (mask != nullptr && mask->framesDrawn() > 0) {
            DrawMasked(painter, camera, *mask);
            return;
        }
        // No mask drawn (yet): the round hole keeps the level playable.
    }
    DrawHole(painter, camera);
}

// Lays the dark colour over the screen in proportion to how unlit the mask is. For each row it
// finds the stretch that light can reach, blends that pixel by pixel, and collects the rest as
// solid spans for one fill at the end.
void ViewMask::DrawMasked(Painter& painter, const Camera& camera, const RenderTexture& mask) {
    Vec2 screen = painter.ScreenSize();
    raster::Rect clip = painter.clipRect().Intersect(
        {0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y)});
    const std::uint32_t dark = raster::Premultiplied(Multiply(maskColor, color));
    if (clip.IsEmpty() || (dark >> 24) == 0) {
        return;
    }
    // Screen pixels map to mask texels linearly: texel = origin + (pixel centre) * step.
    Vec2 origin = mask.TexelOf(camera.ScreenToWorldPoint({0, 0}));
    Vec2 step = mask.TexelOf(camera.ScreenToWorldPoint({1, 1})) - origin;
    // Written as a negation so that NaN is turned away too.
    if (!(step.x > 0) || !(step.y > 0)) {
        return;
    }
    // Taken after the early exits, since a successful BeginPixels needs the matching EndPixels at
    // the bottom.
    const raster::Picture target = painter.BeginPixels();
    if (target.pixels == nullptr) {
        return;
    }
    const int maskW = mask.width();
    const int maskH = mask.height();
    // Inverse of the texel mapping, less the half pixel for the centre: origin 10 and step 0.25
    // put texel 20 at 40 - 0.5 = 39.5.
    auto screenX = [&](float texelX) { return (texelX - origin.x) / step.x - 0.5f; };
    auto fogAt = [dark](std::uint32_t unlit) {
        // The dark layer scaled by how unlit the mask is, unlit in [0, 255] (premultiplied,
        // so every channel), rounded exactly.
        std::uint32_t rb = (dark & 0x00ff00ffu) * unlit + 0x00800080u;
        std::uint32_t ag = ((dark >> 8) & 0x00ff00ffu) * unlit + 0x00800080u;
        // Two channels share one word, each with 16 bits of room. This divides by 255 with
        // rounding: channel 200 at unlit 255 is 51000, plus 128 is 51128, plus its own high byte
        // 199 is 51327, and the high byte of that is 200 again.
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        return rb | ag;
    };
    // Spans are (x, row, width, 0), at most two per row.
    std::vector<Vec4> solid;
    solid.reserve(static_cast<size_t>(clip.y1 - clip.y0) * 2);
    for (int y = clip.y0; y < clip.y1; ++y) {
        float ty = origin.y + (static_cast<float>(y) + 0.5f) * step.y;
        // The two texel rows the filter reads there, and the columns lit in either.
        int r0 = std::clamp(static_cast<int>(std::floor(ty - 0.5f)), 0, maskH - 1);
        int r1 = std::clamp(r0 + 1, 0, maskH - 1);
        auto [a0, a1] = mask.LitColumns(r0);
        auto [b0, b1] = mask.LitColumns(r1);
        // Joins both ranges, whose ends are exclusive, including a gap between them: [10, 20) and
        // [30, 35) give 10 to 35. If the first row is unlit, the second one's range is used.
        int lo = a1 > a0 ? a0 : b0;
        int hi = a1 > a0 ? a1 : b1;
        if (b1 > b0) {
            lo = std::min(lo, b0);
            hi = std::max(hi, b1);
        }
        float row = static_cast<float>(y);
        if (hi <= lo) {
            solid.push_back(
                {static_cast<float>(clip.x0), row, static_cast<float>(clip.x1 - clip.x0), 0});
            continue;
        }
        // Screen columns whose filter may touch a lit texel (one texel of margin each side;
        // lit edge texels extend to the screen's edge, as the filter clamps there).
        int x0 = lo == 0 ? clip.x0
                         : std::clamp(
                               static_cast<int>(std::floor(screenX(static_cast<float>(lo) - 0.5f))),
                               clip.x0, clip.x1);
        // Exclusive end, held at `x0` or later, so the dark spans do not overlap the blended
        // stretch and no pixel is darkened twice.
        int x1 = hi == maskW
                     ? clip.x1
                     : std::clamp(
                           static_cast<int>(std::ceil(screenX(static_cast<float>(hi) + 1.5f))) + 1,
                           x0, clip.x1);
        solid.push_back({static_cast<float>(clip.x0), row, static_cast<float>(x0 - clip.x0), 0});
        solid.push_back({static_cast<float>(x1), row, static_cast<float>(clip.x1 - x1), 0});
        // Bilinear in fixed point: weights of the lower row and the right column in [0, 256].
        float sy = std::clamp(ty - 0.5f, 0.0f, static_cast<float>(maskH - 1));
        int y0 = static_cast<int>(sy);
        const std::uint8_t* upper = mask.Row(y0);
        const std::uint8_t* lower = mask.Row(std::min(y0 + 1, maskH - 1));
        // A position of 3.25 gives row 3 and weight 64, so the upper row counts for three
        // quarters.
        const auto wy = static_cast<std::uint32_t>((sy - static_cast<float>(y0)) * 256.0f);
        // Distance in bytes between texels; the first byte of each is the one read as light.
        const int stride = mask.channels();
        std::uint32_t* pixels = target.Row(y);
        for (int x = x0; x < x1; ++x) {
            float tx = origin.x + (static_cast<float>(x) + 0.5f) * step.x;
            float sx = std::clamp(tx - 0.5f, 0.0f, static_cast<float>(maskW - 1));
            int i0 = static_cast<int>(sx);
            int i1 = std::min(i0 + 1, maskW - 1);
            const auto wx = static_cast<std::uint32_t>((sx - static_cast<float>(i0)) * 256.0f);
            std::uint32_t top = upper[i0 * stride] * (256 - wx) + upper[i1 * stride] * wx;
            std::uint32_t bottom = lower[i0 * stride] * (256 - wx) + lower[i1 * stride] * wx;
            // The weights of both directions multiply to 65536, hence the shift by 16, with half
            // of that added to round. Four fully lit texels give exactly 255, and the pixel is
            // left untouched.
            std::uint32_t lit = (top * (256 - wy) + bottom * wy + 32768) >> 16;  // [0, 255]
            if (lit < 255) {
                pixels[x] = raster::Over(fogAt(255 - lit), pixels[x]);
            }
        }
    }
    raster::FillSpans(target, clip, solid, dark);
    painter.EndPixels();
}

// Darkens the screen around a circle at the object's position: solid spans outside, then bands of
// rising opacity across the soft edge.
void ViewMask::DrawHole(Painter& painter, const Camera& camera) {
    Vec2 screen = painter.ScreenSize();
    Color solid = Multiply(maskColor, color);
    if (radius <= 0) {
        Vec2 corners[4] = {{0, 0}, {screen.x, 0}, screen, {0, screen.y}};
        painter.Quad(nullptr, corners, Vec4(0, 0, 1, 1), solid);
        return;
    }
    float k = camera.PixelsPerUnit();
    Vec2 centre = camera.WorldToScreenPoint(transform().position());
    float inner = radius * k;
    float soft = std::max(softness, 0.0f) * k;
    // Used here just for the cosine below: cos(pi / 96) is about 0.9995, so a radius of 400 pixels
    // shrinks to about 399.8.
    constexpr int kSegments = 96;
    // The solid dark part, row by row outside a circle that sits just inside the soft ring's
    // outer polygon, so the two meet without a gap.
    float solidRadius = (inner + soft) * std::cos(std::numbers::pi_v<float> / kSegments);
    std::vector<Vec4> spans;
    int rows = static_cast<int>(screen.y);
    spans.reserve(static_cast<size_t>(rows) * 2);
    for (int row = 0; row < rows; ++row) {
        float dy = static_cast<float>(row) + 0.5f - centre.y;
        float y = static_cast<float>(row);
        // The row misses the circle, so it is dark from edge to edge; this also keeps the square
        // root below from going negative.
        if (std::abs(dy) >= solidRadius) {
            spans.push_back({0, y, screen.x, 0});
            continue;
        }
        float half = std::sqrt(solidRadius * solidRadius - dy * dy);
        // First pixel whose centre is at or past the edge: 10.3 gives 10, 10.7 gives 11. Using the
        // same rule for both sides and for the bands makes neighbouring spans meet without sharing
        // a pixel.
        float left = std::clamp(std::ceil(centre.x - half - 0.5f), 0.0f, screen.x);
        float right = std::clamp(std::ceil(centre.x + half - 0.5f), 0.0f, screen.x);
        spans.push_back({0, y, left, 0});
        spans.push_back({right, y, screen.x - right, 0});
    }
    painter.FillSpans(spans, solid);
    if (soft <= 0) {
        return;
    }
    // The soft edge: rings of spans growing darker from the radius outwards.
    constexpr int kBands = 12;
    for (int band = 0; band < kBands; ++band) {
        float r0 = inner + soft * static_cast<float>(band) / kBands;
        // The last band ends at `solidRadius`, exactly where the solid part begins.
        float r1 =
            band + 1 == kBands ? solidRadius : inner + soft * static_cast<float>(band + 1) / kBands;
        Color c = solid;
        // Opacity at the middle of the band: about 0.04 of the full value in the first and 0.96 in
        // the last.
        c.a = solid.a * (static_cast<float>(band) + 0.5f) / kBands;
        spans.clear();
        int top = std::max(0, static_cast<int>(std::floor(centre.y - r1)));
        int bottom = std::min(rows - 1, static_cast<int>(std::ceil(centre.y + r1)));
        for (int row = top; row <= bottom; ++row) {
            float dy = static_cast<float>(row) + 0.5f - centre.y;
            if (std::abs(dy) >= r1) {
                continue;
            }
            float y = static_cast<float>(row);
            float outer = std::sqrt(r1 * r1 - dy * dy);
            float ol = std::clamp(std::ceil(centre.x - outer - 0.5f), 0.0f, screen.x);
            float orr = std::clamp(std::ceil(centre.x + outer - 0.5f), 0.0f, screen.x);
            // Above or below the inner circle the band is one piece; otherwise it splits into a
            // left and a right one.
            if (std::abs(dy) >= r0) {
                spans.push_back({ol, y, orr - ol, 0});
                continue;
            }
            float in = std::sqrt(r0 * r0 - dy * dy);
            float il = std::clamp(std::ceil(centre.x - in - 0.5f), 0.0f, screen.x);
            float ir = std::clamp(std::ceil(centre.x + in - 0.5f), 0.0f, screen.x);
            spans.push_back({ol, y, il - ol, 0});
            spans.push_back({ir, y, orr - ir, 0});
        }
        painter.FillSpans(spans, c);
    }
}

// ------------------------------------------------------------------------------- SoftLight

void SoftLight::Draw(Painter& painter, const Camera& camera) {
    // Blends a round glow straight into the pixels: the ring, fading outwards, is done pixel by
    // pixel, and the full-colour core is gathered as spans and filled at the end.
    Vec2 screen = painter.ScreenSize();
    raster::Rect clip = painter.clipRect().Intersect(
        {0, 0, static_cast<int>(screen.x), static_cast<int>(screen.y)});
    const std::uint32_t full = raster::Premultiplied(color);
    if (clip.IsEmpty() || (full >> 24) == 0 || radius + softness <= 0) {
        return;
    }
    const raster::Picture target = painter.BeginPixels();
    if (target.pixels == nullptr) {
        return;
    }
    Vec2 centre = ToScreen(camera, {0, 0, 0});
    // Measured through the transform, so a scale of 2 along local x doubles both the radius and
    // the ring.
    float unit = glm::length(ToScreen(camera, {1, 0, 0}) - centre);  // [px] per local metre
    float inner = std::max(radius, 0.0f) * unit;
    float soft = std::max(softness, 0.0f) * unit;
    float outer = inner + soft;
    auto scaled = [full](float f) {
        // The factor runs from 0 to 256, so full strength survives the shift by 8 unchanged, and
        // 0.5 becomes 128, which turns a channel of 200 into 100.
        auto k = static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 256));
        std::uint32_t rb = (((full & 0x00ff00ffu) * k) >> 8) & 0x00ff00ffu;
        std::uint32_t ag = (((full >> 8) & 0x00ff00ffu) * k) & 0xff00ff00u;
        return rb | ag;
    };
    // Limits the loop to rows the circle can touch; `bottom` is exclusive.
    int top = std::max(clip.y0, static_cast<int>(std::floor(centre.y - outer)));
    int bottom = std::min(clip.y1, static_cast<int>(std::ceil(centre.y + outer)) + 1);
    std::vector<Vec4> core;
    for (int y = top; y < bottom; ++y) {
        float dy = static_cast<float>(y) + 0.5f - centre.y;
        if (std::abs(dy) >= outer) {
            continue;
        }
        float half = std::sqrt(outer * outer - dy * dy);
        int x0 = std::max(clip.x0, static_cast<int>(std::ceil(centre.x - half - 0.5f)));
        int x1 = std::min(clip.x1, static_cast<int>(std::ceil(centre.x + half - 0.5f)));
        // Full colour inside the radius: one span; the soft ring pixel by pixel.
        int c0 = x1;
        // Both ends at `x1` mean an empty core, so the loop below does not skip anything.
        int c1 = x1;
        if (std::abs(dy) < inner) {
            float in = std::sqrt(inner * inner - dy * dy);
            c0 = std::clamp(static_cast<int>(std::ceil(centre.x - in - 0.5f)), x0, x1);
            c1 = std::clamp(static_cast<int>(std::ceil(centre.x + in - 0.5f)), c0, x1);
            core.push_back(
                {static_cast<float>(c0), static_cast<float>(y), static_cast<float>(c1 - c0), 0});
        }
        std::uint32_t* row = target.Row(y);
        for (int x = x0; x < x1; ++x) {
            // Jumps over the core, which the span fill covers later; blending it here as well
            // would apply the light twice. For a core from 5 to 9, x becomes 8 and the loop's
            // increment lands on 9.
            if (x == c0 && c1 > c0) {
                x = c1 - 1;
                continue;
            }
            float dx = static_cast<float>(x) + 0.5f - centre.x;
            float t = soft > 0 ? (std::sqrt(dx * dx + dy * dy) - inner) / soft : 1.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            // A smooth falloff without a visible rim: t = 0 gives full strength, 0.25 gives 0.84,
            // 0.5 gives half and 1 gives nothing.
            std::uint32_t p = scaled(1.0f - t * t * (3.0f - 2.0f * t));
            if ((p >> 24) != 0) {
                row[x] = raster::Over(p, row[x]);
            }
        }
    }
    // Has to come before EndPixels, since it writes to the same pixels.
    raster::FillSpans(target, clip, core, full);
    painter.EndPixels();
}

}  // namespace engine

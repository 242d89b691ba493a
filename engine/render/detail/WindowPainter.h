#pragma once
// The window's Painter: the same calls as the rasteriser's, sent to SDL's renderer.

#include <vector>

#include "engine/render/Render.h"

struct SDL_Vertex;

namespace engine {

class WindowPainter final : public Painter {
  public:
    WindowPainter(RenderSystem& system, SDL_Renderer* renderer);
    ~WindowPainter() override;

    void FillTriangles(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                       const Color& color) override;
    void FillSpans(const std::vector<Vec4>& spans, const Color& color) override;
    void Triangles(const Sprite* sprite, const std::vector<Vertex>& vertices,
                   const std::vector<int>& indices) override;
    void Quad(const Sprite* sprite, const Vec2 corners[4], const Vec4& uv,
              const Color& color) override;
    Vec2 Text(const std::string& text, int pixelSize, bool bold, const Color& color, Vec2 topLeft,
              int wrapWidth = 0, int align = 0) override;
    void SetClip(const Vec4* rect) override;
    raster::Picture BeginPixels() override;
    void EndPixels() override;

  private:
    // Draws triangles with SDL's renderer, every vertex in `color` when one is given.
    void Geometry(SDL_Texture* texture, const std::vector<Vertex>& vertices,
                  const std::vector<int>& indices, const Color* color);

    SDL_Renderer* renderer;
    bool pixelsOpen = false;
};

}  // namespace engine

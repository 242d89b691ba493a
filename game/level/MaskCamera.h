#pragma once
// Makes a secondary camera draw into a low-resolution single-channel texture that the fog
// reads as the view mask: where the mask camera sees light, the fog is clear.

#include "engine/core/Component.h"
#include "engine/render/Render.h"

namespace game {

class MaskCamera : public engine::Component {
  public:
    static constexpr const char* kTextureName = "ViewMaskTex";
    static constexpr const char* kGlobalName = "_ViewMask";

    engine::Ref<engine::Camera> cam;  // authored: the camera that draws the mask

    // On the first active frame: a texture of half the screen's width and height, one 8-bit
    // channel (the renderer keeps no depth buffers), that `cam` draws into and that is
    // published to all drawing as "_ViewMask". The main camera stops drawing `cam`'s layers,
    // which hold what only the mask shows.
    void Start() override;
    void OnDestroy() override;

    engine::RenderTexture* texture() const { return maskTexture; }

  private:
    engine::RenderTexture* maskTexture = nullptr;
};

}  // namespace game

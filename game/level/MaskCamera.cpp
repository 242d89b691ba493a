/*
 * Start creates one render texture and wires it to the camera and the shaders; OnDestroy gives it
 * back. The pointer stays null when Start leaves early, so there is then nothing to release.
 */
#include "game/level/MaskCamera.h"

#include "engine/log/Log.h"

namespace game {

void MaskCamera::Start() {
    engine::Camera* camera = cam.Get();
    engine::World* world = gameObject().world();
    if (camera == nullptr || world == nullptr) {
        engine::log::Error("[Fog] the mask camera on '" + gameObject().name() +
                           "' has no camera to draw the view mask; the fog shows a round hole");
        return;
    }
    engine::RenderSystem& render = world->GetSystem<engine::RenderSystem>();
    const engine::Vec2 screen = render.ScreenSize();
    engine::RenderTextureDef def;
    def.name = kTextureName;
    // The lower bound of 1 prevents an empty texture: a screen 1 pixel wide gives 1 / 2 = 0.
    def.width = std::max(1, static_cast<int>(screen.x) / 2);
    def.height = std::max(1, static_cast<int>(screen.y) / 2);
    def.channels = 1;
    maskTexture = render.CreateRenderTexture(def);
    // Were `cam` the main camera, clearing its own bits would leave it with no layers to draw.
    if (engine::Camera* main = render.MainCamera(); main != nullptr && main != camera) {
        main->cullingMask &= ~camera->cullingMask;
    }
    camera->SetTargetTexture(maskTexture);
    render.SetGlobalTexture(kGlobalName, maskTexture);
}

void MaskCamera::OnDestroy() {
    engine::World* world = gameObject().world();
    engine::RenderSystem* render =
        world != nullptr ? world->FindSystem<engine::RenderSystem>() : nullptr;
    if (render != nullptr && maskTexture != nullptr) {
        render->ReleaseRenderTexture(maskTexture);
    }
    maskTexture = nullptr;
}

}  // namespace game

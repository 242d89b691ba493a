#pragma once
// The top-down camera's follow: it moves after the character, stays inside the map, and frames
// the character together with the nearest regular guard when that guard is close. It sits on
// the main camera's object and lives across levels.
//
// `ScrollLineRenderer` scrolls the picture of a line sideways so that the line seems to flow.

#include "engine/core/Core.h"
#include "game/core/Singleton.h"

namespace engine {
class LineRenderer;
}

namespace game {

class FollowPlayer : public SingletonFreeAlive<FollowPlayer> {
  public:
    // Stops following and forgets the level's objects (also the in-level screen's home button).
    void OnEndGame();

    bool IsActive() const { return isActive; }
    engine::Vec2 BoundaryMin() const { return cameraBoundaryMin; }
    engine::Vec2 BoundaryMax() const { return cameraBoundaryMax; }
    engine::Vec3 NextPos() const { return nextPos; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    float multipleTargetDistance = 13;  // [m] a regular guard nearer than this is framed too
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> tempEnemy;
    engine::Ref<engine::Transform> ground;
    engine::Vec3 offset{0};
    engine::Vec3 nextPos{0};
    engine::Vec3 velocity{0};
    engine::Vec2 cameraBoundaryMax{0};  // (x, z)
    engine::Vec2 cameraBoundaryMin{0};
    bool isActive = false;
    // [m] how far the view at its z limits reaches beyond the ground's edges (room for the banner
    // and the top bar); negative, as it lowers the bottom limit.
    float offsetBanner = -1.5f;

  private:
    void OnStartGame();
    void OnRetryLevel();
    engine::Coroutine StartAgainLater();
    // The main camera's orthographic size; 0 while there is no camera.
    float OrthographicSize() const;
    // Half the width and height of the camera's view on the ground [m]; 0 without a camera.
    engine::Vec2 ViewHalfSize() const;
    engine::Vec3 Clamped(engine::Vec3 p) const;
};

class ScrollLineRenderer : public engine::Component {
  public:
    void Update() override;

    engine::Ref<engine::LineRenderer> mat;  // the line whose picture scrolls
    float scrollSpeed = 0.5f;
    float offset = 0;
};

}  // namespace game

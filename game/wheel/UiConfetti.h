#pragma once
// Confetti on a canvas: Play throws `count` small pictures up from the rect's centre; they fall,
// spin and fade over their life.

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Ui.h"

namespace game::FortuneWheel {

class UiConfetti final : public engine::Graphic {
  public:
    int count = 60;
    float lifetime = 1.6f;  // [s]
    float speed = 1400;     // [reference units/s] the fastest throw
    float gravity = 2200;   // [reference units/s^2]
    float size = 34;        // [reference units]
    std::string texture = "Sprites/Fx/confetti";
    int seed = 7;

    UiConfetti() { raycastTarget = false; }
    void SetTexture(const std::string& path) { texture = path; }
    void Play();
    bool isPlaying() const { return !bits.empty(); }
    int aliveCount() const { return static_cast<int>(bits.size()); }

    void Update() override;
    void Draw(engine::Painter& painter, const engine::RectTransform& rect, float alpha) override;

  private:
    struct Bit {
        engine::Vec2 position;  // from the rect's centre [reference units], y up
        engine::Vec2 velocity;
        float angle = 0;  // [degrees]
        float spin = 0;   // [degrees/s]
        float age = 0;
        engine::Color tint{1, 1, 1, 1};
    };
    std::vector<Bit> bits;
    engine::Random random;
    bool seeded = false;
};

}  // namespace game::FortuneWheel

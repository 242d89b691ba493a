/*
 * Simulates and draws bursts of small tinted quads around the rect's centre. Play adds bits to a
 * shared list, Update moves them and removes the expired, and Draw only reads what is left.
 */
#include "game/wheel/UiConfetti.h"

#include <algorithm>
#include <cmath>

#include "engine/time/Time.h"

namespace game::FortuneWheel {

namespace {

constexpr float kDegToRad = 3.14159265f / 180.0f;

const engine::Color kTints[] = {
    {1.00f, 0.84f, 0.25f, 1}, {0.98f, 0.42f, 0.45f, 1}, {0.40f, 0.80f, 0.98f, 1},
    {0.55f, 0.90f, 0.45f, 1}, {0.80f, 0.55f, 1.00f, 1}, {1, 1, 1, 1},
};

}  // namespace

void UiConfetti::Play() {
    // Seeding happens once, so later bursts continue the sequence and differ from the first;
    // changing seed after that has no effect.
    if (!seeded) {
        random.Seed(static_cast<std::uint64_t>(seed));
        seeded = true;
    }
    for (int i = 0; i < count; ++i) {
        Bit bit;
        // 90 degrees is straight up, so the throw leans at most 35 degrees to either side.
        const float direction = random.Range(55.0f, 125.0f) * kDegToRad;
        const float throwSpeed = speed * random.Range(0.45f, 1.0f);
        bit.velocity = engine::Vec2(std::cos(direction), std::sin(direction)) * throwSpeed;
        bit.angle = random.Range(0.0f, 360.0f);
        bit.spin = random.Range(-540.0f, 540.0f);
        bit.tint = kTints[random.RangeInt(0, static_cast<int>(std::size(kTints)) - 1)];
        bits.push_back(bit);
    }
}

void UiConfetti::Update() {
    // Real time: the confetti plays on while the game is paused.
    const float dt = engine::Time::unscaledDeltaTime();
    for (Bit& bit : bits) {
        bit.velocity.y -= gravity * dt;
        // Drag takes about 60% of the speed per second; the floor at zero keeps a very long step
        // from reversing the motion.
        bit.velocity *= std::max(0.0f, 1.0f - 0.6f * dt);
        bit.position += bit.velocity * dt;
        bit.angle += bit.spin * dt;
        bit.age += dt;
    }
    std::erase_if(bits, [this](const Bit& bit) { return bit.age >= lifetime; });
}

void UiConfetti::Draw(engine::Painter& painter, const engine::RectTransform& rect, float alpha) {
    if (bits.empty()) {
        return;
    }
    const engine::Sprite* sprite =
        texture.empty() ? nullptr : painter.renderSystem().LoadSprite(texture);
    const engine::UiPlacement& place = rect.placement();
    const engine::Vec2 centre = (rect.localMin() + rect.localMax()) * 0.5f;
    for (const Bit& bit : bits) {
        // Opacity holds until the last 30% of the life: with 1.6 s the fade starts at 1.12 s and
        // is at half by 1.36 s.
        const float fade = std::clamp((lifetime - bit.age) / (lifetime * 0.3f), 0.0f, 1.0f);
        engine::Color c = DrawColor(alpha * fade);
        c *= engine::Color(bit.tint.r, bit.tint.g, bit.tint.b, 1);
        const float a = bit.angle * kDegToRad;
        const engine::Vec2 x = engine::Vec2(std::cos(a), std::sin(a)) * (size * 0.5f);
        // The second axis is the first turned by 90 degrees and shortened, so size 34 gives a 34
        // by 20.4 quad.
        const engine::Vec2 y = engine::Vec2(-x.y, x.x) * 0.6f;
        const engine::Vec2 at = centre + bit.position;
        const engine::Vec2 corners[4] = {place.Apply(at - x + y), place.Apply(at + x + y),
                                         place.Apply(at + x - y), place.Apply(at - x - y)};
        painter.Quad(sprite, corners, engine::Vec4(0, 0, 1, 1), c);
    }
}

}  // namespace game::FortuneWheel

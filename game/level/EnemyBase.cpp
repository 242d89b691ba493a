/*
 * Provides the pace, glow and walk-animation steps shared by the guard components. Each step
 * quietly does nothing when the agent, animator or glow it needs is unset. No separate flag
 * records the pace here: the agent's current speed is compared with the fast speed.
 */
#include "game/level/EnemyBase.h"

#include <glm/geometric.hpp>

#include "engine/nav/Nav.h"
#include "engine/render/Render.h"

namespace game {

bool IsGuardTag(const engine::GameObject& object) {
    for (const char* tag : kGuardTags) {
        if (object.CompareTag(tag)) {
            return true;
        }
    }
    return false;
}

void EnemyBase::SpeedUpAgent() {
    engine::NavMeshAgent* a = agent.Get();
    // With a fast speed of 5, an agent at 2 goes to 2 x 2.5 = 5, and a second call returns here.
    if (a == nullptr || a->speed >= fastSpeed - kSpeedTolerance) {
        return;
    }
    a->speed *= kPaceFactor;
    a->angularSpeed /= kTurnFactor;
    a->acceleration *= kAccelFactor;
}

void EnemyBase::PlayGlow() {
    if (engine::ParticleBurst* glow = effectGlow.Get()) {
        glow->Play();
    }
}

engine::Coroutine EnemyBase::GlowLater() {
    co_await engine::WaitForSecondsRealtime(kGlowDelay);
    PlayGlow();
}

void EnemyBase::AnimateWalk() {
    engine::NavMeshAgent* a = agent.Get();
    if (a == nullptr) {
        return;
    }
    const float velocity = glm::length(a->velocity());
    if (engine::Animator* anim = animator.Get()) {
        anim->SetFloat("Velocity", velocity);
        anim->speed = velocity * kAnimSpeedFactor;
    }
}

}  // namespace game

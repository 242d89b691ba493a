/*
 * Drives the tutorial guard by events instead of sight: waking it sends it to the first scripted
 * point, and the tutorial's next-step event sends it to the second. Both go through
 * MoveToPosition, which hands the destination to the navigation agent, while Update only keeps the
 * walk animation in step. Start subscribes to the event, and both death and destruction
 * unsubscribe.
 */
#include "game/level/EnemyTut.h"

#include <glm/geometric.hpp>

#include "engine/nav/Nav.h"
#include "engine/render/Render.h"
#include "game/core/EventDispatcher.h"
#include "game/core/PoolManager.h"
#include "game/level/FieldOfView.h"
#include "game/level/LevelPictures.h"

namespace game {

void EnemyTut::Start() {
    EventDispatcher::Instance()->AddListener<EventKey::OnNextStepTut>(this, &EnemyTut::OnNextStep);
    StartCoroutine(GlowLater());
}

void EnemyTut::OnDestroy() {
    EventDispatcher::Instance()->RemoveListener<EventKey::OnNextStepTut>(this,
                                                                         &EnemyTut::OnNextStep);
}

void EnemyTut::Update() {
    AnimateWalk();
}

void EnemyTut::OnPointerDown() {
    PlayGlow();
}

void EnemyTut::ActiveTut() {
    // A guard without scripted points, or with an unset one, stays where it is.
    if (!posMove.empty()) {
        if (engine::Transform* point = posMove[0].Get()) {
            MoveToPosition(point->position());
        }
    }
}

void EnemyTut::OnNextStep() {
    if (posMove.size() > 1) {
        if (engine::Transform* point = posMove[1].Get()) {
            MoveToPosition(point->position());
        }
    }
}

void EnemyTut::MoveToPosition(engine::Vec3 pos) {
    movingToDeathPoint = true;
    if (!fasterPatrol) {
        SpeedUpAgent();
    }
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetDestination(pos);
    }
}

void EnemyTut::OnTriggerStay(engine::Collider& other) {
    if (!searchingForPlayer || !IsGuardTag(other.gameObject())) {
        return;
    }
    // As a patrolling guard draws a point of its bounds; a tutorial guard's bounds are all
    // zero, so the point is the origin.
    engine::Random& random = engine::Random::Shared();
    // Both ends of each range are zero here, so each draw gives 0.
    const float x = random.Range(mapWidthMin, mapWidthMax);
    const float z = random.Range(mapHeightMin, mapHeightMax);
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetDestination(engine::Vec3(x, 0, z));
    }
    if (engine::SpriteRenderer* sprite = spriteEnemy.Get()) {
        const float ownX = transform().position().x;
        // With x at 0, a guard standing at x = -3 is turned right and one at x = 3 left.
        sprite->transform().SetLocalEulerAngles(x > ownX ? kFaceRight : kFaceLeft);
    }
}

void EnemyTut::OnDead() {
    // Contact can be reported more than once; the flag lets only the first report leave a body and
    // a slash.
    if (dead) {
        return;
    }
    dead = true;
    engine::NavMeshAgent* a = agent.Get();
    if (a != nullptr) {
        a->SetIsStopped(true);
    }
    if (engine::Animator* anim = animator.Get()) {
        anim->SetEnabled(false);
    }
    // A dead tutorial guard no longer follows the tutorial.
    EventDispatcher::Instance()->RemoveListener<EventKey::OnNextStepTut>(this,
                                                                         &EnemyTut::OnNextStep);
    // The agent may sit on another object than this component; the body is then left for that
    // object, which is also the one switched off below.
    LeaveBody(spriteEnemy.Get(), a != nullptr ? a->gameObject() : gameObject(), deadSprite);
    // Read before the object is switched off, so that the slash appears where the guard stood.
    const engine::Vec3 at = transform().position();
    if (a != nullptr) {
        a->gameObject().SetActive(false);
    } else {
        gameObject().SetActive(false);
    }
    if (engine::GameObject* slash = effectSlash.Get()) {
        PoolExtensions::Spawn(slash, nullptr, at, slash->transform().localScale(),
                              engine::Quat(1, 0, 0, 0), true);
    }
}

}  // namespace game

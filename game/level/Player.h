#pragma once
// The character the player steers. A held pointer on the ground becomes the destination of its
// navigation agent and the planned route is drawn as a smoothed line ending in an arrow head.
// Touching a guard eliminates it, and the character dashes onto any guard that comes within
// reach while it walks. Every bullet costs a hit point; at zero it dies and spills its gems
// and keys, and a continue brings it back with three seconds of blinking immunity. On fog
// levels it carries the fog's clear circle, which shrinks and grows with the light.

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace engine {
class Animator;
class LineRenderer;
class NavMeshAgent;
class ParticleBurst;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace game {

class Enemy;

class Player : public engine::Component {
  public:
    // The character of the running level; empty when none.
    static Player* Instance() { return instance.Get(); }

    // One bullet hit.
    void DamagePlayer();
    // Spills `tokenCount` gems and the level's keys where the character stands.
    void ThrowOutTokens(int tokenCount);
    // Back to the start with full health; the spilled gems are called home.
    void Revive();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroy() override;

    const std::vector<engine::Ref<engine::Transform>>& ListEnemy() const { return listEnemy; }
    engine::Transform* EnemyNearest() const { return enemyNearest.Get(); }
    int Health() const { return health; }
    int StartHealth() const { return startHealth; }

    // Authored.
    engine::Ref<engine::GameObject> token;
    engine::Ref<engine::GameObject> key;
    int tokensPerEnemy = 15;
    int tokensEnemyShield = 17;
    int tokensPerBonus = 10;
    int health = 5;
    float enemyHearingDistance = 10;
    std::string spriteDead;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SpriteRenderer> playerSprite;
    engine::Ref<engine::ParticleBurst> glow;
    engine::Ref<engine::TextMesh> gemCollectTxt;
    engine::Ref<engine::TextMesh> keyCollectTxt;
    engine::Ref<engine::GameObject> FOG;  // NOLINT: the game's own name
    engine::Ref<engine::LineRenderer> line;

    int startHealth = 0;
    engine::Vec3 startPos{0};
    std::vector<engine::Vec3> newpos;
    float cTime = 0;
    engine::Color lastColor{1, 1, 1, 1};
    std::vector<engine::Ref<engine::Transform>> listEnemy;
    engine::Ref<engine::Transform> enemyNearest;

  private:
    void ActiveEffect();
    bool CheckNearestEnemy();
    engine::Coroutine ChaseEnemy(engine::Ref<engine::Transform> enemyPos);
    void Steer();
    void DrawRoute();
    void Eliminate(Enemy& enemy, const std::string& tag);
    void ReleaseTokens(int count);
    void EliminateTutorialGuard(engine::GameObject& object);
    void PopText(engine::TextMesh* text, const std::string& value);
    void Tint(const engine::Color& color);
    void OnEndGame();
    void OnRetryLevel();
    void OnActiveFOG();
    void OnDeactiveFOG();
    void SetFogScale(float scale);

    static inline engine::Ref<Player> instance;
};

}  // namespace game
